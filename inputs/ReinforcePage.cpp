/*
 * Keeps a four-column table in step with the document's list of reinforcement elements and turns
 * clicks, typed lengths and tabular coordinates into changes of that list. A table row and its
 * element share one index, so the table is rebuilt whenever the list changes. An edit made on the
 * page takes the mutable list from the document, changes it, refreshes the table, has the canvas
 * drawn again and commits a named step through the services. While the table is being rebuilt,
 * tableRefreshGuard_ keeps the page's own cell writes from coming back as typed lengths. Adding
 * and editing go through a dialog that works on a copy, so a cancelled dialog leaves the document
 * as it was.
 */
#include "inputs/ReinforcePage.h"

#include "document/ProjectDocument.h"
#include "document/QuantityLimits.h"
#include "document/ReinforcementTexts.h"
#include "document/Reinforcements.h"
#include "inputs/CoordinateTables.h"
#include "inputs/PastedRows.h"
#include "inputs/ReinforcementDialog.h"
#include "inputs/TableCells.h"
#include "widgets/TypedNumber.h"
#include "widgets/UnchangedNumberDelegate.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarvelo {

namespace {

using slope_stability::Reinforcement;

// Plain decimal notation with no exponent, and a point as separator whatever the user's locale is,
// since QString::number doesn't follow it.
QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// Straight distance between the two ends, 0 when they are the same point. From (-6.5, 3.25) to
// (-3.5, 1.75) it is the root of 9 + 2.25, about 3.354, which the table shows as 3.35.
double lengthOf(const Reinforcement &e) {
    return std::hypot(e.x2 - e.x1, e.y2 - e.y1);
}

} // namespace

// The widgets come first because registerTable hands the finished table on to the coordinate
// tables. Unless setDialogRunner replaces it, the runner opens the element dialog modally.
ReinforcePage::ReinforcePage(ProjectDocument &document, ReinforcePageServices &services,
                             CoordinateTables &coordinateTables, QWidget *parent)
    : QWidget(parent), document_(document), services_(services),
      dialogRunner_([](ReinforcementDialog &dialog) { return dialog.exec(); }) {
    buildReinforcePage();
    registerTable(coordinateTables);
}

// The child widgets are deleted by the QWidget destructor, after this class's members are gone,
// but connections made with the page as receiver last until the QObject destructor that follows.
// So the senders are silenced here, while the page is still whole.
ReinforcePage::~ReinforcePage() {
    // A table being destroyed resets its model and clears its selection: nothing of that may
    // reach the page's handlers once the page is going.
    reinforcementsTable_->model()->blockSignals(true);
    reinforcementsTable_->selectionModel()->blockSignals(true);
    reinforcementsTable_->horizontalScrollBar()->blockSignals(true);
    reinforcementsTable_->blockSignals(true);
}

// ---------------------------------------------------------------------------------------------
// The page's widgets

