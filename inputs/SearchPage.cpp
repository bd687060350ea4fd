/*
 * Builds the settings page of the critical surface search, plus an End angles box and an
 * annotations dialog that stand outside it, and ties them to the open case's records. Refreshing
 * copies the records into the widgets with signals blocked. A user's edit goes the other way: its
 * handler writes the records, brings dependent widgets up to date, and commits an undo step. The
 * committing_ flag stops a commit made here from refreshing the page in the middle of its own
 * edit. What is shown or greyed depends on the search method, the slip shape and whether an
 * imported grid is in use, so records and check boxes must be right before those states are worked
 * out.
 */
#include "inputs/SearchPage.h"

#include "document/ProjectDocument.h"
#include "document/QuantityLimits.h"
#include "inputs/BlockGridModel.h"
#include "inputs/CoordinateTables.h"
#include "inputs/PastedRows.h"
#include "inputs/ResultsPage.h"
#include "inputs/SearchPageServices.h"
#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/TypedNumber.h"
#include "widgets/UnchangedNumberDelegate.h"
#include "widgets/WrapCheckBox.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace tarvelo {

namespace {

// Shows a record's number without the box announcing a change. A NaN or infinite value appears as
// 0 in the box, while the record it came from is left as it is. A null box is passed over, so
// callers need not check whether it has been built.
void setValueQuietly(QDoubleSpinBox *spin, double value) {
    if (!spin)
        return;
    // A blank number read from a file has no place in a number box.
    const double shown = std::isfinite(value) ? value : 0.0;
    // A value set again lays its text out again, and every case a batch opens refreshes the page.
    // A box whose text is not its value's (a half-typed entry) is set all the same.
    if (spin->value() == shown && spin->cleanText() == spin->textFromValue(shown))
        return;
    // With its signals on, the box would run the handlers made in connectFields, and a mere
    // refresh would write records and mark a user edit.
    const QSignalBlocker blocker(spin);
    showValue(spin, shown);
}

// The whole-number form has no test for an unchanged value: the box is set on each call, again
// with signals blocked.
void setValueQuietly(QSpinBox *spin, int value) {
    if (!spin)
        return;
    const QSignalBlocker blocker(spin);
    showValue(spin, value);
}

// The toggled handlers of this page commit undo steps, so a tick that merely follows the records
// has to be set with signals blocked.
void setCheckedQuietly(QCheckBox *box, bool checked) {
    if (!box)
        return;
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

// Takes the box's ends from the same limits table that the caller names, converted to int. The
// start value is set here, before connectFields runs, and so counts as no edit.
QSpinBox *makeIntSpin(const limits::Range &range, int value, const char *name, QWidget *parent) {
    QSpinBox *spin = makeWholeSpin(int(range.min), int(range.max), value);
    spin->setParent(parent);
    spin->setObjectName(QString::fromLatin1(name));
    return spin;
}

// The factory takes no parent, so the box gets one straight afterwards; from then on the parent
// widget deletes it. The arguments for range, value, display and step pass through unchanged.
PreciseSpinBox *makeField(const limits::Range &range, double value, int shown, double step, const char *name,
                          QWidget *parent) {
    PreciseSpinBox *spin = makePreciseSpin(range.min, range.max, value, shown, step);
    spin->setParent(parent);
    spin->setObjectName(QString::fromLatin1(name));
    return spin;
}

// The starting tick is set while nothing is connected yet, so building the page records no undo
// step.
QCheckBox *makeCheck(const QString &text, bool checked, const char *name, QWidget *parent) {
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

// Labels made here share the object name "hint". A caller that wants to find its label by name
// gives it another one afterwards, as the grid and entry-exit notes do.
QLabel *makeHint(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("hint"));
    label->setWordWrap(true);
    return label;
}

QLabel *subHeading(const QString &text, QWidget *parent) {
    QLabel *label = makeSubHeading(text);
    label->setParent(parent);
    return label;
}

// A form without margins, so that its rows line up with the widgets around the holder. A negative
// spacing leaves the style's own row spacing in place; 0 or more replaces it.
QFormLayout *bareForm(QWidget *holder, int verticalSpacing = -1) {
    auto *form = new QFormLayout(holder);
    form->setContentsMargins(0, 0, 0, 0);
    if (verticalSpacing >= 0)
        form->setVerticalSpacing(verticalSpacing);
    return form;
}

QVBoxLayout *bareColumn(QWidget *holder) {
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

QPushButton *makeButton(const QIcon &icon, const QString &text, const char *name, QWidget *parent) {
    auto *button = new QPushButton(icon, text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The column count comes from the headers, and the table starts without rows. The numeric list
// holds column indexes from 0: {0, 1} marks X and Y of a text label and leaves its Text column
// out. Whole rows are selected, one at a time.
QTableWidget *makeAnnotationTable(const QStringList &headers, const std::vector<int> &numeric, const char *name,
                                  QWidget *parent) {
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    numericColumns(table, numeric);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumHeight(90);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    return table;
}

// A typed number in the neutral locale (white space around it allowed), finite.
std::optional<double> typedNumber(const QString &text) {
    return parseTypedNumber(text);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Building the page

SearchPage::SearchPage(ProjectDocument &document, SearchPageServices &services, QGroupBox *trialCircleGroup,
                       QWidget *dialogParent, QWidget *parent)
    : QGroupBox(tr("Critical surface search"), parent), document_(document), services_(services) {
    // The order of these calls matters. connectFields needs the widgets that the three build calls
    // make, and the closing refreshFromDocument fills both the page and the End angles box, so it
    // has to come after them.
    setObjectName(QStringLiteral("searchPage"));
    buildPage(trialCircleGroup);
    buildEndAngleBox();
    buildAnnotationsDialog(dialogParent);
    connectFields();
    // Loading, undo and case switching replace the records; the page's own edits show already.
    connect(&document_, &ProjectDocument::analysisSettingsChanged, this, [this] {
        // committing_ is held true by commit() and onGridSearchAsked() around their call to
        // commitEdit. A refresh during that call would set the widgets again while the user is
        // still working in one of them.
        if (!committing_)
            refreshFromDocument();
    });
    // Ranges the user has not set follow the section.
    connect(&document_, &ProjectDocument::sectionChanged, this, [this] {
        // This changes the display alone. The records keep rangesSet false, so the numbers are
        // worked out afresh at the next change of the section.
        if (searchMethod() == EntryExitSearch && !entryExitRangesManual())
            showDefaultEntryExitRanges();
    });
    refreshFromDocument();
}

// The box is created without a parent, so no widget deletes it until one takes it in. Once it has
// a parent, that parent deletes it, and a second delete here would destroy it twice.
SearchPage::~SearchPage() {
    // The window takes the End angles box into another page; one it never placed is the page's.
    if (endAngleBox_ && !endAngleBox_->parent())
        delete endAngleBox_.data();
}

// The label is first made with the whole help body as its text and then handed to the window with
// the topic's id and title. The caller still has to put the returned label into a layout.
QLabel *SearchPage::helpLink(const QString &body, const QString &id, const QString &title, QWidget *parent) {
    QLabel *label = makeHint(body, parent);
    services_.helpTopic(label, id, title);
    return label;
}

// The widgets of the four methods are built at once and stacked in one column;
// refreshSearchMethodUi later shows the ones that belong to the chosen method. Hidden fields
// therefore keep their values while the user tries another method. A null trialCircleGroup is
// allowed and leaves its holder empty.
void SearchPage::buildPage(QGroupBox *trialCircleGroup) {
    auto *page = new QVBoxLayout(this);

    auto *methodForm = new QFormLayout;
    searchMethodCombo_ = new QComboBox(this);
    searchMethodCombo_->setObjectName(QStringLiteral("searchMethodCombo"));
    // The order of the entries is the numbering used in the records: onSearchMethodChanged stores
    // the index as the method, and refreshFromDocument selects the entry by it. Moving an entry,
    // or adding one in between, would make existing records name a different method.
    searchMethodCombo_->addItems({tr("Grid Search"), tr("Entry-Exit Search"), tr("Block Search (non-circular)"),
                                  tr("Specified circle (Xc, Yc, R)")});
    methodForm->addRow(tr("Method"), searchMethodCombo_);
    page->addLayout(methodForm);

    thoroughCheckBox_ = makeCheck(tr("Thorough (slower, more refined)"), false, "thoroughCheckBox", this);
    page->addWidget(thoroughCheckBox_);

    page->addWidget(buildBlockSearchGroup());

    specifiedCircleContainer_ = new QWidget(this);
    specifiedCircleContainer_->setObjectName(QStringLiteral("specifiedCircleContainer"));
    QVBoxLayout *circleColumn = bareColumn(specifiedCircleContainer_);
    if (trialCircleGroup) {
        // Adding the group to this layout also makes the holder its parent, so it leaves the page
        // it was on and is deleted with this one.
        circleColumn->addWidget(trialCircleGroup);
        // It waited hidden on its own page; the holder shows and hides it from now on.
        trialCircleGroup->show();
    }
    page->addWidget(specifiedCircleContainer_);

    page->addWidget(buildGridSearchGroup());
    page->addWidget(buildEntryExitGroup());
    page->addWidget(buildCircleSearchGroup());

    page->addWidget(subHeading(tr("Optimization"), this));
    optimizeCheckBox_ = makeCheck(tr("Optimize the critical surface (Greco)"), false, "optimizeCheckBox", this);
    optimizeCheckBox_->setToolTip(
        tr("After the search, move the vertices of the critical surface to look for a lower factor of safety. The "
           "result becomes this case's polyline slip surface. A local search: it refines a mechanism, it does not "
           "find another."));
    page->addWidget(optimizeCheckBox_);
    auto *optimizeForm = new QFormLayout;
    optimizeSegmentsSpin_ = makeIntSpin(limits::optimizationSegments, 8, "optimizeSegmentsSpin", this);
    optimizeForm->addRow(tr("Optimization segments"), optimizeSegmentsSpin_);
    page->addLayout(optimizeForm);

    auto *closing = makeHint(tr("Search ranges are estimated automatically from the slope\ngeometry above (unless set "
                                "manually, see above). Run the search\nwith the F.S. button on the toolbar, or F5; "
                                "the\nfound circle populates the Trial Circle fields and results below."),
                             this);
    // makeHint turns wrapping on, but this text carries its own line breaks; wrapping as well
    // could break its lines a second time.
    closing->setWordWrap(false);
    services_.registerHint(closing);
    page->addWidget(closing);
}

// Shows the two block grids in a table whose model reads the document, with buttons that ask for a
// grid to be drawn on the section. The group's height is not settled here: showBlockGridRecords
// fits the view once the rows are known.
QWidget *SearchPage::buildBlockSearchGroup() {
    blockSearchContainer_ = new QWidget(this);
    blockSearchContainer_->setObjectName(QStringLiteral("blockSearchContainer"));
    QVBoxLayout *column = bareColumn(blockSearchContainer_);

    blockGridModel_ = new BlockGridModel(document_, this);
    // A typed cell is passed to editBlockGrid, which checks it, writes the records and commits.
    // The bool it returns says whether the value was taken, so the model can tell a refused entry
    // from a stored one.
    blockGridModel_->setEditor(
        [this](int grid, int value, const QString &text) { return editBlockGrid(grid, value, text); });
    blockGridView_ = new QTableView(blockSearchContainer_);
    blockGridView_->setObjectName(QStringLiteral("blockGridView"));
    blockGridView_->setModel(blockGridModel_);
    blockGridView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // No scroll bar is needed, because showBlockGridRecords makes the view as tall as its header
    // and rows together.
    blockGridView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A number typed again in another form is no edit.
    blockGridView_->setItemDelegate(new UnchangedNumberDelegate(blockGridView_));
    column->addWidget(blockGridView_);

    auto *axisNote = new QLabel(tr("Moments are taken about the Moment axis below."), blockSearchContainer_);
    axisNote->setObjectName(QStringLiteral("blockAxisNote"));
    axisNote->setWordWrap(true);
    column->addWidget(axisNote);
    QPushButton *drawLeft = makeButton(QIcon(), tr("Draw left block"), "drawLeftBlockButton", blockSearchContainer_);
    QPushButton *drawRight = makeButton(QIcon(), tr("Draw right block"), "drawRightBlockButton", blockSearchContainer_);
    // The signal counts the grids from 1: left is 1 and right is 2. moveBlockGridHandle counts
    // them from 0, so a number from one must not be passed to the other unchanged.
    connect(drawLeft, &QPushButton::clicked, this, [this] { Q_EMIT drawBlockGridAsked(1); });
    connect(drawRight, &QPushButton::clicked, this, [this] { Q_EMIT drawBlockGridAsked(2); });
    column->addWidget(drawLeft);
    column->addWidget(drawRight);
    column->addWidget(helpLink(
        tr("Corners in GeoStudio's order (UL, LL, LR name a parallelogram). Angles in degrees from +X at the block "
           "point toward the ground: a left wedge near 135, a right wedge near 22. Every combination is ranked by "
           "Janbu, and Morgenstern-Price is solved on those within 10% of the best Janbu it accepts (at least 20); "
           "tick Thorough to solve every one. All processor threads are used (Cancel keeps the best so far). The "
           "critical surface becomes this case's polyline slip surface."),
        QStringLiteral("block-search"), tr("Block search"), blockSearchContainer_));

    // It starts hidden and is shown by refreshSearchMethodUi, which the constructor reaches
    // through its last refresh.
    blockSearchContainer_->hide();
    return blockSearchContainer_;
}

// Holds three ways to say where centres are tried: the grid imported from a file, a rectangle and
// a polygon. They can all hold data at the same time; refreshGridAreaFields decides which one
// counts and greys the others.
QWidget *SearchPage::buildGridSearchGroup() {
    gridSearchContainer_ = new QWidget(this);
    gridSearchContainer_->setObjectName(QStringLiteral("gridSearchContainer"));
    QVBoxLayout *column = bareColumn(gridSearchContainer_);

    gridSlopewCheckBox_ =
        makeCheck(tr("SLOPE/W Grid and Radius\n(from the file)"), false, "gridSlopewCheckBox", gridSearchContainer_);
    gridSlopewCheckBox_->setToolTip(
        tr("Search exactly the circles SLOPE/W searches for this analysis: its grid of centres and its radius lines, "
           "increments counted as SLOPE/W counts them (intervals), with no refinement. Untick to use this "
           "program's own grid search below."));
    // Offered only when the case's records hold an imported grid, which refreshSearchMethodUi
    // looks up; a case without one never shows this box.
    gridSlopewCheckBox_->hide();
    column->addWidget(gridSlopewCheckBox_);
    // Left empty here because its text depends on the imported increments; refreshSearchMethodUi
    // writes the circle count into it.
    gridSlopewNote_ = makeHint(QString(), gridSearchContainer_);
    gridSlopewNote_->setObjectName(QStringLiteral("gridSlopewNote"));
    gridSlopewNote_->hide();
    column->addWidget(gridSlopewNote_);

    auto *counts = new QFormLayout;
    // The starting numbers given here and in the other build methods last until the constructor's
    // first refresh, which puts the records' values in their place. Changing them does not change
    // a new case's settings.
    gridXIncSpin_ = makeIntSpin(limits::gridIncrements, 10, "gridXIncSpin", gridSearchContainer_);
    gridYIncSpin_ = makeIntSpin(limits::gridIncrements, 10, "gridYIncSpin", gridSearchContainer_);
    gridRadiiSpin_ = makeIntSpin(limits::radiusLines, 10, "gridRadiiSpin", gridSearchContainer_);
    gridRadiiSpin_->setToolTip(
        tr("Tangent lines tried at every centre, equally spaced over the radius depth range, both ends counted."));
    counts->addRow(tr("Grid increments, X"), gridXIncSpin_);
    counts->addRow(tr("Grid increments, Y"), gridYIncSpin_);
    counts->addRow(tr("Radius lines"), gridRadiiSpin_);
    column->addLayout(counts);
    column->addWidget(helpLink(
        tr("The grid search tries every centre of the grid (increments counted as SLOPE/W counts them: 10 increments "
           "are 11 centres) with every radius line, plus the circle through the toe, the circle short of a crack "
           "line and one tangent to each elevation of the model's points; then refines the best centre and walks "
           "downhill from it; with the Auto box the walk may leave the box by up to one box size. Bishop ranks the "
           "circles and the critical one is the lowest Morgenstern-Price (Spencer where it has no root) among the 20 "
           "lowest Bishop circles. The search of earlier versions (6 x 6 centres, 8 radius lines) is run as well and "
           "the lower answer reported: a finer grid can walk into another basin and end higher."),
        QStringLiteral("grid-search"), tr("How the grid search chooses the critical circle"), gridSearchContainer_));
    // Unlike the topics made through helpLink, this one is registered without a label of its own
    // on the page.
    services_.addHelpTopic(
        QStringLiteral("ground-touch"), tr("A circle that touches the ground"),
        tr("When a circle only touches the ground surface at one of its points (the soil over the arc there is "
           "thinner than 1/10000 of the radius), this program ends the sliding mass at that point: the soil beyond "
           "it is joined to the mass only through a neck of almost no thickness, and it is not analysed. SLOPE/W "
           "counts the mass on through the neck, so on such a circle the two programs analyse different masses and "
           "can report different factors of safety. In the comparison corpus the largest difference this makes is "
           "test3-vary_slope 05: with the file's settings this program reports 5.3% above SLOPE/W, because the "
           "search then settles on another circle.\n\nWhen the critical circle touches the ground, the card under "
           "the Cases list says where, in its yellow bar, and the Full log has the same line."));

    column->addWidget(subHeading(tr("Grid"), gridSearchContainer_));
    // The tick starts on and the box fields below start hidden. The two must agree: the refresh
    // methods and onGridAutoToggled keep the fields visible exactly while the box is unticked.
    gridAutoCheckBox_ =
        makeCheck(tr("Auto-compute grid position/size"), true, "gridAutoCheckBox", gridSearchContainer_);
    column->addWidget(gridAutoCheckBox_);
    gridPolygonInUseNote_ = makeHint(tr("(the custom polygon is in use)"), gridSearchContainer_);
    gridPolygonInUseNote_->setObjectName(QStringLiteral("gridPolygonInUseNote"));
    gridPolygonInUseNote_->hide();
    services_.registerHint(gridPolygonInUseNote_);
    column->addWidget(gridPolygonInUseNote_);

    gridBoxFields_ = new QWidget(gridSearchContainer_);
    gridBoxFields_->setObjectName(QStringLiteral("gridBoxFields"));
    QFormLayout *box = bareForm(gridBoxFields_);
    gridXcMinSpin_ = makeField(limits::coordinate, -20.0, 2, 0.5, "gridXcMinSpin", gridBoxFields_);
    gridXcMaxSpin_ = makeField(limits::coordinate, 10.0, 2, 0.5, "gridXcMaxSpin", gridBoxFields_);
    gridYcMinSpin_ = makeField(limits::coordinate, 15.0, 2, 0.5, "gridYcMinSpin", gridBoxFields_);
    gridYcMaxSpin_ = makeField(limits::coordinate, 45.0, 2, 0.5, "gridYcMaxSpin", gridBoxFields_);
    box->addRow(tr("Grid Xc min (m)"), gridXcMinSpin_);
    box->addRow(tr("Grid Xc max (m)"), gridXcMaxSpin_);
    box->addRow(tr("Grid Yc min (m)"), gridYcMinSpin_);
    box->addRow(tr("Grid Yc max (m)"), gridYcMaxSpin_);
    gridBoxFields_->hide();
    column->addWidget(gridBoxFields_);
    column->addWidget(helpLink(tr("Tip: the dashed purple box on the section shows exactly where Grid Search will "
                                  "look, whether auto or manual."),
                               QStringLiteral("grid-box"), tr("The grid box"), gridSearchContainer_));

    // The longest label of the page: it wraps rather than widen the panel.
    gridPolygonCheckBox_ = new WrapCheckBox(tr("Use custom polygon shape (non-rectangular)"), gridSearchContainer_);
    gridPolygonCheckBox_->setObjectName(QStringLiteral("gridPolygonCheckBox"));
    column->addWidget(gridPolygonCheckBox_);

    gridPolygonContainer_ = new QWidget(gridSearchContainer_);
    gridPolygonContainer_->setObjectName(QStringLiteral("gridPolygonContainer"));
    QVBoxLayout *polygon = bareColumn(gridPolygonContainer_);
    gridPolygonTable_ = new QTableWidget(0, 2, gridPolygonContainer_);
    gridPolygonTable_->setObjectName(QStringLiteral("gridPolygonTable"));
    gridPolygonTable_->setHorizontalHeaderLabels({tr("Xc (m)"), tr("Yc (m)")});
    numericColumns(gridPolygonTable_, {0, 1});
    gridPolygonTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gridPolygonTable_->setMinimumHeight(90);
    gridPolygonTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected together here, which is why onDeleteGridPolygonPoint works
    // through a list of rows; the annotation tables allow a single row.
    gridPolygonTable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    polygon->addWidget(gridPolygonTable_);
    gridPolygonWarning_ = new QLabel(gridPolygonContainer_);
    gridPolygonWarning_->setObjectName(QStringLiteral("gridPolygonWarning"));
    gridPolygonWarning_->setWordWrap(true);
    gridPolygonWarning_->setStyleSheet(QStringLiteral("color: #a00;"));
    gridPolygonWarning_->hide();
    polygon->addWidget(gridPolygonWarning_);
    auto *buttons = new QHBoxLayout;
    addGridPolygonPointButton_ = makeButton(services_.barIcon(QStringLiteral("add")), tr("Add"),
                                            "addGridPolygonPointButton", gridPolygonContainer_);
    deleteGridPolygonPointButton_ = makeButton(services_.barIcon(QStringLiteral("delete")), tr("Delete"),
                                               "deleteGridPolygonPointButton", gridPolygonContainer_);
    services_.greyUntilSelected(gridPolygonTable_, deleteGridPolygonPointButton_);
    buttons->addWidget(addGridPolygonPointButton_);
    buttons->addWidget(deleteGridPolygonPointButton_);
    polygon->addLayout(buttons);
    polygon->addWidget(helpLink(tr("At least 3 points, defining the exact shape trial-circle centers must fall within. "
                                   "Drag points on the section too. The grid's overall bounding box (for Xc/Yc range "
                                   "purposes) is derived automatically from this shape."),
                                QStringLiteral("search-polygon"), tr("The search polygon"), gridPolygonContainer_));
    gridPolygonContainer_->hide();
    column->addWidget(gridPolygonContainer_);
    return gridSearchContainer_;
}

// Lays out eight coordinate fields and three increment counts in a two-column grid, with the
// running variable row as the next free line. The fields land in entryExitRangeSpins_ in the order
// in which the records store the ranges, so they can be copied index by index.
QWidget *SearchPage::buildEntryExitGroup() {
    entryExitContainer_ = new QWidget(this);
    entryExitContainer_->setObjectName(QStringLiteral("entryExitContainer"));
    auto *grid = new QGridLayout(entryExitContainer_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);

    // The position in this list is the index in both entryExitRangeSpins_ and the records' ranges
    // array. Reordering the names alone would attach them to the wrong numbers.
    static const char *const fieldNames[8] = {"entryExitLeftX1",  "entryExitLeftY1",  "entryExitLeftX2",
                                              "entryExitLeftY2",  "entryExitRightX1", "entryExitRightY1",
                                              "entryExitRightX2", "entryExitRightY2"};
    // The titles name the ranges as the file format does; they are not translated.
    static const char *const titles[4] = {"Left range from (x, y)", "Left range to (x, y)", "Right range from (x, y)",
                                          "Right range to (x, y)"};
    int row = 0;
    for (int range = 0; range < 4; ++range) {
        grid->addWidget(new QLabel(QString::fromLatin1(titles[range]), entryExitContainer_), row++, 0, 1, 2);
        for (int axis = 0; axis < 2; ++axis) {
            // Two numbers per range end: for range 2 (right, from) and axis 1 (y) this gives 2 * 2
            // + 1 = 5, which is entryExitRightY1.
            const int field = 2 * range + axis;
            PreciseSpinBox *spin = makeField(limits::coordinate, 0.0, 4, 0.5, fieldNames[field], entryExitContainer_);
            entryExitRangeSpins_[std::size_t(field)] = spin;
            // The label uses row without moving it on and the box on the next line does row++, so
            // the two share one line.
            grid->addWidget(new QLabel(axis == 0 ? tr("x") : tr("y"), entryExitContainer_), row, 0);
            grid->addWidget(spin, row++, 1);
        }
    }
    // Captures row by reference, so each call continues below the one before it. The order of the
    // three calls is therefore the order on the page.
    const auto increments = [&](const QString &title, const limits::Range &range, const char *name) {
        grid->addWidget(new QLabel(title, entryExitContainer_), row++, 0, 1, 2);
        QSpinBox *spin = makeIntSpin(range, 4, name, entryExitContainer_);
        grid->addWidget(spin, row++, 1);
        return spin;
    };
    entryExitLeftInc_ =
        increments(tr("Left range, number of increments"), limits::entryExitRangeIncrements, "entryExitLeftInc");
    entryExitRightInc_ =
        increments(tr("Right range, number of increments"), limits::entryExitRangeIncrements, "entryExitRightInc");
    entryExitRadiusInc_ =
        increments(tr("Radius, number of increments"), limits::entryExitRadiusIncrements, "entryExitRadiusInc");

    entryExitContainer_->hide();
    return entryExitContainer_;
}

// Holds what the Grid and Entry-Exit searches share, such as the mass filter, together with parts
// that belong to one of them. refreshSearchMethodUi shows the whole container for those two
// methods and then hides the parts that the current one does not use.
QWidget *SearchPage::buildCircleSearchGroup() {
    circleSearchContainer_ = new QWidget(this);
    circleSearchContainer_->setObjectName(QStringLiteral("circleSearchContainer"));
    QVBoxLayout *column = bareColumn(circleSearchContainer_);

    column->addWidget(subHeading(tr("Search limits"), circleSearchContainer_));
    importedSettingsNote_ = makeHint(QString(), circleSearchContainer_);
    importedSettingsNote_->setObjectName(QStringLiteral("importedSettingsNote"));
    importedSettingsNote_->hide();
    services_.registerHint(importedSettingsNote_);
    column->addWidget(importedSettingsNote_);

    slipLimitsCheckBox_ =
        makeCheck(tr("Search limit in Left-Right"), false, "slipLimitsCheckBox", circleSearchContainer_);
    column->addWidget(slipLimitsCheckBox_);
    slipLimitFields_ = new QWidget(circleSearchContainer_);
    slipLimitFields_->setObjectName(QStringLiteral("slipLimitFields"));
    QFormLayout *limitForm = bareForm(slipLimitFields_, 6);
    leftLimitSpin_ = makeField(limits::coordinate, 0.0, 2, 1.0, "leftLimitSpin", slipLimitFields_);
    rightLimitSpin_ = makeField(limits::coordinate, 30.0, 2, 1.0, "rightLimitSpin", slipLimitFields_);
    for (PreciseSpinBox *spin : {leftLimitSpin_, rightLimitSpin_})
        spin->setMinimumHeight(26);
    limitForm->addRow(tr("Left limit X"), leftLimitSpin_);
    limitForm->addRow(tr("Right limit X"), rightLimitSpin_);
    slipLimitFields_->hide();
    column->addWidget(slipLimitFields_);
    slipLimitsHelp_ = helpLink(
        tr("Rejects any trial surface that enters left of, or exits right of, these lines: for ground that cannot "
           "fail as modelled (behind a wall, over rock), or to suppress the shallow crest slivers that often carry a "
           "misleadingly low FS. Different from the search grid above, which bounds where circle CENTRES are tried, "
           "not where the surface comes out. Both lines can be dragged on the section."),
        QStringLiteral("slip-limits"), tr("Slip surface limits"), circleSearchContainer_);
    column->addWidget(slipLimitsHelp_);

    auto *massHolder = new QWidget(circleSearchContainer_);
    massHolder->setObjectName(QStringLiteral("massFilterFields"));
    QFormLayout *mass = bareForm(massHolder, 6);
    minAreaSpin_ = makeField(limits::slidingArea, 1.0, 2, 1.0, "minSlidingAreaSpin", massHolder);
    minDepthSpin_ = makeField(limits::slidingDepth, 0.1, 2, 0.5, "minDepthSpin", massHolder);
    for (QDoubleSpinBox *spin : {minAreaSpin_, minDepthSpin_})
        spin->setMinimumHeight(26);
    mass->addRow(tr("Min sliding area\n(m\u00b2, 0 = off)"), minAreaSpin_);
    mass->addRow(tr("Min depth (m, 0 = off)"), minDepthSpin_);
    column->addWidget(massHolder);
    column->addWidget(helpLink(
        tr("Discards trial surfaces whose sliding mass is smaller than these. Min depth follows Slide2's definition: "
           "the DEEPEST slice on the surface must be deeper than the value, which is what filters out shallow "
           "surfaces.\n\nThey start at 1 m2 and 0.1 m, which excludes surfaces with no cross-section to speak of and "
           "nothing else. Where the critical surface already has real mass the answer does not move at all; where it "
           "was a sliver it moves by under a percent and you get a surface you can see.\n\nRaising them further is "
           "your judgement, not the program's, and it is not free: filtering only ever removes candidates, so it can "
           "only RAISE the factor of safety. On a 5 m bare vertical cut a 10 m2 minimum gives 0.73 where Culmann's "
           "hand calculation gives 0.54; the filtered answer is the less conservative one. Set 0 to turn either off "
           "entirely."),
        QStringLiteral("mass-filter"), tr("Minimum sliding area and depth"), circleSearchContainer_));

    depthRangeHeading_ = subHeading(tr("Depth range"), circleSearchContainer_);
    column->addWidget(depthRangeHeading_);
    depthAutoCheckBox_ = makeCheck(tr("Auto-compute depth range"), true, "depthAutoCheckBox", circleSearchContainer_);
    column->addWidget(depthAutoCheckBox_);
    depthFields_ = new QWidget(circleSearchContainer_);
    depthFields_->setObjectName(QStringLiteral("depthFields"));
    QFormLayout *depth = bareForm(depthFields_);
    // These are elevations, not distances below ground, so the minimum depth is normally the
    // higher number: the boxes start at -1 for the shallow end and -20 for the deep one.
    depthMinSpin_ = makeField(limits::coordinate, -1.0, 6, 0.5, "depthMinSpin", depthFields_);
    depthMaxSpin_ = makeField(limits::coordinate, -20.0, 6, 0.5, "depthMaxSpin", depthFields_);
    depth->addRow(tr("Min depth Y (m)"), depthMinSpin_);
    depth->addRow(tr("Max depth Y (m)"), depthMaxSpin_);
    // Under Auto the fields are greyed but stay in view, because refreshDepthFields shows the
    // computed range in them. The grid box fields are hidden instead.
    depthFields_->setEnabled(false);
    column->addWidget(depthFields_);
    depthSlopewNote_ =
        new QLabel(tr("Radius: SLOPE/W radius lines (from the file); this program's depth range is not used."),
                   circleSearchContainer_);
    depthSlopewNote_->setObjectName(QStringLiteral("depthSlopewNote"));
    depthSlopewNote_->setWordWrap(true);
    depthSlopewNote_->hide();
    column->addWidget(depthSlopewNote_);
    radiusDepthTip_ =
        helpLink(tr("Tip: the dashed coral lines on the section show the depth range trial circles are swept between "
                    "(GeoStudio calls this \"tangent lines\"). Drag either line's handle to adjust. Grid Search only."),
                 QStringLiteral("radius-depth"), tr("Radius depth (tangent lines)"), circleSearchContainer_);
    column->addWidget(radiusDepthTip_);
    entryExitCountNote_ = makeHint(QString(), circleSearchContainer_);
    entryExitCountNote_->setObjectName(QStringLiteral("entryExitCountNote"));
    entryExitCountNote_->hide();
    column->addWidget(entryExitCountNote_);
    return circleSearchContainer_;
}

// Made without a parent, since the window places the box in another page; the destructor deals
// with one that was never placed. Its tick is still connected, refreshed and committed by this
// page, wherever the box ends up.
void SearchPage::buildEndAngleBox() {
    endAngleBox_ = new QGroupBox(tr("End angles"));
    endAngleBox_->setObjectName(QStringLiteral("endAngleBox"));
    auto *column = new QVBoxLayout(endAngleBox_);
    endAngleNoteCheckBox_ = makeCheck(tr("Add a note when an end angle\nexceeds its earth-pressure limit"), true,
                                      "endAngleNoteCheckBox", endAngleBox_);
    endAngleNoteCheckBox_->setToolTip(tr("After a Grid or an Entry-Exit search: a sentence on what an end angle past\n"
                                         "its limit means. The angles are reported either way; no number changes."));
    column->addWidget(endAngleNoteCheckBox_);
    column->addWidget(helpLink(
        tr("The end angles are the inclination of the slip surface where it daylights, measured from horizontal. "
           "Both are always reported with their limits: the crest end sits in the active zone and should stay under "
           "45 + phi'/2, the exit end sits in the passive zone and should stay under 45 - phi'/2. Past those the "
           "method of slices is outside the range it was derived for at that end.\nExceeding them is COMMON (a "
           "grid-search circle entering a slope at more than 60 degrees is ordinary), so this is reported rather "
           "than warned about, and the tick only adds a sentence of explanation. The orange warning is reserved for "
           "a negative base normal force, which is the symptom itself rather than a proxy for it. Nothing here "
           "changes a result or rejects a surface.\nThe angles and the note come with a Grid or an Entry-Exit "
           "search; a block search, a specified circle and a polyline surface report neither."),
        QStringLiteral("end-angles"), tr("Crest and exit angles"), endAngleBox_));
}

// Builds the dialog and its two tables but does no annotation work itself: the add, place, draw
// and delete buttons pass straight to the services, and Close merely accepts the dialog. With no
// dialogParent given, the dialog belongs to the page.
void SearchPage::buildAnnotationsDialog(QWidget *dialogParent) {
    annotationsDialog_ = new QDialog(dialogParent ? dialogParent : this);
    annotationsDialog_->setObjectName(QStringLiteral("annotationsDialog"));
    annotationsDialog_->setWindowTitle(tr("Text and arrows"));
    auto *column = new QVBoxLayout(annotationsDialog_);

    auto *group = new QGroupBox(tr("Annotations (text / arrows)"), annotationsDialog_);
    group->setObjectName(QStringLiteral("annotationsGroup"));
    auto *inner = new QVBoxLayout(group);
    inner->addWidget(new QLabel(tr("Text Labels"), group));
    textAnnotationTable_ =
        makeAnnotationTable({QStringLiteral("X (m)"), QStringLiteral("Y (m)"), QStringLiteral("Text")}, {0, 1},
                            "textAnnotationTable", group);
    inner->addWidget(textAnnotationTable_);
    auto *textButtons = new QHBoxLayout;
    QPushButton *addText = makeButton(services_.barIcon(QStringLiteral("add")), tr("Add"), "addTextButton", group);
    QPushButton *placeText = makeButton(QIcon(), tr("Place on canvas"), "placeTextButton", group);
    QPushButton *deleteText =
        makeButton(services_.barIcon(QStringLiteral("delete")), tr("Delete"), "deleteTextButton", group);
    services_.greyUntilSelected(textAnnotationTable_, deleteText);
    for (QPushButton *button : {addText, placeText, deleteText})
        textButtons->addWidget(button);
    inner->addLayout(textButtons);

    inner->addWidget(new QLabel(tr("Arrows"), group));
    arrowAnnotationTable_ = makeAnnotationTable(
        {QStringLiteral("X1 (m)"), QStringLiteral("Y1 (m)"), QStringLiteral("X2 (m)"), QStringLiteral("Y2 (m)")},
        {0, 1, 2, 3}, "arrowAnnotationTable", group);
    inner->addWidget(arrowAnnotationTable_);
    auto *arrowButtons = new QHBoxLayout;
    QPushButton *addArrow = makeButton(services_.barIcon(QStringLiteral("add")), tr("Add"), "addArrowButton", group);
    QPushButton *drawArrow =
        makeButton(services_.barIcon(QStringLiteral("arrow-narrow-right")), tr("Draw"), "drawArrowButton", group);
    QPushButton *deleteArrow =
        makeButton(services_.barIcon(QStringLiteral("delete")), tr("Delete"), "deleteArrowButton", group);
    services_.greyUntilSelected(arrowAnnotationTable_, deleteArrow);
    for (QPushButton *button : {addArrow, drawArrow, deleteArrow})
        arrowButtons->addWidget(button);
    inner->addLayout(arrowButtons);
    inner->addWidget(helpLink(tr("Freely-placed labels/callouts for describing the analysis (e.g. \"Critical slip "
                                 "surface\", \"Firm stratum\"), purely visual, no effect on the analysis itself. Drag "
                                 "directly on the section too; an arrow's two ends move independently of each other."),
                              QStringLiteral("text-arrows"), tr("Text and arrows"), group));
    column->addWidget(group);

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    QPushButton *close = makeButton(QIcon(), tr("Close"), "annotationsCloseButton", annotationsDialog_);
    closeRow->addWidget(close);
    column->addLayout(closeRow);

    // Wide enough for the tables' columns side by side.
    annotationsDialog_->resize(480, 560);

    connect(close, &QPushButton::clicked, annotationsDialog_, &QDialog::accept);
    connect(addText, &QPushButton::clicked, this, [this] { services_.onAddTextAnnotation(); });
    connect(placeText, &QPushButton::clicked, this, [this] { services_.onPlaceTextAnnotationClicked(); });
    connect(deleteText, &QPushButton::clicked, this, [this] { services_.onDeleteTextAnnotation(); });
    connect(addArrow, &QPushButton::clicked, this, [this] { services_.onAddArrowAnnotation(); });
    connect(drawArrow, &QPushButton::clicked, this, [this] { services_.onPlaceArrowAnnotationClicked(); });
    connect(deleteArrow, &QPushButton::clicked, this, [this] { services_.onDeleteArrowAnnotation(); });
}

// ---------------------------------------------------------------------------------------------
// Edits: each writes the open case's records, then records its undo step

SearchSettings &SearchPage::search() {
    // The way to write the search settings; the refresh methods read through document_.state()
    // instead. Take the reference anew in each handler and do not store it, because loading, undo
    // and case switching replace the records.
    return document_.edit().analysis.search;
}

// The same write access for the slip limits, the mass filter and the end-angle note, which are
// kept apart from the search settings.
SlipFilters &SearchPage::filters() {
    return document_.edit().analysis.filters;
}

// Ends an edit. The caller must have written the records already, since both the redraw and the
// undo step are taken from them. Pass redraw as false for a setting that has nothing to show on
// the section: a redraw drops the results.
void SearchPage::commit(const QString &stepName, bool redraw) {
    if (redraw)
        services_.updateCanvasFromInputs();
    // The guard puts the old value back however the function is left, so a later undo or case
    // switch refreshes the page again.
    const QScopedValueRollback guard(committing_, true);
    services_.commitEdit(ProjectDocument::AnalysisSettings, stepName);
}

// Connects widgets in two styles. Check boxes, entry-exit numbers and the optimization segments
// write and commit at each change. The grid, depth, mass filter and slip limit numbers write at
// each change but commit when the edit is finished, so typing several digits ends in one undo
// step.
void SearchPage::connectFields() {
    const QString editParameters = QStringLiteral("Edit parameters");
    connect(searchMethodCombo_, &QComboBox::currentIndexChanged, this, &SearchPage::onSearchMethodChanged);
    connect(thoroughCheckBox_, &QCheckBox::toggled, this, &SearchPage::onThoroughToggled);
    connect(gridSlopewCheckBox_, &QCheckBox::toggled, this, &SearchPage::onGridSlopewToggled);
    connect(gridAutoCheckBox_, &QCheckBox::toggled, this, &SearchPage::onGridAutoToggled);
    connect(depthAutoCheckBox_, &QCheckBox::toggled, this, &SearchPage::onDepthAutoToggled);
    connect(gridPolygonCheckBox_, &QCheckBox::toggled, this, &SearchPage::onGridPolygonEnabledToggled);
    connect(addGridPolygonPointButton_, &QPushButton::clicked, this, &SearchPage::onAddGridPolygonPoint);
    connect(deleteGridPolygonPointButton_, &QPushButton::clicked, this, &SearchPage::onDeleteGridPolygonPoint);
    connect(gridPolygonTable_, &QTableWidget::cellChanged, this, &SearchPage::onGridPolygonTableCellChanged);
    connect(slipLimitsCheckBox_, &QCheckBox::toggled, this, &SearchPage::onSlipLimitsChanged);

    // A number the solver reads is in the records as soon as it changes (results that no longer
    // match are dropped), and recorded as an undo step when its edit is finished. A field left
    // without a change records nothing and draws nothing again: a redraw drops the results.
    const auto edited = [this] {
        // One flag serves all the fields that commit in two stages. It is set by a change of value
        // and taken by the next editingFinished among them.
        fieldEdited_ = true;
        services_.onSolverInputEdited();
    };
    const auto whenFinished = [this](QAbstractSpinBox *spin, std::function<void()> finish) {
        connect(spin, &QAbstractSpinBox::editingFinished, this, [this, finish] {
            // A spin box also reports a finished edit when it merely loses the focus. Clearing the
            // flag while reading it means that Enter followed by leaving the field records one
            // step, not two, and it is cleared before finish() can cause further signals.
            if (std::exchange(fieldEdited_, false))
                finish();
        });
    };
    const auto recordParameters = [this, editParameters](bool redraw) {
        // The returned function runs long after connectFields has ended, so it holds its own
        // copies of the step name and the redraw choice.
        return [this, editParameters, redraw] { commit(editParameters, redraw); };
    };
    for (const auto &[spin, member] :
         {std::pair{gridXIncSpin_, &SearchSettings::gridXInc}, std::pair{gridYIncSpin_, &SearchSettings::gridYInc},
          std::pair{gridRadiiSpin_, &SearchSettings::radii}}) {
        // The pointer to member says which setting this box writes, so one lambda body serves the
        // whole list. It is copied into the lambda under its own name because the loop's binding
        // is gone by the time the signal arrives. A further field of this kind needs one more pair
        // in the list.
        connect(spin, &QSpinBox::valueChanged, this, [this, edited, member = member](int value) {
            search().*member = value;
            edited();
        });
        whenFinished(spin, recordParameters(true));
    }
    for (const auto &[spin, member] :
         {std::pair{gridXcMinSpin_, &SearchSettings::gridXcMin}, std::pair{gridXcMaxSpin_, &SearchSettings::gridXcMax},
          std::pair{gridYcMinSpin_, &SearchSettings::gridYcMin}, std::pair{gridYcMaxSpin_, &SearchSettings::gridYcMax},
          std::pair{depthMinSpin_, &SearchSettings::depthMinY}, std::pair{depthMaxSpin_, &SearchSettings::depthMaxY}}) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, edited, member = member](double value) {
            search().*member = value;
            edited();
        });
        whenFinished(spin, recordParameters(true));
    }
    // The mass filter is read by the searches only: nothing to draw again.
    for (const auto &[spin, member] : {std::pair{minAreaSpin_, &SlipFilters::minSlidingArea},
                                       std::pair{minDepthSpin_, &SlipFilters::minSlidingDepth}}) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, edited, member = member](double value) {
            filters().*member = value;
            edited();
        });
        whenFinished(spin, recordParameters(false));
    }
    // The limits take effect, or are refused, when their edit is finished.
    for (PreciseSpinBox *spin : {leftLimitSpin_, rightLimitSpin_}) {
        // Either box writes both limits, so the records match what the two boxes show, even while
        // the left number is still larger than the right one. The check of their order waits for
        // onSlipLimitsChanged.
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, edited] {
            filters().limitLeft = leftLimitSpin_->value();
            filters().limitRight = rightLimitSpin_->value();
            edited();
        });
        whenFinished(spin, [this] { onSlipLimitsChanged(); });
    }

    for (int field = 0; field < 8; ++field) {
        // No second stage here: a changed value goes straight to onEntryExitRangeEdited, which
        // writes the ranges and commits.
        connect(entryExitRangeSpins_[std::size_t(field)], &QDoubleSpinBox::valueChanged, this,
                [this, field] { onEntryExitRangeEdited(field); });
    }
    for (QSpinBox *spin : {entryExitLeftInc_, entryExitRightInc_, entryExitRadiusInc_})
        connect(spin, &QSpinBox::valueChanged, this, &SearchPage::onEntryExitIncrementChanged);

    connect(optimizeCheckBox_, &QCheckBox::toggled, this, [this](bool ticked) {
        search().optimize = ticked;
        commit(QStringLiteral("Toggle Optimization"));
    });
    connect(optimizeSegmentsSpin_, &QSpinBox::valueChanged, this, [this](int segments) {
        search().optimizeSegments = segments;
        commit(QStringLiteral("Edit Optimization Segments"));
    });
    // Read by the run only: nothing to draw again.
    connect(endAngleNoteCheckBox_, &QCheckBox::toggled, this, [this, editParameters](bool ticked) {
        filters().warnExitAngle = ticked;
        commit(editParameters, false);
    });
}

