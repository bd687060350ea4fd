// Geometry editing: the registry of coordinate tables, pasting rows into them and copying rows
// out of them as tab-separated text.
#include "app/CoordinateText.h"
#include "app/MainWindow.h"
#include "inputs/GeometryEditShared.h"
#include "inputs/SectionEditor.h"

#include "widgets/StatusLine.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <set>

using geometry_edit::report;
namespace kind = geometry_edit;

namespace tarvelo {

// Reads with the C locale, so the decimal sign is a point whatever the user's system uses. Empty
// text, text with trailing letters, and infinities or NaN all give nothing, which lets callers
// store the result without testing it again.
std::optional<double> finiteNumber(const QString &text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Each row returned holds exactly `columns` finite numbers, so setRows callbacks can index it
// without a size check. Extra fields are dropped: with two columns, "1.5; 2  7" gives {1.5, 2}.
// Blank lines are skipped without being reported.
ParsedRows parseRows(const QString &text, int columns) {
    ParsedRows parsed;
    QString unified = text;
    // The pair has to go first: replacing the lone \r first would turn each \r\n into two line
    // breaks and throw off the line numbers reported below.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A run of separators counts as one, so "3, 4" is two fields. A comma always separates and is
    // never a decimal sign.
    static const QRegularExpression separators(QStringLiteral("[\\t,;\\s]+"));
    const QStringList lines = unified.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.isEmpty())
            continue;
        const QStringList fields = trimmed.split(separators, Qt::SkipEmptyParts);
        std::vector<double> row;
        // A line with too few fields fails here, before the loop could index past the end of
        // `fields`.
        bool readable = fields.size() >= columns;
        for (int c = 0; readable && c < columns; ++c) {
            const std::optional<double> value = finiteNumber(fields[c]);
            if (!value)
                readable = false;
            else
                row.push_back(*value);
        }
        // A line is taken whole or not at all; a row half filled before the bad field is thrown
        // away. Unreadable lines keep their original text and a number that starts at 1 and counts
        // blank lines too.
        if (readable)
            parsed.rows.push_back(std::move(row));
        else
            parsed.unreadableLines.emplace_back(i + 1, lines[i]);
    }
    return parsed;
}

// Compares values, not spelling: "1.50" and " 1.5" match. The comparison is exact, with no
// tolerance, and text that is not a number matches nothing, not even itself.
bool sameNumber(const QString &a, const QString &b) {
    bool okA = false;
    bool okB = false;
    const double x = QLocale::c().toDouble(a.trimmed(), &okA);
    const double y = QLocale::c().toDouble(b.trimmed(), &okB);
    return okA && okB && x == y;
}

} // namespace tarvelo

void MainWindow::registerXYTables() {
    // The geometry page's tables are made here when the input pages have not made them.
    if (!pointsTable)
        buildGeometryPage();
    // Starting from empty keeps a second call from registering a table twice. It also invalidates
    // any pointer obtained earlier from xyTableFor.
    xyTables.clear();
    XYTable pointsEntry;
    pointsEntry.table = pointsTable;
    pointsEntry.title = tr("Points");
    pointsEntry.columns = 2;
    pointsEntry.replaceAllowed = false;
    // Rows come from the document rather than the cells, so they carry full precision and leave
    // out the id column.
    pointsEntry.getRows = [this] {
        std::vector<std::vector<double>> rows;
        for (const slope_stability::RegionPoint &p : document_->state().points)
            rows.push_back({p.x, p.y});
        return rows;
    };
    // Points are only added: regions name them by id.
    pointsEntry.setRows = [this](const std::vector<std::vector<double>> &rows, bool) {
        // The append flag is ignored, in step with replaceAllowed being false. An id is asked for
        // per row, once the previous row has been stored. The edit is not committed here;
        // pasteIntoTable does that after the callback.
        for (const std::vector<double> &row : rows)
            document_->edit().points.push_back({nextPointId(), row[0], row[1]});
        refreshPointsTable();
        sectionEditor_->updateCanvasFromInputs();
    };
    xyTables.push_back(pointsEntry);
    // The water table, slip polyline, search polygon, live loads and arrows register here once
    // their pages keep their rows in the window.
    for (const XYTable &entry : xyTables) {
        if (entry.table)
            entry.table->installEventFilter(this);
    }
}

// The result points into xyTables, so it is good only until the tables are registered again.
// Entries without a table are passed over, so a null object finds nothing.
const MainWindow::XYTable *MainWindow::xyTableFor(const QObject *object) const {
    for (const XYTable &entry : xyTables) {
        if (entry.table && entry.table == object)
            return &entry;
    }
    return nullptr;
}