void ReinforcePage::buildReinforcePage() {
    setObjectName(QStringLiteral("reinforcePage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(tr("Reinforcement (anchor / sheet / pile)"), this);
    group->setObjectName(QStringLiteral("reinforcementGroup"));
    auto *layout = new QVBoxLayout(group);
    column->addWidget(group);

    reinforcementsTable_ = new QTableWidget(0, 4, group);
    reinforcementsTable_->setObjectName(QStringLiteral("reinforcementsTable"));
    reinforcementsTable_->setHorizontalHeaderLabels({tr("Type"), tr("L (m)"), tr("Span"), tr("Capacity")});
    QHeaderView *header = reinforcementsTable_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the header labels, since the size hint of section 3 is measured from its
    // title.
    header->setDefaultSectionSize(header->sectionSizeHint(3));
    header->setStretchLastSection(true);
    // The vertical policy is Fixed because fitReinforcementsTableHeight sets the height; the
    // layout may stretch only the width.
    reinforcementsTable_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    reinforcementsTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    reinforcementsTable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only "L (m)" is edited in place; the other columns open the element.
    reinforcementsTable_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed);
    numericColumns(reinforcementsTable_, {1});
    layout->addWidget(reinforcementsTable_);
    layout->addSpacing(6);

    auto *editRow = new QHBoxLayout;
    auto *add = new QPushButton(services_.barIcon(QStringLiteral("add")), tr("Add"), group);
    add->setObjectName(QStringLiteral("reinforcementAdd"));
    auto *edit = new QPushButton(services_.barIcon(QStringLiteral("reinforcement")), tr("Edit..."), group);
    edit->setObjectName(QStringLiteral("reinforcementEdit"));
    editRow->addWidget(add);
    editRow->addWidget(edit);
    editRow->addStretch();
    layout->addLayout(editRow);

    auto *pickedRow = new QHBoxLayout;
    cloneReinforcementButton_ = new QPushButton(services_.barIcon(QStringLiteral("clone")), tr("Clone"), group);
    cloneReinforcementButton_->setObjectName(QStringLiteral("cloneReinforcementButton"));
    auto *remove = new QPushButton(services_.barIcon(QStringLiteral("delete")), tr("Delete"), group);
    remove->setObjectName(QStringLiteral("reinforcementDelete"));
    pickedRow->addWidget(cloneReinforcementButton_);
    pickedRow->addWidget(remove);
    pickedRow->addStretch();
    layout->addLayout(pickedRow);
    services_.greyUntilSelected(reinforcementsTable_, cloneReinforcementButton_,
                                tr("Copy the selected element(s), every value the same, to the end of the list, and "
                                   "select the copy to edit"));
    services_.greyUntilSelected(reinforcementsTable_, remove, tr("Delete the selected row(s)"));

    auto *drawingRow = new QHBoxLayout;
    cancelReinforcementButton_ = new QPushButton(tr("Cancel drawing"), group);
    cancelReinforcementButton_->setObjectName(QStringLiteral("cancelReinforcementButton"));
    // Hidden until showReinforcementDrawing(true) reports that ends are being picked.
    cancelReinforcementButton_->hide();
    drawingRow->addWidget(cancelReinforcementButton_);
    drawingRow->addStretch();
    layout->addLayout(drawingRow);
    layout->addSpacing(6);

    auto *help = new QLabel(
        tr("Double-click a row, or pick it and press Edit..., to open the element and set its numbers; \"Draw on "
           "canvas\" in that dialog closes it and lets you click the element's two ends on the section.\n\n"
           "With several rows picked (Shift or Ctrl), Edit gives them all the same properties while each keeps its "
           "own ends. Picked rows are drawn red on the section.\n\n"
           "An anchor pulls along its own axis toward its anchored end; a pile resists shear across the slip "
           "surface. Only elements that cross the trial surface contribute.\n\n"
           "Capacity modes: \"Direct T\" uses T as typed. \"Bond (anchor)\" uses min(pi*D*L*tau, A*fy) for each "
           "trial circle, with L the length bonded beyond the slip surface. \"Shear/spacing (pile)\" uses the "
           "pile's V divided by the spacing D1. \"Ito-Matsui (pile)\" also limits the force to what the soil can "
           "pass to the piles before it squeezes between them (clear gap D2 = D1 minus the pile diameter; c, phi "
           "and unit weight of the sliding layer) and takes the smaller limit. Greyed cells aren't used by that "
           "row's mode."),
        group);
    help->setObjectName(QStringLiteral("hint"));
    help->setWordWrap(true);
    help->setMinimumHeight(56);
    layout->addWidget(help);
    services_.helpTopic(help, QStringLiteral("reinforcement"), tr("Reinforcement: anchors, sheets and piles"));

    // The table's height follows its rows and its scroll bar.
    const auto fit = [this] { fitReinforcementsTableHeight(); };
    // The row count and the scroll bar's range both enter the height, so a change of either fits
    // it again.
    QAbstractItemModel *model = reinforcementsTable_->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, fit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, fit);
    connect(model, &QAbstractItemModel::modelReset, this, fit);
    connect(reinforcementsTable_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, fit);
    // The table starts with no rows and no insertion has been signalled yet, so this call gives
    // the empty table its five-row height.
    fitReinforcementsTableHeight();

    // Picked elements are drawn red; picking changes nothing of the results.
    connect(reinforcementsTable_, &QTableWidget::itemSelectionChanged, this,
            [this] { services_.redrawKeepingResults(); });
    // A double click in column 1 already starts the in-place editor through the edit triggers;
    // opening the dialog as well would put both on the same element.
    connect(reinforcementsTable_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column != 1)
            editReinforcementAt(row);
    });
    // itemChanged also fires for text, flags and tool tips set by code, which is why the guard is
    // tested first. An item that no longer belongs to a table is passed on as row -1, which the
    // handler ignores.
    connect(reinforcementsTable_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (tableRefreshGuard_ || !item || item->column() != 1)
            return;
        onReinforcementLengthEdited(item->tableWidget() ? item->row() : -1, item->text());
    });
    connect(add, &QPushButton::clicked, this, &ReinforcePage::onAddReinforcement);
    // Edit isn't greyed without a pick: currentRow() is then -1 or the last current row, and
    // editReinforcementAt does nothing for a row outside the list.
    connect(edit, &QPushButton::clicked, this, [this] { editReinforcementAt(reinforcementsTable_->currentRow()); });
    connect(cloneReinforcementButton_, &QPushButton::clicked, this, &ReinforcePage::onCloneReinforcement);
    connect(remove, &QPushButton::clicked, this, &ReinforcePage::onDeleteReinforcement);
    connect(cancelReinforcementButton_, &QPushButton::clicked, this,
            [this] { services_.cancelReinforcementDrawing(); });
}