// Stores the chosen method, adjusts what depends on it and commits everything as one undo step. An
// index below 0 means that the combo has no selection, and changes nothing.
void SearchPage::onSearchMethodChanged(int index) {
    if (index < 0)
        return;
    // The circle in the fields (the one a search found, or the one shown) was analysed in the
    // direction in effect, the slope's own on a one-way slope. A Specified circle follows the
    // setting, so the setting takes that direction: the circle goes on sliding the way it did.
    const bool reversedBefore = services_.directionReversed();
    // Both this and reversedBefore have to be read before the new method is stored on the next
    // line. Afterwards the old method is gone, and a change to Specified circle could not be told
    // from choosing it again.
    const bool toSpecifiedCircle = index == SpecifiedCircle && search().method != SpecifiedCircle;
    search().method = index;
    // Example: the setting says left to right (false) while the circle was analysed right to left
    // (true). They differ, so the setting becomes true and the user is told "Right to left". If
    // they agree, nothing is written and no message appears.
    const bool keepDirection = toSpecifiedCircle && document_.state().analysis.reversed != reversedBefore;
    if (keepDirection)
        document_.edit().analysis.reversed = reversedBefore;
    // Done before the refresh and the commit, so the placed grids belong to the same undo step as
    // the change of method.
    if (index == BlockSearch)
        placeBuiltInBlockGrids();
    refreshSearchMethodUi();
    commit(QStringLiteral("Edit parameters"));
    if (keepDirection)
        services_.reportStatus(StatusKind::Info,
                               tr("Analysis direction set to %1, the way the circle was analysed: a Specified circle "
                                  "follows the direction set.")
                                   .arg(reversedBefore ? tr("Right to left") : tr("Left to right")));
}

