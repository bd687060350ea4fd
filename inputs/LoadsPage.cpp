/*
 * Lets the user edit the document's live loads and seismic coefficients in a table and two spin
 * boxes. The document holds the values and the widgets only show them: a slot changes the document
 * through edit(), has the section drawn again, and then calls commitEdit for the undo step.
 * Adding, deleting, pasting or refusing a value also refills the table from the document. While it
 * is refilled, refreshingTables_ is set so that the table's own change signals are not taken for
 * typing.
 */
#include "inputs/LoadsPage.h"

#include "document/ProjectDocument.h"
#include "document/QuantityLimits.h"
#include "inputs/CoordinateTables.h"
#include "inputs/PastedRows.h"
#include "widgets/Fields.h"
#include "widgets/TypedNumber.h"
#include "widgets/UnchangedNumberDelegate.h"

#include <QAbstractItemView>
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
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace tarvelo {

namespace {

// Only onAddLoad uses it; drawn and pasted loads bring their own q or get it elsewhere.
constexpr double kNewLoadQ = 10.0; // kPa, the q of a new load until the user types its own

// The C locale writes a decimal point and no group separators whatever the system language, so
// 1234.5 becomes "1234.500". Only the text is rounded to three decimals; the document keeps the
// full value until that cell is edited.
QString fixed(double value) {
    return QLocale::c().toString(value, 'f', 3);
}

} // namespace

LoadsPage::LoadsPage(ProjectDocument &document, LoadsPageServices &services, CoordinateTables &coordinateTables,
                     QWidget *parent)
    : QWidget(parent), document_(document), services_(services), coordinateTables_(coordinateTables) {
    // The widgets must exist first: registerXYTables hands out the table pointer, and both
    // refreshes write into the table and spin boxes.
    buildLoadsPage();
    registerXYTables();
    refreshLoadsTable();
    refreshSeismicFields();
}

LoadsPage::~LoadsPage() = default;

// ---------------------------------------------------------------------------------------------
// The page's widgets

void LoadsPage::buildLoadsPage() {
    setObjectName(QStringLiteral("loadsPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *loadsGroup = new QGroupBox(tr("Live loads (surcharge)"), this);
    loadsGroup->setObjectName(QStringLiteral("liveLoadsGroup"));
    auto *loadsLayout = new QVBoxLayout(loadsGroup);
    // The column order, start, end, q, is fixed by number in refreshLoadsTable, in the row
    // callbacks of registerXYTables and in onLoadsTableCellChanged, so a moved column must be
    // moved in all of them.
    liveLoadsTable_ = new QTableWidget(0, 3, loadsGroup);
    liveLoadsTable_->setObjectName(QStringLiteral("liveLoadsTable"));
    // Each pair is the heading, broken over two lines to keep the column narrow, and its tooltip
    // on one line.
    const QString headers[3][2] = {{tr("X start\n(m)"), tr("X start (m)")},
                                   {tr("X end\n(m)"), tr("X end (m)")},
                                   {tr("q\n(kPa)"), tr("q, the surcharge (kPa)")}};
    for (int c = 0; c < 3; ++c) {
        auto *header = new QTableWidgetItem(headers[c][0]);
        header->setToolTip(headers[c][1]);
        liveLoadsTable_->setHorizontalHeaderItem(c, header);
    }
    numericColumns(liveLoadsTable_, {0, 1, 2});
    liveLoadsTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    liveLoadsTable_->setMinimumHeight(100);
    // Whole rows, one at a time: onDeleteLoad asks for selectedRows(), which lists a row only when
    // all its cells are selected, and takes the first.
    liveLoadsTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    liveLoadsTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    loadsLayout->addWidget(liveLoadsTable_);

    auto *addRow = new QHBoxLayout;
    auto *addLoad = new QPushButton(services_.barIcon(QStringLiteral("add")), tr("Add"), loadsGroup);
    addLoad->setObjectName(QStringLiteral("liveLoadsAdd"));
    drawLiveLoadButton_ = new QPushButton(services_.barIcon(QStringLiteral("live-load")), tr("Draw"), loadsGroup);
    drawLiveLoadButton_->setObjectName(QStringLiteral("drawLiveLoadButton"));
    addRow->addWidget(addLoad);
    addRow->addWidget(drawLiveLoadButton_);
    addRow->addStretch();
    loadsLayout->addLayout(addRow);
    auto *deleteRow = new QHBoxLayout;
    auto *deleteLoad = new QPushButton(services_.barIcon(QStringLiteral("delete")), tr("Delete"), loadsGroup);
    deleteLoad->setObjectName(QStringLiteral("liveLoadsDelete"));
    deleteRow->addWidget(deleteLoad);
    deleteRow->addStretch();
    loadsLayout->addLayout(deleteRow);
    services_.greyUntilSelected(liveLoadsTable_, deleteLoad);

    auto *loadsHelp = new QLabel(tr("A uniform vertical surcharge (traffic, a building, stockpiled material, etc.) "
                                    "applied over the ground surface between X Start and X End. Shown as a hatched "
                                    "band above the ground on the section."),
                                 loadsGroup);
    loadsHelp->setObjectName(QStringLiteral("hint"));
    loadsHelp->setWordWrap(true);
    loadsLayout->addWidget(loadsHelp);
    // The label needs its full text before this call, which turns that text into the body of the
    // help topic.
    services_.helpTopic(loadsHelp, QStringLiteral("live-loads"), tr("Live loads (surcharge)"));
    column->addWidget(loadsGroup);

    auto *seismicGroup = new QGroupBox(tr("Seismic load (pseudo-static)"), this);
    seismicGroup->setObjectName(QStringLiteral("seismicGroup"));
    auto *form = new QFormLayout(seismicGroup);
    khSpin_ = makeSpin(limits::seismicCoefficient.min, limits::seismicCoefficient.max, 0.0, 3, 0.01);
    khSpin_->setObjectName(QStringLiteral("khSpin"));
    kvSpin_ = makeSpin(limits::seismicCoefficient.min, limits::seismicCoefficient.max, 0.0, 3, 0.01);
    kvSpin_->setObjectName(QStringLiteral("kvSpin"));
    form->addRow(tr("kh (horizontal)"), khSpin_);
    form->addRow(tr("kv (vertical)"), kvSpin_);
    auto *seismicHelp = new QLabel(tr("Typical kh is 0.1-0.2 for design-level seismic loading. kv is positive "
                                      "downward; often left at 0 or set to about half of kh. 0.0 for both means no "
                                      "seismic load; this is the default."),
                                   seismicGroup);
    seismicHelp->setObjectName(QStringLiteral("hint"));
    seismicHelp->setWordWrap(true);
    form->addRow(seismicHelp);
    services_.helpTopic(seismicHelp, QStringLiteral("seismic"), tr("Seismic coefficients kh and kv"));
    column->addWidget(seismicGroup);

    // cellChanged also fires when code sets an item, and the constructor fills the table after
    // this connection is made, so even the first fill depends on refreshingTables_.
    connect(liveLoadsTable_, &QTableWidget::cellChanged, this, &LoadsPage::onLoadsTableCellChanged);
    connect(addLoad, &QPushButton::clicked, this, &LoadsPage::onAddLoad);
    // The services interface is not a QObject, so a lambda with the page as its context makes the
    // call; the connection ends with the page.
    connect(drawLiveLoadButton_, &QPushButton::clicked, this, [this] { services_.onDrawLiveLoadClicked(); });
    connect(deleteLoad, &QPushButton::clicked, this, &LoadsPage::onDeleteLoad);
    // A coefficient is recorded when its edit is finished (Enter or the focus leaving), never on
    // each step of the arrows.
    connect(khSpin_, &QDoubleSpinBox::editingFinished, this, &LoadsPage::onSeismicEditFinished);
    connect(kvSpin_, &QDoubleSpinBox::editingFinished, this, &LoadsPage::onSeismicEditFinished);
}

// Gives the coordinate tables a way to read and replace the loads. Both callbacks capture this
// page, so they must not be called once it is gone. They work on the document and not on the
// cells, so rows are read at full precision instead of the three decimals shown. setRows changes
// and redraws but calls no commitEdit itself.
void LoadsPage::registerXYTables() {
    CoordinateTables::XYTable loads;
    loads.table = liveLoadsTable_;
    loads.title = tr("Live loads");
    loads.columns = 3;
    loads.replaceAllowed = true;
    loads.getRows = [this] {
        std::vector<std::vector<double>> rows;
        for (const slope_stability::LiveLoad &load : document_.state().liveLoads)
            rows.push_back({load.x_start, load.x_end, load.q});
        return rows;
    };
    // A pasted row names the span by its two ends in either order; the load runs left to right.
    loads.setRows = [this](const std::vector<std::vector<double>> &rows, bool append) {
        // With append the new rows go after the present loads; without it the list is emptied
        // first, so an empty set of rows then leaves no loads.
        LiveLoads &list = document_.edit().liveLoads;
        if (!append)
            list.clear();
        // A row 8, 3, 20 is stored as start 3, end 8, q 20. The three values are read without a
        // length check, so each row must have at least three.
        for (const std::vector<double> &row : rows)
            list.push_back({std::min(row[0], row[1]), std::max(row[0], row[1]), row[2]});
        refreshLoadsTable();
        services_.updateCanvasFromInputs();
    };
    coordinateTables_.add(loads);
}

// ---------------------------------------------------------------------------------------------
// The live-load table

void LoadsPage::refreshLoadsTable() {
    const LiveLoads &loads = document_.state().liveLoads;
    // Each setItem below emits cellChanged. Without the flag onLoadsTableCellChanged would write
    // the rounded text back into the document and record an undo step for it.
    refreshingTables_ = true;
    // The rows must exist before setItem can place anything in them. Rows beyond the new count are
    // dropped with their items.
    liveLoadsTable_->setRowCount(int(loads.size()));
    for (int row = 0; row < int(loads.size()); ++row) {
        const slope_stability::LiveLoad &load = loads[std::size_t(row)];
        // The table owns the new items and deletes the ones they replace.
        liveLoadsTable_->setItem(row, 0, new QTableWidgetItem(fixed(load.x_start)));
        liveLoadsTable_->setItem(row, 1, new QTableWidgetItem(fixed(load.x_end)));
        liveLoadsTable_->setItem(row, 2, new QTableWidgetItem(fixed(load.q)));
    }
    refreshingTables_ = false;
}

void LoadsPage::onAddLoad() {
    ProjectState &project = document_.edit();
    // Over the left part of the section, where a crest usually is.
    double start = 0.0;
    double end = 5.0;
    // With no points yet, the load keeps the default span of 0 to 5 m.
    if (!project.points.empty()) {
        const auto [lowest, highest] = std::minmax_element(
            project.points.begin(), project.points.end(),
            [](const slope_stability::RegionPoint &a, const slope_stability::RegionPoint &b) { return a.x < b.x; });
        start = lowest->x;
        // The span is the left 30 % of the section's width: points from x = 10 to x = 50 give a
        // load from 10 to 10 + 0.3 * 40 = 22.
        end = lowest->x + 0.3 * (highest->x - lowest->x);
    }
    project.liveLoads.push_back({start, end, kNewLoadQ});
    refreshLoadsTable();
    services_.updateCanvasFromInputs();
    // This comes after the change because a step is recorded only when the document differs from
    // the last recorded state.
    services_.commitEdit(ProjectDocument::Loads, QStringLiteral("Add Live Load"));
}

void LoadsPage::onDeleteLoad() {
    // A view can be without a selection model; that counts as nothing selected.
    const QModelIndexList rows =
        liveLoadsTable_->selectionModel() ? liveLoadsTable_->selectionModel()->selectedRows() : QModelIndexList{};
    if (rows.isEmpty()) {
        services_.reportStatus(StatusKind::Error, tr("Select a load row to delete first."));
        return;
    }
    LiveLoads &loads = document_.edit().liveLoads;
    const int row = rows.first().row();
    // Table rows and loads share their positions, and erasing beyond the end of the list would be
    // undefined, so a row without a load is ignored.
    if (row < 0 || row >= int(loads.size()))
        return;
    loads.erase(loads.begin() + row);
    refreshLoadsTable();
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Loads, QStringLiteral("Delete Live Load"));
}

// Takes one typed cell into the document. The text is checked completely before anything is
// written, so a refused value leaves the load as it was. Row r of the table is load r of the list,
// which holds because each change of the list is followed by a refill.
void LoadsPage::onLoadsTableCellChanged(int row, int column) {
    LiveLoads &loads = document_.edit().liveLoads;
    if (refreshingTables_ || row < 0 || row >= int(loads.size()) || column < 0 || column > 2)
        return;
    const QTableWidgetItem *item = liveLoadsTable_->item(row, column);
    if (!item)
        return;
    // Refilling the table puts the document's value back in the cell in place of the refused text.
    const auto refuse = [this](const QString &message) {
        services_.reportStatus(StatusKind::Error, message);
        refreshLoadsTable();
    };
    // This check runs first for all three columns, so text that is no number gets the message
    // about numbers, and the reach message below is left for ends that are numbers but too far
    // out.
    const std::optional<double> value = finiteNumber(item->text());
    if (!value) {
        refuse(refusalWithReason(tr("Live load values must be numbers."), item->text()));
        return;
    }
    // The ends are places on the section, held to the reach of every coordinate.
    if (column < 2 && !coordinateNumber(item->text())) {
        refuse(tr("Live load ends must lie within ±%1 m.").arg(QString::number(limits::coordinate.max, 'f', 0)));
        return;
    }
    // No order of the ends is asked for: the cell keeps the text as typed.
    slope_stability::LiveLoad &load = loads[std::size_t(row)];
    (column == 0 ? load.x_start : column == 1 ? load.x_end : load.q) = *value;
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Loads, QStringLiteral("Edit Live Load"));
    // Takes away the message of an earlier refusal now that a value was accepted.
    services_.clearStatus();
}

// ---------------------------------------------------------------------------------------------
// The seismic coefficients

void LoadsPage::refreshSeismicFields() {
    const SeismicCoefficients &seismic = document_.state().seismic;
    // Pairs each spin box with its coefficient so that both are filled in the same way.
    for (const auto &[spin, value] : {std::make_pair(khSpin_, seismic.kh), std::make_pair(kvSpin_, seismic.kv)}) {
        // The blocker lives for one turn of the loop: the spin box emits nothing while its value
        // is put in, and its signals work again right after.
        const QSignalBlocker blocker(spin);
        showValue(spin, value);
    }
}

// Serves both spin boxes, so it compares and stores the two coefficients together. editingFinished
// also comes when the focus merely leaves, for instance after Enter has already stored the value;
// the second call then finds both equal and stops.
void LoadsPage::onSeismicEditFinished() {
    SeismicCoefficients &seismic = document_.edit().seismic;
    if (seismic.kh == khSpin_->value() && seismic.kv == kvSpin_->value())
        return; // Enter without a change records nothing
    seismic.kh = khSpin_->value();
    seismic.kv = kvSpin_->value();
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Loads, QStringLiteral("Edit parameters"));
}

} // namespace tarvelo
