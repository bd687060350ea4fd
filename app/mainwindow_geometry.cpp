// Geometry editing: the section model of points and regions, their tables, the regions list
// and form, pushing the section to the canvas, renumbering, and the region soil dialog and menu.
#include "app/CoordinateText.h"
#include "app/MainWindow.h"
#include "app/mainwindow_geometry_edit_shared.h"

#include "canvas/SlopeCanvas.h"
#include "engine/geometry_region.h"
#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/Preferences.h"
#include "widgets/StatusLine.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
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
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using geometry_edit::report;
namespace kind = geometry_edit;

namespace {

const QColor kReadOnlyGrey(110, 110, 110);

QString fixed(double value, int decimals) {
    return QLocale::c().toString(value, 'f', decimals);
}

// A base-10 integer in the 32-bit range, or nothing.
std::optional<int> readInt(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Some row other than `row` of a points or regions table already has `id`.
template <class Record> bool idUsedByAnotherRow(const std::vector<Record> &records, int row, int id) {
    for (int other = 0; other < int(records.size()); ++other) {
        if (other != row && records[std::size_t(other)].id == id)
            return true;
    }
    return false;
}

bool isHexColour(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return text.size() == 7 && pattern.match(text).hasMatch();
}

} // namespace

// The swatch of a regions-list row: a hatched grey square for a region's own values, a white
// one for No soil, else the colour.
QIcon regionSwatch(const QColor &colour, bool custom, bool noSoil) {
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

// ---------------------------------------------------------------------------------------------
// The Geometry page's widgets

void MainWindow::buildGeometryPage() {
    QVBoxLayout *layout = pageLayout(Geometry);
    if (!layout)
        return;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("geometryEditor"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);

    column->addWidget(new QLabel(tr("Points")));
    pointsTable = new QTableWidget(0, 3, page);
    pointsTable->setObjectName(QStringLiteral("pointsTable"));
    pointsTable->setHorizontalHeaderLabels({tr("ID"), tr("X (m)"), tr("Y (m)")});
    pointsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pointsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    pointsTable->setMinimumHeight(140);
    numericColumns(pointsTable, {1, 2});
    column->addWidget(pointsTable);
    auto *pointButtons = new QHBoxLayout;
    auto *addPoint = new QPushButton(tr("Add"), page);
    addPoint->setObjectName(QStringLiteral("pointsAdd"));
    auto *deletePoint = new QPushButton(tr("Delete"), page);
    deletePoint->setObjectName(QStringLiteral("pointsDelete"));
    pointButtons->addWidget(addPoint);
    pointButtons->addWidget(deletePoint);
    pointButtons->addStretch();
    column->addLayout(pointButtons);

    column->addWidget(new QLabel(tr("Regions")));
    regionsTable = new QTableWidget(0, 6, page);
    regionsTable->setObjectName(QStringLiteral("regionsTable"));
    regionsTable->setHorizontalHeaderLabels(
        {tr("ID"), tr("Point IDs"), tr("Material"), tr("Unit Wt"), tr("Cohesion"), tr("Phi (deg)")});
    regionsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    regionsTable->setMinimumHeight(120);
    numericColumns(regionsTable, {3, 4, 5});
    column->addWidget(regionsTable);
    auto *regionButtons = new QHBoxLayout;
    auto *addRegion = new QPushButton(tr("Add"), page);
    addRegion->setObjectName(QStringLiteral("regionsAdd"));
    addRegion->setToolTip(tr("Add a region (then type its point IDs)"));
    auto *deleteRegion = new QPushButton(tr("Delete"), page);
    deleteRegion->setObjectName(QStringLiteral("regionsDelete"));
    deleteRegion->setToolTip(tr("Delete the selected region"));
    drawRegionButton = new QPushButton(barIcon(QStringLiteral("polygon")), tr("Draw"), page);
    drawRegionButton->setObjectName(QStringLiteral("drawRegionButton"));
    finishRegionButton = new QPushButton(tr("Finish (>=3 points)"), page);
    finishRegionButton->setObjectName(QStringLiteral("finishRegionButton"));
    cancelRegionButton = new QPushButton(tr("Cancel drawing"), page);
    cancelRegionButton->setObjectName(QStringLiteral("cancelRegionButton"));
    finishRegionButton->hide();
    cancelRegionButton->hide();
    for (QPushButton *button : {addRegion, deleteRegion, drawRegionButton})
        regionButtons->addWidget(button);
    regionButtons->addStretch();
    column->addLayout(regionButtons);
    // Finishing and cancelling take the place of the row's end while a region is drawn.
    auto *drawingButtons = new QHBoxLayout;
    drawingButtons->addWidget(finishRegionButton);
    drawingButtons->addWidget(cancelRegionButton);
    drawingButtons->addStretch();
    column->addLayout(drawingButtons);

    regionsList = new QTableWidget(0, 3, page);
    regionsList->setObjectName(QStringLiteral("regionsList"));
    regionsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    regionsList->setShowGrid(false);
    regionsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    regionsList->setSelectionMode(QAbstractItemView::SingleSelection);
    regionsList->setHorizontalHeaderLabels({tr("ID"), QString(), tr("Material")});
    regionsList->verticalHeader()->hide();
    regionsList->horizontalHeader()->setStretchLastSection(true);
    regionsList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    regionsList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    column->addWidget(regionsList);

    regionForm = new QWidget(page);
    regionForm->setObjectName(QStringLiteral("regionForm"));
    auto *form = new QFormLayout(regionForm);
    form->setContentsMargins(0, 0, 0, 0);
    regionId = new QLineEdit(regionForm);
    regionId->setObjectName(QStringLiteral("regionId"));
    regionMaterial = new QComboBox(regionForm);
    regionMaterial->setObjectName(QStringLiteral("regionMaterial"));
    regionPoints = new QLineEdit(regionForm);
    regionPoints->setObjectName(QStringLiteral("regionPoints"));
    regionPoints->setToolTip(tr("The region's closed polygon, e.g. 1,2,3,4 (the first ID is not repeated)"));
    regionSoil = new QLabel(regionForm);
    regionSoil->setObjectName(QStringLiteral("regionSoil"));
    regionSoil->setWordWrap(true);
    regionSoil->setTextFormat(Qt::PlainText); // carries material names
    regionSoilProperties = new QPushButton(tr("Soil properties..."), regionForm);
    regionSoilProperties->setObjectName(QStringLiteral("regionSoilProperties"));
    form->addRow(tr("ID"), regionId);
    form->addRow(tr("Material"), regionMaterial);
    form->addRow(tr("Point IDs"), regionPoints);
    form->addRow(regionSoil);
    form->addRow(regionSoilProperties);
    column->addWidget(regionForm);
    regionFormHint = new QLabel(tr("Select a region in the list or on the section to edit it."), page);
    regionFormHint->setObjectName(QStringLiteral("regionFormHint"));
    regionFormHint->setWordWrap(true);
    column->addWidget(regionFormHint);
    regionForm->hide();

    layout->insertWidget(0, page);

    connect(pointsTable, &QTableWidget::cellChanged, this, &MainWindow::onPointsTableCellChanged);
    connect(addPoint, &QPushButton::clicked, this, &MainWindow::onAddPoint);
    connect(deletePoint, &QPushButton::clicked, this, &MainWindow::onDeletePoint);
    connect(pointsTable, &QTableWidget::itemSelectionChanged, this, &MainWindow::refreshTableHighlight);
    connect(regionsTable, &QTableWidget::cellChanged, this, &MainWindow::onRegionsTableCellChanged);
    connect(addRegion, &QPushButton::clicked, this, &MainWindow::onAddRegion);
    connect(deleteRegion, &QPushButton::clicked, this, &MainWindow::onDeleteRegion);
    connect(drawRegionButton, &QPushButton::clicked, this, &MainWindow::onDrawNewRegionClicked);
    connect(finishRegionButton, &QPushButton::clicked, this, &MainWindow::onFinishNewRegion);
    connect(cancelRegionButton, &QPushButton::clicked, this, &MainWindow::onCancelNewRegion);
    connect(regionsTable, &QTableWidget::itemSelectionChanged, this, [this] {
        refreshTableHighlight();
        if (!syncingRegionSelection && regionsList) {
            syncingRegionSelection = true;
            const int row = selectedRegionRow();
            if (row >= 0)
                regionsList->selectRow(row);
            else
                regionsList->clearSelection();
            syncingRegionSelection = false;
        }
        refreshRegionForm();
    });
    connect(regionsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                if (!moveOffsetDialog || !canvas)
                    return;
                for (const QModelIndex &index : deselected.indexes()) {
                    if (index.column() == 0)
                        canvas->removeObjectFromSelection(index.row(), 0);
                }
                for (const QModelIndex &index : selected.indexes()) {
                    if (index.column() == 0)
                        canvas->addObjectToSelection(index.row(), 0);
                }
            });
    connect(regionsList, &QTableWidget::itemSelectionChanged, this, [this] {
        if (syncingRegionSelection)
            return;
        syncingRegionSelection = true;
        const QModelIndexList rows =
            regionsList->selectionModel() ? regionsList->selectionModel()->selectedRows() : QModelIndexList{};
        if (rows.isEmpty())
            regionsTable->clearSelection();
        else
            regionsTable->selectRow(rows.first().row());
        syncingRegionSelection = false;
        refreshRegionForm();
    });
    connect(regionsList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { onRegionDoubleClicked(row); });
    connect(regionSoilProperties, &QPushButton::clicked, this, [this] {
        const int row = selectedRegionRow();
        if (row != -1)
            onRegionDoubleClicked(row);
    });
    connect(regionId, &QLineEdit::editingFinished, this, [this] {
        const int row = selectedRegionRow();
        if (row != -1)
            writeRegionCell(row, 0, regionId->text().trimmed());
    });
    connect(regionPoints, &QLineEdit::editingFinished, this, [this] {
        const int row = selectedRegionRow();
        if (row != -1)
            writeRegionCell(row, 1, regionPoints->text().trimmed());
    });
    connect(regionMaterial, &QComboBox::activated, this, [this](int item) {
        tarvelo::ProjectState &project = document_->edit();
        const int row = selectedRegionRow();
        if (row == -1)
            return;
        const int id = regionMaterial->itemData(item).toInt();
        if (row < int(project.regionMaterialIds.size()) && project.regionMaterialIds[std::size_t(row)] == id)
            return;
        project.regionMaterialIds.resize(project.regions.size(), -1);
        project.regionMaterialIds[std::size_t(row)] = id;
        for (const tarvelo::Material &material : project.materials) {
            if (material.id == id) {
                slope_stability::Region &region = project.regions[std::size_t(row)];
                region.unit_weight = material.unitWeight;
                region.c = material.c;
                region.phi_deg = material.phi;
                region.pore_pressure_acts = material.poreWater;
            }
        }
        refreshRegionsTable();
        updateCanvasFromInputs();
        commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Assign Material"));
    });
}

// ---------------------------------------------------------------------------------------------
// Ids and selection

namespace {
template <typename Items, typename IdOf> int smallestFreeId(const Items &items, IdOf idOf) {
    std::set<int> used;
    for (const auto &item : items)
        used.insert(idOf(item));
    int id = 1;
    while (used.count(id))
        ++id;
    return id;
}
} // namespace

int MainWindow::nextPointId() const {
    return smallestFreeId(document_->state().points, [](const slope_stability::RegionPoint &p) { return p.id; });
}

int MainWindow::nextRegionId() const {
    return smallestFreeId(document_->state().regions, [](const slope_stability::Region &r) { return r.id; });
}

int MainWindow::selectedRegionRow() const {
    if (!regionsTable || !regionsTable->selectionModel())
        return -1;
    const QModelIndexList selected = regionsTable->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return -1;
    int row = selected.first().row();
    for (const QModelIndex &index : selected)
        row = std::min(row, index.row());
    return row >= 0 && row < int(document_->state().regions.size()) ? row : -1;
}

// ---------------------------------------------------------------------------------------------
// The Points table

void MainWindow::refreshPointsTable() {
    const tarvelo::ProjectState &project = document_->state();
    if (!pointsTable)
        return;
    refreshingTables = true;
    pointsTable->setRowCount(int(project.points.size()));
    for (int row = 0; row < int(project.points.size()); ++row) {
        const slope_stability::RegionPoint &p = project.points[std::size_t(row)];
        pointsTable->setItem(row, 0, new QTableWidgetItem(QString::number(p.id)));
        pointsTable->setItem(row, 1, new QTableWidgetItem(fixed(p.x, 3)));
        pointsTable->setItem(row, 2, new QTableWidgetItem(fixed(p.y, 3)));
    }
    refreshingTables = false;
}

void MainWindow::onPointsTableCellChanged(int row, int column) {
    tarvelo::ProjectState &project = document_->edit();
    if (refreshingTables || row < 0 || row >= int(project.points.size()) || !pointsTable)
        return;
    const QTableWidgetItem *item = pointsTable->item(row, column);
    if (!item)
        return;
    const QString text = item->text();
    slope_stability::RegionPoint &point = project.points[std::size_t(row)];
    const auto refuse = [this](const QString &message) {
        report(statusLine, kind::kError, message);
        refreshPointsTable();
    };
    if (column == 0) {
        const std::optional<int> id = readInt(text);
        if (!id) {
            refuse(tr("Point ID must be an integer."));
            return;
        }
        if (idUsedByAnotherRow(project.points, row, *id)) {
            refuse(tr("Point ID %1 is already used.").arg(*id));
            return;
        }
        const int oldId = point.id;
        point.id = *id;
        for (slope_stability::Region &region : project.regions)
            std::replace(region.point_ids.begin(), region.point_ids.end(), oldId, *id);
        refreshRegionsTable();
    } else if (column == 1 || column == 2) {
        const std::optional<double> value = tarvelo::finiteNumber(text);
        if (!value) {
            refuse(column == 1 ? tr("X must be a number.") : tr("Y must be a number."));
            return;
        }
        (column == 1 ? point.x : point.y) = *value;
    } else {
        return;
    }
    updateCanvasFromInputs();
    commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Edit Point"));
    if (statusLine)
        statusLine->clear();
}

// ---------------------------------------------------------------------------------------------
// The Regions table, list and form

void MainWindow::refreshRegionsTable() {
    tarvelo::ProjectState &project = document_->edit();
    if (!regionsTable)
        return;
    refreshingTables = true;
    project.regionMaterialIds.resize(project.regions.size(), -1);
    regionsTable->setRowCount(int(project.regions.size()));
    for (int row = 0; row < int(project.regions.size()); ++row) {
        const slope_stability::Region &region = project.regions[std::size_t(row)];
        const int entry = project.regionMaterialIds[std::size_t(row)];
        QStringList ids;
        for (int id : region.point_ids)
            ids << QString::number(id);
        regionsTable->setItem(row, 0, new QTableWidgetItem(QString::number(region.id)));
        regionsTable->setItem(row, 1, new QTableWidgetItem(ids.join(QLatin1Char(','))));
        // The material column's combo boxes come with the materials pages; the names show as text.
        QString name = entry == -2 ? tr("(No soil, excluded)") : tr("Custom");
        for (const tarvelo::Material &m : project.materials) {
            if (m.id == entry)
                name = m.name;
        }
        auto *material = new QTableWidgetItem(name);
        material->setFlags(material->flags() & ~Qt::ItemIsEditable);
        regionsTable->setItem(row, 2, material);
        const double values[3] = {region.unit_weight, region.c, region.phi_deg};
        for (int k = 0; k < 3; ++k) {
            auto *cell = new QTableWidgetItem(entry == -2 ? QString() : fixed(values[k], 2));
            if (entry != -1) {
                cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
                cell->setForeground(kReadOnlyGrey);
            }
            regionsTable->setItem(row, 3 + k, cell);
        }
    }
    refreshingTables = false;
    refreshRegionsList();
}

void MainWindow::onRegionsTableCellChanged(int row, int column) {
    tarvelo::ProjectState &project = document_->edit();
    if (refreshingTables || row < 0 || row >= int(project.regions.size()) || !regionsTable)
        return;
    const QTableWidgetItem *item = regionsTable->item(row, column);
    if (!item)
        return;
    const QString text = item->text();
    slope_stability::Region &region = project.regions[std::size_t(row)];
    const auto refuse = [this](const QString &message) {
        report(statusLine, kind::kError, message);
        refreshRegionsTable();
    };
    if (column == 0) {
        const std::optional<int> id = readInt(text);
        if (!id) {
            refuse(tr("Region ID must be an integer."));
            return;
        }
        if (idUsedByAnotherRow(project.regions, row, *id)) {
            refuse(tr("Region ID %1 is already used.").arg(*id));
            return;
        }
        region.id = *id;
    } else if (column == 1) {
        std::vector<int> ids;
        for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const std::optional<int> id = readInt(piece);
            if (!id) {
                refuse(tr("Point IDs must be a comma-separated list of integers."));
                return;
            }
            ids.push_back(*id);
        }
        for (int id : ids) {
            const bool exists = std::any_of(project.points.begin(), project.points.end(),
                                            [id](const slope_stability::RegionPoint &p) { return p.id == id; });
            if (!exists) {
                refuse(tr("Point ID %1 doesn't exist; add it in the Points table first.").arg(id));
                return;
            }
        }
        region.point_ids = ids;
    } else if (column >= 3 && column <= 5) {
        const std::optional<double> value = tarvelo::finiteNumber(text);
        if (!value) {
            static const char *const messages[3] = {QT_TR_NOOP("Unit weight must be a number."),
                                                    QT_TR_NOOP("Cohesion must be a number."),
                                                    QT_TR_NOOP("Friction angle must be a number.")};
            refuse(tr(messages[column - 3]));
            return;
        }
        (column == 3 ? region.unit_weight : column == 4 ? region.c : region.phi_deg) = *value;
    } else {
        return;
    }
    updateCanvasFromInputs();
    commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Edit Region"));
    if (statusLine)
        statusLine->clear();
}