// Offers the table as plain coordinates, with one callback that reads the document's elements and
// one that writes rows into it. The write callback refreshes the table and the canvas but doesn't
// call commitEdit itself, unlike the page's own edits.
void ReinforcePage::registerTable(CoordinateTables &coordinateTables) {
    CoordinateTables::XYTable entry(
        reinforcementsTable_, tr("Reinforcement"), 4, true,
        [this] {
            // One row per element in list order, as x1, y1, x2, y2. The write callback indexes its
            // rows in this order and columnTitles names the columns in it, so the three have to
            // change together.
            CoordinateTables::XYTable::Rows rows;
            for (const Reinforcement &e : document_.state().reinforcements)
                rows.push_back({e.x1, e.y1, e.x2, e.y2});
            return rows;
        },
        [this](const CoordinateTables::XYTable::Rows &rows, bool append) {
            // Each row is a new element between its two ends.
            std::vector<Reinforcement> &list = document_.edit().reinforcements;
            // Without append the old elements go with their capacities and other properties. The
            // rows carry only coordinates, so what comes back has the properties of a new element.
            if (!append)
                list.clear();
            for (const std::vector<double> &row : rows) {
                // Indexes 0 to 3 are read below, so a row of three values adds nothing, while a
                // row of five is taken with its fifth value ignored.
                if (row.size() < 4)
                    continue;
                Reinforcement e = newReinforcementElement();
                e.x1 = row[0];
                e.y1 = row[1];
                e.x2 = row[2];
                e.y2 = row[3];
                list.push_back(e);
            }
            refreshReinforcementsTable();
            services_.updateCanvasFromInputs();
        });
    entry.columnTitles = {tr("X1 (m)"), tr("Y1 (m)"), tr("X2 (m)"), tr("Y2 (m)")};
    coordinateTables.add(entry);
}

// ---------------------------------------------------------------------------------------------
// The table

