/*
 * Moves rows of numbers between registered tables and the clipboard. An event filter on each
 * table, or the menu slot, finds the registered entry and starts a copy or a paste. A paste strips
 * our own title line, parses the text, shows a preview dialog, and passes the kept rows to the
 * entry's setRows before committing and reporting. A copy reads getRows, or the cell texts where
 * there is none. The paste code finds the preview's widgets by object name, so the dialog and its
 * reader must agree on those names.
 */
#include "inputs/CoordinateTables.h"

#include "document/ProjectDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <set>

namespace tarvelo {

namespace {

// The row is an index from 0 into parsed.rows, the same index the preview uses for its table rows.
bool hasExtraNumbers(const ParsedRows &parsed, std::size_t row) {
    return std::find(parsed.rowsWithExtraNumbers.begin(), parsed.rowsWithExtraNumbers.end(), row) !=
           parsed.rowsWithExtraNumbers.end();
}

// The title of each number of a row: the table's own column titles from the first number's
// column on, where the entry gives none; the number's place counted from 1 where neither has one.
QStringList numberTitles(const CoordinateTables::XYTable &entry) {
    QStringList titles;
    for (int c = 0; c < entry.columns; ++c) {
        if (c < entry.columnTitles.size()) {
            titles << entry.columnTitles[c];
            continue;
        }
        // With firstColumn 1, the first number (c = 0) takes the title of table column 1, and its
        // fallback title is still "1".
        const int column = c + entry.firstColumn;
        QString title = QString::number(c + 1);
        // A table widget is asked for its header item and not its model, because the model answers
        // a missing item with the column number plus one: "2" instead of "1" for a first number in
        // column 1.
        if (const auto *widget = qobject_cast<const QTableWidget *>(entry.table.data())) {
            if (const QTableWidgetItem *header = widget->horizontalHeaderItem(column))
                title = header->text();
        } else if (entry.table && entry.table->model() && column < entry.table->model()->columnCount()) {
            title = entry.table->model()->headerData(column, Qt::Horizontal).toString();
        }
        titles << title;
    }
    return titles;
}

// The line of column titles a copy starts with, so that a spreadsheet shows what the columns are.
QString titleLine(const CoordinateTables::XYTable &entry) {
    QStringList titles = numberTitles(entry);
    for (QString &title : titles)
        title = title.simplified(); // a title wrapped over two lines in its header is one cell
    return titles.join(QLatin1Char('\t'));
}

// The text without the title line our own copy put first: pasting a copy back reads only numbers,
// without a line reported as unreadable.
QString withoutOwnTitleLine(const QString &text, const CoordinateTables::XYTable &entry) {
    const int end = text.indexOf(QLatin1Char('\n'));
    // Trimming drops the carriage return some programs put before the line feed. The line goes
    // only if it equals the whole title line: for titles x and y, "x\ty\n1\t2" becomes "1\t2",
    // while a title line changed elsewhere stays and reaches the parser. A title line with nothing
    // after it leaves an empty text.
    const QString first = (end < 0 ? text : text.left(end)).trimmed();
    if (first.isEmpty() || first != titleLine(entry))
        return text;
    return end < 0 ? QString() : text.mid(end + 1);
}

// The rows the preview keeps: every row but the marked ones left unticked.
CoordinateTables::XYTable::Rows chosenRows(const QTableWidget *preview, const ParsedRows &parsed) {
    // Preview row r must still be parsed.rows[r], so the preview must not be sorted. A marked row
    // whose preview cell can't be found counts as unticked.
    CoordinateTables::XYTable::Rows rows;
    for (std::size_t r = 0; r < parsed.rows.size(); ++r) {
        if (hasExtraNumbers(parsed, r)) {
            const QTableWidgetItem *first = preview ? preview->item(int(r), 0) : nullptr;
            if (!first || first->checkState() != Qt::Checked)
                continue;
        }
        rows.push_back(parsed.rows[r]);
    }
    return rows;
}

} // namespace

// commit and report may be empty functions; both are tested before they are called.
CoordinateTables::CoordinateTables(QWidget *dialogParent, std::function<void(const QString &)> commit,
                                   std::function<void(StatusKind, const QString &)> report, QObject *parent)
    : QObject(parent), dialogParent_(dialogParent), commit_(std::move(commit)), report_(std::move(report)) {
    setObjectName(QStringLiteral("coordinateTables"));
}

CoordinateTables::~CoordinateTables() = default;

// An entry with a null table is kept in the list but is not matched by key or by focus.
void CoordinateTables::add(const XYTable &table) {
    tables_.push_back(table);
    if (table.table)
        table.table->installEventFilter(this);
}

// The QPointer turns null when its table is destroyed, so such entries are passed over. The result
// points into tables_, and a later add() can move the entries and leave it dangling.
const CoordinateTables::XYTable *CoordinateTables::xyTableFor(const QObject *object) const {
    for (const XYTable &entry : tables_) {
        if (entry.table && entry.table == object)
            return &entry;
    }
    return nullptr;
}

bool CoordinateTables::eventFilter(QObject *watched, QEvent *event) {
    // Copy and Paste in a coordinate table act on its rows, even when a window action has the
    // same keys: the override is taken here so the key comes back to the table as a key press.
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const XYTable *table = xyTableFor(watched);
    if (!table)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool copy = key->matches(QKeySequence::Copy);
    const bool paste = key->matches(QKeySequence::Paste);
    if (!copy && !paste)
        return QObject::eventFilter(watched, event);
    // One Ctrl+V arrives twice: the ShortcutOverride is merely accepted, and the KeyPress does the
    // work. Acting on both would paste twice. Returning true also keeps the view's own key
    // handling away, which on Copy would put the current cell's text over the rows just copied.
    event->accept();
    if (type == QEvent::KeyPress) {
        // A copy of the entry: a paste may run a dialog during which tables are registered.
        const XYTable entry = *table;
        if (copy)
            copyTableRows(entry);
        else
            pasteIntoTable(entry);
    }
    return true;
}

QDialog *CoordinateTables::buildPasteDialog(const XYTable &entry, const ParsedRows &parsed) {
    auto *dialog = new QDialog(dialogParent_);
    dialog->setObjectName(QStringLiteral("pasteDialog"));
    dialog->setWindowTitle(tr("Paste into %1").arg(entry.title));
    auto *layout = new QVBoxLayout(dialog);

    // A refusal from the parser takes the place of the row count.
    QString summary = parsed.refusal.isEmpty()
                          ? tr("%n row(s) of %1 number(s) read.", nullptr, int(parsed.rows.size())).arg(entry.columns)
                          : parsed.refusal;
    if (!parsed.unreadableLines.empty()) {
        summary += QLatin1Char(' ') +
                   tr("%n line(s) could not be read and are left out:", nullptr, int(parsed.unreadableLines.size()));
        // At most 8 lines are listed, cut to 60 characters: with 11 unreadable lines the count
        // says 11, 8 are shown and "..." follows.
        const std::size_t shown = std::min<std::size_t>(8, parsed.unreadableLines.size());
        for (std::size_t i = 0; i < shown; ++i) {
            const auto &[number, text] = parsed.unreadableLines[i];
            summary +=
                QStringLiteral("\n  line %1: ").arg(number) + QLatin1Char('"') + text.left(60) + QLatin1Char('"');
            // The reasons go with the lines by index, and there may be fewer of them.
            if (i < parsed.unreadableReasons.size())
                summary += QStringLiteral(" (") + parsed.unreadableReasons[i] + QLatin1Char(')');
        }
        if (parsed.unreadableLines.size() > 8)
            summary += QStringLiteral("\n  ...");
    }
    auto *label = new QLabel(summary, dialog);
    label->setObjectName(QStringLiteral("pasteSummary"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText); // pasted lines are outside text
    layout->addWidget(label);

    const QString extraNumbers =
        tr("more numbers than columns: a decimal comma, or an extra column such as point numbers?");
    if (!parsed.rowsWithExtraNumbers.empty()) {
        auto *note = new QLabel(tr("%n marked row(s) had %1 They are left out unless you tick them.", nullptr,
                                   int(parsed.rowsWithExtraNumbers.size()))
                                    .arg(extraNumbers),
                                dialog);
        note->setObjectName(QStringLiteral("pasteExtraNumbers"));
        note->setWordWrap(true);
        note->setTextFormat(Qt::PlainText);
        layout->addWidget(note);
    }

    auto *preview = new QTableWidget(int(parsed.rows.size()), entry.columns, dialog);
    preview->setObjectName(QStringLiteral("pastePreview"));
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview->setHorizontalHeaderLabels(numberTitles(entry));
    for (int r = 0; r < int(parsed.rows.size()); ++r) {
        const bool marked = hasExtraNumbers(parsed, std::size_t(r));
        for (int c = 0; c < entry.columns; ++c) {
            // The 10 significant digits are for display: 1234567.891234 shows as 1234567.891,
            // while the paste takes the full value from parsed.rows.
            auto *item = new QTableWidgetItem(QLocale::c().toString(parsed.rows[r][c], 'g', 10));
            if (marked) {
                item->setToolTip(extraNumbers);
                item->setBackground(QColor(255, 226, 160));
                // The tick sits in column 0 because that is the cell chosenRows looks at.
                if (c == 0) {
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(Qt::Unchecked);
                }
            }
            preview->setItem(r, c, item);
        }
    }
    layout->addWidget(preview);

    auto *append = new QRadioButton(tr("Add after the rows already there"), dialog);
    append->setObjectName(QStringLiteral("append"));
    append->setChecked(true);
    auto *replace = new QRadioButton(tr("Replace the rows already there"), dialog);
    replace->setObjectName(QStringLiteral("replace"));
    // Append is the checked button, so with Replace disabled the answer stays append.
    replace->setEnabled(entry.replaceAllowed);
    if (!entry.replaceAllowed)
        replace->setToolTip(tr("Points are only added: regions are made of them."));
    layout->addWidget(append);
    layout->addWidget(replace);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    // parsed is captured by copy because the lambda, once connected, outlives this call and the
    // caller's reference.
    const auto refreshOk = [ok, preview, parsed] { ok->setEnabled(!chosenRows(preview, parsed).empty()); };
    refreshOk();
    // Ticks are the one thing that changes the set of kept rows, so without marked rows the first
    // refreshOk() is enough. Connecting after the cells are filled keeps the filling from setting
    // it off.
    if (!parsed.rowsWithExtraNumbers.empty())
        connect(preview, &QTableWidget::itemChanged, ok, refreshOk);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

void CoordinateTables::pasteIntoTable(const XYTable &entry) {
    if (!entry.setRows)
        return; // nothing could take the rows
    const ParsedRows parsed = parseRows(withoutOwnTitleLine(QApplication::clipboard()->text(), entry), entry.columns);
    QDialog *dialog = buildPasteDialog(entry, parsed);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const auto *append = dialog->findChild<QRadioButton *>(QStringLiteral("append"));
    const bool appendRows = !append || append->isChecked();
    const XYTable::Rows rows = chosenRows(dialog->findChild<QTableWidget *>(QStringLiteral("pastePreview")), parsed);
    // Placed before the return so that a cancelled dialog is freed as well and does not pile up
    // under its parent.
    dialog->deleteLater();
    if (!accepted || rows.empty())
        return;
    // Opened before setRows so that the group can tell whether the records changed. It lives until
    // the function returns, so commit_ runs while it is still open.
    std::optional<ProjectDocument::StepGroup> step;
    if (document_)
        step.emplace(*document_, QStringLiteral("Paste Coordinates"));
    entry.setRows(rows, appendRows);
    // Without a document there is no group to ask, and the paste is committed and reported even if
    // the rows are the same.
    if (step && !step->recordsChanged())
        return;
    if (commit_)
        commit_(QStringLiteral("Paste Coordinates"));
    if (report_)
        report_(StatusKind::Done, tr("%n row(s) pasted into %1.", nullptr, int(rows.size())).arg(entry.title));
}

// The focus may be in a child of the table, such as an open cell editor, hence the ancestor test.
// The first matching entry wins.
void CoordinateTables::onPasteCoordinates() {
    const QWidget *focus = QApplication::focusWidget();
    for (const XYTable &entry : tables_) {
        if (entry.table && focus && (focus == entry.table || entry.table->isAncestorOf(focus))) {
            // Copied because finishing the edit or running the dialog may register tables, which
            // can move the entries of tables_.
            const XYTable chosen = entry;
            // A cell's editor open in it holds a typing for the row it was opened on, which the
            // paste may replace: it is finished first.
            if (focus != entry.table && commitPendingEdits_)
                commitPendingEdits_();
            pasteIntoTable(chosen);
            return;
        }
    }
    if (report_)
        report_(StatusKind::Info,
                tr("Click in the table to paste into first (Points, Water table, Live loads, the "
                   "polyline, the search polygon or Arrows), then Edit > Paste coordinates or Ctrl+V."));
}

void CoordinateTables::copyTableRows(const XYTable &entry) {
    QAbstractItemView *table = entry.table;
    // One selected cell stands for its whole row. An empty set means no selection, and then every
    // row is copied.
    std::set<int> selectedRows;
    if (table && table->selectionModel()) {
        for (const QModelIndex &index : table->selectionModel()->selectedIndexes())
            selectedRows.insert(index.row());
    }
    QString text;
    int copied = 0;
    if (entry.getRows) {
        const XYTable::Rows rows = entry.getRows();
        // The selection is applied by index, so getRows must return rows in the order the table
        // shows them.
        for (int r = 0; r < int(rows.size()); ++r) {
            if (!selectedRows.empty() && !selectedRows.count(r))
                continue;
            QStringList numbers;
            // The shortest form that reads back as the same double: 0.1 is written "0.1", and a
            // copy pasted back loses no digits.
            for (double value : rows[r])
                numbers << QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
            text += numbers.join(QLatin1Char('\t')) + QLatin1Char('\n');
            ++copied;
        }
        // Without copied rows there is no title line either, so the text stays empty.
        if (copied > 0)
            text.prepend(titleLine(entry) + QLatin1Char('\n'));
    } else if (table && table->model()) {
        // A table registered without a model reader copies the texts its cells show.
        const QAbstractItemModel *model = table->model();
        // Here every column is copied, those before firstColumn included, and no title line is
        // added.
        QStringList lines;
        for (int r = 0; r < model->rowCount(); ++r) {
            if (!selectedRows.empty() && !selectedRows.count(r))
                continue;
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data(Qt::DisplayRole).toString();
            lines << cells.join(QLatin1Char('\t'));
            ++copied;
        }
        text = lines.join(QLatin1Char('\n'));
    }
    // Runs even when nothing was copied; the clipboard then holds an empty text.
    QApplication::clipboard()->setText(text);
    if (report_)
        report_(StatusKind::Done,
                tr("%n row(s) of %1 copied (tab-separated, for Excel or another table).", nullptr, copied)
                    .arg(entry.title));
}

} // namespace tarvelo