void MainWindow::writeRegionCell(int row, int column, const QString &text) {
    if (refreshingTables || !regionsTable)
        return;
    QTableWidgetItem *item = regionsTable->item(row, column);
    if (!item)
        return;
    const bool numeric = column == 0 || (column >= 3 && column <= 5);
    if (item->text() == text || (numeric && tarvelo::sameNumber(item->text(), text))) {
        refreshRegionForm();
        return;
    }
    item->setText(text);
}

void MainWindow::refreshRegionForm() {
    const tarvelo::ProjectState &project = document_->state();
    if (!regionForm)
        return;
    const int row = selectedRegionRow();
    regionForm->setVisible(row != -1);
    if (regionFormHint)
        regionFormHint->setVisible(row == -1);
    if (row == -1)
        return;
    const auto cellText = [this, row](int column) {
        const QTableWidgetItem *item = regionsTable->item(row, column);
        return item ? item->text() : QString();
    };
    regionId->setText(cellText(0));
    regionPoints->setText(cellText(1));
    const int entry = row < int(project.regionMaterialIds.size()) ? project.regionMaterialIds[std::size_t(row)] : -1;
    {
        const QSignalBlocker blocker(regionMaterial);
        regionMaterial->clear();
        regionMaterial->addItem(tr("Custom"), -1);
        regionMaterial->addItem(tr("(No soil, excluded)"), -2);
        for (const tarvelo::Material &material : project.materials)
            regionMaterial->addItem(material.name.isEmpty() ? tr("(no name, ID %1)").arg(material.id) : material.name,
                                    material.id);
        const int item = regionMaterial->findData(entry);
        regionMaterial->setCurrentIndex(item >= 0 ? item : 0);
    }
    const QString summary = tr("γ %1 kN/m³ · c %2 kPa · φ %3°").arg(cellText(3), cellText(4), cellText(5));
    const bool materialExists = std::any_of(project.materials.begin(), project.materials.end(),
                                            [entry](const tarvelo::Material &m) { return m.id == entry; });
    if (entry == -2)
        regionSoil->setText(tr("No soil: this region is left out of the analysis."));
    else if (materialExists)
        regionSoil->setText(tr("%1 (the material's); edit it on the Materials page").arg(summary));
    else
        regionSoil->setText(tr("%1 (this region's own values)").arg(summary));
    regionSoilProperties->setEnabled(entry != -2);
}