std::vector<int> ReinforcePage::selectedRows() const {
    // Both users of this list count on ascending order: clones are appended in the order of their
    // originals, and deletion walks the list from its end.
    std::vector<int> rows = selectedRowsInOrder();
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<int> ReinforcePage::selectedRowsInOrder() const {
    std::vector<int> rows;
    // Counted from the document and not from the table, so the rows handed out can index the
    // element list directly.
    const int count = int(document_.state().reinforcements.size());
    if (!reinforcementsTable_->selectionModel())
        return rows;
    for (const QModelIndex &index : reinforcementsTable_->selectionModel()->selectedRows()) {
        const int row = index.row();
        if (row >= 0 && row < count && std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    }
    return rows;
}

// Rewrites the cells of all rows from the document. Handlers that refuse a typed value call it
// too, to put the stored value back into the cell.
void ReinforcePage::refreshReinforcementsTable() {
    const std::vector<Reinforcement> &list = document_.state().reinforcements;
    tableRefreshGuard_ = true;
    // Adding or removing rows fires the model signals that fit the height again. Rows that remain
    // keep their items and their pick.
    reinforcementsTable_->setRowCount(int(list.size()));
    for (int row = 0; row < int(list.size()); ++row) {
        const Reinforcement &e = list[std::size_t(row)];
        const QString type = reinforcementTypeText(e);
        const QString capacity = reinforcementCapacityText(e);
        // The tool tip gives the ends to 3 decimals where the Span column has 1, so -6.125 can be
        // read there in full.
        const auto point = [](double x, double y, int decimals) {
            return QStringLiteral("(%1, %2)").arg(fixed(x, decimals), fixed(y, decimals));
        };
        // All four texts go in through one arg() call, so a percent sign with a digit inside one
        // of them is not taken for a further place marker.
        const QString tip = tr("%1\n%2 to %3\n%4\nDouble-click to edit")
                                .arg(type, point(e.x1, e.y1, 3), point(e.x2, e.y2, 3), capacity);
        cellItem(reinforcementsTable_, row, 0)->setText(type);
        QTableWidgetItem *length = cellItem(reinforcementsTable_, row, 1);
        length->setText(fixed(lengthOf(e), 2));
        length->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cellItem(reinforcementsTable_, row, 2)
            ->setText(tr("(%1, %2) to (%3, %4)").arg(fixed(e.x1, 1), fixed(e.y1, 1), fixed(e.x2, 1), fixed(e.y2, 1)));
        cellItem(reinforcementsTable_, row, 3)->setText(capacity);
        for (int column = 0; column < 4; ++column) {
            QTableWidgetItem *item = reinforcementsTable_->item(row, column);
            // Table items are editable by default, so the flag has to be cleared in the other
            // columns; otherwise F2 or any typed key would open an editor there too.
            item->setFlags(column == 1 ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
            item->setToolTip(tip);
        }
    }
    // Released only after the last flag and tool tip are set, since these count as item changes as
    // well.
    tableRefreshGuard_ = false;
}

// Up to four rows are padded to five with the default row height; from five on the real heights
// are summed, up to ten rows. With rows of 30 pixels, 3 rows give 90 + 60 = 150, 7 rows give 210,
// and 25 rows give 300 with the rest reached by scrolling.
void ReinforcePage::fitReinforcementsTableHeight() {
    QTableWidget *table = reinforcementsTable_;
    const int n = table->rowCount();
    int rows = 0;
    if (n <= 4) {
        for (int row = 0; row < n; ++row)
            rows += table->rowHeight(row);
        rows += (5 - n) * table->verticalHeader()->defaultSectionSize();
    } else {
        for (int row = 0; row < std::min(n, 10); ++row)
            rows += table->rowHeight(row);
    }
    // The frame counts twice, above and below. The horizontal scroll bar adds its height only when
    // there is something to scroll; otherwise it would cover part of the last row.
    int total = rows + table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    if (table->horizontalScrollBar()->maximum() > 0)
        total += table->horizontalScrollBar()->sizeHint().height();
    // A new height can change the scroll bar's range, which calls this method again; the test ends
    // that chain once the height has settled. The minimum is compared too, because a height that
    // fits by chance is not yet a fixed one.
    if (total != table->height() || total != table->minimumHeight())
        table->setFixedHeight(total);
}

void ReinforcePage::showReinforcementDrawing(bool drawing) {
    cancelReinforcementButton_->setVisible(drawing);
}

// ---------------------------------------------------------------------------------------------
// Adding, editing, cloning and deleting

void ReinforcePage::onAddReinforcement() {
    Reinforcement element = newReinforcementElement();
    const std::vector<slope_stability::RegionPoint> &points = document_.state().points;
    // Without points there is no extent to place the element by, and minmax_element would return
    // end iterators that must not be dereferenced, so fixed ends are used.
    if (points.empty()) {
        element.x1 = -6.5;
        element.y1 = 3.25;
        element.x2 = -3.5;
        element.y2 = 1.75;
    } else {
        // Across the middle of the section, falling toward its second end.
        const auto [minX, maxX] =
            std::minmax_element(points.begin(), points.end(), [](const auto &a, const auto &b) { return a.x < b.x; });
        const auto [minY, maxY] =
            std::minmax_element(points.begin(), points.end(), [](const auto &a, const auto &b) { return a.y < b.y; });
        const double width = maxX->x - minX->x;
        const double height = maxY->y - minY->y;
        // For a section from x 0 to 20 and y 0 to 10 the ends become (7, 6.5) and (13, 3.5).
        element.x1 = minX->x + 0.35 * width;
        element.y1 = minY->y + 0.65 * height;
        element.x2 = minX->x + 0.65 * width;
        element.y2 = minY->y + 0.35 * height;
    }
    ReinforcementDialog dialog(element, window());
    // Has to be set before the dialog runs: it lets the factor of safety tick follow the chosen
    // kind until the user clicks it.
    dialog.newElement = true;
    if (dialogRunner_(dialog) != QDialog::Accepted)
        return;
    // The mutable list is asked for only after OK. The element is appended before drawing starts,
    // because the drawing tool is given its index, the last one in the list.
    std::vector<Reinforcement> &list = document_.edit().reinforcements;
    list.push_back(dialog.element());
    if (dialog.drawRequested)
        services_.startReinforcementDrawing(int(list.size()) - 1);
    refreshReinforcementsTable();
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Reinforcement, QStringLiteral("Add Reinforcement"));
}

void ReinforcePage::editReinforcementAt(int row) {
    const int count = int(document_.state().reinforcements.size());
    if (row < 0 || row >= count)
        return;
    std::vector<int> rows = selectedRowsInOrder();
    // A row outside the picked ones is edited alone: with rows 1 and 2 picked, editing row 4
    // changes only row 4.
    if (std::find(rows.begin(), rows.end(), row) == rows.end())
        rows = {row};
    ReinforcementDialog dialog(document_.state().reinforcements[std::size_t(row)], window());
    if (rows.size() > 1)
        dialog.setWindowTitle(tr("Reinforcement Element: applying to %1 elements").arg(rows.size()));
    if (dialogRunner_(dialog) != QDialog::Accepted)
        return;
    // Opened before the list is written to. A false answer from recordsChanged() after the loop
    // ends the method with no redraw, status line or commit.
    ProjectDocument::StepGroup step(document_, QStringLiteral("Edit Reinforcement"));
    std::vector<Reinforcement> &list = document_.edit().reinforcements;
    // The other rows take only what the user changed: OK on values left alone changes no row.
    for (int r : rows) {
        // Say rows 1, 2 and 3 are picked, the dialog was opened on 2, and the capacity went from
        // 100 to 150. Row 2 takes all of the dialog's values, its ends included, while 1 and 3
        // take the 150 and keep the rest of their own.
        Reinforcement &target = list[std::size_t(r)];
        target = r == row ? dialog.element() : dialog.changesAppliedTo(target);
    }
    // Stands before the early return, so Draw on canvas starts picking even when no number was
    // changed. With several rows the request is passed over, as they keep their own ends.
    if (rows.size() == 1 && dialog.drawRequested)
        services_.startReinforcementDrawing(row);
    if (!step.recordsChanged())
        return;
    refreshReinforcementsTable();
    services_.updateCanvasFromInputs();
    services_.reportStatus(StatusKind::Neutral,
                           tr("Reinforcement changed: run the analysis again (F5) to refresh results."));
    services_.commitEdit(ProjectDocument::Reinforcement, QStringLiteral("Edit Reinforcement"));
}

void ReinforcePage::onCloneReinforcement() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        services_.reportStatus(StatusKind::Error, tr("Select a reinforcement row to clone first."));
        return;
    }
    std::vector<Reinforcement> &list = document_.edit().reinforcements;
    // The index of the first copy. With 5 elements and rows 1 and 3 picked, the copies land at 5
    // and 6, and those two rows are picked afterwards.
    const int first = int(list.size());
    for (int row : rows)
        list.push_back(list[std::size_t(row)]);
    // The new rows must exist in the table's model before they can be picked below.
    refreshReinforcementsTable();
    QItemSelectionModel *selection = reinforcementsTable_->selectionModel();
    QAbstractItemModel *model = reinforcementsTable_->model();
    reinforcementsTable_->clearSelection();
    // The first copy also becomes the current row, which is the one Edit opens. The loop after it
    // adds the other copies to the pick without clearing it.
    selection->setCurrentIndex(model->index(first, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    for (int copy = first + 1; copy < int(list.size()); ++copy)
        selection->select(model->index(copy, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Reinforcement, QStringLiteral("Clone Reinforcement"));
    services_.reportStatus(StatusKind::Info,
                           tr("%n reinforcement element(s) cloned at the end of the list; double-click to edit.",
                              nullptr, int(rows.size())));
}

void ReinforcePage::onDeleteReinforcement() {
    QItemSelectionModel *selection = reinforcementsTable_->selectionModel();
    if (!selection || selection->selectedRows().isEmpty()) {
        services_.reportStatus(StatusKind::Error, tr("Select a reinforcement row to delete first."));
        return;
    }
    // Empty here means that rows are picked but none has an element behind it, so there is nothing
    // to delete.
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    std::vector<Reinforcement> &list = document_.edit().reinforcements;
    // Erasing moves later elements down by one, so the walk goes from the highest row to the
    // lowest. With rows 1 and 3, going upward would erase 1 and then hit what used to be row 4.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        list.erase(list.begin() + *it);
    refreshReinforcementsTable();
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Reinforcement, QStringLiteral("Delete Reinforcement"));
}

// Scales the element about its first end, so its direction stays. A refused or unchanged length
// refreshes the table, which replaces the typed text with the stored length.
void ReinforcePage::onReinforcementLengthEdited(int row, const QString &text) {
    std::vector<Reinforcement> &list = document_.edit().reinforcements;
    if (row < 0 || row >= int(list.size()))
        return;
    Reinforcement &e = list[std::size_t(row)];
    const double before = lengthOf(e);
    // A length the section could not hold (beyond the coordinate limit) is no length either.
    const std::optional<double> typed = coordinateNumber(text.trimmed());
    // The comparisons are negated so that a length that is not a number is refused too. Ends at
    // the same point get their own message, since dividing by a length of 0 gives no scale.
    if (!(before > 0.0) || !typed || !(*typed > 0.0)) {
        services_.reportStatus(StatusKind::Error,
                               !(before > 0.0) ? tr("This element's two ends are the same point: it has no direction "
                                                    "to lengthen along. Edit its ends instead.")
                                               : refusalWithReason(tr("L must be a length greater than 0 m."), text));
        refreshReinforcementsTable();
        return;
    }
    // Compared with the full stored length, not with the two decimals in the cell.
    if (*typed == before) {
        refreshReinforcementsTable();
        return;
    }
    // From (0, 0) to (6, -8) the length is 10; typing 5 gives a scale of 0.5 and moves the far end
    // to (3, -4). The new end is kept in locals until it has passed the limit check, so a refused
    // length leaves the element untouched.
    const double scale = *typed / before;
    const double x2 = e.x1 + scale * (e.x2 - e.x1);
    const double y2 = e.y1 + scale * (e.y2 - e.y1);
    // The far end is a place on the section like any other, which its X2 and Y2 fields take.
    if (!limits::coordinate.holds(x2) || !limits::coordinate.holds(y2)) {
        services_.reportStatus(StatusKind::Error,
                               tr("L %1 m would put the element's far end beyond ±%2 m.")
                                   .arg(text.trimmed(), QLocale::c().toString(limits::coordinate.max, 'f', 0)));
        refreshReinforcementsTable();
        return;
    }
    e.x2 = x2;
    e.y2 = y2;
    refreshReinforcementsTable();
    services_.updateCanvasFromInputs();
    services_.commitEdit(ProjectDocument::Reinforcement, QStringLiteral("Change Reinforcement Length"));
}

} // namespace tarvelo
