#pragma once

#include <QFileDialog>
#include <QString>

// The program's file dialogs, every one of them made here. Qt's own dialog lists a folder on a
// thread of its own, but asks its icon provider for the icon and type of every entry on the window
// thread, as the entries arrive. The stock provider reads the start of each file to guess its type
// (a file that never answers a read, /proc/kmsg or a pipe, would freeze the window for good), and
// even a guess from the name through the MIME database costs a lookup and a stat per file: a folder
// of 20,000 files held the window for seconds. These dialogs name a type from the file's name alone
// and never ask the file system about the files they list from the window thread.
namespace tarvelo {

// As QFileDialog::getOpenFileName and QFileDialog::getSaveFileName, listing without reading. start is
// a folder or a suggested file. Empty when cancelled. A save dialog given a defaultSuffix adds it to a
// name typed without one before it asks about replacing a file, so that it asks about the file that
// will be written.
QString openFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                     QFileDialog::Options options = {});
QString saveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                     QFileDialog::Options options = {}, const QString &defaultSuffix = QString());

} // namespace tarvelo
