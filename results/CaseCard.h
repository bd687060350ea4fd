#pragma once
// The case card: what the card under the case list says of one case's result (its F.S. and
// method, where its surface lies, the sliding mass and the warnings of its last run), as a record
// and as text lines. The report prints the same record.
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <utility>

namespace tarvelo {

struct AnalysisCase;
struct ProjectState;

struct CaseCardData {
    using Point = std::pair<double, double>;

    bool hasFs = false; // false: every other field is empty or zero
    QString method;
    double fs = 0.0;
    bool surfaceByEnds = false; // a polyline surface: its two ends instead of a circle
    double centreX = 0.0;
    double centreY = 0.0;
    double radius = 0.0; // a circle only when > 0
    std::optional<Point> entry;
    std::optional<Point> exit;
    std::optional<double> slidingArea;  // m2
    std::optional<double> deepestSlice; // m
    QStringList warnings;
};

// The card of a case whose state JSON is stateJson (the live one for the open case). A state that
// does not read leaves the surface out, not the rest.
CaseCardData caseCardDataOf(const AnalysisCase &entry, const std::string &stateJson);
// The same of the open case read from its records, without writing them as text: what the text of
// state would give (a number that is not finite is written blank, which leaves the surface out).
CaseCardData caseCardDataOf(const AnalysisCase &entry, const ProjectState &state);
// "Not run", or the F.S., the circle (or the polyline's ends), the sliding mass and the deepest
// slice.
QStringList caseCardLines(const CaseCardData &data);
// "(x, y)" to 4 decimals.
QString cardPoint(const CaseCardData::Point &point);

} // namespace tarvelo