void SearchPage::onThoroughToggled(bool ticked) {
    search().thorough = ticked;
    refreshSearchMethodUi();
    commit(QStringLiteral("Edit parameters"));
}

// An imported grid replaces the increments, box, polygon and depth range, so the page is refreshed
// to grey or free those fields before the step is recorded.
void SearchPage::onGridSlopewToggled(bool ticked) {
    search().slopewGridEnabled = ticked;
    refreshSearchMethodUi();
    commit(QStringLiteral("Toggle SLOPE/W Grid and Radius"));
}

// Puts a computed box into both the records and the fields, so the two cannot disagree. Each range
// is a (min, max) pair. The fields are set quietly and nothing is committed: recording the undo
// step is left to the caller.
void SearchPage::writeGridBox(const slope_stability::GridSearchParams &params) {
    SearchSettings &s = search();
    s.gridXcMin = params.xc_range.first;
    s.gridXcMax = params.xc_range.second;
    s.gridYcMin = params.yc_range.first;
    s.gridYcMax = params.yc_range.second;
    setValueQuietly(gridXcMinSpin_, s.gridXcMin);
    setValueQuietly(gridXcMaxSpin_, s.gridXcMax);
    setValueQuietly(gridYcMinSpin_, s.gridYcMin);
    setValueQuietly(gridYcMaxSpin_, s.gridYcMax);
}

