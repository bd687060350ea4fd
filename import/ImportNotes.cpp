/*
 * Folds a flat list of import notes into groups whose notes differ only in the object, the numbers
 * or the analysis they name. A note first loses its analysis prefix; then its leading object
 * becomes a placeholder and its numbers become "#", which gives the key under which notes meet.
 * The key also picks title and effect, from a table of known prefixes or else from the text
 * itself. Identifiers, analyses and differing numbers are gathered over the whole list first and
 * turned into display text in a second pass. Between calls only the compiled patterns and the
 * table remain.
 */
#include "import/ImportNotes.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>

namespace tarvelo {

namespace detail {

namespace {

// Matches a number standing alone, with an optional decimal part: "2.5" is one match, while the
// digit in "A1" is none, as no word boundary lies before it. Keys, number lists and titles share
// this pattern, so the k-th match means the same number in each of them.
const QRegularExpression &countPattern() {
    static const QRegularExpression count(QStringLiteral("\\b\\d+(\\.\\d+)?\\b"));
    return count;
}

// A note's subject, and its text with the object as a placeholder but its numbers as written.
struct SubjectAndText {
    NoteSubject subject;
    QString text;
};

// Only an object at the very start is recognised, so the analysis prefix must be cut off before
// the call. For "region 3 has 2 gaps" the id is "3", the text "region N has 2 gaps" and the key
// "region N has # gaps". The object is replaced before the numbers; otherwise its number would
// turn into "#" and the table's "region N" prefixes would not match.
SubjectAndText subjectAndText(const QString &text) {
    static const QRegularExpression numbered(QStringLiteral("^(region|surcharge line|reinforcement) (\\d+)\\b"));
    static const QRegularExpression named(QStringLiteral("^material \"([^\"]*)\""));

    SubjectAndText result;
    NoteSubject &subject = result.subject;
    result.text = text;
    const QRegularExpressionMatch object = numbered.match(text);
    if (object.hasMatch()) {
        subject.kind = object.captured(1);
        subject.id = object.captured(2);
        result.text = subject.kind + QStringLiteral(" N") + text.mid(object.capturedEnd(0));
    } else {
        const QRegularExpressionMatch material = named.match(text);
        if (material.hasMatch()) {
            subject.kind = QStringLiteral("material");
            subject.id = material.captured(1);
            result.text = QStringLiteral("material \"N\"") + text.mid(material.capturedEnd(0));
        }
    }
    subject.key = result.text;
    subject.key.replace(countPattern(), QStringLiteral("#"));
    return result;
}

// The title table's row for a key, when one begins it.
std::optional<std::pair<QString, QString>> ruleFor(const QString &key);

// A title made from a note's text: up to its first separator, at most 60 characters.
QString titleFrom(const QString &text) {
    static const QRegularExpression separator(QStringLiteral("[;:]"));
    QString title = text;
    const int cut = static_cast<int>(title.indexOf(separator));
    // A separator at position 0 is left alone, as cutting there would leave no title.
    if (cut > 0)
        title.truncate(cut);
    // 57 characters and the three dots make exactly 60.
    if (title.size() > 60)
        title = title.left(57) + QStringLiteral("...");
    if (!title.isEmpty())
        title[0] = title[0].toUpper();
    return title;
}

} // namespace

NoteSubject subjectOf(const QString &text) {
    return subjectAndText(text).subject;
}

namespace {

// Prefixes are compared with keys, not with notes, so they are written with "N" for the object and
// "#" for a number: a digit standing alone in a prefix would not match a key.
std::optional<std::pair<QString, QString>> ruleFor(const QString &key) {
    struct Rule {
        const char *prefix;
        const char *title;
        const char *effect;
    };
    static const Rule rules[] = {
        {"region N has no material", "Region with no material: No soil (excluded)", "none"},
        {"the slip limits carry a Y", "Slip limits: only their X is used", "may differ"},
        {"surcharge line N lies at or below the ground", "Surcharge line below the ground: no load", "check"},
        {"the surcharge lines could not be converted", "Surcharge lines not converted", "may differ"},
        {"the file keeps a piezometric line for this analysis, but its pore-water source is None",
         "Piezometric line GeoStudio does not use: not imported", "none"},
        {"the file has # piezometric lines", "Only the first piezometric line is imported", "may differ"},
        {"the piezometric line has fewer than two", "Piezometric line unusable: no water table", "may differ"},
        {"NOT IMPORTED: # concentrated line load", "Concentrated line loads not imported", "may differ"},
        {"reinforcement N refers to points", "Reinforcement skipped: its points are missing", "may differ"},
        {"reinforcement N is type", "Reinforcement type with no model: imported as an anchor", "may differ"},
        {"reinforcement N is a Fabric", "Fabric: spacing and shear not applied (as GeoStudio)", "none"},
        {"the file keeps tension crack points for this analysis, but its tension crack option is None",
         "Crack points GeoStudio does not use: no crack", "none"},
        {"the block search's", "Block search grid: one projection angle", "check"},
        {"the block search has no moment axis", "Block search moment axis: Auto", "check"},
        {"the analysis uses a BLOCK search, but its grids", "Block search replaced by a grid search", "may differ"},
        {"the search grid refers to points", "Search grid replaced by the automatic grid", "may differ"},
        {"the radius block refers to points", "Radius block replaced by this program's radii", "may differ"},
        {"the fully specified slip surface has no moment axis", "Specified surface moment axis: Auto", "check"},
        {"the analysis uses a fully specified slip surface, but its points",
         "Specified surface replaced by a trial circle", "may differ"},
        {"material \"N\" has no strength parameters", "Material with no strength parameters", "may differ"},
        {"material \"N\" is Bedrock", "Bedrock material", "check"},
        {"material \"N\" uses the", "Material model not supported", "may differ"},
        // The list of what a .gsz held beyond a limit-equilibrium model: it says itself that it has no effect.
        {"Not read, as they do not bear on a limit-equilibrium factor of safety",
         "Not read: no bearing on a limit-equilibrium F.S.", "none"},
    };
    // The first match wins, so a prefix that begins another one has to stand after it.
    for (const Rule &rule : rules) {
        if (key.startsWith(QString::fromUtf8(rule.prefix)))
            return std::make_pair(QString::fromUtf8(rule.title), QString::fromUtf8(rule.effect));
    }
    return std::nullopt;
}

} // namespace

// A key without a row gets "check" and a title that still has "#" for its numbers;
// groupImportNotes may replace that title with one showing the numbers its notes share.
std::pair<QString, QString> nameAndEffect(const QString &key) {
    if (auto rule = ruleFor(key))
        return *rule;
    return {titleFrom(key), QStringLiteral("check")};
}

// The ids 9, 4, 3, clay, 5, 3 sort to the numbers 3, 3, 4, 5, 9 and the text clay, and come out as
// "3-5, 9, clay".
QString compactIds(const std::vector<QString> &ids) {
    std::vector<int> numbers;
    QStringList texts;
    for (const QString &id : ids) {
        // Only digits count: a material named " 5" stays a name.
        static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
        bool ok = false;
        const int number = integer.match(id).hasMatch() ? id.toInt(&ok, 10) : 0;
        // The conversion also fails for digits beyond the range of int, so such an identifier is
        // kept as text and not turned into 0.
        if (ok)
            numbers.push_back(number);
        else if (!texts.contains(id))
            texts << id;
    }
    std::sort(numbers.begin(), numbers.end());
    // Equal numbers must go before the runs are looked for: a difference of 0 ends a run, so 3, 3,
    // 4, 5 would give "3, 3-5".
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList pieces;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        // Compared as a difference of 64 bits: the largest int has no successor.
        while (j + 1 < numbers.size() && static_cast<long long>(numbers[j + 1]) - numbers[j] == 1)
            ++j;
        const std::size_t length = j - i + 1;
        if (length >= 3)
            pieces << QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[j]);
        else if (length == 2)
            pieces << QStringLiteral("%1, %2").arg(numbers[i]).arg(numbers[j]);
        else
            pieces << QString::number(numbers[i]);
        // The loop has no step of its own: it goes on behind the run just written, and as j is at
        // least i it always advances.
        i = j + 1;
    }
    pieces << texts;
    return pieces.join(QStringLiteral(", "));
}

