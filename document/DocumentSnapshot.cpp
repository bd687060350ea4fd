#include "document/DocumentSnapshot.h"

#include <QCryptographicHash>

namespace tarvelo {

DocumentSnapshot::DocumentSnapshot(std::shared_ptr<const std::string> text)
    : text_(text ? std::move(text) : std::make_shared<const std::string>()) {}

DocumentSnapshot::DocumentSnapshot(std::string text, std::string key)
    : text_(std::make_shared<const std::string>(std::move(text))), key_(std::move(key)) {}

DocumentSnapshot::DocumentSnapshot(DocumentContent content, std::shared_ptr<DocumentTextCache> cache)
    : content_(std::move(content)), cache_(std::move(cache)) {}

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
        key_ = text_->empty() ? std::string() : savedContentKey(*text_);
    return *key_;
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
    if (digested && recorded)
        return savedKeyDigest(recorded->key()) == key;
    const std::string &recordedKey = recorded ? recorded->key() : key;
    return recordedKey == text();
}

std::string savedKeyDigest(const std::string &key) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(key.data(), qsizetype(key.size())), QCryptographicHash::Sha256);
    return digest.toStdString();
}

} // namespace tarvelo