// Does for the two depth elevations what writeGridBox does for the box, and likewise leaves the
// undo step to the caller.
void SearchPage::writeDepthRange(const slope_stability::GridSearchParams &params) {
    SearchSettings &s = search();
    s.depthMinY = params.min_depth_y;
    s.depthMaxY = params.max_depth_y;
    setValueQuietly(depthMinSpin_, s.depthMinY);
    setValueQuietly(depthMaxSpin_, s.depthMaxY);
}

// Unticking copies the automatic box into the typed fields and shows them. Ticking leaves the
// typed numbers in the records unused; the next untick writes the automatic box over them.
void SearchPage::onGridAutoToggled(bool ticked) {
    // The typed box starts where the automatic one was: taken while the records still say Auto.
    if (!ticked)
        writeGridBox(services_.defaultGridParams());
    search().gridAuto = ticked;
    gridBoxFields_->setVisible(!ticked);
    commit(ticked ? QStringLiteral("Auto-Compute Grid") : QStringLiteral("Manually Set Grid"));
}

// Follows the same order as the grid box: the computed range is written first and the Auto flag
// cleared after it, so the manual range starts where the automatic one was.
void SearchPage::onDepthAutoToggled(bool ticked) {
    if (!ticked)
        writeDepthRange(services_.defaultGridParams());
    search().depthAuto = ticked;
    depthFields_->setEnabled(!ticked);
    commit(ticked ? QStringLiteral("Auto-Compute Depth Range") : QStringLiteral("Manually Set Depth Range"));
}

