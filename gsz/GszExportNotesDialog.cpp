/*
 * Shows the notes of an export as a table that the user can read, copy and close without blocking
 * the program. The constructor builds heading, table and buttons; the loop that fills the rows
 * also gathers each row as a text line in copyLines_, which the copy button later puts on the
 * clipboard. open() constructs the window, hands it to showOnTop and returns the pointer. The
 * window deletes itself on close, so a caller must not use that pointer afterwards.
 */
#include "gsz/GszExportNotesDialog.h"

#include "gsz/GszExport.h"
#include "widgets/ShowOnTop.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvelo {

namespace {

QString fromUtf8(const std::string &text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

GszExportNotesDialog::GszExportNotesDialog(const QString &message, const std::vector<GszExportNote> &notes,
                                           int caseCount, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("exportNotesWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Export notes"));
    resize(860, 420);
    auto *layout = new QVBoxLayout(this);

    // The message names the file and the cases: the user's own text, never markup.
    auto *heading = new QLabel(
        message + QLatin1Char('\n') +
            tr("What was not written, or written another way. \"not written\": the case is not in the file."),
        this);
    heading->setObjectName(QStringLiteral("exportNotesHeading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto *table = new QTableWidget(int(notes.size()), 4, this);
    table->setObjectName(QStringLiteral("exportNotesTable"));
    table->setHorizontalHeaderLabels({tr("What"), tr("Where"), tr("Cases"), tr("Effect on F.S.")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->setWordWrap(true);
    for (int row = 0; row < int(notes.size()); ++row) {
        const GszExportNote &note = notes[std::size_t(row)];
        QString cases;
        // Compares counts, not names: with caseCount 3, a note of three cases reads "all" and one
        // of two reads "A, B". The test for caseCount above zero keeps a note without cases from
        // reading "all" when the count is 0.
        if (caseCount > 0 && int(note.cases.size()) == caseCount) {
            cases = tr("all");
        } else {
            QStringList names;
            for (const std::string &name : note.cases)
                names << fromUtf8(name);
            cases = names.join(QStringLiteral(", "));
        }
        const QString what = fromUtf8(note.what);
        // Tool tips render markup, and a note may quote a case or material name: escaped, as rich text.
        const QString toolTip =
            QStringLiteral("<p style='white-space:pre-wrap'>") + what.toHtmlEscaped() + QStringLiteral("</p>");
        // The order must follow the header labels, since the index is the column and also the
        // place in the copied line.
        const QString cells[] = {what, fromUtf8(note.where), cases, fromUtf8(note.effect)};
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            item->setToolTip(toolTip);
            table->setItem(row, column, item);
        }
        // Filled completely before the copy button is connected below, because the connection
        // captures the list by value.
        copyLines_ << QStringList(std::begin(cells), std::end(cells)).join(QStringLiteral(" | "));
    }
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < 4; ++column)
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // The height of wrapped text depends on the column width, so rows are sized after the columns'
    // resize modes are set.
    table->resizeRowsToContents();
    layout->addWidget(table, 1);

    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(tr("Copy all"), this);
    copy->setObjectName(QStringLiteral("exportNotesCopy"));
    // Push buttons in a dialog are auto-default and take Enter while focused; with this off, Enter
    // stays with the default button.
    copy->setAutoDefault(false);
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("exportNotesClose"));
    close->setDefault(true);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // The button keeps its own copy: the lines outlive nothing of the window.
    connect(copy, &QPushButton::clicked, this, [lines = copyLines_] {
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')), QClipboard::Clipboard);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    close->setFocus(Qt::OtherFocusReason);
}

GszExportNotesDialog *GszExportNotesDialog::open(const QString &message, const std::vector<GszExportNote> &notes,
                                                 int caseCount, QWidget *parent) {
    auto *window = new GszExportNotesDialog(message, notes, caseCount, parent);
    window->setModal(false);
    showOnTop(window);
    // Showing a window can move the focus, so it is set again here. The lookup relies on the
    // object name given in the constructor: change both together, or the result is null.
    window->findChild<QPushButton *>(QStringLiteral("exportNotesClose"))->setFocus(Qt::OtherFocusReason);
    return window;
}

} // namespace tarvelo