// Builds the dialog without running it. pasteIntoTable later finds the "append" button by its
// object name, so that name has to stay the same in both places.
QDialog *MainWindow::buildPasteDialog(const XYTable &entry, const tarvelo::ParsedRows &parsed) {
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("pasteDialog"));
    dialog->setWindowTitle(tr("Paste into %1").arg(entry.title));
    auto *layout = new QVBoxLayout(dialog);

    QString summary = tr("%n row(s) of %1 number(s) read.", nullptr, int(parsed.rows.size())).arg(entry.columns);
    if (!parsed.unreadableLines.empty()) {
        summary += QLatin1Char(' ') +
                   tr("%n line(s) could not be read and are left out:", nullptr, int(parsed.unreadableLines.size()));
        // At most 8 lines of up to 60 characters are listed, so a large paste of the wrong text
        // cannot swell the dialog; with 12 bad lines, 8 are shown and then "...".
        const std::size_t shown = std::min<std::size_t>(8, parsed.unreadableLines.size());
        for (std::size_t i = 0; i < shown; ++i) {
            const auto &[number, text] = parsed.unreadableLines[i];
            summary +=
                QStringLiteral("\n  line %1: ").arg(number) + QLatin1Char('"') + text.left(60) + QLatin1Char('"');
        }
        if (parsed.unreadableLines.size() > 8)
            summary += QStringLiteral("\n  ...");
    }
    auto *label = new QLabel(summary, dialog);
    label->setObjectName(QStringLiteral("pasteSummary"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText); // pasted lines are outside text
    layout->addWidget(label);

    auto *preview = new QTableWidget(int(parsed.rows.size()), entry.columns, dialog);
    preview->setObjectName(QStringLiteral("pastePreview"));
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The Points table's first column is the id, which pasted rows do not carry.
    const int headerShift = entry.table == pointsTable ? 1 : 0;
    QStringList headers;
    for (int c = 0; c < entry.columns; ++c) {
        const QTableWidgetItem *header = entry.table ? entry.table->horizontalHeaderItem(c + headerShift) : nullptr;
        headers << (header ? header->text() : QString::number(c + 1));
    }
    preview->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < int(parsed.rows.size()); ++r) {
        // The 10 significant digits are for display only; the values stored come from `parsed`,
        // not from these cells.
        for (int c = 0; c < entry.columns; ++c)
            preview->setItem(r, c, new QTableWidgetItem(QLocale::c().toString(parsed.rows[r][c], 'g', 10)));
    }
    layout->addWidget(preview);

    auto *append = new QRadioButton(tr("Add after the rows already there"), dialog);
    append->setObjectName(QStringLiteral("append"));
    append->setChecked(true);
    auto *replace = new QRadioButton(tr("Replace the rows already there"), dialog);
    replace->setObjectName(QStringLiteral("replace"));
    replace->setEnabled(entry.replaceAllowed);
    if (!entry.replaceAllowed)
        replace->setToolTip(tr("Points are only added: regions are made of them."));
    layout->addWidget(append);
    layout->addWidget(replace);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // With nothing readable the dialog still opens to show why, but can only be cancelled.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!parsed.rows.empty());
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

void MainWindow::pasteIntoTable(const XYTable &entry) {
    if (!entry.setRows)
        return; // nothing could take the rows
    const tarvelo::ParsedRows parsed = tarvelo::parseRows(QApplication::clipboard()->text(), entry.columns);
    QDialog *dialog = buildPasteDialog(entry, parsed);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The choice has to be read while the dialog still exists, before deleteLater; the window is
    // its parent, so without that call each paste would leave a dialog behind.
    const auto *append = dialog->findChild<QRadioButton *>(QStringLiteral("append"));
    const bool appendRows = !append || append->isChecked();
    dialog->deleteLater();
    if (!accepted || parsed.rows.empty())
        return;
    // The callback changes the document first and the commit follows, so the whole paste is one
    // step however many rows it holds.
    entry.setRows(parsed.rows, appendRows);
    commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Paste Coordinates"));
    report(statusLine, kind::kDone, tr("%n row(s) pasted into %1.", nullptr, int(parsed.rows.size())).arg(entry.title));
}

void MainWindow::onPasteCoordinates() {
    const QWidget *focus = QApplication::focusWidget();
    for (const XYTable &entry : xyTables) {
        // While a cell is being edited the focus is on a child of the table, not the table itself,
        // hence the ancestor test.
        if (entry.table && focus && (focus == entry.table || entry.table->isAncestorOf(focus))) {
            pasteIntoTable(entry);
            return;
        }
    }
    report(statusLine, kind::kInfo,
           tr("Click in the table to paste into first (Points, Water table, Live loads, the "
              "polyline, the search polygon or Arrows), then Edit > Paste coordinates or Ctrl+V."));
}

void MainWindow::copyTableRows(const XYTable &entry) {
    QTableWidget *table = entry.table;
    std::set<int> selectedRows;
    // One selected cell is enough to take its whole row. With nothing selected the set stays
    // empty, which below means every row.
    if (table && table->selectionModel()) {
        for (const QModelIndex &index : table->selectionModel()->selectedIndexes())
            selectedRows.insert(index.row());
    }
    QString text;
    int copied = 0;
    if (entry.getRows) {
        // Selected table rows are matched to document rows by index, so the table has to show the
        // rows in the order getRows returns them.
        const std::vector<std::vector<double>> rows = entry.getRows();
        for (int r = 0; r < int(rows.size()); ++r) {
            if (!selectedRows.empty() && !selectedRows.count(r))
                continue;
            QStringList numbers;
            // The shortest form that reads back as the same double, so copying and pasting loses
            // no digits.
            for (double value : rows[r])
                numbers << QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
            text += numbers.join(QLatin1Char('\t')) + QLatin1Char('\n');
            ++copied;
        }
    } else if (table) {
        // A table registered without a model reader copies the texts its cells show.
        QStringList lines;
        for (int r = 0; r < table->rowCount(); ++r) {
            if (!selectedRows.empty() && !selectedRows.count(r))
                continue;
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c) {
                const QTableWidgetItem *item = table->item(r, c);
                // A cell without an item gives an empty field, which keeps the later columns in
                // place.
                cells << (item ? item->text() : QString());
            }
            lines << cells.join(QLatin1Char('\t'));
            ++copied;
        }
        text = lines.join(QLatin1Char('\n'));
    }
    QApplication::clipboard()->setText(text);
    report(statusLine, kind::kDone,
           tr("%n row(s) of %1 copied (tab-separated, for Excel or another table).", nullptr, copied).arg(entry.title));
}
