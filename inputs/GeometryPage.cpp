/*
 * Builds the page where a section's points and regions are entered, selected, renumbered and given
 * soil. The hidden regions table is the centre of the region path: the list mirrors its selection,
 * and the form and soil dialog write text into its cells, where onRegionsTableCellChanged checks
 * and stores it. refreshingTables_ marks cells being filled by code, and syncingRegionSelection_
 * stops list and table answering each other. A region's row is also its index in project.regions
 * and regionMaterialIds, whose entries are -1 for own values, -2 for no soil, or a material's ID.
 */
#include "inputs/GeometryPage.h"

#include "canvas/SlopeCanvas.h"
#include "document/MaterialLibrary.h"
#include "document/ProjectDocument.h"
#include "document/QuantityLimits.h"
#include "inputs/CoordinateTables.h"
#include "inputs/MaterialLibraryModel.h"
#include "inputs/PastedRows.h"
#include "inputs/PointsTableModel.h"
#include "inputs/RegionOutlineCheck.h"
#include "inputs/SoilValues.h"
#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/Preferences.h"
#include "widgets/StretchList.h"
#include "widgets/TypedNumber.h"
#include "widgets/UnchangedNumberDelegate.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace tarvelo {

namespace {

const QColor kReadOnlyGrey(110, 110, 110);

// The C locale gives a decimal point and no digit grouping whatever the system's language, so 18
// with two decimals is "18.00". These texts fill cells that are later read back as typed numbers.
QString fixed(double value, int decimals) {
    return QLocale::c().toString(value, 'f', decimals);
}

// A base-10 integer in the 32-bit range, or nothing.
std::optional<int> readInt(const QString &text) {
    return parseTypedWholeNumber(text);
}

// Some row other than `row` of a points or regions table already has `id`.
template <class Record> bool idUsedByAnotherRow(const std::vector<Record> &records, int row, int id) {
    // The row itself is skipped, so typing a record's present ID again is not a duplicate. The
    // scan is linear and runs once for an ID edit, not for each row of a refresh.
    for (int other = 0; other < int(records.size()); ++other) {
        if (other != row && records[std::size_t(other)].id == id)
            return true;
    }
    return false;
}

// The swatch of a regions-list row: a hatched grey square for a region's own values, a white
// one for No soil, else the colour.
QIcon regionSwatch(const QColor &colour, bool custom, bool noSoil) {
    // The 12 pixel square is outlined with a one pixel pen, which covers 13 pixels each way, so
    // the 14 pixel picture holds the whole outline. The colour is read only when neither flag is
    // set, which is why the list may pass an invalid colour for Custom and No soil rows.
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRect square(0, 0, 12, 12);
    if (noSoil) {
        painter.fillRect(square, Qt::white);
    } else if (custom) {
        painter.fillRect(square, QColor(235, 235, 235));
        painter.fillRect(square, QBrush(QColor(140, 140, 140), Qt::BDiagPattern));
    } else {
        painter.fillRect(square, colour);
    }
    painter.setPen(QColor(0, 0, 0, 110));
    painter.drawRect(square);
    return QIcon(picture);
}

} // namespace

GeometryPage::GeometryPage(ProjectDocument &document, SlopeCanvas *canvas, GeometryPageServices &services,
                           CoordinateTables &coordinateTables, QWidget *parent)
    : QWidget(parent), document_(document), canvas_(canvas), services_(services), coordinateTables_(coordinateTables) {
    // The order matters: registerXYTables hands pointsTable_ to the coordinate tables, and that
    // widget exists only once buildGeometryPage has run.
    buildGeometryPage();
    registerXYTables();
}

GeometryPage::~GeometryPage() = default;

// ---------------------------------------------------------------------------------------------
// The page's widgets

