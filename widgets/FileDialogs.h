#pragma once

#include <QFileDialog>
#include <QString>

// The program's file dialogs. Qt's own dialog asks its icon provider for the type of every file it
// lists, and the stock provider reads the start of each file to guess it, on the window thread:
// a file that never answers a read (/proc/kmsg, a pipe, a stalled network share) would freeze the
// window for good. These dialogs name a file's type from its name and never open the files they list.
namespace tarvelo {

// Makes a dialog built by hand list its folders without reading the files in them.
void listWithoutReading(QFileDialog &dialog);

// As QFileDialog::getOpenFileName and QFileDialog::getSaveFileName, listing without reading. start is
// a folder or a suggested file. Empty when cancelled.
QString openFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                     QFileDialog::Options options = {});
QString saveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                     QFileDialog::Options options = {});

} // namespace tarvelo