void MainWindow::refreshRegionsList() {
    const tarvelo::ProjectState &project = document_->state();
    if (!regionsList || !regionsTable)
        return;
    syncingRegionSelection = true;
    regionsList->setRowCount(int(project.regions.size()));
    for (int row = 0; row < int(project.regions.size()); ++row) {
        const slope_stability::Region &region = project.regions[std::size_t(row)];
        const int entry =
            row < int(project.regionMaterialIds.size()) ? project.regionMaterialIds[std::size_t(row)] : -1;
        const tarvelo::Material *material = nullptr;
        for (const tarvelo::Material &m : project.materials) {
            if (m.id == entry)
                material = &m;
        }
        const bool noSoil = entry == -2;
        const bool custom = !material && !noSoil;
        QColor colour;
        if (material) {
            if (isHexColour(material->colour)) {
                colour = QColor(material->colour);
            } else {
                colour = tarvelo::soilFillForMaterial(material->id);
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
        regionsList->setItem(row, 0, idItem);
        regionsList->setItem(row, 1, swatchItem);
        regionsList->setItem(row, 2, nameItem);
    }
    const int rowHeight = regionsList->verticalHeader()->defaultSectionSize();
    regionsList->setMinimumHeight(regionsList->horizontalHeader()->sizeHint().height() + 3 * rowHeight +
                                  2 * regionsList->frameWidth());
    const int selected = selectedRegionRow();
    if (selected >= 0)
        regionsList->selectRow(selected);
    else
        regionsList->clearSelection();
    syncingRegionSelection = false;
    refreshRegionForm();
}

void MainWindow::refreshTableHighlight() {
    const tarvelo::ProjectState &project = document_->state();
    if (!pointsTable || !regionsTable || !canvas)
        return;
    SlopeCanvas::PointList highlighted;
    std::vector<int> rows;
    std::set<int> pointRows;
    std::set<int> regionRows;
    if (pointsTable->selectionModel()) {
        for (const QModelIndex &index : pointsTable->selectionModel()->selectedIndexes())
            pointRows.insert(index.row());
    }
    if (regionsTable->selectionModel()) {
        for (const QModelIndex &index : regionsTable->selectionModel()->selectedIndexes())
            regionRows.insert(index.row());
    }
    for (int row : pointRows) {
        if (row >= 0 && row < int(project.points.size()))
            highlighted.emplace_back(project.points[std::size_t(row)].x, project.points[std::size_t(row)].y);
    }
    for (int row : regionRows) {
        if (row >= 0 && row < int(project.regions.size()))
            rows.push_back(row);
    }
    canvas->setTableHighlight(highlighted, rows);
}

// ---------------------------------------------------------------------------------------------
// Add point, add region, delete region

void MainWindow::onAddPoint() {
    tarvelo::ProjectState &project = document_->edit();
    const int id = nextPointId();
    const double x = project.points.empty() ? 0.0 : project.points.back().x + 2.0;
    const double y = project.points.empty() ? 0.0 : project.points.back().y;
    project.points.push_back({id, x, y});
    refreshPointsTable();
    updateCanvasFromInputs();
    commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Add Point"));
}

void MainWindow::onAddRegion() {
    tarvelo::ProjectState &project = document_->edit();
    slope_stability::Region region;
    region.id = nextRegionId();
    region.unit_weight = 18.0;
    region.c = 10.0;
    region.phi_deg = 25.0;
    region.pore_pressure_acts = true;
    project.regions.push_back(region);
    project.regionMaterialIds.resize(project.regions.size() - 1, -1);
    project.regionMaterialIds.push_back(-1);
    refreshRegionsTable();
    updateCanvasFromInputs();
    commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Add Region"));
    report(statusLine, kind::kInfo,
           tr("Region %1 added: fill in its Point IDs (at least 3, comma-separated) and material properties.")
               .arg(region.id));
}

void MainWindow::onDeleteRegion() {
    const QModelIndexList selected = regionsTable && regionsTable->selectionModel()
                                         ? regionsTable->selectionModel()->selectedIndexes()
                                         : QModelIndexList{};
    if (selected.isEmpty()) {
        report(statusLine, kind::kError, tr("Select a region row to delete first."));
        return;
    }
    const int row = selected.first().row();
    if (row < 0 || row >= int(document_->state().regions.size()))
        return;
    const int id = document_->state().regions[std::size_t(row)].id;
    const int removed = eraseRegionWithItsPoints(row);
    updateCanvasFromInputs();
    commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Delete Region"));
    report(statusLine, kind::kDone,
           removed > 0
               ? tr("Region %1 deleted with %n point(s) no other region used. Ctrl+Z undoes.", nullptr, removed).arg(id)
               : tr("Region %1 deleted. Ctrl+Z undoes.").arg(id));
}

// ---------------------------------------------------------------------------------------------
// Pushing the section to the canvas

void MainWindow::rebuildCanvasRegions() {
    tarvelo::ProjectState &project = document_->edit();
    if (!canvas)
        return;
    std::map<int, std::pair<double, double>> byId;
    for (const slope_stability::RegionPoint &p : project.points)
        byId.emplace(p.id, std::make_pair(p.x, p.y)); // the first point of an id, as the tables show it
    std::vector<SlopeCanvas::PointList> outlines;
    std::set<int> usedIds;
    for (const slope_stability::Region &region : project.regions) {
        SlopeCanvas::PointList outline;
        for (int id : region.point_ids) {
            usedIds.insert(id);
            const auto found = byId.find(id);
            if (found != byId.end())
                outline.push_back(found->second);
        }
        outlines.push_back(outline);
    }
    canvas->setLayerBoundaries(outlines);
    refreshTableHighlight();

    project.regionMaterialIds.resize(project.regions.size(), -1);
    project.labelOffsets.resize(project.regions.size());
    canvas->setLayerLabelOffsets(project.labelOffsets);

    const int mode = regionLabelModeCombo ? regionLabelModeCombo->currentIndex() : 0;
    QStringList labels;
    for (std::size_t k = 0; k < project.regions.size(); ++k) {
        const int entry = project.regionMaterialIds[k];
        if (entry == -2) {
            labels << QString();
            continue;
        }
        const QString idText = QStringLiteral("R%1").arg(project.regions[k].id);
        QString materialText;
        if (entry >= 0) {
            for (const tarvelo::Material &material : project.materials) {
                if (material.id == entry)
                    materialText = material.name;
            }
        } else {
            materialText = tr("Custom");
        }
        if (mode == 1)
            labels << materialText;
        else if (mode == 2)
            labels << (materialText.isEmpty() ? idText : idText + QStringLiteral(" - ") + materialText);
        else
            labels << idText;
    }
    canvas->setLayerLabels(labels);
    canvas->setLayerLabelsVisible(regionLabelsCheck && regionLabelsCheck->isChecked());
    canvas->setLayerMaterialIds(project.regionMaterialIds);
    std::map<int, QColor> colours;
    for (const tarvelo::Material &material : project.materials) {
        if (isHexColour(material.colour))
            colours[material.id] = QColor(material.colour);
    }
    canvas->setMaterialColors(colours);

    std::vector<SlopeCanvas::LabelledPoint> pointLabels;
    SlopeCanvas::PointList loose;
    for (const slope_stability::RegionPoint &p : project.points) {
        pointLabels.emplace_back(p.x, p.y, QString::number(p.id));
        if (!usedIds.count(p.id))
            loose.emplace_back(p.x, p.y);
    }
    canvas->setPointLabels(pointLabels);
    canvas->setStandalonePoints(loose);

    // The ground line: sampled from the engine's section so that it is the ground the analysis sees.
    if (project.points.empty() || project.regions.empty()) {
        canvas->setGroundProfile({});
        return;
    }
    try {
        std::vector<slope_stability::Region> usable;
        for (std::size_t k = 0; k < project.regions.size(); ++k) {
            if (project.regions[k].point_ids.size() >= 3 && project.regionMaterialIds[k] != -2)
                usable.push_back(project.regions[k]);
        }
        const slope_stability::RegionGeometry geometry(project.points, usable);
        double xmin = project.points.front().x;
        double xmax = project.points.front().x;
        for (const slope_stability::RegionPoint &p : project.points) {
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
        }
        std::vector<double> samples;
        for (int i = 0; i <= 60; ++i)
            samples.push_back(xmin + i * (xmax - xmin) / 60.0);
        const double eps = std::max(1e-9, (xmax - xmin) * 1e-6);
        for (const slope_stability::RegionPoint &p : project.points) {
            samples.push_back(p.x);
            if (p.x - eps > xmin && p.x + eps < xmax) {
                try {
                    // A vertical step (a wall) needs a sample on each side of its corner.
                    if (std::abs(geometry.ground_elevation(p.x - eps) - geometry.ground_elevation(p.x + eps)) > 1e-6) {
                        samples.push_back(p.x - eps);
                        samples.push_back(p.x + eps);
                    }
                } catch (const std::exception &) {
                }
            }
        }
        std::sort(samples.begin(), samples.end());
        std::vector<double> kept;
        for (double x : samples) {
            if (kept.empty() || x - kept.back() > 1e-9)
                kept.push_back(x);
        }
        SlopeCanvas::PointList profile;
        for (double x : kept) {
            try {
                profile.emplace_back(x, geometry.ground_elevation(x));
            } catch (const std::exception &) {
            }
        }
        if (profile.size() >= 2) {
            canvas->setAnalysisFromRight(false);
            canvas->setGroundProfile(profile);
        }
    } catch (const std::exception &) {
        // An unusable section keeps the last good ground line.
    }
}

void MainWindow::updateCanvasFromInputs() {
    const tarvelo::ProjectState &project = document_->state();
    // The axis fields follow the canvas once the whole update has reached it.
    QTimer::singleShot(0, this, [this] { refreshAxisRangeFields(); });
    refreshDrawOverlay();
    const bool wasEmpty = sectionWasEmpty;
    sectionWasEmpty = project.points.empty() && project.regions.empty();
    rebuildCanvasRegions();
    if (!canvas)
        return;
    if (!keepResultsOnRedraw) {
        canvas->clearCriticalFsLabel();
        canvas->setResultsHidden(false);
    }
    if (!document_->loadingCase() && !keepResultsOnRedraw) {
        if (resultsTable)
            resultsTable->setRowCount(0);
        document_->clearOpenCaseResults();
    }
    if (project.axisOriginX && project.axisOriginY)
        canvas->setAxisPosition(*project.axisOriginX, *project.axisOriginY);
    if (project.textAnnotations.empty()) {
        canvas->clearTextAnnotations();
    } else {
        std::vector<SlopeCanvas::LabelledPoint> texts;
        for (const tarvelo::TextAnnotation &text : project.textAnnotations)
            texts.emplace_back(text.x, text.y, text.text);
        canvas->setTextAnnotations(texts);
    }
    if (project.arrowAnnotations.empty()) {
        canvas->clearArrowAnnotations();
    } else {
        std::vector<SlopeCanvas::ArrowSegment> arrows;
        for (const tarvelo::ArrowAnnotation &arrow : project.arrowAnnotations)
            arrows.push_back({arrow.x1, arrow.y1, arrow.x2, arrow.y2});
        canvas->setArrowAnnotations(arrows);
    }
    if (wasEmpty && !sectionWasEmpty)
        canvas->zoomToExtent();
}

void MainWindow::redrawKeepingResults() {
    keepResultsOnRedraw = true;
    updateCanvasFromInputs();
    keepResultsOnRedraw = false;
}

// ---------------------------------------------------------------------------------------------
// Renumbering

void MainWindow::onRenumberPointsAndRegions() {
    tarvelo::ProjectState &project = document_->edit();
    cancelAllDrawingModes();
    const auto refuse = [this](const QString &reason) {
        report(statusLine, kind::kError, tr("Not renumbered: %1. Nothing was changed.").arg(reason));
    };
    std::set<int> seen;
    for (const slope_stability::RegionPoint &p : project.points) {
        if (!seen.insert(p.id).second) {
            refuse(tr("two points have ID %1").arg(p.id));
            return;
        }
    }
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
    bool already = true;
    for (std::size_t k = 0; k < project.points.size(); ++k)
        already = already && project.points[k].id == int(k) + 1 && newId[project.points[k].id] == project.points[k].id;
    for (std::size_t k = 0; k < project.regions.size(); ++k)
        already = already && project.regions[k].id == int(k) + 1;
    if (already) {
        report(statusLine, kind::kNeutral, tr("Already numbered 1..N."));
        return;
    }
    // Cases whose stored results match their inputs keep them: renumbering changes names only.
    // (The inputs print comes with the project document; until then no case holds a print.)

    std::set<int> selectedIds;
    if (pointsTable && pointsTable->selectionModel()) {
        for (const QModelIndex &index : pointsTable->selectionModel()->selectedRows()) {
            if (index.row() >= 0 && index.row() < int(project.points.size()))
                selectedIds.insert(project.points[std::size_t(index.row())].id);
        }
    }
    std::vector<slope_stability::RegionPoint> renumbered(project.points.size());
    for (const slope_stability::RegionPoint &p : project.points) {
        const int id = newId[p.id];
        renumbered[std::size_t(id - 1)] = {id, p.x, p.y};
    }
    project.points = std::move(renumbered);
    for (std::size_t k = 0; k < project.regions.size(); ++k) {
        project.regions[k].id = int(k) + 1;
        for (int &id : project.regions[k].point_ids)
            id = newId[id];
    }
    refreshPointsTable();
    refreshRegionsTable();
    if (pointsTable) {
        pointsTable->clearSelection();
        for (int old : selectedIds) {
            const int row = newId[old] - 1;
            pointsTable->selectionModel()->select(pointsTable->model()->index(row, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    redrawKeepingResults();
    commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Renumber Points and Regions"));
    report(statusLine, kind::kDone,
           tr("Renumbered %1 points and %2 regions.").arg(project.points.size()).arg(project.regions.size()));
}

// ---------------------------------------------------------------------------------------------
// Region soil dialog and region menu

QDialog *MainWindow::buildRegionSoilDialog(int index) {
    const tarvelo::ProjectState &project = document_->state();
    if (index < 0 || index >= int(project.regions.size()))
        return nullptr;
    int entry = index < int(project.regionMaterialIds.size()) ? project.regionMaterialIds[std::size_t(index)] : -1;
    if (entry == -2)
        return nullptr;
    const tarvelo::Material *material = nullptr;
    for (const tarvelo::Material &m : project.materials) {
        if (m.id == entry)
            material = &m;
    }
    // A material that no longer exists leaves the region with its own values.
    if (!material)
        entry = -1;
    const slope_stability::Region &region = project.regions[std::size_t(index)];

    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("regionSoilDialog"));
    dialog->setWindowTitle(tr("Soil of region %1").arg(region.id));
    auto *form = new QFormLayout(dialog);
    auto *heading = new QLabel(dialog);
    heading->setWordWrap(true);
    heading->setTextFormat(Qt::PlainText); // carries the material's name
    double values[3] = {region.unit_weight, region.c, region.phi_deg};
    if (material) {
        QStringList users;
        for (std::size_t k = 0; k < project.regions.size(); ++k) {
            if (k < project.regionMaterialIds.size() && project.regionMaterialIds[k] == entry)
                users << QString::number(project.regions[k].id);
        }
        heading->setText(tr("Material ") + QLatin1Char('"') + material->name + QLatin1Char('"') +
                         tr(", used by region(s) %2. A change here changes it for every region and every case "
                            "that uses it.")
                             .arg(users.join(QStringLiteral(", "))));
        form->addRow(heading);
        auto *name = new QLineEdit(material->name, dialog);
        name->setObjectName(QStringLiteral("name"));
        form->addRow(tr("Name"), name);
        values[0] = material->unitWeight;
        values[1] = material->c;
        values[2] = material->phi;
    } else {
        heading->setText(tr("Custom: this region's own values, in this case only."));
        form->addRow(heading);
    }
    const auto spin = [dialog](const char *name, double max, double value) {
        tarvelo::PreciseSpinBox *box = tarvelo::makePreciseSpin(0.0, max, value, 3, 1.0);
        box->setParent(dialog);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    form->addRow(tr("Unit weight (kN/m3)"), spin("unitWeight", 100.0, values[0]));
    form->addRow(tr("Cohesion c' or Su (kPa)"), spin("cohesion", 1000000.0, values[1]));
    form->addRow(tr("Friction angle phi' (deg)"), spin("phi", 89.999, values[2]));
    if (material) {
        auto *poreWater = new QCheckBox(tr("Pore water acts"), dialog);
        poreWater->setObjectName(QStringLiteral("poreWater"));
        poreWater->setChecked(material->poreWater);
        form->addRow(poreWater);
        auto *colour = new QPushButton(tr("Colour..."), dialog);
        colour->setObjectName(QStringLiteral("colour"));
        connect(colour, &QPushButton::clicked, dialog, [dialog] {
            const QColor start = dialog->property("chosenColour").value<QColor>();
            const QColor picked = QColorDialog::getColor(start, dialog);
            if (picked.isValid())
                dialog->setProperty("chosenColour", picked);
        });
        form->addRow(tr("Colour"), colour);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(buttons);
    dialog->setProperty("materialId", entry);
    return dialog;
}

void MainWindow::applyRegionSoilDialog(QDialog *dialog, int index) {
    tarvelo::ProjectState &project = document_->edit();
    if (!dialog || index < 0 || index >= int(project.regions.size()))
        return;
    const int entry = dialog->property("materialId").toInt();
    const auto valueOf = [dialog](const char *name) {
        const auto *box = dialog->findChild<tarvelo::PreciseSpinBox *>(QString::fromLatin1(name));
        return box ? box->value() : 0.0;
    };
    const double chosen[3] = {valueOf("unitWeight"), valueOf("cohesion"), valueOf("phi")};
    const auto changed = [](double a, double b) { return std::abs(a - b) > 0.0005; };
    const auto asText = [](double value) { return QLocale::c().toString(value, 'g', 10); };
    if (entry == -1) {
        // A region whose material went is Custom from now on, so the accepted values are kept.
        if (index < int(project.regionMaterialIds.size()) && project.regionMaterialIds[std::size_t(index)] != -1) {
            project.regionMaterialIds[std::size_t(index)] = -1;
            refreshRegionsTable();
        }
        for (int k = 0; k < 3; ++k) {
            const slope_stability::Region &region = project.regions[std::size_t(index)];
            const double current = k == 0 ? region.unit_weight : k == 1 ? region.c : region.phi_deg;
            if (changed(chosen[k], current) && regionsTable && regionsTable->item(index, 3 + k))
                regionsTable->item(index, 3 + k)->setText(asText(chosen[k]));
        }
        commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Edit Region"));
        return;
    }
    // A material's values change through the materials table, which validates them and carries
    // them to every region and case that uses the material.
    int row = -1;
    for (int k = 0; k < int(project.materials.size()); ++k) {
        if (project.materials[std::size_t(k)].id == entry)
            row = k;
    }
    if (row < 0 || !materialsList)
        return;
    const tarvelo::Material material = project.materials[std::size_t(row)];
    const auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("name"));
    const QString name = nameField ? nameField->text().trimmed() : QString();
    if (!name.isEmpty() && name != material.name && materialsList->item(row, 1))
        materialsList->item(row, 1)->setText(name);
    const double old[3] = {material.unitWeight, material.c, material.phi};
    for (int k = 0; k < 3; ++k) {
        if (changed(chosen[k], old[k]) && materialsList->item(row, 2 + k))
            materialsList->item(row, 2 + k)->setText(asText(chosen[k]));
    }
    const auto *poreWater = dialog->findChild<QCheckBox *>(QStringLiteral("poreWater"));
    if (poreWater && poreWater->isChecked() != material.poreWater && materialsList->item(row, 5))
        materialsList->item(row, 5)->setCheckState(poreWater->isChecked() ? Qt::Checked : Qt::Unchecked);
}

void MainWindow::onRegionDoubleClicked(int index) {
    QDialog *dialog = buildRegionSoilDialog(index);
    if (!dialog) {
        report(statusLine, kind::kInfo,
               tr("This region has no soil (excluded from the analysis). Right click it to choose a material."));
        return;
    }
    if (dialog->exec() == QDialog::Accepted)
        applyRegionSoilDialog(dialog, index);
    dialog->deleteLater();
}

QMenu *MainWindow::buildRegionContextMenu(int index, QWidget *parent) {
    tarvelo::ProjectState &project = document_->edit();
    auto *menu = new QMenu(parent);
    if (index < 0 || index >= int(project.regions.size()))
        return menu;
    menu->setObjectName(QStringLiteral("regionMenu"));
    const int entry =
        index < int(project.regionMaterialIds.size()) ? project.regionMaterialIds[std::size_t(index)] : -1;
    menu->addSection(tr("Region %1").arg(project.regions[std::size_t(index)].id));
    QMenu *use = menu->addMenu(barIcon(QStringLiteral("assign-material")), tr("Use material"));
    const auto assign = [this, index](int id) {
        tarvelo::ProjectState &project = document_->edit();
        if (index >= int(project.regions.size()))
            return;
        project.regionMaterialIds.resize(project.regions.size(), -1);
        if (project.regionMaterialIds[std::size_t(index)] == id)
            return;
        project.regionMaterialIds[std::size_t(index)] = id;
        for (const tarvelo::Material &material : project.materials) {
            if (material.id == id) {
                slope_stability::Region &region = project.regions[std::size_t(index)];
                region.unit_weight = material.unitWeight;
                region.c = material.c;
                region.phi_deg = material.phi;
                region.pore_pressure_acts = material.poreWater;
            }
        }
        refreshRegionsTable();
        updateCanvasFromInputs();
        commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Assign Material"));
    };
    for (const tarvelo::Material &material : project.materials) {
        QAction *action = use->addAction(material.name);
        action->setCheckable(true);
        action->setChecked(material.id == entry);
        const int id = material.id;
        connect(action, &QAction::triggered, this, [assign, id] { assign(id); });
    }
    use->addSeparator();
    QAction *custom = use->addAction(tr("Custom (the region's own values)"));
    custom->setCheckable(true);
    custom->setChecked(entry == -1);
    connect(custom, &QAction::triggered, this, [assign] { assign(-1); });
    QAction *none = use->addAction(tr("(No soil, excluded)"));
    none->setCheckable(true);
    none->setChecked(entry == -2);
    connect(none, &QAction::triggered, this, [assign] { assign(-2); });
    QAction *newMaterial = menu->addAction(barIcon(QStringLiteral("add")), tr("New material..."));
    connect(newMaterial, &QAction::triggered, this, [this, assign, index] {
        const std::size_t before = document_->state().materials.size();
        onAddMaterial();
        if (document_->state().materials.size() > before) {
            assign(document_->state().materials.back().id);
            onRegionDoubleClicked(index);
        }
    });
    QAction *soil = menu->addAction(tr("Soil properties..."));
    soil->setEnabled(entry != -2);
    connect(soil, &QAction::triggered, this, [this, index] { onRegionDoubleClicked(index); });
    return menu;
}