void GeometryPage::buildGeometryPage() {
    // Creates the widgets first and connects them at the end, so filling in headers, texts and the
    // model during construction does not reach the handlers. Object names are set on the widgets
    // that other code may need to find by name.
    setObjectName(QStringLiteral("geometryEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *pointsGroup = new QGroupBox(tr("Points"), this);
    pointsGroup->setObjectName(QStringLiteral("pointsGroup"));
    auto *pointsLayout = new QVBoxLayout(pointsGroup);
    // A view over the point records, not a widget per cell: a surveyed ground line has hundreds of
    // thousands of points.
    pointsTable_ = new QTableView(pointsGroup);
    pointsTable_->setObjectName(QStringLiteral("pointsTable"));
    // The model works on the document itself, so there is no second copy of the points to keep in
    // step. Its columns are 0 for the ID, 1 for X and 2 for Y, and onPointsTableCellChanged
    // chooses its checks by these numbers.
    pointsModel_ = new PointsTableModel(document_, {tr("ID"), tr("X (m)"), tr("Y (m)")}, pointsTable_);
    pointsTable_->setModel(pointsModel_);
    numericColumns(pointsTable_, {0, 1, 2});
    pointsTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    pointsTable_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    pointsTable_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    pointsTable_->verticalHeader()->hide();
    pointsTable_->setMinimumHeight(150);
    pointsTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows at once, for copying them to a spreadsheet and deleting them together.
    pointsTable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pointsLayout->addWidget(pointsTable_);
    auto *pointButtons = new QHBoxLayout;
    auto *addPoint = new QPushButton(services_.barIcon(QStringLiteral("add")), tr("Add"), pointsGroup);
    addPoint->setObjectName(QStringLiteral("pointsAdd"));
    auto *deletePoint = new QPushButton(services_.barIcon(QStringLiteral("delete")), tr("Delete"), pointsGroup);
    deletePoint->setObjectName(QStringLiteral("pointsDelete"));
    services_.greyUntilSelected(pointsTable_, deletePoint);
    pointButtons->addWidget(addPoint);
    pointButtons->addWidget(deletePoint);
    pointsLayout->addLayout(pointButtons);
    column->addWidget(pointsGroup);

    auto *regionsGroup = new QGroupBox(tr("Regions"), this);
    regionsGroup->setObjectName(QStringLiteral("regionsGroup"));
    auto *regionsLayout = new QVBoxLayout(regionsGroup);
    // The column numbers are a contract with the handlers: 0 ID, 1 point IDs, 2 material, 3 to 5
    // unit weight, cohesion and friction angle. A soil column less 3 gives the value's index, so
    // column 4 is value 1, the cohesion. Moving a column means changing refreshRegionsTable,
    // onRegionsTableCellChanged, refreshRegionForm and applyRegionSoilDialog together.
    regionsTable_ = new QTableWidget(0, 6, regionsGroup);
    regionsTable_->setObjectName(QStringLiteral("regionsTable"));
    regionsTable_->setHorizontalHeaderLabels(
        {tr("ID"), tr("Point IDs"), tr("Material"), tr("Unit Wt"), tr("Cohesion"), tr("Phi (deg)")});
    numericColumns(regionsTable_, {0, 3, 4, 5});
    regionsTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    regionsTable_->horizontalHeader()->setStretchLastSection(true);
    regionsTable_->verticalHeader()->hide();
    regionsTable_->setMinimumHeight(100);
    regionsTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    regionsTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The model behind the list and the form: edits are written into its cells and checked there.
    regionsTable_->hide();
    // Although hidden, this table still holds the selection that selectedRegionRow reads, and its
    // delete button and the canvas highlight follow it.
    regionsLayout->addWidget(regionsTable_);

    auto *regionButtons = new QHBoxLayout;
    regionButtons->setContentsMargins(0, 0, 0, 0);
    auto *addRegion = new QPushButton(services_.barIcon(QStringLiteral("add")), tr("Add"), regionsGroup);
    addRegion->setObjectName(QStringLiteral("regionsAdd"));
    addRegion->setToolTip(tr("Add a region (then type its point IDs)"));
    auto *deleteRegion = new QPushButton(services_.barIcon(QStringLiteral("delete")), tr("Delete"), regionsGroup);
    deleteRegion->setObjectName(QStringLiteral("regionsDelete"));
    services_.greyUntilSelected(regionsTable_, deleteRegion);
    regionButtons->addWidget(addRegion);
    regionButtons->addWidget(deleteRegion);
    regionsLayout->addLayout(regionButtons);

    // The visible list has the same row order as the hidden table, one row for each region, so a
    // row number can be passed between them without a lookup. It holds only display text and an
    // icon; nothing is read back from its cells.
    regionsList_ = new StretchList<QTableWidget>(0, 3, regionsGroup);
    regionsList_->setObjectName(QStringLiteral("regionsList"));
    regionsList_->setHorizontalHeaderLabels({tr("ID"), QString(), tr("Material")});
    regionsList_->verticalHeader()->hide();
    // Typing in the list is switched off because a double click opens the soil dialog instead, and
    // edits belong to the form below.
    regionsList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    regionsList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    regionsList_->setSelectionMode(QAbstractItemView::SingleSelection);
    regionsList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    regionsList_->setShowGrid(false);
    regionsList_->horizontalHeader()->setMinimumSectionSize(20);
    regionsList_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    regionsList_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    regionsList_->horizontalHeader()->resizeSection(1, 24);
    regionsList_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    regionsList_->setMinimumHeight(100);
    regionsList_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    regionsLayout->addWidget(regionsList_, 1);

    // The hint and the form take turns: refreshRegionForm shows the form when a region is selected
    // and this hint when none is.
    regionFormHint_ = new QLabel(tr("Select a region in the list or on the section to edit it."), regionsGroup);
    regionFormHint_->setObjectName(QStringLiteral("regionFormHint"));
    regionFormHint_->setWordWrap(true);
    regionsLayout->addWidget(regionFormHint_);

    regionForm_ = new QWidget(regionsGroup);
    regionForm_->setObjectName(QStringLiteral("regionForm"));
    auto *form = new QFormLayout(regionForm_);
    form->setContentsMargins(0, 2, 0, 2);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    regionId_ = new QLineEdit(regionForm_);
    regionId_->setObjectName(QStringLiteral("regionId"));
    regionMaterial_ = new QComboBox(regionForm_);
    regionMaterial_->setObjectName(QStringLiteral("regionMaterial"));
    // With this policy the combo's width comes from the minimum contents length and the icon, not
    // from its longest entry, so a long material name cannot widen the whole panel.
    regionMaterial_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    regionMaterial_->setMinimumContentsLength(8);
    regionPoints_ = new QLineEdit(regionForm_);
    regionPoints_->setObjectName(QStringLiteral("regionPoints"));
    regionPoints_->setToolTip(tr("The region's closed polygon, e.g. 1,2,3,4 (the first ID is not repeated)"));
    regionSoil_ = new QLabel(regionForm_);
    regionSoil_->setObjectName(QStringLiteral("regionSoil"));
    regionSoil_->setWordWrap(true);
    regionSoil_->setTextFormat(Qt::PlainText); // carries material names
    regionSoil_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    regionSoilProperties_ = new QPushButton(tr("Soil properties..."), regionForm_);
    regionSoilProperties_->setObjectName(QStringLiteral("regionSoilProperties"));
    regionSoilProperties_->setToolTip(tr("The region's soil: its own values (Custom) or its material's"));
    auto *soilRow = new QHBoxLayout;
    soilRow->setContentsMargins(0, 0, 0, 0);
    soilRow->addWidget(regionSoilProperties_);
    soilRow->addStretch();
    form->addRow(tr("ID"), regionId_);
    form->addRow(tr("Material"), regionMaterial_);
    form->addRow(tr("Point IDs"), regionPoints_);
    form->addRow(regionSoil_);
    form->addRow(soilRow);
    regionForm_->hide();
    regionsLayout->addWidget(regionForm_);

    applyAllCasesRegions_ = new QCheckBox(tr("Apply to all cases"), regionsGroup);
    applyAllCasesRegions_->setObjectName(QStringLiteral("applyAllCasesRegions"));
    applyAllCasesRegions_->setToolTip(
        tr("A material chosen for a region is used there in every case; unticked, in the open case only"));
    regionsLayout->addWidget(applyAllCasesRegions_);
    regionsLayout->addSpacing(4);

    auto *drawRow = new QHBoxLayout;
    drawRegionButton_ = new QPushButton(services_.barIcon(QStringLiteral("polygon")), tr("Draw"), regionsGroup);
    drawRegionButton_->setObjectName(QStringLiteral("drawRegionButton"));
    drawRow->addWidget(drawRegionButton_);
    regionsLayout->addLayout(drawRow);
    // Finishing and cancelling show while a region is drawn.
    auto *drawingButtons = new QHBoxLayout;
    // This wording is the starting text. showNewRegionPointCount replaces it while points are
    // being picked, and showNewRegionDrawing puts it back when drawing ends, so both places must
    // use the same words.
    finishRegionButton_ = new QPushButton(tr("Finish (>=3 points)"), regionsGroup);
    finishRegionButton_->setObjectName(QStringLiteral("finishRegionButton"));
    cancelRegionButton_ = new QPushButton(tr("Cancel drawing"), regionsGroup);
    cancelRegionButton_->setObjectName(QStringLiteral("cancelRegionButton"));
    finishRegionButton_->hide();
    cancelRegionButton_->hide();
    drawingButtons->addWidget(finishRegionButton_);
    drawingButtons->addWidget(cancelRegionButton_);
    regionsLayout->addLayout(drawingButtons);
    regionsLayout->addSpacing(6);

    auto *help = new QLabel(
        tr("\"Point IDs\" lists the region's closed polygon, e.g. \"1,2,3,4\" (don't repeat the first id at the end). "
           "Regions sharing an edge just list the same two point ids; moving that point on the section updates every "
           "region using it at once."),
        regionsGroup);
    help->setWordWrap(true);
    help->setMinimumHeight(36);
    services_.helpTopic(help, QStringLiteral("regions"), tr("Regions and their points"));
    regionsLayout->addWidget(help);
    column->addWidget(regionsGroup, 1);

    connect(pointsModel_, &PointsTableModel::cellEdited, this, &GeometryPage::onPointsTableCellChanged);
    connect(addPoint, &QPushButton::clicked, this, &GeometryPage::onAddPoint);
    connect(deletePoint, &QPushButton::clicked, this, &GeometryPage::onDeletePoint);
    // Setting a model on the view gives it a new selection model, so this connection has to come
    // after setModel above. Setting another model later would leave it attached to the old
    // selection.
    connect(pointsTable_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GeometryPage::refreshTableHighlight);
    // cellChanged fires for changes made by code as well as for typing. writeRegionCell and
    // applyRegionSoilDialog depend on that to have their text checked and stored, while
    // refreshRegionsTable raises refreshingTables_ to have its own changes ignored.
    connect(regionsTable_, &QTableWidget::cellChanged, this, &GeometryPage::onRegionsTableCellChanged);
    connect(addRegion, &QPushButton::clicked, this, &GeometryPage::onAddRegion);
    connect(deleteRegion, &QPushButton::clicked, this, &GeometryPage::onDeleteRegion);
    connect(drawRegionButton_, &QPushButton::clicked, this, [this] { services_.onDrawNewRegionClicked(); });
    connect(finishRegionButton_, &QPushButton::clicked, this, [this] { services_.onFinishNewRegion(); });
    connect(cancelRegionButton_, &QPushButton::clicked, this, [this] { services_.onCancelNewRegion(); });
    // Carries the table's selection to the list. When the user picks row 2 in the list, the list's
    // handler raises the flag and selects row 2 here; this handler then updates the highlight and
    // the form but leaves the list alone. When the change starts in the table, the flag is raised
    // here so that the list's handler returns at once.
    connect(regionsTable_, &QTableWidget::itemSelectionChanged, this, [this] {
        refreshTableHighlight();
        if (!syncingRegionSelection_) {
            syncingRegionSelection_ = true;
            const int row = selectedRegionRow();
            if (row >= 0)
                regionsList_->selectRow(row);
            else
                regionsList_->clearSelection();
            syncingRegionSelection_ = false;
        }
        refreshRegionForm();
    });
    // While the move offset dialog is open, the table's selection is mirrored on the canvas as
    // region keys, the row being the region and 0 its first corner. Selecting a row reports an
    // index for each of its columns, so only column 0 is used and a region is added or removed
    // once, not six times.
    connect(regionsTable_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                if (!services_.moveOffsetDialogOpen() || !canvas_)
                    return;
                // Removals go before additions, so moving from one row to another leaves only the
                // new region selected on the canvas on this table's account.
                for (const QModelIndex &index : deselected.indexes()) {
                    if (index.column() == 0)
                        canvas_->removeObjectFromSelection(index.row(), 0);
                }
                for (const QModelIndex &index : selected.indexes()) {
                    if (index.column() == 0)
                        canvas_->addObjectToSelection(index.row(), 0);
                }
            });
    // Carries a choice in the list to the hidden table, which is what the rest of the page reads.
    // The flag stays raised during selectRow so the table's handler does not write back to the
    // list, and the form is refreshed once the two agree.
    connect(regionsList_, &QTableWidget::itemSelectionChanged, this, [this] {
        if (syncingRegionSelection_)
            return;
        syncingRegionSelection_ = true;
        const QModelIndexList rows =
            regionsList_->selectionModel() ? regionsList_->selectionModel()->selectedRows() : QModelIndexList{};
        if (rows.isEmpty())
            regionsTable_->clearSelection();
        else
            regionsTable_->selectRow(rows.first().row());
        syncingRegionSelection_ = false;
        refreshRegionForm();
    });
    connect(regionsList_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { onRegionDoubleClicked(row); });
    // The button opens the same dialog as a double click on the list. The row is looked up at the
    // moment of the click, because the selection may have changed since the form was filled.
    connect(regionSoilProperties_, &QPushButton::clicked, this, [this] {
        const int row = selectedRegionRow();
        if (row != -1)
            onRegionDoubleClicked(row);
    });
    // editingFinished comes with Enter and also when the field loses focus, often with nothing
    // changed. writeRegionCell compares the text with the cell first, so merely passing through
    // the field records no edit.
    connect(regionId_, &QLineEdit::editingFinished, this, [this] {
        const int row = selectedRegionRow();
        if (row != -1)
            writeRegionCell(row, 0, regionId_->text().trimmed());
    });
    connect(regionPoints_, &QLineEdit::editingFinished, this, [this] {
        const int row = selectedRegionRow();
        if (row != -1)
            writeRegionCell(row, 1, regionPoints_->text().trimmed());
    });
    // activated is sent for a choice by the user and not when refreshRegionForm sets the index, so
    // showing another region assigns nothing. The item's data is a material's ID, or -1 for Custom
    // and -2 for No soil, not the position in the combo.
    connect(regionMaterial_, &QComboBox::activated, this, [this](int item) {
        const int row = selectedRegionRow();
        if (row != -1)
            services_.assignRegionMaterial(row, regionMaterial_->itemData(item).toInt());
    });
}

void GeometryPage::registerXYTables() {
    // Registers the points with the shared coordinate tables as two columns, X and Y. Replacing is
    // not allowed, because it would remove points whose IDs the region outlines hold.
    CoordinateTables::XYTable points;
    points.table = pointsTable_;
    points.title = tr("Points");
    points.columns = 2;
    points.replaceAllowed = false;
    points.firstColumn = 1; // the id comes first, and pasted rows do not carry it
    points.getRows = [this] {
        // The ID is left out so that the rows have the same two columns that setRows takes.
        std::vector<std::vector<double>> rows;
        for (const slope_stability::RegionPoint &p : document_.state().points)
            rows.push_back({p.x, p.y});
        return rows;
    };
    // Points are only added: regions name them by id.
    points.setRows = [this](const std::vector<std::vector<double>> &rows, bool) {
        // nextPointId is asked again for each row because it looks at the document, which by then
        // holds the points added before. Each row must have at least two numbers, as they are read
        // without a check. The table and canvas are refreshed once after the loop, not per point.
        for (const std::vector<double> &row : rows)
            document_.edit().points.push_back({nextPointId(), row[0], row[1]});
        refreshPointsTable();
        services_.updateCanvasFromInputs();
    };
    coordinateTables_.add(points);
}

// ---------------------------------------------------------------------------------------------
// Ids and selection

int GeometryPage::nextPointId() const {
    return tarvelo::nextPointId(document_.state());
}

int GeometryPage::nextRegionId() const {
    return tarvelo::nextRegionId(document_.state());
}

int GeometryPage::selectedRegionRow() const {
    // Returns the topmost selected row, or -1 when nothing is selected. The row is also checked
    // against the document, because the table can still have more rows than there are regions
    // until it is refreshed. Callers may therefore use any result other than -1 as an index into
    // project.regions.
    if (!regionsTable_->selectionModel())
        return -1;
    const QModelIndexList selected = regionsTable_->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return -1;
    int row = selected.first().row();
    for (const QModelIndex &index : selected)
        row = std::min(row, index.row());
    return row >= 0 && row < int(document_.state().regions.size()) ? row : -1;
}

// ---------------------------------------------------------------------------------------------
// The Points table

void GeometryPage::refreshPointsTable() {
    // The flag makes onPointsTableCellChanged return early, so an edit signal raised during the
    // refresh is not taken for typing and does not record an undo step.
    refreshingTables_ = true;
    pointsModel_->refresh();
    refreshingTables_ = false;
}

void GeometryPage::onPointsTableCellChanged(int row, int column) {
    // Handles one edited cell: the text is read back from the model, checked, and only then stored
    // in the point's record. Each refusal returns before the record is touched, so a bad entry
    // leaves the document, the canvas and the undo history as they were.
    ProjectState &project = document_.edit();
    if (refreshingTables_ || row < 0 || row >= int(project.points.size()))
        return;
    const QString text = pointsModel_->index(row, column).data(Qt::EditRole).toString();
    slope_stability::RegionPoint &point = project.points[std::size_t(row)];
    // The refresh after the message redraws the table from the stored records, so the refused text
    // does not stay in the cell.
    const auto refuse = [this](const QString &message) {
        services_.reportStatus(StatusKind::Error, message);
        refreshPointsTable();
    };
    if (column == 0) {
        const std::optional<int> id = readInt(text);
        if (!id) {
            refuse(refusalWithReason(tr("Point ID must be an integer."), text));
            return;
        }
        if (idUsedByAnotherRow(project.points, row, *id)) {
            refuse(tr("Point ID %1 is already used.").arg(*id));
            return;
        }
        // Outlines refer to points by ID, so a change of ID has to be carried into each region or
        // its corners would point at nothing. Changing 4 to 9 turns the outline 1,2,4 into 1,2,9.
        // The check above that no other point has the new ID keeps two points from becoming one.
        const int oldId = point.id;
        point.id = *id;
        for (slope_stability::Region &region : project.regions)
            std::replace(region.point_ids.begin(), region.point_ids.end(), oldId, *id);
        // The regions table spells out the point IDs, so its cells and the form would go on
        // showing the old number without this.
        refreshRegionsTable();
    } else if (column == 1 || column == 2) {
        // Two tests are made so that the message fits the mistake: text that is not a finite
        // number is refused here, and a number beyond the coordinate limit is refused below with
        // the limit named.
        if (!finiteNumber(text)) {
            refuse(refusalWithReason(column == 1 ? tr("X must be a number.") : tr("Y must be a number."), text));
            return;
        }
        const std::optional<double> value = coordinateNumber(text);
        if (!value) {
            refuse(column == 1 ? tr("X must lie within ±%1 m.").arg(QString::number(limits::coordinate.max, 'f', 0))
                               : tr("Y must lie within ±%1 m.").arg(QString::number(limits::coordinate.max, 'f', 0)));
            return;
        }
        (column == 1 ? point.x : point.y) = *value;
    } else {
        return;
    }
    // Reached only by an accepted edit. The canvas is brought up to date before the undo step is
    // recorded, and the status line is cleared last so that an earlier refusal does not stay on
    // show.
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Section, QStringLiteral("Edit Point"));
    services_.clearStatus();
}

