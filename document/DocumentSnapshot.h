#pragma once
// A recorded state of the document, as the undo steps and the modified flag hold it: the document
// text with details and its saved-content key, or a print of the key. A state recorded from the
// records keeps a copy of them and is written the first time it is read, so that an operation that
// records a large project it may never go back to (an open, a new project) writes nothing.
#include "document/DocumentJson.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelo {

// Two independent 64-bit hashes of a saved-content key, taken in one pass. Keys of different prints differ; keys of
// one print are compared as texts. A state keeps the print when its key goes: it is then told from another state
// without taking its key again, which means reading the whole document.
struct KeyPrint {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    friend bool operator==(const KeyPrint &a, const KeyPrint &b) { return a.first == b.first && a.second == b.second; }
    friend bool operator!=(const KeyPrint &a, const KeyPrint &b) { return !(a == b); }
};
KeyPrint keyPrintOf(std::string_view key);

class DocumentSnapshot;

// The last saved-content key a document wrote, and the state it is the key of: the next key is written over it, so
// that an undo step takes no fresh memory for its key, and only that state reads its key from here.
struct SavedKeyBuffer {
    std::string text;
    const DocumentSnapshot *holder = nullptr;
};

class DocumentSnapshot {
public:
    // A recorded text; its key is taken when it is first asked for.
    explicit DocumentSnapshot(std::shared_ptr<const std::string> text);
    // A text written together with its key.
    DocumentSnapshot(std::string text, std::string key);
    // A text whose key was just written into keys: the state keeps the print of it, and reads it from there until
    // another key is written over it. openCase is the case the text names open.
    DocumentSnapshot(std::string text, std::shared_ptr<SavedKeyBuffer> keys, int openCase);
    // The document documentToJsonTexts writes of content with details, written when first read (with the
    // points' texts of cache, when one is given).
    explicit DocumentSnapshot(DocumentContent content, std::shared_ptr<DocumentTextCache> cache = nullptr);
    ~DocumentSnapshot();
    DocumentSnapshot(const DocumentSnapshot &) = delete;
    DocumentSnapshot &operator=(const DocumentSnapshot &) = delete;

    // The document text; empty for the state before the first one recorded. Throws what the
    // writer throws for content it cannot write.
    const std::string &text() const;
    // The same text, shared: the undo steps hold it without copying it.
    std::shared_ptr<const std::string> sharedText() const;
    // savedContentKey of the text; empty for an empty text. Kept with the state once asked for.
    const std::string &key() const;
    // The key where it is: in the buffer (valid until another key is written there), or kept as key() keeps it.
    std::string_view keyText() const;
    // keyPrintOf the key, without keeping the key.
    KeyPrint keyPrint() const;
    // Whether the key is key, or other's key, without keeping either where it can be read otherwise.
    bool hasKey(const std::string &key) const;
    bool sameKeyAs(const DocumentSnapshot &other) const;
    // The key in the buffer becomes the state's own, for a state whose key must outlive the next one written.
    void keepKeyFromBuffer() const;
    // Whether the state holds a key text of its own (one asked for, written with it or kept from the buffer).
    bool keepsKey() const { return key_.has_value(); }
    // Whether the text is empty, without writing it: a state recorded from records never is.
    bool empty() const;
    // Whether the text has been written (a state recorded as text always has).
    bool written() const { return !content_; }
    // The open case of a state not written yet, -1 once written: two states with different open
    // cases are different documents, which can be told without writing either.
    int openCaseWhileUnwritten() const { return content_ ? content_->openCaseIndex : -1; }
    // The open case the document names; -1 for none (the empty state, a text that does not say). Known without
    // reading the text for a state recorded from the records or written with its open case.
    int openCase() const;

private:
    void write() const;
    bool keyInBuffer() const { return keys_ && keys_->holder == this; }

    mutable std::optional<DocumentContent> content_;
    mutable std::shared_ptr<DocumentTextCache> cache_;
    mutable std::shared_ptr<const std::string> text_;
    mutable std::optional<std::string> key_;
    mutable std::optional<KeyPrint> print_;
    mutable std::optional<int> openCase_;
    std::shared_ptr<SavedKeyBuffer> keys_;
};

// What the modified flag compares the last recorded state with: the key of the last save, open or
// new project. It is either a key text, or the key of a recorded state, which is taken only when
// that state must be told apart from another one.
struct SavedKey {
    std::string key; // when state is null; empty: never saved
    std::shared_ptr<const DocumentSnapshot> state;
    // key is savedKeyDigest of the key, not the key: a save that matches no recorded state keeps a few bytes
    // rather than a copy of the whole project. print is then the key's keyPrintOf.
    bool digested = false;
    KeyPrint print = {};

    const std::string &text() const { return state ? state->key() : key; }
    // Whether a state with this key counts as saved.
    bool matches(const std::shared_ptr<const DocumentSnapshot> &recorded) const;
};

// A digest (SHA-256) of a saved-content key: two keys have the same digest only when they are the same key.
std::string savedKeyDigest(std::string_view key);

// An undo step whose ends are recorded states. The state between two steps can move on without a
// step of its own (a run's result stored, its details, a case switched back after a batch); the
// steps on either side then take the new state, so that an undo and a redo come back to it and not
// to the state before the run.
class RecordedStateStep {
public:
    virtual ~RecordedStateStep() = default;
    virtual void setStateBefore(std::shared_ptr<const DocumentSnapshot> state) = 0;
    virtual void setStateAfter(std::shared_ptr<const DocumentSnapshot> state) = 0;
};

} // namespace tarvelo
