#include "document/DocumentSnapshot.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

#include <cstring>

namespace tarvelo {

namespace {

std::uint64_t rotl(std::uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

std::uint64_t avalanche(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

} // namespace

// Each hash runs two lanes, over the even and the odd words, so that a pass over megabytes is not one chain of
// multiplications; the second hash adds where the first one xors, with other constants and turns.
KeyPrint keyPrintOf(std::string_view key) {
    constexpr std::uint64_t kA = 0x9E3779B97F4A7C15ull, kB = 0xC2B2AE3D27D4EB4Full;
    constexpr std::uint64_t kC = 0x165667B19E3779F9ull, kD = 0xD6E8FEB86659FD93ull;
    const std::uint64_t size = key.size();
    std::uint64_t a0 = kA ^ size, a1 = kC, b0 = kB + size, b1 = kD;
    const char *data = key.data();
    std::size_t at = 0;
    for (; at + 16 <= key.size(); at += 16) {
        std::uint64_t w0, w1;
        std::memcpy(&w0, data + at, 8);
        std::memcpy(&w1, data + at + 8, 8);
        a0 = rotl(a0 ^ w0, 31) * kA;
        a1 = rotl(a1 ^ w1, 31) * kA;
        b0 = rotl(b0 + w0, 27) * kD;
        b1 = rotl(b1 + w1, 23) * kB;
    }
    // The last bytes, padded with zeros: the size taken in at the start tells the paddings apart.
    std::uint64_t tail[2] = {0, 0};
    std::memcpy(tail, data + at, key.size() - at);
    a0 = rotl(a0 ^ tail[0], 31) * kA;
    a1 = rotl(a1 ^ tail[1], 31) * kA;
    b0 = rotl(b0 + tail[0], 27) * kD;
    b1 = rotl(b1 + tail[1], 23) * kB;
    return {avalanche(a0 ^ rotl(a1, 17)), avalanche(b0 + rotl(b1, 41) * kC)};
}

DocumentSnapshot::DocumentSnapshot(std::shared_ptr<const std::string> text)
    : text_(text ? std::move(text) : std::make_shared<const std::string>()) {}

DocumentSnapshot::DocumentSnapshot(std::string text, std::string key)
    : text_(std::make_shared<const std::string>(std::move(text))), key_(std::move(key)) {}

DocumentSnapshot::DocumentSnapshot(std::string text, std::shared_ptr<SavedKeyBuffer> keys, int openCase)
    : text_(std::make_shared<const std::string>(std::move(text))), openCase_(openCase), keys_(std::move(keys)) {
    keys_->holder = this;
    print_ = keyPrintOf(keys_->text);
}

DocumentSnapshot::~DocumentSnapshot() {
    if (keyInBuffer())
        keys_->holder = nullptr;
}

DocumentSnapshot::DocumentSnapshot(DocumentContent content, std::shared_ptr<DocumentTextCache> cache)
    : content_(std::move(content)), cache_(std::move(cache)), openCase_(content_->openCaseIndex) {}

void DocumentSnapshot::write() const {
    if (!content_)
        return;
    // The key is cut from the tree the text is written from: almost every state's key is compared
    // once the state is read, and taking it later would parse the text again.
    DocumentTexts texts = cache_ ? documentToJsonTexts(*content_, true, false, true, *cache_)
                                 : documentToJsonTexts(*content_, true, false, true);
    text_ = std::make_shared<const std::string>(std::move(texts.document));
    key_ = std::move(texts.key);
    content_.reset();
    cache_.reset();
}

const std::string &DocumentSnapshot::text() const {
    write();
    return *text_;
}

std::shared_ptr<const std::string> DocumentSnapshot::sharedText() const {
    write();
    return text_;
}

const std::string &DocumentSnapshot::key() const {
    write();
    if (!key_)
        key_ = keyInBuffer() ? keys_->text : text_->empty() ? std::string() : savedContentKey(*text_);
    return *key_;
}

std::string_view DocumentSnapshot::keyText() const {
    if (!key_ && keyInBuffer())
        return keys_->text;
    return key();
}

KeyPrint DocumentSnapshot::keyPrint() const {
    if (!print_)
        print_ = keyPrintOf(keyText());
    return *print_;
}

bool DocumentSnapshot::hasKey(const std::string &key) const {
    return keyPrint() == keyPrintOf(key) && keyText() == key;
}

bool DocumentSnapshot::sameKeyAs(const DocumentSnapshot &other) const {
    // Neither view is moved by taking the other: a key taken from a text is kept apart from the buffer.
    return keyPrint() == other.keyPrint() && keyText() == other.keyText();
}

void DocumentSnapshot::keepKeyFromBuffer() const {
    if (!keyInBuffer())
        return;
    if (!key_) {
        key_ = std::move(keys_->text);
        keys_->text.clear();
    }
    keys_->holder = nullptr;
}

int DocumentSnapshot::openCase() const {
    if (openCase_)
        return *openCase_;
    int open = -1;
    if (!empty()) {
        try {
            const nlohmann::json document = nlohmann::json::parse(text());
            const auto found = document.find("current_case");
            if (found != document.end() && found->is_number_integer())
                open = found->get<int>();
        } catch (const nlohmann::json::exception &) {
        }
    }
    openCase_ = open;
    return open;
}

bool DocumentSnapshot::empty() const {
    return !content_ && text_->empty();
}

bool SavedKey::matches(const std::shared_ptr<const DocumentSnapshot> &recorded) const {
    if (state && state == recorded)
        return true;
    // Never saved: only the state before the first one recorded has the empty key.
    if (!state && key.empty())
        return !recorded || recorded->empty();
    if (!recorded)
        return key == text();
    if (digested)
        return recorded->keyPrint() == print && savedKeyDigest(recorded->keyText()) == key;
    return state ? recorded->sameKeyAs(*state) : recorded->hasKey(key);
}

std::string savedKeyDigest(std::string_view key) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(key.data(), qsizetype(key.size())), QCryptographicHash::Sha256);
    return digest.toStdString();
}

} // namespace tarvelo