// ---------------------------------------------------------------------------------------------
// The Regions table, list and form

void GeometryPage::refreshRegionsTable() {
    // Rebuilds the hidden table from the document, then the material combos, the list and, through
    // the list, the form. It is also how a refused edit is rolled back, since the cells are
    // written again from stored values.
    ProjectState &project = document_.edit();
    // Raised before the first setItem, because each new item sends cellChanged. Without it the
    // handler would treat every filled cell as an edit and commit it.
    refreshingTables_ = true;
    // Makes the entries match the regions one for one: regions without an entry become -1, Custom,
    // and entries past the last region are dropped. With 5 regions and 3 entries, two entries of
    // -1 are added. The loop below can then index both lists with the same row.
    project.regionMaterialIds.resize(project.regions.size(), -1);
    regionsTable_->setRowCount(int(project.regions.size()));
    for (int row = 0; row < int(project.regions.size()); ++row) {
        const slope_stability::Region &region = project.regions[std::size_t(row)];
        const int entry = project.regionMaterialIds[std::size_t(row)];
        QStringList ids;
        for (int id : region.point_ids)
            ids << QString::number(id);
        regionsTable_->setItem(row, 0, new QTableWidgetItem(QString::number(region.id)));
        regionsTable_->setItem(row, 1, new QTableWidgetItem(ids.join(QLatin1Char(','))));
        // Column 2 holds the region's material combo (refreshRegionMaterialCombos).
        const double values[3] = {region.unit_weight, region.c, region.phi_deg};
        // Only a Custom region, entry -1, has soil cells that can be edited. With a material the
        // numbers are shown grey and read-only, since they are changed through the material, and a
        // No soil region shows blanks. Two decimals are for display; the stored value may have
        // more.
        for (int k = 0; k < 3; ++k) {
            auto *cell = new QTableWidgetItem(entry == -2 ? QString() : fixed(values[k], 2));
            if (entry != -1) {
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
                cell->setForeground(kReadOnlyGrey);
            }
            regionsTable_->setItem(row, 3 + k, cell);
        }
    }
    // The flag is lowered once the cells are complete. refreshRegionsList comes last because it
    // ends by refreshing the form, which reads its ID, outline and soil values from the cells just
    // filled.
    refreshingTables_ = false;
    services_.refreshRegionMaterialCombos();
    refreshRegionsList();
}