// Keeps the greyed depth fields in step with the computed range while Auto is ticked. It touches
// the display alone: the records keep whatever manual depths they held. With Auto unticked the
// fields are the user's and are left alone.
void SearchPage::refreshDepthFields() {
    if (!depthAutoCheckBox_ || !depthAutoCheckBox_->isChecked())
        return;
    const slope_stability::GridSearchParams params = services_.defaultGridParams();
    setValueQuietly(depthMinSpin_, params.min_depth_y);
    setValueQuietly(depthMaxSpin_, params.max_depth_y);
}

// Turns an automatic box into a typed one before it is changed by hand; a box that is already
// manual stays as it is. It takes the extended box, whereas unticking Auto starts from the default
// one. No undo step is recorded here.
void SearchPage::promoteGridToManualIfNeeded() {
    if (!gridAutoCheckBox_->isChecked())
        return;
    // The box as searched, lengthened down to the section, is the one drawn and dragged.
    writeGridBox(services_.extendedGridParams());
    search().gridAuto = false;
    // Set quietly on purpose: the toggled signal would run onGridAutoToggled, which writes the
    // default box over the extended one just stored and commits a step of its own.
    setCheckedQuietly(gridAutoCheckBox_, false);
    gridBoxFields_->setVisible(true);
}

// The depth counterpart, independent of the box: one can become manual while the other stays
// automatic. The tick is again cleared quietly, so that onDepthAutoToggled does not replace the
// extended range with the default one.
void SearchPage::promoteDepthToManualIfNeeded() {
    if (!depthAutoCheckBox_->isChecked())
        return;
    writeDepthRange(services_.extendedGridParams());
    search().depthAuto = false;
    setCheckedQuietly(depthAutoCheckBox_, false);
    depthFields_->setEnabled(true);
}

