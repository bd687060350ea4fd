#pragma once
// What the Critical surface search page asks of the window around it: besides what every page
// asks, the hint labels and help topics of its own, the check of stored results after a solver
// input changed, the section's default entry-exit ranges, the annotation commands of the section
// editor, and the analysis direction chosen from the section.
#include "engine/block_search.h"
#include "engine/search.h"
#include "inputs/PageServices.h"

#include <array>
#include <optional>
#include <utility>

class QLabel;

namespace tarvelo {

class SearchPageServices : public PageServices {
public:
    // The label shows or hides with the window's help-text setting.
    virtual void registerHint(QLabel *label) = 0;
    // A help topic without a link of its own.
    virtual void addHelpTopic(const QString &id, const QString &title, const QString &body) = 0;
    // The value of an input the solver reads changed: stored results whose inputs no longer match
    // are dropped.
    virtual void onSolverInputEdited() = 0;
    // The section's eight default entry-exit range numbers (left from x, y, left to x, y, right
    // from x, y, right to x, y); none while they cannot be worked out.
    virtual std::optional<std::array<double, 8>> defaultEntryExitRanges() const = 0;
    // Left and right block grids placed over the section; none while they cannot be worked out.
    virtual std::optional<std::pair<slope_stability::BlockGrid, slope_stability::BlockGrid>> sectionBlockGrids() const {
        return std::nullopt;
    }
    // Every segmented control of the pages set from the combo box or boxes it is the face of.
    virtual void refreshSegmentedFromCombos() = 0;
    // One pass of the grid search from the open case's records and section (window x): the box of
    // centres and the tangent range as they stand, before the centre counts are applied.
    virtual slope_stability::GridSearchParams defaultGridParams() const = 0;
    // The same pass as searched, with the automatic box lengthened down to the section.
    virtual slope_stability::GridSearchParams extendedGridParams() const = 0;
    // The Slip surface step in front, its panel expanded.
    virtual void showSlipSurfaceStep() = 0;

    // The text labels and arrows (the section editor's commands).
    virtual void onAddTextAnnotation() = 0;
    virtual void onPlaceTextAnnotationClicked() = 0;
    virtual void onDeleteTextAnnotation() = 0;
    virtual void onAddArrowAnnotation() = 0;
    virtual void onPlaceArrowAnnotationClicked() = 0;
    virtual void onDeleteArrowAnnotation() = 0;

    // The analysis direction chosen on the grid area's menu (reversed: right to left), as if chosen
    // on the Analysis step: its record, its undo step, the results it voids.
    virtual void setAnalysisDirection(bool reversed) = 0;
    // Whether the open case is analysed right to left now, whoever decides it (the way a one-way
    // slope faces, or the setting).
    virtual bool directionReversed() const = 0;
};

} // namespace tarvelo