void GeometryPage::onRegionsTableCellChanged(int row, int column) {
    // Checks and stores one changed cell, whether the text came from the form or from the soil
    // dialog. The whole entry is tested before the region is written, so a refusal changes nothing
    // in the document.
    ProjectState &project = document_.edit();
    if (refreshingTables_ || row < 0 || row >= int(project.regions.size()))
        return;
    const QTableWidgetItem *item = regionsTable_->item(row, column);
    if (!item)
        return;
    const QString text = item->text();
    slope_stability::Region &region = project.regions[std::size_t(row)];
    // Rebuilding the table restores the stored text in the cell and, by way of the list, in the
    // form. It also deletes the item that was edited, so code that set the text must not use its
    // item pointer afterwards.
    const auto refuse = [this](const QString &message) {
        services_.reportStatus(StatusKind::Error, message);
        refreshRegionsTable();
    };
    if (column == 0) {
        const std::optional<int> id = readInt(text);
        if (!id) {
            refuse(refusalWithReason(tr("Region ID must be an integer."), text));
            return;
        }
        if (idUsedByAnotherRow(project.regions, row, *id)) {
            refuse(tr("Region ID %1 is already used.").arg(*id));
            return;
        }
        region.id = *id;
    } else if (column == 1) {
        // The list is built and checked in a separate vector, so one bad piece cannot leave the
        // outline half replaced. Empty pieces are skipped, which makes "1,2,,3," read as 1,2,3.
        std::vector<int> ids;
        for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const std::optional<int> id = readInt(piece);
            if (!id) {
                refuse(tr("Point IDs must be a comma-separated list of integers."));
                return;
            }
            ids.push_back(*id);
        }
        // Each ID has to name an existing point, and the first missing one is reported by number.
        // The outline test below therefore receives only IDs that can be looked up.
        for (int id : ids) {
            const bool exists = std::any_of(project.points.begin(), project.points.end(),
                                            [id](const slope_stability::RegionPoint &p) { return p.id == id; });
            if (!exists) {
                refuse(tr("Point ID %1 doesn't exist; add it in the Points table first.").arg(id));
                return;
            }
        }
        if (const QString problem = regionOutlineProblem(project, row, ids); !problem.isEmpty()) {
            refuse(problem);
            return;
        }
        region.point_ids = ids;
    } else if (column >= 3 && column <= 5) {
        // Column less 3 selects the soil value and its limits: column 3 is value 0, unit weight,
        // and column 5 is value 2, friction angle. On refusal the helper supplies the reason in
        // problem.
        QString problem;
        const std::optional<double> value = typedSoilValue(column - 3, text, &problem);
        if (!value) {
            refuse(problem);
            return;
        }
        (column == 3 ? region.unit_weight : column == 4 ? region.c : region.phi_deg) = *value;
    } else {
        return;
    }
    // Same closing order as for a point: canvas, undo step, then an empty status line. A refused
    // entry never gets this far.
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Section, QStringLiteral("Edit Region"));
    services_.clearStatus();
    refreshRegionForm(); // its soil line reads these cells
}

void GeometryPage::writeRegionCell(int row, int column, const QString &text) {
    // Puts a form field's text into the table cell, so that the checks, the storing and the undo
    // step have a single home in onRegionsTableCellChanged. Nothing is written while the table is
    // being refilled or when the cell has no item.
    if (refreshingTables_)
        return;
    QTableWidgetItem *item = regionsTable_->item(row, column);
    if (!item)
        return;
    // The ID and soil columns are also compared as numbers, so the same value in another spelling
    // is not an edit. Refreshing the form then puts the cell's own spelling back in the field.
    const bool numeric = column == 0 || (column >= 3 && column <= 5);
    if (item->text() == text || (numeric && sameNumber(item->text(), text))) {
        refreshRegionForm();
        return;
    }
    // This runs onRegionsTableCellChanged before returning. If the text is refused, the table is
    // rebuilt and this item deleted, so nothing may use item after this line.
    item->setText(text);
}

void GeometryPage::refreshRegionForm() {
    // Shows the selected region in the form, or the hint when there is none. Setting a line edit's
    // text from code does not send editingFinished, so filling the form cannot start an edit.
    const ProjectState &project = document_.state();
    const int row = selectedRegionRow();
    regionForm_->setVisible(row != -1);
    regionFormHint_->setVisible(row == -1);
    if (row == -1)
        return;
    const auto cellText = [this, row](int column) {
        const QTableWidgetItem *item = regionsTable_->item(row, column);
        return item ? item->text() : QString();
    };
    regionId_->setText(cellText(0));
    regionPoints_->setText(cellText(1));
    // The list of entries can be shorter than the list of regions, and a region without an entry
    // counts as Custom.
    const int entry = row < int(project.regionMaterialIds.size()) ? project.regionMaterialIds[std::size_t(row)] : -1;
    {
        // Clearing and refilling the combo moves its current index several times. The blocker
        // keeps those moves from being signalled as though a choice had been made, and ends with
        // this block.
        const QSignalBlocker blocker(regionMaterial_);
        regionMaterial_->clear();
        regionMaterial_->addItem(tr("Custom"), -1);
        regionMaterial_->addItem(tr("(No soil, excluded)"), -2);
        for (const Material &material : project.materials)
            regionMaterial_->addItem(materialShownName(material.name, material.id), material.id);
        // An entry whose material is no longer in the library is not found, so the combo falls
        // back to item 0, Custom. That agrees with the soil line below, which then speaks of the
        // region's own values.
        const int item = regionMaterial_->findData(entry);
        regionMaterial_->setCurrentIndex(item >= 0 ? item : 0);
    }
    const QString summary = tr("γ %1 kN/m³ · c %2 kPa · φ %3°").arg(cellText(3), cellText(4), cellText(5));
    // Existence is tested against the library and not by the entry's sign, so a region left with
    // the ID of a removed material is described as having its own values.
    const bool materialExists = std::any_of(project.materials.begin(), project.materials.end(),
                                            [entry](const Material &m) { return m.id == entry; });
    if (entry == -2)
        regionSoil_->setText(tr("No soil: this region is left out of the analysis."));
    else if (materialExists)
        regionSoil_->setText(tr("%1 (the material's); edit it on the Materials page").arg(summary));
    else
        regionSoil_->setText(tr("%1 (this region's own values)").arg(summary));
    // A No soil region has nothing to edit, and buildRegionSoilDialog would return no dialog for
    // it.
    regionSoilProperties_->setEnabled(entry != -2);
}