// Shows the part of the records that describes the search area: box, depth range and polygon. It
// is a smaller job than refreshFromDocument and leaves the method, the increments and the filters
// untouched.
void SearchPage::showSearchAreaRecords() {
    const SearchSettings &s = document_.state().analysis.search;
    setCheckedQuietly(gridAutoCheckBox_, s.gridAuto);
    gridBoxFields_->setVisible(!s.gridAuto);
    setValueQuietly(gridXcMinSpin_, s.gridXcMin);
    setValueQuietly(gridXcMaxSpin_, s.gridXcMax);
    setValueQuietly(gridYcMinSpin_, s.gridYcMin);
    setValueQuietly(gridYcMaxSpin_, s.gridYcMax);
    setCheckedQuietly(depthAutoCheckBox_, s.depthAuto);
    depthFields_->setEnabled(!s.depthAuto);
    setValueQuietly(depthMinSpin_, s.depthMinY);
    setValueQuietly(depthMaxSpin_, s.depthMaxY);
    // Comes after the recorded depths on purpose: under Auto it replaces them in the fields with
    // the computed range, and in the other order the stored numbers would be left showing.
    refreshDepthFields();
    setCheckedQuietly(gridPolygonCheckBox_, s.gridPolygonEnabled);
    gridPolygonContainer_->setVisible(s.gridPolygonEnabled);
    // This also refreshes the polygon warning and the greyed state of the box, and both read the
    // polygon check box, so the tick must be set before it.
    refreshGridPolygonTable();
}

// Switches the polygon on or off and fills it the first time. A polygon that already has points,
// even one or two, is kept as it is; just an empty one is started from the box.
void SearchPage::onGridPolygonEnabledToggled(bool ticked) {
    // Unticking keeps the points, for the next time.
    search().gridPolygonEnabled = ticked;
    gridPolygonContainer_->setVisible(ticked);
    if (ticked && document_.state().analysis.search.gridPolygonPoints.empty()) {
        // A first polygon is the box searched until now, corner by corner round it.
        const slope_stability::GridSearchParams box = services_.defaultGridParams();
        const auto [x0, x1] = box.xc_range;
        const auto [y0, y1] = box.yc_range;
        // The corners run round the box, so that consecutive points are joined by its sides. A box
        // of x -20 to 10 and y 15 to 45 gives (-20, 15), (10, 15), (10, 45), (-20, 45). Swapping
        // the last two would make the outline cross itself.
        search().gridPolygonPoints = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        refreshGridPolygonTable();
    }
    // Needed even when the table was not refilled: the tick alone decides whether the warning
    // shows and whether the box fields are greyed.
    refreshShapeWarnings();
    commit(ticked ? QStringLiteral("Enable Custom Grid Shape") : QStringLiteral("Disable Custom Grid Shape"));
}

// Adds one point so that it can be edited at once: the first at the box's minimum corner, later
// ones 2 m to the right of the last. After (10, 45) comes (12, 45). The table is filled again
// before the commit.
void SearchPage::onAddGridPolygonPoint() {
    std::vector<XYPoint> &points = search().gridPolygonPoints;
    if (points.empty()) {
        const slope_stability::GridSearchParams box = services_.defaultGridParams();
        points.push_back({box.xc_range.first, box.yc_range.first});
    } else {
        // Beside the last point, where it can be seen and dragged.
        points.push_back({points.back().x + 2.0, points.back().y});
    }
    refreshGridPolygonTable();
    commit(QStringLiteral("Add Grid Shape Point"));
}

// Deletes the points of the selected rows in one undo step. The selection may be empty or hold
// several rows in any order, so the row numbers are collected first and the points erased
// afterwards.
void SearchPage::onDeleteGridPolygonPoint() {
    std::vector<XYPoint> &points = search().gridPolygonPoints;
    std::vector<int> rows;
    if (QItemSelectionModel *selection = gridPolygonTable_->selectionModel()) {
        for (const QModelIndex &index : selection->selectedRows())
            rows.push_back(index.row());
    }
    // From the highest row down, so that the lower indices stay valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // unique drops neighbours alone, so it depends on the sort above. A row listed twice would
    // otherwise be erased twice, and the second time would take the point that had moved into its
    // place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    bool removed = false;
    for (int row : rows) {
        if (row >= 0 && row < int(points.size())) {
            points.erase(points.begin() + row);
            removed = true;
        }
    }
    // With no row removed there is no change to record, so neither a redraw nor an undo step
    // follows.
    if (!removed)
        return;
    refreshGridPolygonTable();
    commit(QStringLiteral("Delete Grid Shape Point"));
}

// Takes one typed coordinate of the polygon. It must be a number within the coordinate limits; if
// not, the reason is reported and the table is filled again from the records, which still hold the
// old value.
void SearchPage::onGridPolygonTableCellChanged(int row, int column) {
    const std::vector<XYPoint> &points = document_.state().analysis.search.gridPolygonPoints;
    // Filling the table raises cellChanged as well, and refreshingTables_ marks that case. The row
    // is checked against the records rather than the table, since it is used as an index into the
    // points below.
    if (refreshingTables_ || row < 0 || row >= int(points.size()) || column < 0 || column > 1)
        return;
    const QTableWidgetItem *item = gridPolygonTable_->item(row, column);
    const std::optional<double> value = item ? typedNumber(item->text()) : std::nullopt;
    if (!value) {
        services_.reportStatus(StatusKind::Error, refusalWithReason(tr("Grid shape point values must be numbers."),
                                                                    item ? item->text() : QString()));
        // Brings the old number back into the cell, so that the table does not go on showing a
        // value the records lack.
        refreshGridPolygonTable();
        return;
    }
    if (!limits::coordinate.holds(*value)) {
        services_.reportStatus(
            StatusKind::Error,
            tr("Grid shape point values must lie within ±%1 m.").arg(QString::number(limits::coordinate.max, 'f', 0)));
        refreshGridPolygonTable();
        return;
    }
    // Just the edited coordinate is written. The cells show three decimals while the records may
    // hold more, so reading the whole row back would round the coordinate that was not touched.
    XYPoint &point = search().gridPolygonPoints[std::size_t(row)];
    (column == 0 ? point.x : point.y) = *value;
    commit(QStringLiteral("Edit Grid Shape Point"));
    // An earlier refusal may still stand in the status line; a value that was taken makes it out
    // of date.
    services_.clearStatus();
}

// Serves both the check box and a finished edit of either limit, so it reads all three widgets
// instead of relying on which one changed. The fields are shown only while the tick is on.
void SearchPage::onSlipLimitsChanged() {
    SlipFilters &f = filters();
    f.limitsEnabled = slipLimitsCheckBox_->isChecked();
    f.limitLeft = leftLimitSpin_->value();
    f.limitRight = rightLimitSpin_->value();
    slipLimitFields_->setVisible(f.limitsEnabled);
    // Equal limits fail too: 30 and 30 leave no width between the lines. The pair is still
    // recorded as typed, so the user can correct one number without losing the other.
    if (f.limitsEnabled && !(f.limitLeft < f.limitRight)) {
        services_.reportStatus(StatusKind::Error, tr("Slip surface limits: the left limit must be less than the right "
                                                     "one. Limits ignored until that's fixed."));
    }
    commit(QStringLiteral("Edit Slip Surface Limits"));
}

// Writes the whole set whichever box changed. Until the first edit the boxes may show ranges
// computed from the section that were never stored, so saving one number alone would leave the
// other seven as whatever the records held.
void SearchPage::onEntryExitRangeEdited(int field) {
    Q_UNUSED(field)
    // Once one range number is the user's, all eight are: they no longer follow the section.
    EntryExitSettings &entryExit = search().entryExit;
    entryExit.rangesSet = true;
    for (std::size_t k = 0; k < 8; ++k)
        entryExit.ranges[k] = entryExitRangeSpins_[k]->value();
    commit(QStringLiteral("Edit Entry-Exit Ranges"));
}

// Copies the three counts and refreshes the page before committing, because the note with the
// number of circles is worked out from these boxes.
void SearchPage::onEntryExitIncrementChanged() {
    EntryExitSettings &entryExit = search().entryExit;
    entryExit.leftInc = entryExitLeftInc_->value();
    entryExit.rightInc = entryExitRightInc_->value();
    entryExit.radiusInc = entryExitRadiusInc_->value();
    refreshSearchMethodUi();
    commit(QStringLiteral("Edit Entry-Exit Increments"));
}

// Makes the menu without showing it; the caller runs it and disposes of it. The tick follows the
// direction stored in the records.
QMenu *SearchPage::buildGridAreaMenu(QWidget *parent) const {
    const int direction = document_.state().analysis.reversed ? 1 : 0;
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("gridAreaMenu"));
    QAction *title = menu->addAction(tr("Analysis direction"));
    // A disabled entry serves as the heading: it cannot be chosen, and it carries no data.
    title->setEnabled(false);
    menu->addSeparator();
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    const QString texts[2] = {tr("Left -> right (crest on the left)"), tr("Right -> left (crest on the right)")};
    for (int entry = 0; entry < 2; ++entry) {
        QAction *choice = menu->addAction(texts[entry]);
        choice->setCheckable(true);
        choice->setChecked(direction == entry);
        // The data is the direction itself: 0 for left to right, 1 for reversed.
        // onGridAreaContextMenuRequested reads it back from the chosen entry.
        choice->setData(entry);
        group->addAction(choice);
    }
    return menu;
}

// Runs the menu at a point in screen coordinates and waits for the choice. A menu closed without
// one gives a null action, which becomes -1 and changes nothing; so does picking the direction
// already set.
void SearchPage::onGridAreaContextMenuRequested(const QPoint &globalPos) {
    QMenu *menu = buildGridAreaMenu(this);
    const QAction *chosen = menu->exec(globalPos);
    const int entry = chosen && chosen->data().isValid() ? chosen->data().toInt() : -1;
    // The chosen action belongs to the menu, so its data is read on the line above before the menu
    // is given up.
    menu->deleteLater();
    if ((entry == 0 || entry == 1) && (entry == 1) != document_.state().analysis.reversed)
        services_.setAnalysisDirection(entry == 1);
}

// Switches to the grid search if need be, makes its area visible and brings the user to its
// settings. When the method is already Grid Search, the command still shows the area and opens the
// step.
void SearchPage::onGridSearchAsked() {
    if (searchMethod() != GridSearch) {
        // One undo step for the whole command: the method is set without its own.
        {
            const QSignalBlocker blocker(searchMethodCombo_);
            searchMethodCombo_->setCurrentIndex(GridSearch);
        }
        // refreshSearchMethodUi reads the method from the records, not from the combo, so the
        // blocked combo change has to be written here before it is called.
        search().method = GridSearch;
        refreshSearchMethodUi();
    }
    document_.edit().view.searchAreaShown = true;
    // commit() is not used here because its redraw drops the results; showing the search area
    // should leave them standing.
    services_.redrawKeepingResults();
    {
        const QScopedValueRollback guard(committing_, true);
        // The two flags put the method and the view setting into a single undo step.
        services_.commitEdit(ProjectDocument::AnalysisSettings | ProjectDocument::ViewPrefs,
                             QStringLiteral("Grid Search"));
    }
    services_.showSlipSurfaceStep();
    // Not translated: the wording is the program's own.
    services_.reportStatus(
        StatusKind::Info,
        document_.state().points.empty()
            ? QStringLiteral("Grid search: its area is drawn once the section has points.")
            : QStringLiteral("Grid search: the area of centres and the radius depth are on the section; drag them, "
                             "or set them on the Slip surface page."));
}

