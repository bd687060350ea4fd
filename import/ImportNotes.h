#pragma once
// The notes of an import folded into groups for the import-notes window: one group per kind of
// note, with the objects and analyses it concerns, a short title and its likely effect on the
// factor of safety. Pure text work: no state, no settings, no translation of its own texts.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tarvelo {

struct ImportNoteGroup {
    QString what;      // the group's title
    QString where;     // the objects concerned ("region 3-5, 9"); empty when the notes name none
    QString analyses;  // "(the file)", "all", or analysis labels joined by ", "
    QString effect;    // "none", "may differ" or "check"
    QStringList notes; // every note of the group, whole, in input order
};

// Groups in the order of each group's first note. A note that begins with one of analysisNames
// and ": " concerns that analysis; without names every group concerns "(the file)".
std::vector<ImportNoteGroup> groupImportNotes(const QStringList &notes, const QStringList &analysisNames);

namespace detail {

struct NoteSubject {
    QString kind; // "region", "surcharge line", "reinforcement", "material"; empty for none
    QString id;   // the object's number, or the material's name without its quotes
    QString key;  // the text with the object as a placeholder and every number as "#"
};

NoteSubject subjectOf(const QString &text);
// The title and the effect for a group's key.
std::pair<QString, QString> nameAndEffect(const QString &key);
// Numbers as sorted runs ("3-5, 9, 12, 13"), then other identifiers in order of first appearance.
QString compactIds(const std::vector<QString> &ids);
// The label an analysis is listed under: its leading code ("A1", "ST12") or its whole name.
QString analysisShort(const QString &name);

} // namespace detail

} // namespace tarvelo
