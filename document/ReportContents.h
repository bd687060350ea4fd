#pragma once
// Which sections the PDF case report prints and for which cases: one record per project, shared
// by all its cases and kept in the project JSON under "report_contents".
#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace tarvelo {

struct AnalysisCase;

struct ReportContents {
    // The report's sections, in the order of the dialog's boxes and of the printed-sections line.
    enum Section : int {
        Picture = 0,
        Soil,
        Settings,
        Water,
        Loads,
        Reinforcement,
        Results,
        Computation,
        SliceForces,
        LambdaGraph,
        Contour,
    };
    static constexpr int kSectionCount = 11;

    enum Cases : std::int32_t { Current = 0, Ticked = 1, All = 2 };

    std::array<bool, kSectionCount> sections = {true, true, true, true, true, true, true, true, true, true, true};
    Cases cases = Current;

    // False for the lambda graph, which the report cannot print yet; it is still kept in the JSON.
    static bool available(Section section);
    // The JSON key and the English title of a section; empty outside the enumeration.
    static const char *key(Section section);
    static QString title(Section section);

    // Any JSON value gives a record: what is not understood keeps its default.
    static ReportContents fromJson(const nlohmann::json &value);
    nlohmann::json toJson() const;

    // "Sections printed: ...; not printed: ...". notes[i] is shown after section i when it is
    // printed (empty: no note).
    QString sectionsPrintedLine(const std::array<QString, kSectionCount> &notes) const;

    bool operator==(const ReportContents &other) const { return sections == other.sections && cases == other.cases; }
    bool operator!=(const ReportContents &other) const { return !(*this == other); }
};

// The indices of the cases a report with these contents prints, in list order: every case, or
// the ticked ones; the open case when that takes none (nothing when no case is open).
std::vector<int> reportCaseIndicesFor(const ReportContents &contents, const std::vector<AnalysisCase> &cases,
                                      int openCaseIndex);

} // namespace tarvelo