// ---------------------------------------------------------------------------------------------
// The block grids

void SearchPage::showBlockGridRecords() {
    if (!blockGridModel_)
        return;
    // The model is brought up to date before the height is added up, since the loop below counts
    // and measures its rows. The total is the header, the rows and the frame at top and bottom.
    blockGridModel_->refresh();
    // Every row shows: the view is as tall as its rows.
    int height = blockGridView_->horizontalHeader()->sizeHint().height() + 2 * blockGridView_->frameWidth();
    for (int r = 0; r < blockGridModel_->rowCount(); ++r)
        height += blockGridView_->rowHeight(r);
    // setFixedHeight also sets the minimum height, so the minimum tells which height was set last;
    // an equal one is not set again and causes no new layout.
    if (height != blockGridView_->minimumHeight())
        blockGridView_->setFixedHeight(height);
}

// Checks a typed cell and stores it, returning false when it is refused. The checks run in order
// (a number, then a whole count, then a corner within limits), and nothing is written until they
// have passed. A value that is neither a count nor a corner needs only to be a number.
bool SearchPage::editBlockGrid(int grid, int value, const QString &text) {
    const std::optional<double> number = typedNumber(text);
    if (!number) {
        // The cell keeps what was typed; the records keep the grid they had.
        services_.reportStatus(StatusKind::Error, refusalWithReason(tr("Block grid values must be numbers."), text));
        return false;
    }
    // A count is taken as typed: 2.5 increments are not 3, nor -1 none.
    if (BlockGridModel::isCount(value) && !(parseTypedWholeNumber(text) && *number >= 0.0)) {
        services_.reportStatus(StatusKind::Error, tr("X inc, Y inc and Ang div must be whole numbers, 0 or more."));
        return false;
    }
    // The first six values are the grid's corners: places on the section like any other.
    if (value < 6 && !limits::coordinate.holds(*number)) {
        services_.reportStatus(
            StatusKind::Error,
            tr("Block grid corners must lie within ±%1 m.").arg(QString::number(limits::coordinate.max, 'f', 0)));
        return false;
    }
    SearchSettings &s = search();
    // The value number selects the setting inside the grid, and the grid number selects left or
    // right; anything other than LeftGrid is taken as the right one.
    BlockGridModel::setValue(grid == BlockGridModel::LeftGrid ? s.blockLeft : s.blockRight, value, *number);
    commit(QStringLiteral("Edit Block Search Grid"));
    return true;
}

// Moves untouched block grids to the section when block search is chosen. It works on both grids
// or neither: one moved corner in either of them keeps the pair. The caller commits, so the
// placing shares the undo step of the change of method.
void SearchPage::placeBuiltInBlockGrids() {
    // The built-in grids stand at fixed coordinates that suit no particular slope: while both
    // are still those, they go where the section is. Grids the user has set are kept.
    const SearchSettings builtIn;
    const auto same = [](const slope_stability::BlockGrid &a, const slope_stability::BlockGrid &b) {
        // Compares the six corner coordinates exactly. That suits an untouched grid, which holds
        // the very numbers of a default-made SearchSettings; no tolerance is wanted, as a small
        // move by the user should count as a move.
        return a.ul_x == b.ul_x && a.ul_y == b.ul_y && a.ll_x == b.ll_x && a.ll_y == b.ll_y && a.lr_x == b.lr_x &&
               a.lr_y == b.lr_y;
    };
    SearchSettings &s = search();
    if (!same(s.blockLeft, builtIn.blockLeft) || !same(s.blockRight, builtIn.blockRight))
        return;
    // The services may have no grids to offer; the built-in ones then stay, and a later switch to
    // block search tries again.
    const auto placed = services_.sectionBlockGrids();
    if (!placed)
        return;
    s.blockLeft = placed->first;
    s.blockRight = placed->second;
    showBlockGridRecords();
}

// Moves one corner of a block grid to (x, y). Grid 0 is the left and 1 the right; handle 0 is the
// upper left corner, 1 the lower left and 2 the lower right. The records and the table follow at
// once, but no undo step is recorded here, so that is left to the caller.
void SearchPage::moveBlockGridHandle(int grid, int handle, double x, double y) {
    if (grid < 0 || grid > 1)
        return;
    SearchSettings &s = search();
    slope_stability::BlockGrid &g = grid == 0 ? s.blockLeft : s.blockRight;
    if (handle == 0) {
        g.ul_x = x;
        g.ul_y = y;
    } else if (handle == 1) {
        // The lower-left corner is the grid's origin: the whole grid moves with it.
        const double dx = x - g.ll_x;
        // The shift has to be taken before ll_x and ll_y are overwritten. Example: moving the
        // lower left from (0, 0) to (3, -1) gives a shift of 3 and -1, so an upper left at (0, 5)
        // goes to (3, 4) and a lower right at (4, 0) to (7, -1).
        const double dy = y - g.ll_y;
        g.ul_x += dx;
        g.ul_y += dy;
        g.lr_x += dx;
        g.lr_y += dy;
        g.ll_x = x;
        g.ll_y = y;
    } else if (handle == 2) {
        g.lr_x = x;
        g.lr_y = y;
    } else {
        // An unknown handle leaves the grid as it was and skips the refresh of the table.
        return;
    }
    showBlockGridRecords();
}

// ---------------------------------------------------------------------------------------------
// The records shown

void SearchPage::refreshGridPolygonTable() {
    // Fills the polygon table from the records. The warning and the greyed fields are refreshed
    // along with it because they depend on the number of points, so a change of the points needs
    // just this one call.
    refreshShapeWarnings();
    const std::vector<XYPoint> &points = document_.state().analysis.search.gridPolygonPoints;
    // Setting items raises cellChanged. Without the guard each filled cell would be taken for a
    // typed one, and its rounded text would be written back to the records and committed.
    const QScopedValueRollback guard(refreshingTables_, true);
    gridPolygonTable_->setRowCount(int(points.size()));
    for (int row = 0; row < int(points.size()); ++row) {
        const XYPoint &p = points[std::size_t(row)];
        // Written in the neutral locale, which is also how a typed cell is read, so a shown number
        // can be read back on any system. Three decimals are shown: 12.3456 appears as 12.346
        // while the record keeps its digits.
        gridPolygonTable_->setItem(row, 0, new QTableWidgetItem(QLocale::c().toString(p.x, 'f', 3)));
        gridPolygonTable_->setItem(row, 1, new QTableWidgetItem(QLocale::c().toString(p.y, 'f', 3)));
    }
}

// Describes the polygon table to the shared coordinate-table code through two functions, one that
// reads the points and one that replaces or extends them. Both hold a pointer to this page, so
// they must not be called after it is gone.
void SearchPage::registerXYTables(CoordinateTables &coordinateTables) {
    CoordinateTables::XYTable polygon;
    polygon.table = gridPolygonTable_;
    polygon.title = tr("Search polygon");
    polygon.columns = 2;
    polygon.replaceAllowed = true;
    polygon.getRows = [this] {
        std::vector<std::vector<double>> rows;
        for (const XYPoint &p : document_.state().analysis.search.gridPolygonPoints)
            rows.push_back({p.x, p.y});
        return rows;
    };
    // The points keep the pasted order: a polygon is not sorted.
    polygon.setRows = [this](const std::vector<std::vector<double>> &rows, bool append) {
        // With append false the old points go first; otherwise the new rows follow the last point.
        // The table and the section are brought up to date here, but no undo step is recorded.
        std::vector<XYPoint> &points = search().gridPolygonPoints;
        if (!append)
            points.clear();
        // Both numbers are read without a check, so a row must hold at least two values, in line
        // with the two columns declared above.
        for (const std::vector<double> &row : rows)
            points.push_back({row[0], row[1]});
        refreshGridPolygonTable();
        services_.updateCanvasFromInputs();
    };
    coordinateTables.add(polygon);
}

// Copies the open case's settings into the page's widgets and commits nothing. Values and ticks
// come first; what is visible, greyed or computed is settled at the end, because those steps read
// the widgets set before them.
void SearchPage::refreshFromDocument() {
    const AnalysisSettings &analysis = document_.state().analysis;
    const SearchSettings &s = analysis.search;
    const SlipFilters &f = analysis.filters;
    {
        const QSignalBlocker blocker(searchMethodCombo_);
        // A method number outside the list shows the first entry, in agreement with
        // searchMethod(), which treats it as Grid Search. The record itself is not corrected.
        searchMethodCombo_->setCurrentIndex(s.method >= 0 && s.method < searchMethodCombo_->count() ? s.method : 0);
    }
    setCheckedQuietly(thoroughCheckBox_, s.thorough);
    setCheckedQuietly(gridSlopewCheckBox_, s.slopewGridEnabled);
    setValueQuietly(gridXIncSpin_, s.gridXInc);
    setValueQuietly(gridYIncSpin_, s.gridYInc);
    setValueQuietly(gridRadiiSpin_, s.radii);
    setCheckedQuietly(gridAutoCheckBox_, s.gridAuto);
    gridBoxFields_->setVisible(!s.gridAuto);
    setValueQuietly(gridXcMinSpin_, s.gridXcMin);
    setValueQuietly(gridXcMaxSpin_, s.gridXcMax);
    setValueQuietly(gridYcMinSpin_, s.gridYcMin);
    setValueQuietly(gridYcMaxSpin_, s.gridYcMax);
    setCheckedQuietly(gridPolygonCheckBox_, s.gridPolygonEnabled);
    gridPolygonContainer_->setVisible(s.gridPolygonEnabled);
    // Has to follow the polygon tick, which it reads through refreshShapeWarnings to decide on the
    // warning and on the greyed box fields.
    refreshGridPolygonTable();

    // Ranges the user has not set are shown from the section when the search is shown.
    for (std::size_t k = 0; k < 8; ++k)
        setValueQuietly(entryExitRangeSpins_[k], s.entryExit.ranges[k]);
    setValueQuietly(entryExitLeftInc_, s.entryExit.leftInc);
    setValueQuietly(entryExitRightInc_, s.entryExit.rightInc);
    setValueQuietly(entryExitRadiusInc_, s.entryExit.radiusInc);

    setCheckedQuietly(slipLimitsCheckBox_, f.limitsEnabled);
    slipLimitFields_->setVisible(f.limitsEnabled);
    setValueQuietly(leftLimitSpin_, f.limitLeft);
    setValueQuietly(rightLimitSpin_, f.limitRight);
    setValueQuietly(minAreaSpin_, f.minSlidingArea);
    setValueQuietly(minDepthSpin_, f.minSlidingDepth);
    setCheckedQuietly(depthAutoCheckBox_, s.depthAuto);
    depthFields_->setEnabled(!s.depthAuto);
    setValueQuietly(depthMinSpin_, s.depthMinY);
    setValueQuietly(depthMaxSpin_, s.depthMaxY);

    setCheckedQuietly(optimizeCheckBox_, s.optimize);
    setValueQuietly(optimizeSegmentsSpin_, s.optimizeSegments);
    setCheckedQuietly(endAngleNoteCheckBox_, f.warnExitAngle);

    showBlockGridRecords();
    // Kept last: it ends in refreshSearchMethodUi, which reads the ticks for the imported grid,
    // the slip limits and Auto depth. It also replaces recorded depths, and entry-exit ranges the
    // user has not set, with computed ones where these apply.
    refreshSlipShapeUi();
}

