/*
 * Builds the dialog once in its constructor, turning each note into a list row, and keeps its own
 * copy of the notes. Copying reads that copy and not the rows, so the clipboard text does not
 * depend on how the list shows them.
 */
#include "import/DxfNotesWindow.h"

#include "widgets/PlainToolTip.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvelo {

DxfNotesWindow::DxfNotesWindow(const QStringList &notes, QWidget *parent) : QDialog(parent), notes_(notes) {
    setObjectName(QStringLiteral("importNotesWindow"));
    // Closing destroys the object, so it must be created with new, and a pointer to it must not be
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Import notes"));
    resize(680, 360);
    auto *layout = new QVBoxLayout(this);

    // The notes and the heading are the importer's own English sentences; the notes quote the
    // drawing's layer names, so everything here is plain text.
    auto *heading = new QLabel(QStringLiteral("The drawing was imported. %1 thing(s) are worth checking before you "
                                              "analyse it; none of them is necessarily wrong.")
                                   .arg(notes.size()),
                               this);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto *list = new QListWidget(this);
    list->setObjectName(QStringLiteral("importNotesList"));
    list->setWordWrap(true);
    for (const QString &note : notes) {
        // Passing the list as parent both appends the row and hands over its ownership.
        auto *item = new QListWidgetItem(note, list);
        item->setToolTip(plainToolTip(note));
    }
    layout->addWidget(list, 1);

    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(tr("Copy all"), this);
    copy->setObjectName(QStringLiteral("importNotesCopy"));
    // Push buttons in a dialog are auto-default, so a focused "Copy all" would take over the Enter
    // key; with this off, Enter stays with Close.
    copy->setAutoDefault(false);
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("importNotesClose"));
    close->setDefault(true);
    close->setAutoDefault(true);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    close->setFocus();

    connect(copy, &QPushButton::clicked, this, &DxfNotesWindow::copyAll);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void DxfNotesWindow::copyAll() const {
    // The separator goes between notes only: two notes give two lines with no line break at the
    // end.
    QApplication::clipboard()->setText(notes_.join(QLatin1Char('\n')));
}

} // namespace tarvelo
