#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <utility>

class QWidget;

// The colour names of the window's look. The style sheet beside the executable is written with
// these tokens ("@accent", "@text", ...) instead of colours; code that draws takes its colours
// from the same table, so a theme colour changes in one row.
namespace tarvelo::theme {

using Token = std::pair<QString, QString>; // name, colour "#RRGGBB"

// The 25 tokens in their fixed order; every name occurs once.
const QList<Token> &tokens();

// text with every token replaced by its colour (longest names first, case-sensitive).
QString applyTokens(QString text);

// The colour of one token; Qt::magenta for a name that is not in the table.
QColor color(const QString &name);

// Gives widget its own style sheet sheet, unless it has it already: a sheet set again restyles the
// widget all the same, and views refreshed at every case of a batch set the same ones.
void setSheet(QWidget *widget, const QString &sheet);

} // namespace tarvelo::theme
