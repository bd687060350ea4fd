/*
 * Builds the dialog that shows an import's notes by group and keeps its text box in step with the
 * chosen row. The constructor groups the notes once, fills the table with one row per group and
 * connects the change of row to showGroup, which writes that group's notes into the box. Row
 * numbers serve directly as positions in groups_, so the table must keep the order it was filled
 * in. The ungrouped list is kept beside the groups for copying in input order.
 */
#include "import/ImportNotesWindow.h"

#include "widgets/ShowOnTop.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvelo {

namespace {

// Looks the texts up in the "MainWindow" context, so their translations have to be filed there and
// not under this class's name.
QString windowTr(const char *text) {
    return QCoreApplication::translate("MainWindow", text);
}

// Tool tips render markup, and the notes quote the file's own text: escaped, and kept on their lines.
QString toolTipOf(const QString &notes) {
    return QStringLiteral("<p style='white-space:pre-wrap'>") + notes.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

ImportNotesWindow::ImportNotesWindow(const QString &heading, const QStringList &notes, const QStringList &analysisNames,
                                     QWidget *parent)
    : QDialog(parent), groups_(groupImportNotes(notes, analysisNames)), notes_(notes) {
    setObjectName(QStringLiteral("importNotesWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(windowTr("Import notes"));
    resize(760, 460);
    auto *layout = new QVBoxLayout(this);

    // The counts are filled in before the heading is joined on, so a "%1" in the heading stays as
    // it is. The plain text format likewise shows markup characters as written and keeps the line
    // break.
    auto *header = new QLabel(heading + QLatin1Char('\n') +
                                  windowTr("%1 note(s) in %2 group(s). Select a row to read its notes in full.")
                                      .arg(notes.size())
                                      .arg(static_cast<int>(groups_.size())),
                              this);
    header->setObjectName(QStringLiteral("importNotesHeader"));
    header->setTextFormat(Qt::PlainText);
    header->setWordWrap(true);
    layout->addWidget(header);

    table_ = new QTableWidget(static_cast<int>(groups_.size()), 4, this);
    table_->setObjectName(QStringLiteral("importNotesTable"));
    table_->setHorizontalHeaderLabels(
        {windowTr("What"), windowTr("Where"), windowTr("Analyses"), windowTr("Effect on F.S.")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < 4; ++column)
        table_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    for (int row = 0; row < static_cast<int>(groups_.size()); ++row) {
        const ImportNoteGroup &group = groups_[static_cast<std::size_t>(row)];
        const QString tip = toolTipOf(group.notes.join(QLatin1Char('\n')));
        const QString cells[] = {group.what, group.where, group.analyses, group.effect};
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            item->setToolTip(tip);
            // The table takes ownership of the item and deletes it.
            table_->setItem(row, column, item);
        }
    }
    layout->addWidget(table_, 2);

    full_ = new QPlainTextEdit(this);
    full_->setObjectName(QStringLiteral("importNotesFull"));
    full_->setReadOnly(true);
    full_->setPlaceholderText(windowTr("The selected row's notes, word for word."));
    layout->addWidget(full_, 1);

    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(windowTr("Copy all"), this);
    copy->setObjectName(QStringLiteral("importNotesCopy"));
    // Push buttons in a dialog are auto-default unless told otherwise, and could take over the
    // Enter key when focused; switching it off here leaves Close as the default button.
    copy->setAutoDefault(false);
    auto *close = new QPushButton(windowTr("Close"), this);
    close->setObjectName(QStringLiteral("importNotesClose"));
    close->setAutoDefault(true);
    close->setDefault(true);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(notes_.join(QLatin1Char('\n'))); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Connected before the first row is chosen below, so that choice already fills the text box.
    // The signal also passes the column and the previous cell, which the lambda leaves out.
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) { showGroup(row); });
    if (!groups_.empty())
        table_->setCurrentCell(0, 0);
    close->setFocus(Qt::OtherFocusReason);
}

// The row is -1 when no cell is current; the check keeps that from becoming a huge index, and the
// emptied box shows its placeholder text.
void ImportNotesWindow::showGroup(int row) {
    if (row >= 0 && row < static_cast<int>(groups_.size()))
        full_->setPlainText(groups_[static_cast<std::size_t>(row)].notes.join(QLatin1Char('\n')));
    else
        full_->clear();
}

// The returned pointer is good only until the window is closed, since closing deletes the window;
// a caller that keeps it must allow for that.
ImportNotesWindow *ImportNotesWindow::open(const QString &heading, const QStringList &notes,
                                           const QStringList &analysisNames, QWidget *parent) {
    auto *window = new ImportNotesWindow(heading, notes, analysisNames, parent);
    window->setModal(false);
    showOnTop(window);
    // Finds the button by the object name set in the constructor, so the name must be the same in
    // both places.
    window->findChild<QPushButton *>(QStringLiteral("importNotesClose"))->setFocus(Qt::OtherFocusReason);
    return window;
}

} // namespace tarvelo
