/*
 * Edits the pore pressure condition, the water table, the ru values, the unit weight of water and
 * the tension crack, all of which live in the project document. A handler writes into
 * document_.edit(), refreshes the widgets concerned, and then has the section redrawn and an undo
 * step recorded, mostly through commit(). The other way, waterChanged leads to
 * refreshFromDocument(), which sets the widgets with their signals blocked so that showing a value
 * does not write it back. Spin boxes write on each change of value but record a step only when
 * editing ends. Drawing, status messages and slices come from the window through services_.
 */
#include "inputs/WaterPage.h"

#include "document/ProjectDocument.h"
#include "document/QuantityLimits.h"
#include "inputs/CoordinateTables.h"
#include "inputs/PastedRows.h"
#include "inputs/SlipSurfacePage.h"
#include "inputs/WaterLineDialog.h"
#include "widgets/Fields.h"
#include "widgets/SegmentedControl.h"
#include "widgets/TypedNumber.h"
#include "widgets/UnchangedNumberDelegate.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>

namespace tarvelo {

namespace {

using XY = WaterInputs::XY;

// Fixed decimals with a decimal point whatever the user's locale, so 2.5 with three decimals is
// always shown as 2.500.
QString fixed(double value, int decimals) {
    return QLocale::c().toString(value, 'f', decimals);
}

// Water-table points in ascending x; points of equal x keep their order.
void sortByX(std::vector<XY> &points) {
    std::stable_sort(points.begin(), points.end(), [](const XY &a, const XY &b) { return a.first < b.first; });
}

// For showing a value that is already in the document. The spin boxes' valueChanged handlers write
// to the document, so an unblocked signal would turn a refresh into an edit.
void setSpinValue(QDoubleSpinBox *spin, double value) {
    const QSignalBlocker blocker(spin);
    showValue(spin, value);
}

// Blocked because both crack check boxes answer toggled by dropping cached results and recording
// an undo step, which neither a refresh nor the either-or rule of the crack may set off.
void setChecked(QCheckBox *box, bool checked) {
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

QPushButton *button(const QIcon &icon, const QString &text, const char *objectName, QWidget *parent) {
    auto *made = new QPushButton(icon, text, parent);
    made->setObjectName(QString::fromLatin1(objectName));
    return made;
}

} // namespace

WaterPage::WaterPage(ProjectDocument &document, WaterPageServices &services, CoordinateTables &coordinateTables,
                     QWidget *parent)
    : QWidget(parent), document_(document), services_(services), coordinateTables_(coordinateTables) {
    // The order matters: registering the water table needs the table widget, and the refresh at
    // the end needs every widget the page builds.
    buildWaterPage();
    registerWaterTable();
    connect(&document_, &ProjectDocument::waterChanged, this,
            [this] { document_.refreshView(this, "page", [this] { refreshFromDocument(); }); });
    // The ru table lists the materials the regions use, by their names.
    const auto refreshRu = [this] { document_.refreshView(this, "ru table", [this] { refreshRuTable(); }); };
    // The rows depend on which regions there are, which material each has and what the materials
    // are called, so changes from either side rebuild them.
    connect(&document_, &ProjectDocument::sectionChanged, this, refreshRu);
    connect(&document_, &ProjectDocument::materialsChanged, this, refreshRu);
    refreshFromDocument();
}

WaterPage::~WaterPage() = default;

// ---------------------------------------------------------------------------------------------
// The page's widgets

void WaterPage::buildWaterPage() {
    setObjectName(QStringLiteral("waterPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildPorePressureGroup());
    column->addWidget(buildTensionCrackGroup());
}

// Segments, combo box and stack share one numbering: 0 dry, 1 water table, 2 ru. The same number
// is cast to PorePressureMode when the condition changes, so an entry added to one of them has to
// be added to the others at the same place.
QWidget *WaterPage::buildPorePressureGroup() {
    auto *group = new QGroupBox(tr("Pore pressure"), this);
    group->setObjectName(QStringLiteral("porePressureGroup"));
    auto *form = new QFormLayout(group);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    const QMargins margins = form->contentsMargins();
    form->setContentsMargins(4, margins.top(), 4, margins.bottom());

    // The hidden combo holds the condition; the segments are its face, under the row's caption.
    porePressureModeCombo_ = new QComboBox(group);
    porePressureModeCombo_->setObjectName(QStringLiteral("porePressureModeCombo"));
    porePressureModeCombo_->addItems(
        {tr("None (dry)"), tr("Water table (freely-drawn)"), tr("Constant ru coefficient")});
    porePressureModeCombo_->hide();
    form->addRow(tr("Condition"), porePressureModeCombo_);

    auto *conditionColumn = new QVBoxLayout;
    conditionColumn->setContentsMargins(0, 0, 0, 0);
    porePressureSegments_ = new SegmentedControl({tr("Dry"), tr("Water table"), tr("ru")}, group);
    porePressureSegments_->setObjectName(QStringLiteral("porePressureSegments"));
    porePressureSegments_->setSegmentToolTip(0, tr("No pore pressure"));
    porePressureSegments_->setSegmentToolTip(1, tr("A freely-drawn piezometric line"));
    porePressureSegments_->setSegmentToolTip(2, tr("Pore pressure as a constant fraction of the overburden"));
    // Brought into line before the connections below exist, so it does not count as a choice by
    // the user.
    porePressureSegments_->setCurrentIndex(porePressureModeCombo_->currentIndex());
    conditionColumn->addWidget(porePressureSegments_);

    porePressureStack_ = new QStackedWidget(group);
    porePressureStack_->setObjectName(QStringLiteral("porePressureStack"));
    auto *dryPage = new QWidget(porePressureStack_);
    dryPage->setObjectName(QStringLiteral("porePressureDryPage"));
    porePressureStack_->addWidget(dryPage);
    auto *waterTablePage = new QWidget(porePressureStack_);
    waterTablePage->setObjectName(QStringLiteral("porePressureWaterTablePage"));
    auto *waterTableHolder = new QVBoxLayout(waterTablePage);
    waterTableHolder->setContentsMargins(0, 0, 0, 0);
    waterTableHolder->addWidget(buildWaterTableWidget());
    porePressureStack_->addWidget(waterTablePage);
    porePressureStack_->addWidget(buildRuInputs());
    // The segments turn the stack's pages themselves when clicked. When they are set with blocked
    // signals, showConditionPage() turns the page.
    porePressureSegments_->bindStack(porePressureStack_);
    conditionColumn->addWidget(porePressureStack_);

    // Made from water levels by a command of its own.
    auto *generateRow = new QHBoxLayout;
    generateWaterLineButton_ = button(services_.barIcon(QStringLiteral("water-table")), tr("Generate water line..."),
                                      "generateWaterLineButton", group);
    generateWaterLineButton_->setToolTip(tr("Make the water table from HWL, NWL or LWL, or rapid drawdown down the "
                                            "slope face. Sets the condition to Water table."));
    generateRow->addWidget(generateWaterLineButton_);
    connect(generateWaterLineButton_, &QPushButton::clicked, this, &WaterPage::onGenerateWaterLine);
    generateRow->addStretch();
    conditionColumn->addLayout(generateRow);
    form->addRow(conditionColumn);

    gammaW_ = makeSpin(limits::unitWeightOfWater.min, limits::unitWeightOfWater.max, 9.807, 3, 0.01);
    gammaW_->setParent(group);
    gammaW_->setObjectName(QStringLiteral("gammaW"));
    gammaW_->setToolTip(tr("Unit weight of water, kN/m3. A project value: every case uses it, for\nthe pore "
                           "pressures, free water and water in a tension crack.\n9.807 is SLOPE/W's default and "
                           "this program's."));
    form->addRow(tr("Unit weight of water (kN/m3,\nall cases)"), gammaW_);

    // The combo box is the one that leads to the document. A click on a segment reaches it through
    // the next connection, and a change from elsewhere reaches the segments through
    // showConditionPage().
    connect(porePressureModeCombo_, &QComboBox::currentIndexChanged, this, &WaterPage::onPorePressureModeChanged);
    // Passing on only a differing index keeps the combo box and the segments from answering each
    // other. A negative index means no segment and is not passed on.
    connect(porePressureSegments_, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && porePressureModeCombo_->currentIndex() != index)
            porePressureModeCombo_->setCurrentIndex(index);
    });
    // An edit of a number has two stages, here and in the other spin boxes of the page. Each
    // change of value goes into the document at once, so whatever reads the document sees the
    // current number; the undo step waits for the end of the edit, so that ten clicks on the arrow
    // do not become ten steps.
    connect(gammaW_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { document_.edit().settings.gammaW = value; });
    // editingFinished also comes when the field merely loses the focus, or twice for Enter
    // followed by leaving. takeFieldEdit() lets through only an end that brought a new value.
    connect(gammaW_, &QDoubleSpinBox::editingFinished, this, [this] {
        if (takeFieldEdit(gammaW_))
            commit(QStringLiteral("Edit parameters"));
    });
    return group;
}

QWidget *WaterPage::buildWaterTableWidget() {
    // Made without a parent; the layout of the stack page it is put in becomes responsible for
    // placing it and gives it one.
    waterTableWidget_ = new QWidget;
    waterTableWidget_->setObjectName(QStringLiteral("waterTableWidget"));
    auto *outer = new QVBoxLayout(waterTableWidget_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(tr("Water table points"), waterTableWidget_);
    group->setObjectName(QStringLiteral("waterTablePointsGroup"));
    auto *column = new QVBoxLayout(group);
    const QMargins margins = column->contentsMargins();
    column->setContentsMargins(2, margins.top(), 2, margins.bottom());
    outer->addWidget(group);

    waterTableTable_ = new QTableWidget(0, 2, group);
    waterTableTable_->setObjectName(QStringLiteral("waterTableTable"));
    waterTableTable_->setHorizontalHeaderLabels({tr("X (m)"), tr("Y (m)")});
    waterTableTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    waterTableTable_->setMinimumHeight(100);
    // Whole rows are selected because a point is deleted as a pair, never as a single coordinate.
    waterTableTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    waterTableTable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    numericColumns(waterTableTable_, {0, 1});
    column->addWidget(waterTableTable_);

    waterTableWarning_ = new QLabel(group);
    waterTableWarning_->setObjectName(QStringLiteral("waterTableWarning"));
    waterTableWarning_->setWordWrap(true);
    waterTableWarning_->setStyleSheet(QStringLiteral("color: #a00;"));
    waterTableWarning_->hide();
    column->addWidget(waterTableWarning_);

    auto *addRow = new QHBoxLayout;
    auto *add = button(services_.barIcon(QStringLiteral("add")), tr("Add"), "waterPointsAdd", group);
    drawWaterTableButton_ =
        button(services_.barIcon(QStringLiteral("water-table")), tr("Draw"), "drawWaterTableButton", group);
    addRow->addWidget(add);
    addRow->addWidget(drawWaterTableButton_);
    addRow->addStretch();
    column->addLayout(addRow);
    auto *deleteRow = new QHBoxLayout;
    auto *remove = button(services_.barIcon(QStringLiteral("delete")), tr("Delete"), "waterPointsDelete", group);
    deleteRow->addWidget(remove);
    deleteRow->addStretch();
    column->addLayout(deleteRow);
    services_.greyUntilSelected(waterTableTable_, remove);

    auto *help = new QLabel(tr("At least 2 points, listing the water surface elevation left to right. A point ABOVE "
                               "the ground line means ponded/free water there (shown filled blue on the section); it "
                               "adds both pore pressure AND a surcharge weight. Below ground is a normal water table "
                               "(pore pressure only). Drag points directly on the section too."),
                            group);
    help->setObjectName(QStringLiteral("hint"));
    help->setWordWrap(true);
    column->addWidget(help);
    services_.helpTopic(help, QStringLiteral("water-table"), tr("The water table"));

    // cellChanged is also emitted when the program fills the table, which is why the handler looks
    // at tableRefreshGuard_ first.
    connect(waterTableTable_, &QTableWidget::cellChanged, this, &WaterPage::onWaterTableCellChanged);
    connect(add, &QPushButton::clicked, this, &WaterPage::onAddWaterPoint);
    connect(drawWaterTableButton_, &QPushButton::clicked, this, [this] { services_.onDrawWaterTableClicked(); });
    connect(remove, &QPushButton::clicked, this, &WaterPage::onDeleteWaterPoint);
    return waterTableWidget_;
}

// One spin box serves both ru modes. With average ru it holds for the whole section; with ru by
// layer it holds for Custom regions, which have no material row in the table. refreshRuTable()
// changes its caption and visibility to suit.
QWidget *WaterPage::buildRuInputs() {
    auto *inputs = new QWidget;
    inputs->setObjectName(QStringLiteral("ruInputs"));
    auto *form = new QFormLayout(inputs);
    form->setContentsMargins(0, 0, 0, 0);

    ruModeCombo_ = new QComboBox(inputs);
    ruModeCombo_->setObjectName(QStringLiteral("ruModeCombo"));
    ruModeCombo_->addItems({tr("Average ru"), tr("ru by soil layer")});
    // The width comes from a fixed count of twelve characters rather than the longest entry, so a
    // long translation cannot widen the whole panel.
    ruModeCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ruModeCombo_->setMinimumContentsLength(12);
    ruModeCombo_->setToolTip(tr("Average ru: one ru for the whole section.\nru by soil layer: each material its own "
                                "ru, taken where the\nslice base is (u = ru x the total vertical stress there)."));
    form->addRow(ruModeCombo_);

    ruLabel_ = new QLabel(tr("ru coefficient"), inputs);
    ruLabel_->setObjectName(QStringLiteral("ruLabel"));
    ruLabel_->setWordWrap(true);
    ruSpin_ = makeSpin(limits::ru.min, limits::ru.max, 0.0, 2, 0.05);
    ruSpin_->setParent(inputs);
    ruSpin_->setObjectName(QStringLiteral("ruSpin"));
    form->addRow(ruLabel_, ruSpin_);

    ruTable_ = new QTableWidget(0, 2, inputs);
    ruTable_->setObjectName(QStringLiteral("ruTable"));
    ruTable_->setHorizontalHeaderLabels({tr("Material"), tr("ru")});
    ruTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ruTable_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ruTable_->verticalHeader()->hide();
    ruTable_->setMinimumHeight(90);
    ruTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    numericColumns(ruTable_, {1});
    form->addRow(ruTable_);

    connect(ruModeCombo_, &QComboBox::currentIndexChanged, this, &WaterPage::onRuModeChanged);
    connect(ruTable_, &QTableWidget::cellChanged, this, &WaterPage::onRuTableCellChanged);
    // Writes the section's ru alone; values already stored for single materials stay as they are.
    connect(ruSpin_, &QDoubleSpinBox::valueChanged, this, [this](double value) { document_.edit().water.ru = value; });
    connect(ruSpin_, &QDoubleSpinBox::editingFinished, this, [this] {
        if (takeFieldEdit(ruSpin_))
            commit(QStringLiteral("Edit parameters"));
    });
    return inputs;
}

// The crack has two rules that exclude each other, a drawn line and a base angle. Both check boxes
// and the end of an angle edit lead to onTensionCrackSettingsChanged(), which keeps them apart.
// The two water fields only store a number and take the plain commit().
QWidget *WaterPage::buildTensionCrackGroup() {
    auto *group = new QGroupBox(tr("Tension crack"), this);
    group->setObjectName(QStringLiteral("tensionCrackGroup"));
    auto *column = new QVBoxLayout(group);

    tensionCrackEnabledCheckBox_ = new QCheckBox(tr("Enable tension crack"), group);
    tensionCrackEnabledCheckBox_->setObjectName(QStringLiteral("tensionCrackEnabledCheckBox"));
    column->addWidget(tensionCrackEnabledCheckBox_);

    crackLineLabel_ = new QLabel(tr("No crack line drawn."), group);
    crackLineLabel_->setObjectName(QStringLiteral("crackLineLabel"));
    crackLineLabel_->setStyleSheet(QStringLiteral("color: #a00; font-size: 10px;"));
    crackLineLabel_->setWordWrap(true);
    column->addWidget(crackLineLabel_);

    auto *drawRow = new QHBoxLayout;
    drawCrackButton_ = button(services_.barIcon(QStringLiteral("tension-crack")), tr("Draw"), "drawCrackButton", group);
    clearCrackButton_ = button(QIcon(), tr("Clear"), "clearCrackButton", group);
    drawRow->addWidget(drawCrackButton_);
    drawRow->addWidget(clearCrackButton_);
    column->addLayout(drawRow);

    auto *finishRow = new QHBoxLayout;
    finishCrackButton_ = button(QIcon(), tr("Finish (>=2 points)"), "finishCrackButton", group);
    cancelCrackButton_ = button(QIcon(), tr("Cancel drawing"), "cancelCrackButton", group);
    // Finish and Cancel take the place of Draw and Clear while a line is being drawn;
    // showCrackLineDrawing() swaps the two pairs.
    finishCrackButton_->hide();
    cancelCrackButton_->hide();
    finishRow->addWidget(finishCrackButton_);
    finishRow->addWidget(cancelCrackButton_);
    column->addLayout(finishRow);

    crackWaterForm_ = new QFormLayout;
    crackWaterForm_->setObjectName(QStringLiteral("crackWaterForm"));
    crackWaterForm_->setRowWrapPolicy(QFormLayout::WrapLongRows);
    crackWaterFraction_ = makeSpin(limits::crackWaterFraction.min, limits::crackWaterFraction.max, 0.0, 2, 0.05);
    crackWaterFraction_->setParent(group);
    crackWaterFraction_->setObjectName(QStringLiteral("crackWaterFraction"));
    crackWaterFraction_->setToolTip(
        tr("How full of water the crack is, as a fraction of its own depth: 0 = dry, 1 = full to the ground "
           "surface. The crack's depth differs on every trial circle, so this is what \"full\" means on all of them "
           "(SLOPE/W's Percent Filled with Water)."));
    crackWaterDepthLegacy_ = makeSpin(limits::crackWaterDepth.min, limits::crackWaterDepth.max, 0.0, 2, 0.1);
    crackWaterDepthLegacy_->setParent(group);
    crackWaterDepthLegacy_->setObjectName(QStringLiteral("crackWaterDepthLegacy"));
    crackWaterDepthLegacy_->setToolTip(tr("From a project saved before 28 Sep 2026: a FIXED water depth in metres, "
                                          "used only while the fraction above is 0. Set a fraction to replace it."));
    crackWaterForm_->addRow(tr("Crack filled with water (0-1)"), crackWaterFraction_);
    crackWaterForm_->addRow(tr("Legacy: water depth in crack (m)"), crackWaterDepthLegacy_);
    column->addLayout(crackWaterForm_);
    // Hidden at first; refreshTensionCrackUi() shows the row when the project holds a fixed water
    // depth above 0. The form is kept as a member because the row's visibility is set through it.
    crackWaterForm_->setRowVisible(crackWaterDepthLegacy_, false);

    auto *lineHelp = new QLabel(
        tr("Draw the line where the ground can crack: horizontal, inclined or in several segments. On any trial "
           "circle the crack forms where the circle first meets the line, and everything on the circle above that "
           "point is replaced by a vertical face up to the ground, so each circle has its own crack depth; a circle "
           "that never reaches the line does not crack. The water in the crack (0 dry, 1 full) adds a horizontal "
           "hydrostatic push on that face, as that fraction of the crack's depth on each circle. The crack applies "
           "to a specified circle and to every trial circle of a search."),
        group);
    lineHelp->setObjectName(QStringLiteral("hint"));
    lineHelp->setWordWrap(true);
    column->addWidget(lineHelp);
    services_.helpTopic(lineHelp, QStringLiteral("tension-crack"), tr("Tension crack line"));

    crackAngleCheckBox_ = new QCheckBox(tr("Instead, crack where the base\nis steeper than:"), group);
    crackAngleCheckBox_->setObjectName(QStringLiteral("crackAngleCheckBox"));
    column->addWidget(crackAngleCheckBox_);
    auto *angleRow = new QHBoxLayout;
    crackAngleSpin_ = makeSpin(limits::crackAngle.min, limits::crackAngle.max, 60.0, 1, 1.0);
    crackAngleSpin_->setParent(group);
    crackAngleSpin_->setObjectName(QStringLiteral("crackAngleSpin"));
    angleRow->addWidget(crackAngleSpin_);
    angleRow->addWidget(new QLabel(tr("deg from horizontal"), group));
    angleRow->addStretch();
    column->addLayout(angleRow);
    auto *suggestRow = new QHBoxLayout;
    crackAngleSuggestButton_ = button(QIcon(), tr("45 + phi'/2"), "crackAngleSuggestButton", group);
    crackAngleSuggestButton_->setToolTip(tr("Fill in the active earth pressure inclination for the soil the slip "
                                            "surface enters, which the manual gives as the guide value."));
    suggestRow->addWidget(crackAngleSuggestButton_);
    suggestRow->addStretch();
    column->addLayout(suggestRow);

    auto *angleHelp = new QLabel(
        tr("Slices at the crest end whose base is steeper than this angle are taken out of the analysis, only in an "
           "unbroken run from the crest end. The guide value is 45 + phi'/2 of the soil the surface enters (the "
           "button fills it in). Never fewer than 3 slices remain. During a search a trial circle that would lose "
           "more than 30 % of its slices is rejected, while a specified circle is analysed with what is left. "
           "Switching the rule on "
           "can raise the reported critical F.S. (a 5 m vertical cut reads 0.52 with the rule off and 0.59 with it "
           "on), so run the section with the rule off as well."),
        group);
    angleHelp->setObjectName(QStringLiteral("hint"));
    angleHelp->setWordWrap(true);
    column->addWidget(angleHelp);
    services_.helpTopic(angleHelp, QStringLiteral("crack-angle"), tr("Tension crack by base angle"));

    // The box itself is passed along, because the handler must know which of the two was ticked
    // last to decide which one gives way.
    connect(tensionCrackEnabledCheckBox_, &QCheckBox::toggled, this,
            [this] { onTensionCrackSettingsChanged(tensionCrackEnabledCheckBox_); });
    connect(drawCrackButton_, &QPushButton::clicked, this, [this] { services_.onDrawTensionCrackClicked(); });
    connect(clearCrackButton_, &QPushButton::clicked, this, &WaterPage::onClearTensionCrack);
    connect(finishCrackButton_, &QPushButton::clicked, this, [this] { services_.onFinishTensionCrack(); });
    connect(cancelCrackButton_, &QPushButton::clicked, this, [this] { services_.onCancelDrawTensionCrack(); });
    connect(crackAngleCheckBox_, &QCheckBox::toggled, this,
            [this] { onTensionCrackSettingsChanged(crackAngleCheckBox_); });
    connect(crackAngleSuggestButton_, &QPushButton::clicked, this, &WaterPage::onSuggestTensionCrackAngle);
    connect(crackAngleSpin_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { document_.edit().tensionCrack.angleDeg = value; });
    // Goes through the crack handler rather than commit(), so a new angle also drops the cached
    // results. The spin box is neither of the two check boxes, so no rule is switched off.
    connect(crackAngleSpin_, &QDoubleSpinBox::editingFinished, this, [this] {
        if (takeFieldEdit(crackAngleSpin_))
            onTensionCrackSettingsChanged(crackAngleSpin_);
    });
    connect(crackWaterFraction_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { document_.edit().tensionCrack.waterFraction = value; });
    connect(crackWaterFraction_, &QDoubleSpinBox::editingFinished, this, [this] {
        if (takeFieldEdit(crackWaterFraction_))
            commit(QStringLiteral("Edit parameters"));
    });
    connect(crackWaterDepthLegacy_, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { document_.edit().tensionCrack.waterDepth = value; });
    connect(crackWaterDepthLegacy_, &QDoubleSpinBox::editingFinished, this, [this] {
        if (takeFieldEdit(crackWaterDepthLegacy_))
            commit(QStringLiteral("Edit parameters"));
    });
    return group;
}

// Hands the water table to the shared coordinate tables as a pair of functions, one reading and
// one writing rows of x and y.
void WaterPage::registerWaterTable() {
    CoordinateTables::XYTable water;
    water.table = waterTableTable_;
    water.title = tr("Water table");
    water.columns = 2;
    water.replaceAllowed = true;
    water.getRows = [this] {
        std::vector<std::vector<double>> rows;
        // Read from the document and not from the cells, which show three decimals: a stored
        // 12.34567 comes out whole.
        for (const auto &[x, y] : document_.state().water.waterTablePoints)
            rows.push_back({x, y});
        return rows;
    };
    // Pasted rows come in the order they were pasted.
    water.setRows = [this](const std::vector<std::vector<double>> &rows, bool append) {
        std::vector<XY> &points = document_.edit().water.waterTablePoints;
        // Replacing clears the old points first; appending leaves them and adds the new ones
        // behind. Each row must bring at least two numbers, in keeping with the two columns
        // declared above.
        if (!append)
            points.clear();
        for (const std::vector<double> &row : rows)
            points.emplace_back(row[0], row[1]);
        // The table is rebuilt from the document after the change. No undo step is recorded here.
        refreshWaterTableTable();
        services_.updateCanvasFromInputs();
    };
    coordinateTables_.add(water);
}

// The last step of an edit. The document must already hold the new value, because the section is
// redrawn from the inputs before the step is recorded.
void WaterPage::commit(const QString &stepName) {
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Water, stepName);
}

// Tells whether the field's value differs from the one last recorded, and remembers it if so. With
// 9.807 recorded, typing 9.81 gives true; leaving the field again at 9.81 gives false, so no empty
// undo step arises. A field without a record counts as changed.
bool WaterPage::takeFieldEdit(const QDoubleSpinBox *field) {
    const double value = field->value();
    const auto recorded = recordedFields_.find(field);
    if (recorded != recordedFields_.end() && recorded->second == value)
        return false;
    recordedFields_[field] = value;
    return true;
}

// ---------------------------------------------------------------------------------------------
// What the rest of the window reads

double WaterPage::gammaW() const {
    return document_.state().settings.gammaW;
}

slope_stability::CrackWater WaterPage::crackWater() const {
    const TensionCrackInputs &crack = document_.state().tensionCrack;
    return {crack.waterFraction, crack.waterDepth};
}

// The materials of the regions, once each, in order of first appearance. Negative ids are left
// out, among them the -1 of a Custom region: ids 3, -1, 1, 3 give 3, 1. The order becomes the row
// order of the ru table.
std::vector<int> WaterPage::ruMaterialIdsInUse() const {
    const ProjectState &project = document_.state();
    std::vector<int> ids;
    // The two lists are walked side by side, so the shorter one sets the end and neither is read
    // past it.
    const std::size_t count = std::min(project.regions.size(), project.regionMaterialIds.size());
    for (std::size_t k = 0; k < count; ++k) {
        const int id = project.regionMaterialIds[k];
        if (id >= 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

// Empty when there is nothing to warn of: a dry section, or pore water acting on every material.
// The whole material list is looked at, including materials no region uses.
QString WaterPage::poreWaterOffMessage() const {
    // A dry section has no pore pressure to leave out.
    if (document_.state().water.mode == PorePressureMode::Dry)
        return {};
    QStringList names;
    for (const Material &material : document_.state().materials) {
        if (!material.poreWater)
            names << material.name;
    }
    if (names.isEmpty())
        return {};
    return tr("Pore water does NOT act on: %1. Those materials carry no pore pressure at the slice base, so the "
              "effective stress there is the total stress and the factor of safety is HIGHER than it would "
              "otherwise be. Free water standing on the ground is unaffected and still presses on the slope.")
        .arg(names.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------------------------------------
// Refreshing from the document

void WaterPage::refreshFromDocument() {
    const ProjectState &project = document_.state();
    const int condition = static_cast<int>(project.water.mode);
    {
        // Without the blocker, showing the stored condition would run onPorePressureModeChanged()
        // and record an undo step for a change nobody made.
        const QSignalBlocker blocker(porePressureModeCombo_);
        porePressureModeCombo_->setCurrentIndex(condition);
    }
    // Called directly, since the blocked combo box cannot announce its new index to the handler
    // that normally does this.
    showConditionPage(condition);
    setSpinValue(ruSpin_, project.water.ru);
    setSpinValue(gammaW_, project.settings.gammaW);
    refreshWaterTableTable();
    const TensionCrackInputs &crack = project.tensionCrack;
    setChecked(tensionCrackEnabledCheckBox_, crack.enabled);
    setChecked(crackAngleCheckBox_, crack.angleEnabled);
    setSpinValue(crackAngleSpin_, crack.angleDeg);
    setSpinValue(crackWaterFraction_, crack.waterFraction);
    setSpinValue(crackWaterDepthLegacy_, crack.waterDepth);
    // What is shown now becomes the value takeFieldEdit() compares with. After an undo, leaving a
    // field untouched therefore records nothing. The number is read back from the field because
    // that is the side the later comparison uses.
    for (const QDoubleSpinBox *field : {ruSpin_, gammaW_, crackAngleSpin_, crackWaterFraction_, crackWaterDepthLegacy_})
        recordedFields_[field] = field->value();
    // Comes after the boxes and fields are set, and works out from the document which crack
    // controls can be used and what the label says.
    refreshTensionCrackUi();
}

// ---------------------------------------------------------------------------------------------
// The condition and ru

void WaterPage::showConditionPage(int condition) {
    waterTableWidget_->setVisible(true);
    ruLabel_->setVisible(true);
    ruSpin_->setVisible(true);
    if (porePressureSegments_->currentIndex() != condition) {
        // With the signals blocked the segments do not reach the combo box again, nor anything
        // else bound to them, so the stack's page is set explicitly below.
        const QSignalBlocker blocker(porePressureSegments_);
        porePressureSegments_->setCurrentIndex(condition);
    }
    if (condition >= 0 && condition < porePressureStack_->count()) {
        // Only the page on show takes room.
        for (int i = 0; i < porePressureStack_->count(); ++i) {
            // A stack normally asks for the room of its largest page. A page whose size policy is
            // Ignored adds nothing to that, so the dry condition does not leave a gap as tall as
            // the water table.
            porePressureStack_->widget(i)->setSizePolicy(i == condition ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                                         i == condition ? QSizePolicy::Preferred
                                                                        : QSizePolicy::Ignored);
        }
        porePressureStack_->setCurrentIndex(condition);
        // Tells the surrounding layout that the size asked for has changed along with the page.
        porePressureStack_->updateGeometry();
    }
    // The water line it generates is a water table: offered while that is the condition.
    generateWaterLineButton_->setVisible(condition == 1);
    // The ru inputs the mode does not need are hidden again.
    refreshRuTable();
}

void WaterPage::onPorePressureModeChanged(int condition) {
    // A combo box reports -1 when nothing is selected. The cast below checks nothing, so just the
    // three known conditions may reach it.
    if (condition < 0 || condition > 2)
        return;
    document_.edit().water.mode = static_cast<PorePressureMode>(condition);
    showConditionPage(condition);
    commit(QStringLiteral("Edit parameters"));
}

void WaterPage::onRuModeChanged(int index) {
    const bool byLayer = index == 1;
    WaterInputs &water = document_.edit().water;
    // Stops when the index shows what the document already has, so no undo step is recorded for
    // it.
    if (byLayer == water.ruByLayer)
        return;
    water.ruByLayer = byLayer;
    // A material taking its own ru starts from the one ru of the section.
    if (byLayer) {
        // emplace() leaves an existing entry alone. With a section ru of 0.30 and material 1 at
        // its own 0.20, material 2 gets 0.30 and material 1 keeps 0.20. Going back to average ru
        // erases nothing, so the single values are there again next time.
        for (int id : ruMaterialIdsInUse())
            water.ruByMaterial.emplace(id, water.ru);
    }
    refreshRuTable();
    commit(byLayer ? QStringLiteral("ru by Soil Layer") : QStringLiteral("Average ru"));
}

// Brings the ru mode, the spin box and the material rows in line with the document. It may be
// called as often as wanted: the rows are rebuilt only when their signature differs from that of
// the last build.
void WaterPage::refreshRuTable() {
    const ProjectState &project = document_.state();
    const WaterInputs &water = project.water;
    if (ruModeCombo_->currentIndex() != (water.ruByLayer ? 1 : 0)) {
        const QSignalBlocker blocker(ruModeCombo_);
        ruModeCombo_->setCurrentIndex(water.ruByLayer ? 1 : 0);
    }
    const std::vector<int> ids = ruMaterialIdsInUse();
    // Custom regions carry the id -1 and take the section's ru, so one of them is enough to keep
    // the spin box in use while the materials have their own.
    bool anyCustom = false;
    const std::size_t count = std::min(project.regions.size(), project.regionMaterialIds.size());
    for (std::size_t k = 0; k < count; ++k)
        anyCustom = anyCustom || project.regionMaterialIds[k] == -1;
    ruLabel_->setText(water.ruByLayer ? tr("ru, Custom regions") : tr("ru coefficient"));
    ruLabel_->setVisible(!water.ruByLayer || anyCustom);
    ruSpin_->setVisible(!water.ruByLayer || anyCustom);
    ruTable_->setVisible(water.ruByLayer);

    std::vector<std::pair<QString, double>> rows;
    // A text of everything the rows show, led by the mode: a material 1 named Clay with ru 0.25
    // gives L|1:Clay:0.25 by layer and A|1:Clay:0.25 with average ru. Two equal signatures mean
    // the table needs no rebuild.
    QString signature = water.ruByLayer ? QStringLiteral("L") : QStringLiteral("A");
    for (int id : ids) {
        // Stands in as the name when a region refers to an id the material list does not have.
        QString name = tr("material %1").arg(id);
        for (const Material &material : project.materials) {
            if (material.id == id) {
                name = material.name;
                break;
            }
        }
        const auto own = water.ruByMaterial.find(id);
        // A material without an entry of its own shows the section's ru, for instance one given to
        // a region after the mode was switched.
        const double ru = own != water.ruByMaterial.end() ? own->second : water.ru;
        rows.emplace_back(name, ru);
        // Seventeen digits tell any two different doubles apart, so a change too small for the
        // three decimals shown still counts. Name and ru go in with one arg() call, so a percent
        // sign and digit inside a name are not taken for a placeholder.
        signature += QStringLiteral("|%1:%2:%3").arg(id).arg(name, QLocale::c().toString(ru, 'g', 17));
    }
    // The many redraws must not rebuild it under an edit in progress.
    if (signature == ruTableSignature_)
        return;
    ruTableSignature_ = signature;
    // Filling the cells would otherwise reach onRuTableCellChanged() as if the user had typed
    // them.
    const QSignalBlocker blocker(ruTable_);
    ruTable_->setRowCount(int(rows.size()));
    // Kept in row order, so that an edited row leads back to its material. It must be replaced
    // together with the rows.
    ruTableMaterialIds_ = ids;
    for (int row = 0; row < int(rows.size()); ++row) {
        auto *name = new QTableWidgetItem(rows[std::size_t(row)].first);
        // Names are changed with the materials; here they can only be read.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        ruTable_->setItem(row, 0, name);
        ruTable_->setItem(row, 1, new QTableWidgetItem(fixed(rows[std::size_t(row)].second, 3)));
    }
}

void WaterPage::onRuTableCellChanged(int row, int column) {
    // The ru column alone is taken, and only for a row that has a material id and an item to read.
    if (column != 1 || row < 0 || row >= int(ruTableMaterialIds_.size()) || !ruTable_->item(row, column))
        return;
    const QString text = ruTable_->item(row, column)->text();
    const std::optional<double> ru = finiteNumber(text);
    if (!ru || !limits::ru.holds(*ru)) {
        services_.reportStatus(
            StatusKind::Error,
            refusalWithReason(tr("ru is a number from %1 to %2.").arg(limits::ru.min).arg(limits::ru.max), text));
        // The document has not changed, so the signature still matches and the refresh would leave
        // the refused text standing. Clearing it forces a rebuild, which puts the stored ru back.
        ruTableSignature_.clear();
        refreshRuTable();
        return;
    }
    document_.edit().water.ruByMaterial[ruTableMaterialIds_[std::size_t(row)]] = *ru;
    // Cleared here as well, because a number typed in another form may equal the stored one: 0.2
    // typed over 0.200 leaves the signature as it was, and the cell would keep the typed form.
    ruTableSignature_.clear();
    // Before commit(), so that redraws it sets off find a current signature and leave the table
    // alone.
    refreshRuTable();
    commit(QStringLiteral("Edit ru"));
    services_.clearStatus();
}

// ---------------------------------------------------------------------------------------------
// The water table

void WaterPage::refreshWaterTableTable() {
    const std::vector<XY> &points = document_.state().water.waterTablePoints;
    // setItem() emits cellChanged; while this is set, onWaterTableCellChanged() returns at once
    // and takes none of the texts as an edit.
    tableRefreshGuard_ = true;
    waterTableTable_->setRowCount(int(points.size()));
    for (int row = 0; row < int(points.size()); ++row) {
        waterTableTable_->setItem(row, 0, new QTableWidgetItem(fixed(points[std::size_t(row)].first, 3)));
        waterTableTable_->setItem(row, 1, new QTableWidgetItem(fixed(points[std::size_t(row)].second, 3)));
    }
    tableRefreshGuard_ = false;
    // Part of the rebuild, so whatever changes the number of points and refreshes the table gets
    // the warning right too.
    refreshWaterTableWarning();
}

void WaterPage::refreshWaterTableWarning() {
    const int count = int(document_.state().water.waterTablePoints.size());
    waterTableWarning_->setText(
        tr("The water table needs at least 2 points. With %1 it is not used, and the analysis has NO pore water.")
            .arg(count));
    // Counts the points only, whatever the condition; the label sits on the water table page and
    // is seen just while that page is on show.
    waterTableWarning_->setVisible(count < 2);
}

void WaterPage::onAddWaterPoint() {
    ProjectState &project = document_.edit();
    std::vector<XY> &points = project.water.waterTablePoints;
    XY added{0.0, 0.0};
    if (!points.empty()) {
        // Two metres to the right of the last point at the same level: after (10, 4) comes (12,
        // 4).
        added = {points.back().first + 2.0, points.back().second};
    } else {
        // The lower-left corner of the section; a blank coordinate has no place in it.
        std::optional<double> left;
        std::optional<double> bottom;
        for (const slope_stability::RegionPoint &p : project.points) {
            // The two coordinates are looked for separately, so the corner need not be a point of
            // the section: (0, 5) and (10, 1) give (0, 1). Without any finite coordinate the point
            // starts at 0.
            if (std::isfinite(p.x))
                left = left ? std::min(*left, p.x) : p.x;
            if (std::isfinite(p.y))
                bottom = bottom ? std::min(*bottom, p.y) : p.y;
        }
        added = {left.value_or(0.0), bottom.value_or(0.0)};
    }
    points.push_back(added);
    // Pasted points may stand in any order, so the last one is not sure to have the largest x and
    // the new point may belong further up.
    sortByX(points);
    refreshWaterTableTable();
    commit(QStringLiteral("Add Water Table Point"));
}

void WaterPage::onDeleteWaterPoint() {
    // A selected row gives one index for each of its two cells; the set keeps the row once.
    std::set<int> rows;
    if (waterTableTable_->selectionModel()) {
        for (const QModelIndex &index : waterTableTable_->selectionModel()->selectedIndexes())
            rows.insert(index.row());
    }
    std::vector<XY> &points = document_.edit().water.waterTablePoints;
    bool removed = false;
    // From the bottom up, so an erased point does not shift the rows still to come. With rows 1
    // and 3 selected, 3 goes first and 1 still means the same point.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (*row >= 0 && *row < int(points.size())) {
            points.erase(points.begin() + *row);
            removed = true;
        }
    }
    // Without a selected point there is nothing to redraw and no undo step to record.
    if (!removed)
        return;
    refreshWaterTableTable();
    commit(QStringLiteral("Delete Water Table Point"));
}

void WaterPage::onWaterTableCellChanged(int row, int column) {
    std::vector<XY> &points = document_.edit().water.waterTablePoints;
    // The guard covers the page's own filling of the table, and the range check keeps a row
    // without a stored point from being written to.
    if (tableRefreshGuard_ || row < 0 || row >= int(points.size()) || (column != 0 && column != 1))
        return;
    const QTableWidgetItem *item = waterTableTable_->item(row, column);
    if (!item)
        return;
    // Copied before anything else happens, since a refresh replaces the item it comes from.
    const QString text = item->text();
    // A refusal leaves the document alone and rebuilds the table, so the cell goes back to the
    // stored value.
    const auto refuse = [this](const QString &message) {
        services_.reportStatus(StatusKind::Error, message);
        refreshWaterTableTable();
    };
    // Asked separately from the range, so that a word and a number that is too large each get
    // their own message.
    if (!finiteNumber(text)) {
        refuse(refusalWithReason(tr("Water table values must be numbers."), text));
        return;
    }
    const std::optional<double> value = coordinateNumber(text);
    if (!value) {
        refuse(tr("Water table values must lie within ±%1 m.").arg(QString::number(limits::coordinate.max, 'f', 0)));
        return;
    }
    (column == 0 ? points[std::size_t(row)].first : points[std::size_t(row)].second) = *value;
    // A new x can move the point to another row: with x at 0, 5 and 10, changing the 0 to 7 makes
    // it the second row. The row number is therefore not used after this.
    sortByX(points);
    refreshWaterTableTable();
    commit(QStringLiteral("Edit Water Table Point"));
    services_.clearStatus();
}

// ---------------------------------------------------------------------------------------------
// The tension crack

void WaterPage::refreshTensionCrackUi() {
    const TensionCrackInputs &crack = document_.state().tensionCrack;
    const bool on = crack.enabled;
    crackWaterFraction_->setEnabled(on);
    crackWaterDepthLegacy_->setEnabled(on);
    // Once the stored depth is 0 the row goes away at the next refresh, as new projects work with
    // the fraction.
    crackWaterForm_->setRowVisible(crackWaterDepthLegacy_, crack.waterDepth > 0.0);
    if (on) {
        // Draw stays grey while a line is being drawn, so a second drawing cannot be started over
        // the first.
        drawCrackButton_->setEnabled(!services_.drawingCrackLine());
        clearCrackButton_->setEnabled(!crack.line.empty());
        if (crack.line.empty()) {
            crackLineLabel_->setStyleSheet(QStringLiteral("color: #a00; font-size: 10px;"));
            crackLineLabel_->setText(tr("No crack line drawn. Draw one for this to take effect."));
        } else {
            crackLineLabel_->setStyleSheet(QStringLiteral("color: #060; font-size: 10px;"));
            crackLineLabel_->setText(tr("Crack line: %1 points.").arg(crack.line.size()));
        }
    } else {
        drawCrackButton_->setEnabled(false);
        clearCrackButton_->setEnabled(false);
        crackLineLabel_->setStyleSheet(QStringLiteral("color: #888; font-size: 10px;"));
        crackLineLabel_->setText(tr("Disabled."));
    }
}

// Swaps Draw and Clear for Finish and Cancel and back. At the end the caption loses its point
// count, so the next drawing does not start with the old number.
void WaterPage::showCrackLineDrawing(bool drawing) {
    drawCrackButton_->setVisible(!drawing);
    clearCrackButton_->setVisible(!drawing);
    finishCrackButton_->setVisible(drawing);
    cancelCrackButton_->setVisible(drawing);
    if (!drawing)
        finishCrackButton_->setText(tr("Finish (>=2 points)"));
    refreshTensionCrackUi();
}

void WaterPage::showCrackLinePointCount(int count) {
    // One point reads "Finish (1 point)", any other count takes the s, as in "Finish (3 points)".
    finishCrackButton_->setText(tr("Finish (%1 point%2)").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")));
}

void WaterPage::onTensionCrackSettingsChanged(QObject *source) {
    // The flags are stored further down, after the either-or rule has settled both boxes, so the
    // document never gets a line and an angle at once from here.
    TensionCrackInputs &crack = document_.edit().tensionCrack;
    // A crack is a line or an angle, never both: the box just ticked wins.
    QString exclusive;
    if (source == tensionCrackEnabledCheckBox_ && tensionCrackEnabledCheckBox_->isChecked() &&
        crackAngleCheckBox_->isChecked()) {
        // The helper blocks the signal, so unticking the other box does not run this handler a
        // second time.
        setChecked(crackAngleCheckBox_, false);
        exclusive = tr("A tension crack is a line OR an angle, as in GeoStudio; the angle rule has been switched off. "
                       "Water in the crack belongs to the line.");
    } else if (source == crackAngleCheckBox_ && crackAngleCheckBox_->isChecked() &&
               tensionCrackEnabledCheckBox_->isChecked()) {
        setChecked(tensionCrackEnabledCheckBox_, false);
        exclusive = tr("A tension crack is a line OR an angle, as in GeoStudio; the drawn crack line has been "
                       "switched off, and with it any water in the crack.");
    }
    crack.enabled = tensionCrackEnabledCheckBox_->isChecked();
    crack.angleEnabled = crackAngleCheckBox_->isChecked();
    // Crack settings change the slices and with them the result, so figures from the last run may
    // not stay on show as if they belonged to the new settings.
    services_.invalidateCachedResults(
        tr("Tension crack settings changed: press F5 (F.S. on the tool bar) to run the case again."));
    // Which way was switched off matters more than the note, so it has the last word.
    if (!exclusive.isEmpty())
        services_.reportStatus(StatusKind::Info, exclusive);
    refreshTensionCrackUi();
    // The same two steps as commit(), with the slice diagram brought up to date between them.
    services_.updateCanvasFromInputs();
    services_.updateSliceDiagram();
    services_.commitEdit(ProjectDocument::Water, crack.enabled ? QStringLiteral("Enable Tension Crack")
                                                               : QStringLiteral("Disable Tension Crack"));
}

// The guide angle is read from the slices of a trial circle, so the button is greyed for a
// polyline and its tool tip says why.
void WaterPage::showSlipShape(bool polyline) {
    crackAngleSuggestButton_->setEnabled(!polyline);
    crackAngleSuggestButton_->setToolTip(
        polyline ? SlipSurfacePage::polylineNotSupportedMessage(tr("Suggest crack angle"))
                 : tr("Fills in 45 + phi'/2 from the soil the surface actually enters (the active earth pressure "
                      "inclination)."));
}

void WaterPage::onSuggestTensionCrackAngle() {
    // Asked again here, so the rule holds whatever state the button is in.
    if (document_.state().analysis.slipSurface.shape == SlipSurfaceSettings::Polyline) {
        services_.reportStatus(StatusKind::Error,
                               SlipSurfacePage::polylineNotSupportedMessage(tr("Suggest crack angle")));
        return;
    }
    std::vector<slope_stability::Slice> slices;
    // Slicing can throw; the reason is then reported and the angle stays as it was.
    try {
        slices = services_.trialCircleSlices();
    } catch (const std::exception &error) {
        services_.reportStatus(
            StatusKind::Error,
            tr("Cannot read the entry soil for this circle: %1").arg(QString::fromStdString(error.what())));
        return;
    }
    if (slices.empty())
        return; // the circle misses the section: there is no soil to read
    // The first slice is taken as the one where the surface enters, and its phi, held in radians,
    // as that of the entry soil. A phi of 30 degrees gives 45 + 30 / 2 = 60 degrees.
    const double phi = qRadiansToDegrees(slices.front().phi);
    // A soil of phi above 88 degrees gives a guide value beyond what the field takes: that is said,
    // not set as the field's largest value under the guide's name.
    if (!limits::crackAngle.holds(45.0 + phi / 2.0)) {
        services_.reportStatus(StatusKind::Error,
                               tr("45 + phi'/2 = %1 deg for the soil the surface enters (phi' = %2 deg) is beyond the "
                                  "crack angle's %3 to %4 deg; the angle stays as it is.")
                                   .arg(fixed(45.0 + phi / 2.0, 1), fixed(phi, 1))
                                   .arg(limits::crackAngle.min)
                                   .arg(limits::crackAngle.max));
        return;
    }
    // Through the field, so that its range and one decimal apply to what is shown and stored.
    crackAngleSpin_->setValue(45.0 + phi / 2.0);
    // Reports the angle as the field took it, not as computed: a phi of 32.34 degrees gives 61.17,
    // which the field holds as 61.2.
    services_.reportStatus(StatusKind::Info,
                           tr("Tension crack angle set to %1 deg = 45 + phi'/2 for the soil the surface enters "
                              "(phi' = %2 deg). This is the manual's guide value, not a requirement.")
                               .arg(fixed(crackAngleSpin_->value(), 1), fixed(phi, 1)));
}

void WaterPage::onClearTensionCrack() {
    // Nothing to clear means no undo step. When there is a line, only its points go: the check box
    // stays as it is, and with it ticked the label asks for a new line.
    if (document_.state().tensionCrack.line.empty())
        return;
    document_.edit().tensionCrack.line.clear();
    refreshTensionCrackUi();
    commit(QStringLiteral("Clear Tension Crack Line"));
}

// ---------------------------------------------------------------------------------------------
// Generated water line

void WaterPage::onGenerateWaterLine() {
    // Edits still open in a field or cell are taken in first, so the section read below is the one
    // the user sees and their change does not end up in the step of the water line.
    services_.commitPendingEdits();
    const ProjectState &project = document_.state();
    WaterLineSection section;
    section.ground = services_.groundProfile();
    // Two ground points are the least that make a line, and the extents below start from the first
    // section point, so there must be one.
    if (section.ground.size() < 2 || project.points.empty()) {
        services_.reportStatus(StatusKind::Error,
                               tr("Draw the cross section first: a water line is made from its ground."));
        return;
    }
    section.xMin = section.xMax = project.points.front().x;
    section.yMin = section.yMax = project.points.front().y;
    for (const slope_stability::RegionPoint &p : project.points) {
        section.xMin = std::min(section.xMin, p.x);
        section.xMax = std::max(section.xMax, p.x);
        section.yMin = std::min(section.yMin, p.y);
        section.yMax = std::max(section.yMax, p.y);
    }
    section.rightToLeft = project.analysis.reversed;

    // The levels of the last generated line while they still fit the section, else a spread over its height.
    const double height = section.yMax - section.yMin;
    // Three quarters, half and a quarter of the height above the lowest point: a section from 0 to
    // 20 m is offered 15, 10 and 5.
    WaterLevels offered{section.yMin + 0.75 * height, section.yMin + 0.5 * height, section.yMin + 0.25 * height};
    if (const std::optional<WaterLevels> &remembered = project.settings.waterLevels) {
        const auto inside = [&](double y) { return y >= section.yMin && y <= section.yMax; };
        // The remembered levels are taken together or not at all, so an old level is never mixed
        // with newly spread ones.
        if (inside(remembered->hwl) && inside(remembered->nwl) && inside(remembered->lwl))
            offered = *remembered;
    }

    WaterLineDialog dialog(section, offered, this);
    connect(&dialog, &WaterLineDialog::previewChanged, this,
            [this](const std::vector<std::pair<double, double>> &line) { services_.setWaterLinePreview(line); });
    // The dialog made its first line while it was being built, before the connection above, so
    // that preview has to be fetched by hand.
    services_.setWaterLinePreview(dialog.preview);
    // Accepting is not enough: a water table takes two points, so a shorter line is treated like a
    // cancel.
    const bool applied = dialog.exec() == QDialog::Accepted && dialog.preview.size() >= 2;
    // Cleared before the result is looked at, so the dashed line goes after a cancel as well.
    services_.setWaterLinePreview({});
    if (!applied)
        return;

    // Opened before the first change, so that levels, points and condition belong to one step and
    // a single undo takes them all back.
    ProjectDocument::StepGroup step(document_, QStringLiteral("Generate Water Line"));
    ProjectState &edit = document_.edit();
    edit.settings.waterLevels = dialog.levels();
    // Counted before the points are overwritten, for the message at the end.
    const std::size_t former = edit.water.waterTablePoints.size();
    edit.water.waterTablePoints = dialog.preview;
    edit.water.mode = PorePressureMode::WaterTable;
    // The line the section has already: nothing to redraw, record or say.
    if (!step.recordsChanged())
        return;
    // The fields still show the former state. This sets them with signals blocked, so the switch
    // to the water table condition does not record a step of its own.
    refreshFromDocument();
    commit(QStringLiteral("Generate Water Line"));
    // Left empty when there were no points before, so the message mentions a replacement only
    // where one took place.
    const QString replaced = former > 0 ? tr(", replaced %1 point(s)").arg(former) : QString();
    services_.reportStatus(StatusKind::Done, tr("Water line generated (%1): %2 point(s)%3. Ctrl+Z undoes.")
                                                 .arg(waterLineKindName(dialog.kind()))
                                                 .arg(dialog.preview.size())
                                                 .arg(replaced));
}

} // namespace tarvelo