void GeometryPage::showDefaultChoices() {
    // Unticks the box without signalling, so restoring the default is not mistaken for a click by
    // the user.
    const QSignalBlocker quiet(applyAllCasesRegions_);
    applyAllCasesRegions_->setChecked(false);
}

void GeometryPage::refreshRegionsList() {
    // Rebuilds the visible list and then copies the selection from the hidden table. The flag is
    // held for the whole rebuild, because a selection change in the list would otherwise be
    // carried back and could clear the selection that is about to be restored.
    const ProjectState &project = document_.state();
    syncingRegionSelection_ = true;
    regionsList_->setRowCount(int(project.regions.size()));
    for (int row = 0; row < int(project.regions.size()); ++row) {
        const slope_stability::Region &region = project.regions[std::size_t(row)];
        const int entry =
            row < int(project.regionMaterialIds.size()) ? project.regionMaterialIds[std::size_t(row)] : -1;
        const Material *material = nullptr;
        for (const Material &m : project.materials) {
            if (m.id == entry)
                material = &m;
        }
        const bool noSoil = entry == -2;
        // A region whose material cannot be found is treated as Custom here as well, with the
        // hatched swatch, the italic name and a tip that says the values are its own.
        const bool custom = !material && !noSoil;
        QColor colour;
        if (material) {
            // A material without a valid hex colour gets the default fill for its ID. For Custom
            // and No soil the colour stays invalid, and regionSwatch does not use it then.
            if (isHexColour(material->colour)) {
                colour = QColor(material->colour);
            } else {
                colour = soilFillForMaterial(material->id);
            }
        }
        auto *idItem = new QTableWidgetItem(QString::number(region.id));
        auto *swatchItem = new QTableWidgetItem;
        swatchItem->setIcon(regionSwatch(colour, custom, noSoil));
        auto *nameItem = new QTableWidgetItem(material ? material->name : noSoil ? tr("(No soil)") : tr("Custom"));
        if (!material) {
            QFont font = nameItem->font();
            font.setItalic(true);
            nameItem->setFont(font);
        }
        const QString tip = noSoil
                                ? tr("No soil: left out of the analysis")
                                : tr("Unit weight %1 kN/m3, c %2 kPa, phi %3 deg%4")
                                      .arg(fixed(region.unit_weight, 2), fixed(region.c, 2), fixed(region.phi_deg, 2),
                                           custom ? tr("; this region's own values (Custom)") : QString());
        for (QTableWidgetItem *item : {idItem, swatchItem, nameItem})
            item->setToolTip(tip);
        regionsList_->setItem(row, 0, idItem);
        regionsList_->setItem(row, 1, swatchItem);
        regionsList_->setItem(row, 2, nameItem);
    }
    // Keeps room for the header and three rows, plus the frame above and below. With a 24 pixel
    // header, 30 pixel rows and a 1 pixel frame, that is 24 + 90 + 2 = 116 pixels.
    const int rowHeight = regionsList_->verticalHeader()->defaultSectionSize();
    regionsList_->setMinimumHeight(regionsList_->horizontalHeader()->sizeHint().height() + 3 * rowHeight +
                                   2 * regionsList_->frameWidth());
    const int selected = selectedRegionRow();
    if (selected >= 0)
        regionsList_->selectRow(selected);
    else
        regionsList_->clearSelection();
    syncingRegionSelection_ = false;
    refreshRegionForm();
}

void GeometryPage::refreshTableHighlight() {
    // Sends the canvas the selected points as coordinates and the selected regions as row indices.
    // An empty selection is sent too, which is how an old highlight is removed.
    const ProjectState &project = document_.state();
    if (!canvas_)
        return;
    SlopeCanvas::PointList highlighted;
    std::vector<int> rows;
    // Row selection yields an index for each column, so sets reduce them to one entry per row and
    // put the rows in order.
    std::set<int> pointRows;
    std::set<int> regionRows;
    if (pointsTable_->selectionModel()) {
        for (const QModelIndex &index : pointsTable_->selectionModel()->selectedIndexes())
            pointRows.insert(index.row());
    }
    if (regionsTable_->selectionModel()) {
        for (const QModelIndex &index : regionsTable_->selectionModel()->selectedIndexes())
            regionRows.insert(index.row());
    }
    // Rows are checked against the document because a selection can outlast the records it
    // referred to, for example between a deletion and the table's refresh.
    for (int row : pointRows) {
        if (row >= 0 && row < int(project.points.size()))
            highlighted.emplace_back(project.points[std::size_t(row)].x, project.points[std::size_t(row)].y);
    }
    for (int row : regionRows) {
        if (row >= 0 && row < int(project.regions.size()))
            rows.push_back(row);
    }
    canvas_->setTableHighlight(highlighted, rows);
}

// ---------------------------------------------------------------------------------------------
// Drawing a new region: the buttons

void GeometryPage::showNewRegionDrawing(bool drawing) {
    drawRegionButton_->setVisible(!drawing);
    finishRegionButton_->setVisible(drawing);
    cancelRegionButton_->setVisible(drawing);
    if (!drawing)
        finishRegionButton_->setText(tr("Finish (>=3 points)"));
}

void GeometryPage::showNewRegionPointCount(int count) {
    // The plural is the second argument: a count of 1 gives "Finish (1 point)" and 4 gives "Finish
    // (4 points)". The button is not disabled below three points here; the text only informs.
    finishRegionButton_->setText(
        tr("Finish (%1 point%2)").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")));
}

// ---------------------------------------------------------------------------------------------
// Add and delete points and regions

void GeometryPage::onAddPoint() {
    // The new point goes 2 m to the right of the last point in the list, at the same height, so
    // that it does not fall on that one: after (10, 3) comes (12, 3). The last point in the list
    // need not be the rightmost. In an empty section the first point is (0, 0).
    ProjectState &project = document_.edit();
    const int id = nextPointId();
    const double x = project.points.empty() ? 0.0 : project.points.back().x + 2.0;
    const double y = project.points.empty() ? 0.0 : project.points.back().y;
    project.points.push_back({id, x, y});
    refreshPointsTable();
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Section, QStringLiteral("Add Point"));
}

void GeometryPage::onDeletePoint() {
    // Works on the whole selection. The rows are turned into IDs before anything is deleted,
    // because row numbers shift as soon as a point is removed while IDs do not. The set drops the
    // repeats that come from one index per column.
    const QModelIndexList selected =
        pointsTable_->selectionModel() ? pointsTable_->selectionModel()->selectedIndexes() : QModelIndexList{};
    if (selected.isEmpty()) {
        services_.reportStatus(StatusKind::Error, tr("Select a point row to delete first."));
        return;
    }
    const std::vector<slope_stability::RegionPoint> &points = document_.state().points;
    std::set<int> rows;
    for (const QModelIndex &index : selected)
        rows.insert(index.row());
    std::vector<int> ids;
    for (int row : rows) {
        if (row >= 0 && row < static_cast<int>(points.size()))
            ids.push_back(points[static_cast<std::size_t>(row)].id);
    }
    if (!ids.empty())
        services_.deletePoints(ids);
}

void GeometryPage::onAddRegion() {
    // Adds a Custom region with starting soil values and no outline; the user fills in the point
    // IDs afterwards, as the message says. The table is refreshed before the canvas so that the
    // new row exists with its cells.
    ProjectState &project = document_.edit();
    slope_stability::Region region;
    region.id = nextRegionId();
    region.unit_weight = 18.0;
    region.c = 10.0;
    region.phi_deg = 25.0;
    region.pore_pressure_acts = true;
    project.regions.push_back(region);
    // The region is already in the list, so the entries are first fitted to the older regions and
    // one is then added for the new one. With 4 regions now and only 2 entries, they grow to 3 and
    // then 4. Padding first keeps the last entry level with the new region.
    project.regionMaterialIds.resize(project.regions.size() - 1, -1);
    project.regionMaterialIds.push_back(-1);
    refreshRegionsTable();
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Section, QStringLiteral("Add Region"));
    services_.reportStatus(
        StatusKind::Info,
        tr("Region %1 added: fill in its Point IDs (at least 3, comma-separated) and material properties.")
            .arg(region.id));
}