// A code is at most three letters directly followed by digits: "A1 Drained" gives "A1". "Stage 2"
// has too many letters and "A1b" has no word boundary after its digit, so both keep the whole
// name.
QString analysisShort(const QString &name) {
    static const QRegularExpression lead(QStringLiteral("^([A-Za-z]{0,3}\\d+)\\b"));
    const QRegularExpressionMatch match = lead.match(name);
    return match.hasMatch() ? match.captured(1) : name;
}

} // namespace detail

std::vector<ImportNoteGroup> groupImportNotes(const QStringList &notes, const QStringList &analysisNames) {
    struct Work {
        ImportNoteGroup group;
        QString kind;
        std::vector<QString> ids;
        QStringList analyses;
        // For a title made from the notes: the first note's text and its numbers, and which of
        // them the later notes do not share. Only those stand as "#" in the title.
        bool madeTitle = false;
        QString text;
        QString marked;
        QStringList numbers;
        std::vector<bool> differs;
        bool comparable = true;
    };
    const auto numbersIn = [](const QString &text) {
        QStringList numbers;
        for (auto it = detail::countPattern().globalMatch(text); it.hasNext();)
            numbers << it.next().captured(0);
        return numbers;
    };
    // The text with its numbers as a mark no note holds: equal for notes whose numbers stand alike.
    const auto marked = [](QString text) { return text.replace(detail::countPattern(), QString(QChar(0xFFFF))); };
    std::vector<Work> work;
    // Holds positions and not pointers, as work may move its elements when it grows. The map
    // serves for lookup alone; the order of the groups comes from work.
    std::map<QString, std::size_t> byKey;
    for (const QString &note : notes) {
        QString analysis;
        QString text = note;
        // Names are tried in the given order and the first that fits is taken; the 2 is the length
        // of ": ". A note that fits none stays whole and adds no analysis to its group.
        for (const QString &name : analysisNames) {
            if (note.startsWith(name + QStringLiteral(": "))) {
                analysis = name;
                text = note.mid(name.size() + 2);
                break;
            }
        }
        const detail::SubjectAndText read = detail::subjectAndText(text);
        const detail::NoteSubject &subject = read.subject;
        // Taken from the text with the placeholder, so the object's own number is not among them
        // and cannot count as a difference; it goes to the ids instead.
        const QStringList numbers = numbersIn(read.text);
        auto found = byKey.find(subject.key);
        if (found == byKey.end()) {
            Work fresh;
            const auto [what, effect] = detail::nameAndEffect(subject.key);
            fresh.group.what = what;
            fresh.group.effect = effect;
            fresh.kind = subject.kind;
            // Titles from the table are fixed; only one made from the note's text is rebuilt in
            // the second pass.
            fresh.madeTitle = !detail::ruleFor(subject.key);
            fresh.text = read.text;
            fresh.marked = marked(read.text);
            fresh.numbers = numbers;
            // One flag per number. Later notes are compared only when their marked texts are
            // equal, which means equally many numbers, so the index k fits both number lists and
            // these flags.
            fresh.differs.assign(std::size_t(numbers.size()), false);
            work.push_back(std::move(fresh));
            found = byKey.emplace(subject.key, work.size() - 1).first;
        } else {
            Work &group = work[found->second];
            // A "#" written in a note gives the same key as a number: notes whose numbers stand
            // elsewhere are not compared.
            if (marked(read.text) != group.marked)
                group.comparable = false;
            else
                for (qsizetype k = 0; k < numbers.size(); ++k)
                    if (numbers[k] != group.numbers[k])
                        group.differs[std::size_t(k)] = true;
        }
        // Taken only after the push_back above, which could have left an earlier reference
        // dangling.
        Work &group = work[found->second];
        group.group.notes << note;
        if (!subject.id.isEmpty() && std::find(group.ids.begin(), group.ids.end(), subject.id) == group.ids.end())
            group.ids.push_back(subject.id);
        if (!analysis.isEmpty() && !group.analyses.contains(analysis))
            group.analyses << analysis;
    }

    std::vector<ImportNoteGroup> groups;
    groups.reserve(work.size());
    for (Work &group : work) {
        // Notes "the mesh has 3 parts in 5 rows" and "the mesh has 4 parts in 5 rows" give "The
        // mesh has # parts in 5 rows". A group that is not comparable keeps the title made from
        // its key, with "#" for each number.
        if (group.madeTitle && group.comparable) {
            // The title reads as the notes do: a number every note shares is shown as written.
            QString shown;
            qsizetype from = 0;
            std::size_t k = 0;
            for (auto it = detail::countPattern().globalMatch(group.text); it.hasNext(); ++k) {
                const QRegularExpressionMatch match = it.next();
                shown += group.text.mid(from, match.capturedStart(0) - from);
                shown += group.differs[k] ? QStringLiteral("#") : match.captured(0);
                from = match.capturedEnd(0);
            }
            shown += group.text.mid(from);
            // Shortened only after the numbers are put in, so the length limit applies to the text
            // as shown.
            group.group.what = detail::titleFrom(shown);
        }
        if (!group.ids.empty())
            group.group.where = group.kind + QLatin1Char(' ') + detail::compactIds(group.ids);
        // Needs a group in which no note names an analysis; in a mixed group just the named
        // analyses are listed.
        if (group.analyses.isEmpty()) {
            group.group.analyses = QStringLiteral("(the file)");
        } else if (analysisNames.size() >= 2 && group.analyses.size() == analysisNames.size()) {
            // Comparing the sizes is enough, as the group's analyses are distinct and come from
            // analysisNames. A single analysis is shown by its label instead.
            group.group.analyses = QStringLiteral("all");
        } else {
            QStringList labels;
            // Walks the given names, so the labels follow their order: notes on B2 and then A1,
            // with the names A1 and B2, give "A1, B2".
            for (const QString &name : analysisNames) {
                if (group.analyses.contains(name))
                    labels << detail::analysisShort(name);
            }
            group.group.analyses = labels.join(QStringLiteral(", "));
        }
        groups.push_back(std::move(group.group));
    }
    return groups;
}

} // namespace tarvelo
