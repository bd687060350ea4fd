#pragma once
// How the F.S. contour overlay is drawn and on what scale: the Results page's drawing choices
// (colour bands, isolines, grid lines) and its scale (automatic, or F.S. min, F.S. max and the
// isoline interval), kept in the open case's view records. Every change draws the overlay again
// at once; the page records the change as its undo step.
#include <QObject>

#include <array>
#include <functional>
#include <optional>

namespace tarvelo {

class ProjectDocument;
class ResultsPage;
struct ViewPreferences;

class ContourSettings : public QObject {
    Q_OBJECT

public:
    using Redraw = std::function<void()>;

    // redraw draws the open case's contours again (they are the runs'); it may be empty.
    ContourSettings(ProjectDocument &document, ResultsPage &page, Redraw redraw, QObject *parent = nullptr);
    ~ContourSettings() override;

    // The page's scale, as the records keep it; the fixed scale's fields only while they hold it.
    // (The drawing choices are written into the records as they are clicked.)
    // True when a value written differed from the one view held.
    bool store(ViewPreferences &view) const;
    // The records' choices onto the page, without signals: the scale fields are free only while
    // the scale is not automatic (they then show the scale in use).
    void show(const ViewPreferences &view);
    // The page's choices into the open case's records (not while a state is being put back), then
    // the overlay drawn again with them.
    void redraw();
    // The scale the contour is drawn with (F.S. min, F.S. max, isoline interval), none while no
    // contour is drawn. While the scale is automatic the greyed fields show it; unticking Auto
    // then starts the fixed scale from it.
    using Scale = std::array<double, 3>;
    void showScaleInUse(const std::optional<Scale> &scale);

private:
    // A drawing choice clicked on the page: into the records, then the overlay drawn again.
    void onContourDrawToggled(int choice, bool on);

    ProjectDocument &document_;
    ResultsPage &page_;
    Redraw redraw_;
    std::optional<Scale> inUse_;
    // The three scale fields from the records, or from the scale in use while it is automatic.
    void showScaleFields(const ViewPreferences &view);
};

} // namespace tarvelo
