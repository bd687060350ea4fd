#pragma once
// A recorded state of the document, as the undo steps and the modified flag hold it: the document
// text with details and its saved-content key. A state recorded from the records keeps a copy of
// them and is written the first time it is read, so that an operation that records a large project
// it may never go back to (an open, a new project) writes nothing.
#include "document/DocumentJson.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvelo {

class DocumentSnapshot {
public:
    // A recorded text; its key is taken when it is first asked for.
    explicit DocumentSnapshot(std::shared_ptr<const std::string> text);
    // A text written together with its key.
    DocumentSnapshot(std::string text, std::string key);
    // The document documentToJsonTexts writes of content with details, written when first read (with the
    // points' texts of cache, when one is given).
    explicit DocumentSnapshot(DocumentContent content, std::shared_ptr<DocumentTextCache> cache = nullptr);

    // The document text; empty for the state before the first one recorded. Throws what the
    // writer throws for content it cannot write.
    const std::string &text() const;
    // The same text, shared: the undo steps hold it without copying it.
    std::shared_ptr<const std::string> sharedText() const;
    // savedContentKey of the text; empty for an empty text.
    const std::string &key() const;
    // Whether the text is empty, without writing it: a state recorded from records never is.
    bool empty() const;
    // Whether the text has been written (a state recorded as text always has).
    bool written() const { return !content_; }
    // The open case of a state not written yet, -1 once written: two states with different open
    // cases are different documents, which can be told without writing either.
    int openCaseWhileUnwritten() const { return content_ ? content_->openCaseIndex : -1; }

private:
    void write() const;

    mutable std::optional<DocumentContent> content_;
    mutable std::shared_ptr<DocumentTextCache> cache_;
    mutable std::shared_ptr<const std::string> text_;
    mutable std::optional<std::string> key_;
};

// What the modified flag compares the last recorded state with: the key of the last save, open or
// new project. It is either a key text, or the key of a recorded state, which is taken only when
// that state must be told apart from another one.
struct SavedKey {
    std::string key; // when state is null; empty: never saved
    std::shared_ptr<const DocumentSnapshot> state;
    // key is savedKeyDigest of the key, not the key: a save that matches no recorded state keeps a few bytes
    // rather than a copy of the whole project.
    bool digested = false;

    const std::string &text() const { return state ? state->key() : key; }
    // Whether a state with this key counts as saved.
    bool matches(const std::shared_ptr<const DocumentSnapshot> &recorded) const;
};

// A digest (SHA-256) of a saved-content key: two keys have the same digest only when they are the same key.
std::string savedKeyDigest(const std::string &key);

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