void GeometryPage::onDeleteRegion() {
    // The table allows one selected row, so the first index is enough to find it.
    const QModelIndexList selected =
        regionsTable_->selectionModel() ? regionsTable_->selectionModel()->selectedIndexes() : QModelIndexList{};
    if (selected.isEmpty()) {
        services_.reportStatus(StatusKind::Error, tr("Select a region row to delete first."));
        return;
    }
    const int row = selected.first().row();
    if (row < 0 || row >= int(document_.state().regions.size()))
        return;
    // The ID is read before the erase because the message needs it, and afterwards this index
    // belongs to the next region or to none. The count returned is of points that went along
    // because no other region used them.
    const int id = document_.state().regions[std::size_t(row)].id;
    const int removed = services_.eraseRegionWithItsPoints(row);
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Section, QStringLiteral("Delete Region"));
    services_.reportStatus(
        StatusKind::Done,
        removed > 0
            ? tr("Region %1 deleted with %n point(s) no other region used. Ctrl+Z undoes.", nullptr, removed).arg(id)
            : tr("Region %1 deleted. Ctrl+Z undoes.").arg(id));
}

// ---------------------------------------------------------------------------------------------
// Renumbering

void GeometryPage::onRenumberPointsAndRegions() {
    // Renumbers points and regions from 1 in three stages: check, work out the new numbers, apply
    // them. The document's points and regions are first written in the last stage, so a refusal
    // can truthfully say that nothing was changed. Drawing is ended first so that it does not
    // continue across a change of IDs.
    ProjectState &project = document_.edit();
    services_.cancelAllDrawingModes();
    const auto refuse = [this](const QString &reason) {
        services_.reportStatus(StatusKind::Error, tr("Not renumbered: %1. Nothing was changed.").arg(reason));
    };
    // The old ID is the key to the new one, so two points with the same ID could not be told apart
    // and the whole operation is refused.
    std::set<int> seen;
    for (const slope_stability::RegionPoint &p : project.points) {
        if (!seen.insert(p.id).second) {
            refuse(tr("two points have ID %1").arg(p.id));
            return;
        }
    }
    // Numbers are given in the order in which corners are first met, region by region, and points
    // in no region follow in list order. Outlines 5,9,2 and 2,9,7 with an unused point 4 give 5 to
    // 1, 9 to 2, 2 to 3, 7 to 4 and 4 to 5.
    std::map<int, int> newId;
    int next = 1;
    for (const slope_stability::Region &region : project.regions) {
        for (int id : region.point_ids) {
            if (!seen.count(id)) {
                refuse(tr("Region %1 lists point %2, which does not exist").arg(region.id).arg(id));
                return;
            }
            if (!newId.count(id))
                newId[id] = next++;
        }
    }
    for (const slope_stability::RegionPoint &p : project.points) {
        if (!newId.count(p.id))
            newId[p.id] = next++;
    }
    // Position counts as well as number. Points stored as 2,1,3 with the outline 1,2,3 map to
    // themselves, but the list is out of order, so the work is still done. When the points and
    // regions are already in order, the function leaves without an undo step.
    bool already = true;
    for (std::size_t k = 0; k < project.points.size(); ++k)
        already = already && project.points[k].id == int(k) + 1 && newId[project.points[k].id] == project.points[k].id;
    for (std::size_t k = 0; k < project.regions.size(); ++k)
        already = already && project.regions[k].id == int(k) + 1;
    if (already) {
        services_.reportStatus(StatusKind::Neutral, tr("Already numbered 1..N."));
        return;
    }
    // Cases whose stored results match their inputs keep them: renumbering changes names only, so
    // their prints are taken again from the renumbered inputs below.
    const std::vector<int> current = document_.casesWithCurrentResults();

    // The selection is remembered by old ID because the points are about to be reordered and the
    // rows will mean other points.
    std::set<int> selectedIds;
    if (pointsTable_->selectionModel()) {
        for (const QModelIndex &index : pointsTable_->selectionModel()->selectedRows()) {
            if (index.row() >= 0 && index.row() < int(project.points.size()))
                selectedIds.insert(project.points[std::size_t(index.row())].id);
        }
    }
    // The new IDs are exactly 1 to N: each point has one, and the checks above ensured that
    // outlines name only existing points. Each ID less 1 is therefore a different slot, and the
    // vector is filled without gaps.
    std::vector<slope_stability::RegionPoint> renumbered(project.points.size());
    for (const slope_stability::RegionPoint &p : project.points) {
        const int id = newId[p.id];
        renumbered[std::size_t(id - 1)] = {id, p.x, p.y};
    }
    project.points = std::move(renumbered);
    // Regions keep their places and only change number, so lists that go by region index, such as
    // regionMaterialIds and labelOffsets, still match.
    for (std::size_t k = 0; k < project.regions.size(); ++k) {
        project.regions[k].id = int(k) + 1;
        for (int &id : project.regions[k].point_ids)
            id = newId[id];
    }
    refreshPointsTable();
    refreshRegionsTable();
    // With the table in its new order the old selection is dropped and the same points are
    // selected again: old point 9 that became 2 is now row 1. The Select flag adds each row to
    // those already selected, so a selection of several points survives.
    pointsTable_->clearSelection();
    for (int old : selectedIds) {
        const int row = newId[old] - 1;
        pointsTable_->selectionModel()->select(pointsTable_->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The prints are taken only now, when the renumbered points and regions are in place, and
    // before the redraw and the undo step. The redraw is the one that keeps results, unlike the
    // updateCanvasFromInputs used after other edits.
    document_.restampInputsPrints(current);
    services_.redrawKeepingResults();
    services_.commitEdit(ProjectDocument::Section, QStringLiteral("Renumber Points and Regions"));
    services_.reportStatus(
        StatusKind::Done,
        tr("Renumbered %1 points and %2 regions.").arg(project.points.size()).arg(project.regions.size()));
}

// ---------------------------------------------------------------------------------------------
// Region soil dialog and region menu

QDialog *GeometryPage::buildRegionSoilDialog(int index) {
    // Gathers what the dialog needs for an existing region. It returns nothing for an index out of
    // range or for a region without soil, and onRegionDoubleClicked relies on that to show its
    // message instead.
    const ProjectState &project = document_.state();
    if (index < 0 || index >= int(project.regions.size()))
        return nullptr;
    int entry = index < int(project.regionMaterialIds.size()) ? project.regionMaterialIds[std::size_t(index)] : -1;
    if (entry == -2)
        return nullptr;
    const Material *material = nullptr;
    for (const Material &m : project.materials) {
        if (m.id == entry)
            material = &m;
    }
    // A material that no longer exists leaves the region with its own values.
    if (!material)
        entry = -1;
    // Lists the regions of the open case that use this material, so the heading can warn that a
    // change reaches beyond the one that was opened.
    QStringList users;
    if (material) {
        for (std::size_t k = 0; k < project.regions.size(); ++k) {
            if (k < project.regionMaterialIds.size() && project.regionMaterialIds[k] == entry)
                users << QString::number(project.regions[k].id);
        }
    }
    return buildSoilDialog(index, material, entry, users, nullptr);
}

QDialog *GeometryPage::buildSoilDialog(int index, const Material *material, int entry, const QStringList &users,
                                       const slope_stability::Region *blankStart) {
    // Builds the dialog without changing the document; applyRegionSoilDialog does that after OK.
    // The index must be valid. A null material means the region's own values are edited, while a
    // material adds name, pore water and colour. The material is read only while building, so the
    // caller may pass a local one.
    const ProjectState &project = document_.state();
    const slope_stability::Region &region = project.regions[std::size_t(index)];

    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("regionSoilDialog"));
    dialog->setWindowTitle(tr("Soil of region %1").arg(region.id));
    auto *form = new QFormLayout(dialog);
    auto *heading = new QLabel(dialog);
    heading->setWordWrap(true);
    heading->setTextFormat(Qt::PlainText); // carries the material's name
    // Starts from the region's own values; with a material they are replaced below by the
    // material's.
    double values[3] = {region.unit_weight, region.c, region.phi_deg};
    if (material) {
        // The name is joined on outside the arg call, so a "%1" or "%2" typed in a material's name
        // is shown as written and not taken for a placeholder.
        heading->setText(tr("Material ") + QLatin1Char('"') + material->name + QLatin1Char('"') +
                         tr(", used by region(s) %2. A change here changes it for every region and every case "
                            "that uses it.")
                             .arg(users.join(QStringLiteral(", "))));
        form->addRow(heading);
        auto *name = new QLineEdit(material->name, dialog);
        name->setObjectName(QStringLiteral("name"));
        form->addRow(tr("Name"), name);
        const double own[3] = {material->unitWeight, material->c, material->phi};
        const double blank = std::numeric_limits<double>::quiet_NaN();
        // NaN marks a blank value of a material. It is replaced by the value in blankStart when
        // one is given: a blank cohesion with a start of 10 shows 10. Without blankStart it stays
        // NaN and the field shows 0.
        const double start[3] = {blankStart ? blankStart->unit_weight : blank, blankStart ? blankStart->c : blank,
                                 blankStart ? blankStart->phi_deg : blank};
        for (int k = 0; k < 3; ++k)
            values[k] = std::isnan(own[k]) ? start[k] : own[k];
    } else {
        heading->setText(tr("Custom: this region's own values, in this case only."));
        form->addRow(heading);
    }
    const auto spin = [dialog](const char *name, int which, double value) {
        const limits::Range &range = soilLimits(which);
        PreciseSpinBox *box = makePreciseSpin(range.min, range.max, range.min, 3, 1.0);
        box->setParent(dialog);
        box->setObjectName(QString::fromLatin1(name));
        // The stored value as it is, even one beyond what may be typed (a file of another program):
        // OK without a change writes nothing. A blank shows as 0, not as whatever the box makes of
        // NaN (its largest).
        showValue(box, value);
        // A blank value shows as the field's own start; what it started at tells a typed value from it.
        box->setProperty("startValue", box->value());
        return box;
    };
    // applyRegionSoilDialog finds these fields by the names given here and reads 0 for one it
    // cannot find, so a name must be changed in both places.
    form->addRow(tr("Unit weight (kN/m3)"), spin("unitWeight", SoilUnitWeight, values[0]));
    form->addRow(tr("Cohesion c' or Su (kPa)"), spin("cohesion", SoilCohesion, values[1]));
    form->addRow(tr("Friction angle phi' (deg)"), spin("phi", SoilFrictionAngle, values[2]));
    if (material) {
        auto *poreWater = new QCheckBox(tr("Pore water acts"), dialog);
        poreWater->setObjectName(QStringLiteral("poreWater"));
        poreWater->setChecked(material->poreWater);
        form->addRow(poreWater);
        auto *colour = new QPushButton(tr("Colour..."), dialog);
        colour->setObjectName(QStringLiteral("colour"));
        // The chosen colour waits on the dialog as a property. Cancelling the chooser gives an
        // invalid colour, which is not stored, so an earlier choice is kept and an untouched one
        // stays invalid, meaning no change.
        connect(colour, &QPushButton::clicked, dialog, [dialog] {
            const QColor start = dialog->property("chosenColour").value<QColor>();
            const QColor picked = chooseColour(start, dialog, QString());
            if (picked.isValid())
                dialog->setProperty("chosenColour", picked);
        });
        form->addRow(tr("Colour"), colour);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(buttons);
    // Records what the dialog edits: -1 for the region itself, otherwise the material's ID.
    // onNewMaterialForRegion replaces it once the new material has a real ID.
    dialog->setProperty("materialId", entry);
    return dialog;
}

void GeometryPage::applyRegionSoilDialog(QDialog *dialog, int index) {
    // Carries an accepted dialog into the document, writing only what was changed. A region's own
    // values go through the regions table's cells and a material's through the library's model, so
    // both get the same checks as typed entries.
    ProjectState &project = document_.edit();
    if (!dialog || index < 0 || index >= int(project.regions.size()))
        return;
    const int entry = dialog->property("materialId").toInt();
    // The dialog's whole answer is one undo step, whichever cells and fields it goes through.
    ProjectDocument::StepGroup step(document_,
                                    entry == -1 ? QStringLiteral("Edit Region") : QStringLiteral("Edit Material"));
    const auto valueOf = [dialog](const char *name) {
        const auto *box = dialog->findChild<PreciseSpinBox *>(QString::fromLatin1(name));
        return box ? box->value() : 0.0;
    };
    // The order is unit weight, cohesion, friction angle, the same as the regions table's columns
    // from 3 and the library's from UnitWeightColumn. The loops below depend on it.
    const double chosen[3] = {valueOf("unitWeight"), valueOf("cohesion"), valueOf("phi")};
    const auto startOf = [dialog](const char *name) {
        const auto *box = dialog->findChild<PreciseSpinBox *>(QString::fromLatin1(name));
        return box ? box->property("startValue").toDouble() : 0.0;
    };
    const double started[3] = {startOf("unitWeight"), startOf("cohesion"), startOf("phi")};
    // A blank value is changed when the field was, not by being shown as a number; a new
    // material's dialog fills every blank with what it shows.
    const bool fillBlanks = dialog->property("fillBlanks").toBool();
    // A difference of up to 0.0005 is not a change: 18.0004 against 18 is ignored and 18.001 is
    // written. A blank needs its own test, because a comparison with NaN is false and a typed
    // value would be missed. A blank shown as 0 and left alone stays blank, while 5 typed over it
    // differs from the start and is written.
    const auto changedAt = [&chosen, &started, fillBlanks](int k, double stored) {
        if (std::isnan(stored))
            return fillBlanks || std::abs(chosen[k] - started[k]) > 0.0005;
        return std::abs(chosen[k] - stored) > 0.0005;
    };
    // Ten significant digits keep a value such as 18.125, which the two decimals of the table's
    // display would round. The C locale matches the other texts put into cells.
    const auto asText = [](double value) { return QLocale::c().toString(value, 'g', 10); };
    if (entry == -1) {
        const slope_stability::Region &region = project.regions[std::size_t(index)];
        const double current[3] = {region.unit_weight, region.c, region.phi_deg};
        bool changed[3] = {};
        for (int k = 0; k < 3; ++k)
            changed[k] = changedAt(k, current[k]);
        // Returning here also leaves the entry alone, so pressing OK without a change does not
        // turn a region with a missing material into a Custom one.
        if (!changed[0] && !changed[1] && !changed[2])
            return;
        // A region whose material went is Custom from now on, so the accepted values are kept.
        if (index < int(project.regionMaterialIds.size()) && project.regionMaterialIds[std::size_t(index)] != -1) {
            // The table is rebuilt as Custom before the values are written, so the new text goes
            // into the fresh, editable cells.
            project.regionMaterialIds[std::size_t(index)] = -1;
            refreshRegionsTable();
        }
        // Setting the text runs the same checks as typing. The item is looked up again for each
        // value, because a refused one rebuilds the table and deletes the items that were there.
        for (int k = 0; k < 3; ++k) {
            if (changed[k] && regionsTable_->item(index, 3 + k))
                regionsTable_->item(index, 3 + k)->setText(asText(chosen[k]));
        }
        services_.commitEdit(ProjectDocument::Section, QStringLiteral("Edit Region"));
        return;
    }
    // A material's values change through the library's model, which validates them and carries
    // them to every region and case that uses the material.
    int row = -1;
    for (int k = 0; k < int(project.materials.size()); ++k) {
        if (project.materials[std::size_t(k)].id == entry)
            row = k;
    }
    // Nothing is written if the material is gone from the library or there is no model to write
    // through.
    QAbstractItemModel *library = services_.materialsModel();
    if (row < 0 || !library)
        return;
    // Taken as a copy because each setData below may change the stored material, and the later
    // comparisons need the values from before the dialog. An empty name is ignored, so the
    // material keeps the one it has.
    const Material material = project.materials[std::size_t(row)];
    const auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("name"));
    const QString name = nameField ? nameField->text().trimmed() : QString();
    if (!name.isEmpty() && name != material.name)
        library->setData(library->index(row, MaterialLibraryModel::NameColumn), name);
    const double old[3] = {material.unitWeight, material.c, material.phi};
    // Adding k to UnitWeightColumn requires the library's columns for unit weight, cohesion and
    // friction angle to stay next to each other in that order.
    for (int k = 0; k < 3; ++k) {
        if (changedAt(k, old[k]))
            library->setData(library->index(row, MaterialLibraryModel::UnitWeightColumn + k), asText(chosen[k]));
    }
    const auto *poreWater = dialog->findChild<QCheckBox *>(QStringLiteral("poreWater"));
    if (poreWater && poreWater->isChecked() != material.poreWater)
        library->setData(library->index(row, MaterialLibraryModel::PoreWaterColumn),
                         poreWater->isChecked() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    // The colour is valid only if one was picked in the dialog, so a material that shows its
    // default fill is not given a fixed colour by pressing OK.
    const QColor colour = dialog->property("chosenColour").value<QColor>();
    if (colour.isValid())
        services_.setMaterialColour(row, colour);
}

void GeometryPage::onRegionDoubleClicked(int index) {
    // Opens the soil dialog for one region and waits for the answer. The list, the form's button
    // and the context menu all end here.
    QDialog *dialog = buildRegionSoilDialog(index);
    if (!dialog) {
        services_.reportStatus(
            StatusKind::Info,
            tr("This region has no soil (excluded from the analysis). Right click it to choose a material."));
        return;
    }
    if (dialog->exec() == QDialog::Accepted)
        applyRegionSoilDialog(dialog, index);
    dialog->deleteLater();
}

void GeometryPage::onNewMaterialForRegion(int index) {
    const ProjectState &project = document_.state();
    if (index < 0 || index >= int(project.regions.size()))
        return;
    // Nothing is added or linked before OK, so Cancel leaves the library, the region and the undo
    // history as they were. The new material starts from the soil the region has now.
    const slope_stability::Region start = project.regions[std::size_t(index)];
    // Exists only to fill the dialog; the library gets its own material after OK. Its blank soil
    // values are shown as those of the region's copy in start.
    const Material fresh;
    QDialog *dialog = buildSoilDialog(index, &fresh, fresh.id, {QString::number(start.id)}, &start);
    // Without this a field left alone would count as unchanged: a start of 18 compared with a
    // chosen 18 differs by 0, and the new material would stay blank although the dialog showed 18.
    dialog->setProperty("fillBlanks", true);
    if (dialog->exec() == QDialog::Accepted) {
        // Adding, linking and filling in are one step: an undo never leaves the region linked to a
        // material without its values.
        ProjectDocument::StepGroup step(document_, QStringLiteral("New Material"));
        // The order is needed: the material is added at the end of the list, so its ID is read
        // from the last entry; the region is linked to it; and the dialog is pointed at that ID
        // before its values are applied. With the earlier materialId, applyRegionSoilDialog would
        // look for the temporary material's ID.
        services_.onAddMaterial();
        const std::vector<Material> &materials = document_.state().materials;
        if (!materials.empty()) {
            const int id = materials.back().id;
            services_.assignRegionMaterial(index, id);
            dialog->setProperty("materialId", id);
            applyRegionSoilDialog(dialog, index);
        }
    }
    dialog->deleteLater();
}

QMenu *GeometryPage::buildRegionContextMenu(int index, QWidget *parent) {
    // Builds the menu for one region. An index out of range gives an empty menu and not a null
    // pointer, so callers can always use the result.
    const ProjectState &project = document_.state();
    auto *menu = new QMenu(parent);
    if (index < 0 || index >= int(project.regions.size()))
        return menu;
    menu->setObjectName(QStringLiteral("regionMenu"));
    const int entry =
        index < int(project.regionMaterialIds.size()) ? project.regionMaterialIds[std::size_t(index)] : -1;
    menu->addSection(tr("Region %1").arg(project.regions[std::size_t(index)].id));
    QMenu *use = menu->addMenu(services_.barIcon(QStringLiteral("assign-material")), tr("Use material"));
    for (const Material &material : project.materials) {
        // An ampersand in a name is a letter of it, not a shortcut mark.
        QAction *action = use->addAction(QString(material.name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The tick shows the present choice, and choosing an entry goes through
        // assignRegionMaterial with the material's ID, or -1 and -2 for the two fixed entries
        // below.
        action->setCheckable(true);
        action->setChecked(material.id == entry);
        // The ID is copied for the action's closure, because the material in this loop is a
        // reference and must not be relied on after the menu has been built.
        const int id = material.id;
        connect(action, &QAction::triggered, this, [this, index, id] { services_.assignRegionMaterial(index, id); });
    }
    use->addSeparator();
    QAction *custom = use->addAction(tr("Custom (the region's own values)"));
    custom->setCheckable(true);
    custom->setChecked(entry == -1);
    connect(custom, &QAction::triggered, this, [this, index] { services_.assignRegionMaterial(index, -1); });
    QAction *none = use->addAction(tr("(No soil, excluded)"));
    none->setCheckable(true);
    none->setChecked(entry == -2);
    connect(none, &QAction::triggered, this, [this, index] { services_.assignRegionMaterial(index, -2); });
    QAction *newMaterial = menu->addAction(services_.barIcon(QStringLiteral("add")), tr("New material..."));
    newMaterial->setObjectName(QStringLiteral("regionMenuNewMaterial"));
    connect(newMaterial, &QAction::triggered, this, [this, index] { onNewMaterialForRegion(index); });
    QAction *soil = menu->addAction(tr("Soil properties..."));
    soil->setEnabled(entry != -2);
    connect(soil, &QAction::triggered, this, [this, index] { onRegionDoubleClicked(index); });
    return menu;
}

QMenu *GeometryPage::buildRegionLabelContextMenu(int index, QWidget *parent) {
    // Starts from the ordinary region menu, so the label offers the same choices, and then puts
    // the two label actions on top.
    QMenu *menu = buildRegionContextMenu(index, parent);
    menu->setObjectName(QStringLiteral("regionLabelMenu"));
    const std::vector<std::optional<std::pair<double, double>>> &offsets = document_.state().labelOffsets;
    // Remembered before anything is inserted, so that Move, Reset and the separator all go in
    // front of it, in that order. For an empty menu it is null; the two actions are then appended
    // and no separator is added.
    QAction *first = menu->actions().value(0);
    auto *move = new QAction(tr("Move label"), menu);
    move->setObjectName(QStringLiteral("regionLabelMove"));
    connect(move, &QAction::triggered, this, [this, index] {
        if (canvas_)
            canvas_->startLabelMove(index);
        services_.reportStatus(StatusKind::Info, tr("Move label: click where it goes; Esc leaves it where it was."));
    });
    auto *reset = new QAction(tr("Reset label position"), menu);
    reset->setObjectName(QStringLiteral("regionLabelReset"));
    // The list of offsets may be shorter than the list of regions. Reset is offered only where a
    // moved position is actually stored.
    reset->setEnabled(index >= 0 && index < int(offsets.size()) && offsets[std::size_t(index)].has_value());
    connect(reset, &QAction::triggered, this, [this, index] { resetRegionLabelPosition(index); });
    menu->insertAction(first, move);
    menu->insertAction(first, reset);
    if (first)
        menu->insertSeparator(first);
    return menu;
}

void GeometryPage::resetRegionLabelPosition(int index) {
    // Clears the stored offset but keeps its place in the list, so the offsets of the regions
    // after it stay with their own regions. An index past the end has no offset to clear, and it
    // returns without recording an undo step.
    ProjectState &project = document_.edit();
    if (index < 0 || index >= int(project.labelOffsets.size()))
        return;
    project.labelOffsets[std::size_t(index)].reset();
    if (canvas_)
        canvas_->setLayerLabelOffsets(project.labelOffsets);
    services_.commitEdit(ProjectDocument::Section, QStringLiteral("Reset Label Position"));
}

} // namespace tarvelo
