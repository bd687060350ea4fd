/*
 * Presents the document's left and right block grids as an editable table, with one column for
 * each grid and one row for each value. Cells are read from the document on demand, while edits go
 * out as typed text through editor_, which says whether it took them. Text it refuses is kept in
 * refused_ and covers the document's value in that cell until a later edit settles it or refresh()
 * clears it. A row number is also the value number used by values(), setValue(), isCount() and the
 * name table, so all of these must keep the same order.
 */
#include "inputs/BlockGridModel.h"

#include "document/ProjectDocument.h"
#include "inputs/PastedRows.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace tarvelo {

namespace {

// Holds the untranslated source texts; headerData translates them when a view asks.
struct ValueName {
    const char *label;
    const char *tip;
};

// Indexed by row. QT_TRANSLATE_NOOP marks a text for the translation tools but leaves it
// unchanged, so the lookup has to happen later, in pageText.
const std::array<ValueName, BlockGridModel::kValueCount> kValueNames = {{
    {QT_TRANSLATE_NOOP("tarvelo::SearchPage", "UL X (m)"),
     QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Upper-left corner of the block grid, x (m)")},
    {QT_TRANSLATE_NOOP("tarvelo::SearchPage", "UL Y (m)"),
     QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Upper-left corner of the block grid, y (m)")},
    {QT_TRANSLATE_NOOP("tarvelo::SearchPage", "LL X (m)"),
     QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Lower-left corner of the block grid, x (m)")},
    {QT_TRANSLATE_NOOP("tarvelo::SearchPage", "LL Y (m)"),
     QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Lower-left corner of the block grid, y (m)")},
    {QT_TRANSLATE_NOOP("tarvelo::SearchPage", "LR X (m)"),
     QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Lower-right corner of the block grid, x (m)")},
    {QT_TRANSLATE_NOOP("tarvelo::SearchPage", "LR Y (m)"),
     QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Lower-right corner of the block grid, y (m)")},
    {QT_TRANSLATE_NOOP("tarvelo::SearchPage", "X inc"),
     QT_TRANSLATE_NOOP("tarvelo::SearchPage", "X increments of the grid, as in GeoStudio")},
    {QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Y inc"),
     QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Y increments of the grid, as in GeoStudio")},
    {QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Angle 1 (deg)"),
     QT_TRANSLATE_NOOP("tarvelo::SearchPage", "First projection angle, degrees from +X at the block point")},
    {QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Angle 2 (deg)"),
     QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Second projection angle, degrees from +X at the block point")},
    {QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Ang div"),
     QT_TRANSLATE_NOOP("tarvelo::SearchPage", "Angle divisions between the two angles, as in GeoStudio")},
}};

// The texts were the search page's first: they keep its translation context.
QString pageText(const char *text) {
    // The context must equal the one in the table above, or the lookup finds no translation and
    // returns the source text.
    return QCoreApplication::translate("tarvelo::SearchPage", text);
}

} // namespace

// The document is held as a const reference: it must outlive the model, and the model itself
// cannot change it.
BlockGridModel::BlockGridModel(const ProjectDocument &document, QObject *parent)
    : QAbstractTableModel(parent), document_(document) {}

// Any column other than LeftGrid gives the right grid, so callers pass checked columns.
const slope_stability::BlockGrid &BlockGridModel::grid(int column) const {
    const SearchSettings &search = document_.state().analysis.search;
    return column == LeftGrid ? search.blockLeft : search.blockRight;
}

int BlockGridModel::rowCount(const QModelIndex &parent) const {
    // A valid parent has no children, as a flat table requires.
    return parent.isValid() ? 0 : kValueCount;
}

int BlockGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant BlockGridModel::data(const QModelIndex &index, int role) const {
    // Display and edit roles get the same text, so an editor opens on exactly what the cell shows,
    // refused text included.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Looked up before the document, since refused text has to hide the value still stored there.
    const auto refused = refused_.find({index.row(), index.column()});
    if (refused != refused_.end())
        return refused->second;
    return text(index.row(), values(grid(index.column()))[std::size_t(index.row())]);
}

QVariant BlockGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && (section == LeftGrid || section == RightGrid))
            return section == LeftGrid ? pageText("Left") : pageText("Right");
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Guards the array access below against sections outside the table.
    if (section < 0 || section >= kValueCount)
        return {};
    if (role == Qt::DisplayRole)
        return pageText(kValueNames[std::size_t(section)].label);
    if (role == Qt::ToolTipRole)
        return pageText(kValueNames[std::size_t(section)].tip);
    return {};
}

Qt::ItemFlags BlockGridModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// Returns true when the text was taken or changes nothing, and false when it was refused, although
// the cell then still shows the typed text. For example, if 5 is typed over an X inc of 12 and
// refused, refused_ holds "5" for row 6 and the document keeps 12. Typing 12 again matches the
// stored text and removes the refusal.
bool BlockGridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const std::pair<int, int> cell{index.row(), index.column()};
    const QString typed = value.toString();
    // This is the document's value as text, not the refused text the cell may be showing. It can
    // carry fewer digits than the document, so entering it again must not reach editor_, which
    // would be handed the shortened number.
    const QString stored = text(index.row(), values(grid(index.column()))[std::size_t(index.row())]);
    // The number the cell holds, written another way, is no edit: the cell shows it as before.
    if (typed == stored || sameNumber(stored, typed)) {
        refused_.erase(cell);
        Q_EMIT dataChanged(index, index);
        return true;
    }
    // The editor takes the column first and then the row, the reverse of the key in refused_. With
    // no editor set, the text counts as refused.
    const bool taken = editor_ && editor_(index.column(), index.row(), typed);
    if (taken)
        refused_.erase(cell);
    else
        refused_[cell] = typed;
    // Sent after a refusal too, because what the cell shows has changed either way.
    Q_EMIT dataChanged(index, index);
    return taken;
}

void BlockGridModel::refresh() {
    // Cleared before the signal, so that views reading the cells again get the document's values.
    refused_.clear();
    Q_EMIT dataChanged(index(0, 0), index(kValueCount - 1, 1));
}

// Counts are widened to double so that one list can carry all the values in row order.
std::vector<double> BlockGridModel::values(const slope_stability::BlockGrid &grid) {
    return {grid.ul_x,
            grid.ul_y,
            grid.ll_x,
            grid.ll_y,
            grid.lr_x,
            grid.lr_y,
            double(grid.nx),
            double(grid.ny),
            grid.angle1,
            grid.angle2,
            double(grid.n_angle_div)};
}

// Writes one value by its row number, the counterpart of values(). A count of 2.5 becomes 3, -4
// becomes 0 and 3000000000 becomes INT_MAX; clamping comes before rounding so that the result fits
// an int.
void BlockGridModel::setValue(slope_stability::BlockGrid &grid, int value, double number) {
    // Counts round to the nearest whole number, halves away from zero; below zero is none.
    const auto count = [number] { return int(std::lround(std::clamp(number, 0.0, double(INT_MAX)))); };
    switch (value) {
    case 0:
        grid.ul_x = number;
        break;
    case 1:
        grid.ul_y = number;
        break;
    case 2:
        grid.ll_x = number;
        break;
    case 3:
        grid.ll_y = number;
        break;
    case 4:
        grid.lr_x = number;
        break;
    case 5:
        grid.lr_y = number;
        break;
    case 6:
        grid.nx = count();
        break;
    case 7:
        grid.ny = count();
        break;
    case 8:
        grid.angle1 = number;
        break;
    case 9:
        grid.angle2 = number;
        break;
    case 10:
        grid.n_angle_div = count();
        break;
    // An unknown value number leaves the grid as it is.
    default:
        break;
    }
}

bool BlockGridModel::isCount(int value) {
    // These are the rows X inc, Y inc and Ang div, which setValue stores through count().
    return value == 6 || value == 7 || value == 10;
}

QString BlockGridModel::text(int value, double number) {
    if (isCount(value)) {
        // Clamped to the int range before the cast, since casting a double that is too large is
        // undefined; infinities and NaN give 0.
        const double whole =
            std::isfinite(number) ? std::clamp(std::trunc(number), double(INT_MIN), double(INT_MAX)) : 0.0;
        return QString::number(static_cast<long long>(whole));
    }
    // Ten significant digits without trailing zeros: 12.5 stays 12.5, and 1234.567890123 shows as
    // 1234.56789.
    return QString::number(number, 'g', 10);
}

} // namespace tarvelo
