/*
 * Holds the choice of report sections and cases, carries it to and from JSON, words it as one line
 * and resolves it to case indices. A single table, indexed by the section's enumeration value,
 * supplies the keys and titles, so reading, writing and wording all follow the same order.
 */
#include "document/ReportContents.h"

#include "document/ProjectState.h"

#include <nlohmann/json.hpp>

#include <QStringList>

namespace tarvelo {

namespace {

struct SectionName {
    const char *key;
    const char *title;
};

// Entry i belongs to Section(i), so the order must match the enumeration; two swapped entries
// would store one section's flag under the other's key. Raising kSectionCount without adding an
// entry still compiles but leaves a null key here. The keys are what saved projects contain: after
// a renaming, an old flag is no longer found and the section goes back to being printed.
constexpr std::array<SectionName, ReportContents::kSectionCount> kSectionNames = {{
    {"picture", "Section picture"},
    {"soil", "Soil properties"},
    {"settings", "Analysis settings"},
    {"water", "Pore water and tension crack"},
    {"loads", "Live loads and seismic load"},
    {"reinforcement", "Reinforcement"},
    {"results", "Analysis results"},
    {"computation", "Computation table"},
    {"slice_forces", "Slice forces"},
    {"lambda_graph", "Lambda graph"},
    {"contour", "F.S. contour in the picture"},
}};

// A Section can be cast from any int, so the accessors check before indexing the table.
bool inRange(ReportContents::Section section) {
    return section >= 0 && section < ReportContents::kSectionCount;
}

} // namespace

bool ReportContents::available(Section section) {
    return section != LambdaGraph;
}

const char *ReportContents::key(Section section) {
    return inRange(section) ? kSectionNames[std::size_t(section)].key : "";
}

QString ReportContents::title(Section section) {
    return inRange(section) ? QString::fromLatin1(kSectionNames[std::size_t(section)].title) : QString();
}

ReportContents ReportContents::fromJson(const nlohmann::json &value) {
    // Starts from the defaults and overwrites only what has the expected type: {"sections":
    // {"soil": false}} switches off the soil section, leaves the other ten on and keeps the cases
    // at Current.
    ReportContents contents;
    if (!value.is_object())
        return contents;
    const auto sections = value.find("sections");
    if (sections != value.end() && sections->is_object()) {
        for (int i = 0; i < kSectionCount; ++i) {
            const auto flag = sections->find(kSectionNames[std::size_t(i)].key);
            if (flag != sections->end() && flag->is_boolean())
                contents.sections[std::size_t(i)] = flag->get<bool>();
        }
    }
    const auto cases = value.find("cases");
    if (cases != value.end() && cases->is_string()) {
        const std::string &text = cases->get_ref<const std::string &>();
        // An unknown word reads as Current, the same as "current" itself.
        contents.cases = text == "ticked" ? Ticked : text == "all" ? All : Current;
    }
    return contents;
}

nlohmann::json ReportContents::toJson() const {
    nlohmann::json sectionFlags = nlohmann::json::object();
    for (int i = 0; i < kSectionCount; ++i)
        sectionFlags[kSectionNames[std::size_t(i)].key] = sections[std::size_t(i)];
    const char *casesText = cases == Ticked ? "ticked" : cases == All ? "all" : "current";
    return nlohmann::json{{"cases", casesText}, {"sections", sectionFlags}};
}

QString ReportContents::sectionsPrintedLine(const std::array<QString, kSectionCount> &notes) const {
    QStringList printed;
    QStringList omitted;
    for (int i = 0; i < kSectionCount; ++i) {
        const auto section = Section(i);
        // Skipped in both lists: the lambda graph's flag is on by default and would otherwise be
        // announced as printed.
        if (!available(section))
            continue;
        if (sections[std::size_t(i)]) {
            const QString &note = notes[std::size_t(i)];
            printed << (note.isEmpty() ? title(section)
                                       : title(section) + QStringLiteral(" (") + note + QLatin1Char(')'));
        } else {
            omitted << title(section);
        }
    }
    QString line = QStringLiteral("Sections printed: ") +
                   (printed.isEmpty() ? QStringLiteral("none") : printed.join(QStringLiteral(", ")));
    if (!omitted.isEmpty())
        line += QStringLiteral("; not printed: ") + omitted.join(QStringLiteral(", "));
    return line;
}

std::vector<int> reportCaseIndicesFor(const ReportContents &contents, const std::vector<AnalysisCase> &cases,
                                      int openCaseIndex) {
    std::vector<int> indices;
    for (int i = 0; i < int(cases.size()); ++i) {
        if (contents.cases == ReportContents::All ||
            (contents.cases == ReportContents::Ticked && cases[std::size_t(i)].checked))
            indices.push_back(i);
    }
    // Current always arrives here, because the loop adds nothing for it. Ticked does so when no
    // case is ticked: with case 2 open the report then prints case 2 alone. A negative
    // openCaseIndex means no open case.
    if (indices.empty() && openCaseIndex >= 0)
        indices.push_back(openCaseIndex);
    return indices;
}

} // namespace tarvelo
