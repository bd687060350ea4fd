/*
 * Shows the slip surface settings held in the project document and writes the user's edits back to
 * them. An edit slot changes the record first, then has the canvas redrawn through the services
 * object, and finally records a named step with commit. The refresh methods run the other way,
 * filling the widgets from the record with signals blocked or a flag set, so that showing a value
 * is not taken for an edit. The shape, the polyline's points and the moment axis stay in the
 * document; the page itself remembers just the axis last recorded or shown, to tell a real axis
 * edit from a field merely left.
 */
#include "inputs/SlipSurfacePage.h"

#include "document/ProjectDocument.h"
#include "document/QuantityLimits.h"
#include "inputs/CoordinateTables.h"
#include "inputs/PastedRows.h"
#include "inputs/SlipSurfacePageServices.h"
#include "inputs/ValueFace.h"
#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/SegmentedControl.h"
#include "widgets/TypedNumber.h"
#include "widgets/UnchangedNumberDelegate.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace tarvelo {

namespace {

// Table text has three decimals and a decimal point whatever the user's locale, so 12.34567 shows
// as 12.346. This rounds the display alone: the record keeps its full value until that very cell
// is edited.
QString fixed(double value) {
    return QLocale::c().toString(value, 'f', 3);
}

// Blanks (NaN) read from a file are the same blank.
bool sameValue(double a, double b) {
    // NaN compares unequal to itself, so a plain == would report a blank axis as changed every
    // time its field is left.
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

SlipSurfacePage::SlipSurfacePage(ProjectDocument &document, SlipSurfacePageServices &services, QWidget *parent)
    : QWidget(parent), document_(document), services_(services) {
    setObjectName(QStringLiteral("slipSurfacePage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The builders fill the member pointers that connectWidgets and refreshFromDocument use, so
    // both of those calls must stay after them. The shape group has to be added first and the axis
    // group second, because the panel inserted later goes by position in this column.
    column->addWidget(buildShapeGroup());
    column->addWidget(buildMomentAxisGroup());

    auto *afterRun = new QLabel(
        tr("The lines of the status summary are the short version; the whole text is under Details beside the "
           "results table, where it can be copied.\n\n"
           "A negative base normal force means tension near the crest. Bishop and the GLE methods subtract it as if "
           "it were strength, so their F.S. is lowered; Bishop falling below Fellenius means the numbers are no "
           "longer trustworthy. A tension crack cuts that zone off; the depth suggested is measured on this surface "
           "(from the ground down to the slip surface at the deepest slice still in tension), not Rankine's "
           "z0 = 2c/(gamma*sqrt(Ka)).\n\n"
           "Past 45 + phi'/2 at the crest and 45 - phi'/2 at the exit, the method of slices loses reliability at "
           "that end.\n\n"
           "A surface on a search bound is only the smallest value the range allowed: widen the bound and search "
           "again.\n\n"
           "An optimised surface with more than a quarter of its slices in tension has found a gap in the model "
           "rather than a mechanism."),
        this);
    afterRun->setWordWrap(true);
    services_.helpTopic(afterRun, QStringLiteral("after-a-run"), tr("The notes after a run"));
    column->addWidget(afterRun);

    // The page creates this label empty and hidden and does not touch it again; its text and
    // visibility are set through analysisWarningLabel().
    analysisWarningLabel_ = new QLabel(this);
    analysisWarningLabel_->setObjectName(QStringLiteral("analysisWarningLabel"));
    analysisWarningLabel_->setWordWrap(true);
    analysisWarningLabel_->setStyleSheet(QStringLiteral("color: #a60;"));
    analysisWarningLabel_->hide();
    column->addWidget(analysisWarningLabel_);

    connectWidgets();
    refreshFromDocument();
}

SlipSurfacePage::~SlipSurfacePage() = default;

QGroupBox *SlipSurfacePage::buildShapeGroup() {
    auto *group = new QGroupBox(tr("Slip surface shape"), this);
    group->setObjectName(QStringLiteral("slipShapeGroup"));
    auto *layout = new QVBoxLayout(group);

    // The item order is a contract: index 0 is the circle and index 1 the polyline, here, in the
    // two segments below, in refreshFromDocument and in onSlipShapeChanged. The combo stays hidden
    // but must exist, since its index change is what reaches the document.
    slipShapeCombo_ = new QComboBox(group);
    slipShapeCombo_->setObjectName(QStringLiteral("slipShapeCombo"));
    slipShapeCombo_->addItems({tr("Circle (the Trial Circle above)"), tr("Polyline (fully specified)")});
    slipShapeCombo_->hide();
    layout->addWidget(slipShapeCombo_);

    slipShapeSegments_ = new SegmentedControl({tr("Circle"), tr("Polyline")}, group);
    slipShapeSegments_->setObjectName(QStringLiteral("slipShapeSegments"));
    slipShapeSegments_->setSegmentToolTip(0, tr("The Trial Circle above"));
    slipShapeSegments_->setSegmentToolTip(1, tr("A fully specified surface, point by point"));
    bindSegmentsToCombo(slipShapeSegments_, slipShapeCombo_);
    layout->addWidget(slipShapeSegments_);

    layout->addWidget(buildPolylineWidget(group));
    return group;
}

QWidget *SlipSurfacePage::buildPolylineWidget(QWidget *parent) {
    slipPolylineWidget_ = new QWidget(parent);
    slipPolylineWidget_->setObjectName(QStringLiteral("slipPolylineWidget"));
    auto *layout = new QVBoxLayout(slipPolylineWidget_);
    layout->setContentsMargins(0, 0, 0, 0);

    slipPolylineTable_ = new QTableWidget(0, 2, slipPolylineWidget_);
    slipPolylineTable_->setObjectName(QStringLiteral("slipPolylineTable"));
    slipPolylineTable_->setHorizontalHeaderLabels({tr("X (m)"), tr("Y (m)")});
    numericColumns(slipPolylineTable_, {0, 1});
    slipPolylineTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    slipPolylineTable_->setMinimumHeight(100);
    // Whole rows are selected because a row is one point; onDeleteSlipPoint turns the selected
    // cells back into row numbers.
    slipPolylineTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    slipPolylineTable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(slipPolylineTable_);

    slipPolylineWarning_ = new QLabel(slipPolylineWidget_);
    slipPolylineWarning_->setObjectName(QStringLiteral("slipPolylineWarning"));
    slipPolylineWarning_->setWordWrap(true);
    slipPolylineWarning_->setStyleSheet(QStringLiteral("color: #a00;"));
    slipPolylineWarning_->hide();
    layout->addWidget(slipPolylineWarning_);

    auto *buttons = new QHBoxLayout;
    addSlipPointButton_ = new QPushButton(services_.barIcon(QStringLiteral("add")), tr("Add"), slipPolylineWidget_);
    addSlipPointButton_->setObjectName(QStringLiteral("addSlipPointButton"));
    deleteSlipPointButton_ =
        new QPushButton(services_.barIcon(QStringLiteral("delete")), tr("Delete"), slipPolylineWidget_);
    deleteSlipPointButton_->setObjectName(QStringLiteral("deleteSlipPointButton"));
    services_.greyUntilSelected(slipPolylineTable_, deleteSlipPointButton_);
    buttons->addWidget(addSlipPointButton_);
    buttons->addWidget(deleteSlipPointButton_);
    layout->addLayout(buttons);

    auto *help = new QLabel(
        tr("Points left to right, from where the surface leaves the ground to where it returns. Moments are taken "
           "about the axis; place it above the sliding mass. Morgenstern-Price and Spencer are reported; Bishop and "
           "Fellenius are defined only on a circle. The slice diagram, computation tables, slice details, contours, "
           "search and report still work on circles only and say so."),
        slipPolylineWidget_);
    help->setWordWrap(true);
    services_.helpTopic(help, QStringLiteral("polyline-surface"), tr("A fully specified (polyline) surface"));
    layout->addWidget(help);

    // Starts hidden; refreshFromDocument, called at the end of the constructor, shows it if the
    // document's shape is the polyline.
    slipPolylineWidget_->hide();
    return slipPolylineWidget_;
}

QGroupBox *SlipSurfacePage::buildMomentAxisGroup() {
    momentAxisGroup_ = new QGroupBox(tr("Moment axis"), this);
    momentAxisGroup_->setObjectName(QStringLiteral("momentAxisGroup"));
    auto *layout = new QVBoxLayout(momentAxisGroup_);
    auto *form = new QFormLayout;

    axisAutoCheckBox_ = new QCheckBox(tr("Auto (SLOPE/W's rule, per surface)"), momentAxisGroup_);
    axisAutoCheckBox_->setObjectName(QStringLiteral("axisAutoCheckBox"));
    axisAutoCheckBox_->setToolTip(
        tr("The axis SLOPE/W takes when none is given: on the perpendicular bisector of the chord from the entry to "
           "the exit, a quarter of the entry-exit height above the higher end. Untick to type your own."));
    form->addRow(axisAutoCheckBox_);

    // Both axis fields take the same range, limits::coordinate, whose maximum is also the bound
    // quoted when a table cell is refused. The lambda gives each spin box the group as its parent,
    // which then owns it.
    const auto axisSpin = [this](const char *name) {
        PreciseSpinBox *spin = makePreciseSpin(limits::coordinate.min, limits::coordinate.max, 0.0, 6, 0.5);
        spin->setParent(momentAxisGroup_);
        spin->setObjectName(QString::fromLatin1(name));
        return spin;
    };
    slipAxisXSpin_ = axisSpin("slipAxisXSpin");
    slipAxisYSpin_ = axisSpin("slipAxisYSpin");
    form->addRow(tr("Axis X (m)"), slipAxisXSpin_);
    form->addRow(tr("Axis Y (m)"), slipAxisYSpin_);
    layout->addLayout(form);

    axisSourceLabel_ = new QLabel(momentAxisGroup_);
    axisSourceLabel_->setObjectName(QStringLiteral("axisSourceLabel"));
    axisSourceLabel_->setWordWrap(true);
    layout->addWidget(axisSourceLabel_);
    return momentAxisGroup_;
}

void SlipSurfacePage::connectWidgets() {
    // The combo reports each index change, including one made by code, so code that merely shows
    // the document's shape has to block its signals first.
    connect(slipShapeCombo_, &QComboBox::currentIndexChanged, this, &SlipSurfacePage::onSlipShapeChanged);
    connect(slipPolylineTable_, &QTableWidget::cellChanged, this, &SlipSurfacePage::onSlipPolylineCellChanged);
    connect(addSlipPointButton_, &QPushButton::clicked, this, &SlipSurfacePage::onAddSlipPoint);
    connect(deleteSlipPointButton_, &QPushButton::clicked, this, &SlipSurfacePage::onDeleteSlipPoint);
    connect(axisAutoCheckBox_, &QCheckBox::toggled, this, &SlipSurfacePage::onAxisAutoToggled);
    // The axis reaches the document as it changes, so that whatever reads it sees the field; the
    // step is recorded when the edit is finished (Enter or the focus leaving).
    connect(slipAxisXSpin_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { document_.edit().analysis.slipSurface.axisX = value; });
    connect(slipAxisYSpin_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { document_.edit().analysis.slipSurface.axisY = value; });
    // Both fields share one slot, which compares the two coordinates together, so it does not
    // matter which field was finished. By then valueChanged has already put the typed number in
    // the document.
    connect(slipAxisXSpin_, &QDoubleSpinBox::editingFinished, this, &SlipSurfacePage::onSlipAxisChanged);
    connect(slipAxisYSpin_, &QDoubleSpinBox::editingFinished, this, &SlipSurfacePage::onSlipAxisChanged);
}

// Offers the polyline to the shared paste and copy machinery through two callbacks. They capture
// this page and look the points up again at each call, so they keep working after the list changes
// but must not be called once the page is destroyed.
void SlipSurfacePage::registerXYTables(CoordinateTables &coordinateTables) {
    CoordinateTables::XYTable polyline;
    polyline.table = slipPolylineTable_;
    polyline.title = tr("Slip surface (polyline)");
    polyline.columns = 2;
    polyline.replaceAllowed = true;
    // Rows come from the record rather than from the table's text, so a copy carries the full
    // precision and not the three decimals on screen.
    polyline.getRows = [this] {
        std::vector<std::vector<double>> rows;
        for (const XYPoint &p : document_.state().analysis.slipSurface.points)
            rows.push_back({p.x, p.y});
        return rows;
    };
    // Each row must hold at least two numbers, X then Y, as the column count of 2 declares; the
    // indexing below does not check it. Appended rows are merged by the sort: X values 0 and 10
    // with 5 appended become 0, 5, 10. This callback records no step itself.
    polyline.setRows = [this](const std::vector<std::vector<double>> &rows, bool append) {
        std::vector<XYPoint> &points = document_.edit().analysis.slipSurface.points;
        if (!append)
            points.clear();
        for (const std::vector<double> &row : rows)
            points.push_back({row[0], row[1]});
        sortPolyline();
        refreshSlipPolylineTable();
        services_.updateCanvasFromInputs();
    };
    coordinateTables.add(polyline);
}

// Files each of the page's steps under the analysis settings. Callers write the document and
// refresh the canvas first, so the change is already in the record when the step is taken.
void SlipSurfacePage::commit(const QString &stepName) {
    services_.commitEdit(ProjectDocument::AnalysisSettings, stepName);
}

// ---------------------------------------------------------------------------------------------
// What the rest of the window asks

bool SlipSurfacePage::isPolylineSurface() const {
    // Asks the record and not the combo box, so the answer is right even while the combo is being
    // set with its signals blocked.
    return document_.state().analysis.slipSurface.shape == SlipSurfaceSettings::Polyline;
}

// The tick alone is not enough. With Auto ticked, a trial circle and a search other than the block
// search, this is false, and the axis label then names the file or the user as the source.
bool SlipSurfacePage::axisAutoInEffect() const {
    const AnalysisSettings &analysis = document_.state().analysis;
    return analysis.slipSurface.axisAuto &&
           (isPolylineSurface() || analysis.search.method == SearchSettings::BlockSearch);
}

bool SlipSurfacePage::axisIsFromFile() const {
    const SlipSurfaceSettings &slip = document_.state().analysis.slipSurface;
    // The file's point is optional, so it is tested before it is read. The tolerance of 1e-9 m on
    // each coordinate absorbs rounding: against a file X of 12.5, a record of 12.5000000005 still
    // counts as the file's, while 12.501 does not. A NaN coordinate fails the comparison and gives
    // false.
    return slip.axisFromFile && std::abs(slip.axisX - slip.axisFromFile->x) <= 1e-9 &&
           std::abs(slip.axisY - slip.axisFromFile->y) <= 1e-9;
}

QString SlipSurfacePage::polylineNotSupportedMessage(const QString &feature) {
    return QStringLiteral("%1 is not available yet for a polyline slip surface: it works from the trial circle, which "
                          "is not the surface being analysed. Switch Slip Surface Shape to Circle to use it.")
        .arg(feature);
}

// ---------------------------------------------------------------------------------------------
// Refreshes

void SlipSurfacePage::refreshSegmentedFromCombos() {
    setSegmentsFromCombo(slipShapeSegments_, slipShapeCombo_);
}

// Safe to call at any time after the widgets are built, since it reads the record and emits no
// edit: the combo, the tick box and the axis fields are blocked, and the table is guarded by its
// own flag. The visibility of the moment axis group and the enabling of its fields are not set
// here but in showShapeAndMethod and refreshAutoAxis.
void SlipSurfacePage::refreshFromDocument() {
    const SlipSurfaceSettings &slip = document_.state().analysis.slipSurface;
    const bool polyline = slip.shape == SlipSurfaceSettings::Polyline;
    {
        const QSignalBlocker blocker(slipShapeCombo_);
        slipShapeCombo_->setCurrentIndex(polyline ? 1 : 0);
    }
    // The blocked combo has announced nothing, so its visible face has to be brought into line
    // explicitly.
    refreshSegmentedFromCombos();
    slipPolylineWidget_->setVisible(polyline);
    {
        const QSignalBlocker blocker(axisAutoCheckBox_);
        axisAutoCheckBox_->setChecked(slip.axisAuto);
    }
    showAxis(slip.axisX, slip.axisY);
    refreshSlipPolylineTable();
    refreshAxisSourceLabel();
}

void SlipSurfacePage::showAxis(double x, double y) {
    for (const auto &[spin, value] : {std::make_pair(slipAxisXSpin_, x), std::make_pair(slipAxisYSpin_, y)}) {
        // Without the blocker, setting X would run the valueChanged handler and write the document
        // from the field, although this call is only meant to show a value.
        const QSignalBlocker blocker(spin);
        showValue(spin, value);
    }
    // Taking the shown values as recorded keeps a later focus change from adding a step for an
    // axis the user never typed.
    recordedAxisX_ = x;
    recordedAxisY_ = y;
}

void SlipSurfacePage::refreshSlipPolylineTable() {
    // The warning depends on the number of points, so it is renewed with each refill. Callers
    // change the points first, since both the warning and the rows are read from the document.
    refreshShapeWarning();
    const std::vector<XYPoint> &points = document_.state().analysis.slipSurface.points;
    // setItem makes the table emit cellChanged. Without the flag the handler would read the
    // rounded text back into the record as an edit and start another refill from inside this one.
    refreshingTable_ = true;
    slipPolylineTable_->setRowCount(int(points.size()));
    for (int row = 0; row < int(points.size()); ++row) {
        // Row i is written from points[i], and the edit and delete slots rely on that match. The
        // table owns the new item and deletes the one it replaces, so an item pointer obtained
        // before a refill must not be used after it.
        slipPolylineTable_->setItem(row, 0, new QTableWidgetItem(fixed(points[std::size_t(row)].x)));
        slipPolylineTable_->setItem(row, 1, new QTableWidgetItem(fixed(points[std::size_t(row)].y)));
    }
    refreshingTable_ = false;
}

void SlipSurfacePage::refreshShapeWarning() {
    const std::size_t count = document_.state().analysis.slipSurface.points.size();
    slipPolylineWarning_->setText(
        tr("A polyline slip surface needs at least 2 points; with %1 there is nothing to analyse.").arg(count));
    // The text is kept current for either shape, but shown just for a polyline of 0 or 1 points; a
    // second point hides it.
    slipPolylineWarning_->setVisible(count <= 1 && isPolylineSurface());
}

void SlipSurfacePage::showShapeAndMethod() {
    const bool polyline = isPolylineSurface();
    slipPolylineWidget_->setVisible(polyline);
    refreshShapeWarning();
    // A plain trial circle has no use for a separate axis here, so the group disappears unless the
    // shape is the polyline or the search is the block search.
    momentAxisGroup_->setVisible(polyline || document_.state().analysis.search.method == SearchSettings::BlockSearch);
}

void SlipSurfacePage::refreshAxisSourceLabel() {
    // The order decides the wording: the rule wins even if its axis happens to coincide with the
    // file's, and the file is named before the user because an untouched imported axis would
    // otherwise read as typed.
    if (axisAutoInEffect())
        axisSourceLabel_->setText(tr("(auto, per surface): on the entry-exit chord's perpendicular bisector, a quarter "
                                     "of its height above the higher end"));
    else if (axisIsFromFile())
        axisSourceLabel_->setText(tr("(from the file): the axis point of the imported analysis"));
    else
        axisSourceLabel_->setText(tr("(user)"));
}

// Works through the cases in turn. Without Auto the fields are open and nothing else happens. With
// Auto and a polyline they are locked and filled from the rule. With Auto and a circle they are
// locked for the block search, where no single axis can be shown, and open for the other searches.
// No step is recorded, even where the document's axis is rewritten.
void SlipSurfacePage::refreshAutoAxis() {
    const AnalysisSettings &analysis = document_.state().analysis;
    const auto enableFields = [this](bool enabled) {
        slipAxisXSpin_->setEnabled(enabled);
        slipAxisYSpin_->setEnabled(enabled);
    };
    if (!analysis.slipSurface.axisAuto) {
        enableFields(true);
        return;
    }
    if (isPolylineSurface()) {
        enableFields(false);
    } else {
        const bool blockSearch = analysis.search.method == SearchSettings::BlockSearch;
        enableFields(!blockSearch);
        if (!blockSearch)
            return;
    }
    // Only a polyline of two points or more is a surface the rule can place an axis on; the block
    // search places one per surface it tries.
    if (!isPolylineSurface() || analysis.slipSurface.points.size() < 2)
        return;
    const std::optional<std::pair<double, double>> axis = services_.autoMomentAxis();
    // When the rule yields no axis, the previous one stays in both the record and the fields.
    if (!axis)
        return;
    // The axis the rule gives is the one the analysis takes: the record follows the fields.
    SlipSurfaceSettings &slip = document_.edit().analysis.slipSurface;
    slip.axisX = axis->first;
    slip.axisY = axis->second;
    // Runs with the fields' signals blocked and moves the recorded axis along, so the computed
    // axis does not come back later as an edit by the user.
    showAxis(axis->first, axis->second);
}

// ---------------------------------------------------------------------------------------------
// Slots

void SlipSurfacePage::onSlipShapeChanged(int index) {
    // The record is changed first because the refreshes below ask the document for the shape.
    // Index 1 means the polyline; any other index, including the -1 of a combo with no selection,
    // gives the circle.
    document_.edit().analysis.slipSurface.shape =
        index == 1 ? SlipSurfaceSettings::Polyline : SlipSurfaceSettings::Circle;
    refreshShapeWarning();
    services_.refreshSlipShapeUi();
    slipPolylineWidget_->setVisible(index == 1);
    services_.refreshDirectionLine();
    // Results on screen belong to the surface of the former shape, so they are cleared before the
    // canvas is drawn again.
    services_.clearShownResults();
    services_.updateCanvasFromInputs();
    commit(QStringLiteral("Change Slip Surface Shape"));
}

// Keeps the points running left to right. The sort is stable, so points sharing an X keep their
// order: (5, 4) followed by (5, 2) remains a drop and is not turned round.
void SlipSurfacePage::sortPolyline() {
    std::vector<XYPoint> &points = document_.edit().analysis.slipSurface.points;
    std::stable_sort(points.begin(), points.end(), [](const XYPoint &a, const XYPoint &b) { return a.x < b.x; });
}

void SlipSurfacePage::onAddSlipPoint() {
    ProjectState &project = document_.edit();
    std::vector<XYPoint> &points = project.analysis.slipSurface.points;
    XYPoint added;
    if (!points.empty()) {
        // A further point continues from the last one, 2 m to the right at the same height: after
        // (10, 4) comes (12, 4).
        added = {points.back().x + 2.0, points.back().y};
    } else if (!project.points.empty()) {
        // Where a surface usually starts: the left end of the section, at its top.
        added = {project.points.front().x, project.points.front().y};
        // The smallest X and the largest Y are found independently, so the result need not be a
        // point of the section: (0, 2) and (20, 12) give (0, 12). With no section points either,
        // the new point keeps its default value.
        for (const slope_stability::RegionPoint &p : project.points) {
            added.x = std::min(added.x, p.x);
            added.y = std::max(added.y, p.y);
        }
    }
    points.push_back(added);
    sortPolyline();
    refreshSlipPolylineTable();
    services_.updateCanvasFromInputs();
    commit(QStringLiteral("Add Slip Surface Point"));
}

void SlipSurfacePage::onDeleteSlipPoint() {
    // A selected row yields one index for each of its columns, and the set folds them into one
    // number, so a point is not erased twice. Its descending order makes rows 1 and 3 go as 3,
    // then 1.
    std::set<int, std::greater<int>> rows;
    if (QItemSelectionModel *selection = slipPolylineTable_->selectionModel()) {
        for (const QModelIndex &index : selection->selectedIndexes())
            rows.insert(index.row());
    }
    std::vector<XYPoint> &points = document_.edit().analysis.slipSurface.points;
    bool erased = false;
    // From the last row up, so that each row number still names its point.
    for (int row : rows) {
        if (row < 0 || row >= int(points.size()))
            continue;
        points.erase(points.begin() + row);
        erased = true;
    }
    // With nothing selected, or no row that names a point, no step is recorded.
    if (!erased)
        return;
    refreshSlipPolylineTable();
    services_.updateCanvasFromInputs();
    commit(QStringLiteral("Delete Slip Surface Point"));
}

void SlipSurfacePage::onSlipPolylineCellChanged(int row, int column) {
    std::vector<XYPoint> &points = document_.edit().analysis.slipSurface.points;
    // A refill from the document also arrives here and is turned away by the flag. The row must
    // name an existing point, because it is used directly as the index into the list.
    if (refreshingTable_ || row < 0 || row >= int(points.size()))
        return;
    const QTableWidgetItem *item = slipPolylineTable_->item(row, column);
    if (!item || column < 0 || column > 1)
        return;
    // Reports the error and refills the table, which puts the record's value back in place of the
    // refused text. The refill deletes the edited item, so a message quoting its text has to be
    // built beforehand, as the calls below do.
    const auto refuse = [this](const QString &message) {
        services_.reportStatus(StatusKind::Error, message);
        refreshSlipPolylineTable();
    };
    // Two tests give two different messages: text such as "abc" fails here as not a number, while
    // a finite number beyond the coordinate limits passes here and is refused by the range test
    // below.
    if (!finiteNumber(item->text())) {
        refuse(refusalWithReason(tr("Slip surface values must be numbers."), item->text()));
        return;
    }
    const std::optional<double> value = coordinateNumber(item->text());
    if (!value) {
        refuse(tr("Slip surface values must lie within ±%1 m.").arg(QString::number(limits::coordinate.max, 'f', 0)));
        return;
    }
    (column == 0 ? points[std::size_t(row)].x : points[std::size_t(row)].y) = *value;
    // A new X can move the point to another row: with X values 0, 5, 10, changing 5 to 12 gives 0,
    // 10, 12. The refill then makes the rows match the list again.
    sortPolyline();
    refreshSlipPolylineTable();
    services_.updateCanvasFromInputs();
    commit(QStringLiteral("Edit Slip Surface Point"));
    // An accepted value also removes the message left by an earlier refusal.
    services_.clearStatus();
}

void SlipSurfacePage::onSlipAxisChanged() {
    const SlipSurfaceSettings &slip = document_.state().analysis.slipSurface;
    // Leaving a field finishes an edit even if nothing was typed. With 10 recorded and 12 typed,
    // Enter finds 12 against 10 and records a step; the focus leaving afterwards finds 12 against
    // 12 and returns.
    if (sameValue(slip.axisX, recordedAxisX_) && sameValue(slip.axisY, recordedAxisY_))
        return;
    recordedAxisX_ = slip.axisX;
    recordedAxisY_ = slip.axisY;
    services_.updateCanvasFromInputs();
    commit(QStringLiteral("Edit Slip Surface Axis"));
}

// Changes just the flag and leaves axisX and axisY as they are. The step's name tells which way
// the box went, so that ticking and unticking can be told apart among the recorded steps.
void SlipSurfacePage::onAxisAutoToggled(bool ticked) {
    document_.edit().analysis.slipSurface.axisAuto = ticked;
    services_.updateCanvasFromInputs();
    commit(ticked ? QStringLiteral("Auto Moment Axis") : QStringLiteral("Manual Moment Axis"));
}

} // namespace tarvelo