// ---------------------------------------------------------------------------------------------
// States

int SearchPage::searchMethod() const {
    // An unknown number counts as Grid Search: a stored 7, for example, is past SpecifiedCircle
    // and gives GridSearch. Code that shows or hides parts should ask here and not read the
    // record, or such a case would show no method at all.
    const int method = document_.state().analysis.search.method;
    return method >= GridSearch && method <= SpecifiedCircle ? method : int(GridSearch);
}

// An empty text hides the note, so the same call both sets and removes it.
void SearchPage::showImportedSettingsNote(const QString &note) {
    importedSettingsNote_->setText(note);
    importedSettingsNote_->setVisible(!note.isEmpty());
}

bool SearchPage::entryExitRangesManual() const {
    return document_.state().analysis.search.entryExit.rangesSet;
}

// Shows the ranges that the section suggests, without storing them. The boxes are set quietly,
// because their signal would mark the ranges as the user's and they would stop following the
// section. When the services have no ranges to give, the boxes keep what they show. One box is
// tested because the eight are made together.
void SearchPage::showDefaultEntryExitRanges() {
    if (!entryExitRangeSpins_[0])
        return;
    const std::optional<std::array<double, 8>> ranges = services_.defaultEntryExitRanges();
    if (!ranges)
        return;
    for (std::size_t k = 0; k < 8; ++k)
        setValueQuietly(entryExitRangeSpins_[k], (*ranges)[k]);
}

// Settles which parts of the page are shown and enabled for the current method, and writes the
// notes that count circles. The method, the slip shape and the imported grid come from the
// records, but several ticks come from the check boxes, so both must be up to date before the
// call. It writes no records.
void SearchPage::refreshSearchMethodUi() {
    const int m = searchMethod();
    const SearchSettings &s = document_.state().analysis.search;
    const bool polyline = document_.state().analysis.slipSurface.shape == SlipSurfaceSettings::Polyline;
    // Held means that the case has an imported grid; used means that its box is ticked as well.
    // Holding one merely offers the choice, while using one greys the program's own grid settings.
    const bool slopewHeld = s.slopewGrid.has_value();
    // The SLOPE/W grid of an imported file is what the grid search searches.
    const bool slopewUsed = slopewHeld && gridSlopewCheckBox_->isChecked();

    blockSearchContainer_->setVisible(m == BlockSearch);
    gridSearchContainer_->setVisible(m == GridSearch);
    entryExitContainer_->setVisible(m == EntryExitSearch);
    // Ranges the user has not set show the section's, and keep following it.
    if (m == EntryExitSearch && !entryExitRangesManual())
        showDefaultEntryExitRanges();

    gridSlopewCheckBox_->setVisible(m == GridSearch && slopewHeld);
    gridSlopewNote_->setVisible(slopewUsed && m == GridSearch);
    if (slopewHeld) {
        // The stored increments are intervals, so each direction has one more line than that. With
        // 10, 10 and 5 the note says 11 x 11 centres x 6 radius lines = 726 circles. The product
        // is formed in long long, so that large counts do not overflow an int.
        const int across = s.slopewGrid->x_inc + 1;
        const int up = s.slopewGrid->y_inc + 1;
        const int radii = s.slopewGrid->r_inc + 1;
        gridSlopewNote_->setText(
            tr("%1 x %2 centres x %3 radius lines = %4 circles, numbered as SLOPE/W numbers them; the grid settings "
               "below (box, grid increments, radius lines, polygon, radius depth) are not used.")
                .arg(across)
                .arg(up)
                .arg(radii)
                .arg(static_cast<long long>(across) * up * radii));
    } else {
        gridSlopewNote_->clear();
    }
    for (QSpinBox *spin : {gridXIncSpin_, gridYIncSpin_, gridRadiiSpin_})
        spin->setEnabled(!slopewUsed);
    refreshGridAreaFields();

    // The entry-exit search is set by its own increments and ranges, so Thorough and the slip
    // limits, which it would not act on, are not offered with it.
    thoroughCheckBox_->setVisible(m == BlockSearch);
    if (m == BlockSearch) {
        thoroughCheckBox_->setToolTip(
            tr("Block Search: solve Morgenstern-Price on EVERY combination. Unticked, every combination is ranked by "
               "Janbu first and Morgenstern-Price is solved only on those within 10% of the lowest Janbu it accepts "
               "(at least 20): the same critical surface on every section measured, 10 to 40 times faster."));
    }
    slipLimitsCheckBox_->setVisible(m != EntryExitSearch);
    slipLimitsHelp_->setVisible(m != EntryExitSearch);
    // Two conditions: the method must offer limits and the tick must be on. Testing the method
    // alone would bring back fields that the user has switched off.
    slipLimitFields_->setVisible(m != EntryExitSearch && slipLimitsCheckBox_->isChecked());

    // With a polyline slip surface the circle fields stay hidden even when Specified circle is the
    // chosen method.
    specifiedCircleContainer_->setVisible(m == SpecifiedCircle && !polyline);
    circleSearchContainer_->setVisible(m == GridSearch || m == EntryExitSearch);
    depthAutoCheckBox_->setVisible(m == GridSearch);
    depthAutoCheckBox_->setEnabled(!slopewUsed);
    depthFields_->setVisible(m == GridSearch && !slopewUsed);
    // Auto alone decides this, since the fields are hidden altogether while an imported grid is in
    // use.
    depthFields_->setEnabled(!depthAutoCheckBox_->isChecked());
    depthSlopewNote_->setVisible(slopewUsed && m == GridSearch);
    // Fills the fields again from the computed range if Auto is ticked, so they are right when a
    // change of method brings them back into view.
    refreshDepthFields();
    radiusDepthTip_->setVisible(m == GridSearch);
    depthRangeHeading_->setVisible(m == GridSearch || m == EntryExitSearch);

    entryExitCountNote_->setVisible(m == EntryExitSearch);
    if (m == EntryExitSearch) {
        // n increments give n + 1 points; a box that does not exist counts as 4. With 4 in all
        // three boxes the note reads 5 x 5 point pairs x 5 radii = 125 circles.
        const auto points = [](const QSpinBox *spin) { return (spin ? spin->value() : 4) + 1; };
        const int left = points(entryExitLeftInc_);
        const int right = points(entryExitRightInc_);
        const int radii = points(entryExitRadiusInc_);
        entryExitCountNote_->setText(
            tr("Entry-Exit forms SLOPE/W's circles: %1 x %2 point pairs x %3 radii = %4 circles. Through each pair, "
               "the deepest circle has its centre level with the higher point, and the radii step up from it: no "
               "depth range is set (Min / Max depth Y are Grid Search's).")
                .arg(left)
                .arg(right)
                .arg(radii)
                .arg(static_cast<long long>(left) * right * radii));
    } else {
        entryExitCountNote_->clear();
    }

    optimizeCheckBox_->setVisible(true);
}

// Greys the settings that the current choice overrules. An imported grid in use comes first and
// locks the automatic box, the rectangle and the polygon; next comes a usable polygon, which locks
// the automatic box and the rectangle; otherwise the rectangle applies.
void SearchPage::refreshGridAreaFields() {
    const SearchSettings &s = document_.state().analysis.search;
    const bool slopewUsed = s.slopewGrid.has_value() && gridSlopewCheckBox_->isChecked();
    const bool polygonOn = gridPolygonCheckBox_->isChecked();
    // A ticked polygon counts only from 3 points on. With 2 the rectangle stays open for editing,
    // and the note says that the rectangle is the one searched.
    const bool polygonUsed = polygonOn && s.gridPolygonPoints.size() >= 3;
    gridAutoCheckBox_->setEnabled(!slopewUsed && !polygonUsed);
    gridBoxFields_->setEnabled(!slopewUsed && !polygonUsed);
    gridPolygonInUseNote_->setText(polygonUsed
                                       ? tr("(the custom polygon is in use)")
                                       : tr("(the polygon has fewer than 3 points; the rectangle below is searched)"));
    // Shown for any ticked polygon, usable or not, since the text above covers both cases; an
    // imported grid makes it pointless.
    gridPolygonInUseNote_->setVisible(polygonOn && !slopewUsed);
    gridPolygonCheckBox_->setEnabled(!slopewUsed);
    gridPolygonContainer_->setEnabled(!slopewUsed);
}

// Brings the greyed fields and the red polygon warning up to date together, since both depend on
// the point count and the polygon tick. The text is set even while hidden, so it is right whenever
// it appears.
void SearchPage::refreshShapeWarnings() {
    refreshGridAreaFields();
    const AnalysisSettings &analysis = document_.state().analysis;
    const std::size_t polygonPoints = analysis.search.gridPolygonPoints.size();
    gridPolygonWarning_->setText(
        tr("The search polygon needs at least 3 points; with %1 the rectangle is searched instead.")
            .arg(polygonPoints));
    // The limit of 2 matches the 3 points that refreshGridAreaFields asks for; change them
    // together, or the warning and the greyed fields would disagree.
    gridPolygonWarning_->setVisible(polygonPoints <= 2 && gridPolygonCheckBox_->isChecked());
}

// Refreshes what depends on the slip surface's shape: the warnings, the segmented controls that
// mirror the combos, and last the parts shown for the method, where a polyline hides the specified
// circle's fields.
void SearchPage::refreshSlipShapeUi() {
    refreshShapeWarnings();
    services_.refreshSegmentedFromCombos();
    refreshSearchMethodUi();
}

} // namespace tarvelo
