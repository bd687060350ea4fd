/*
 * Presents the document's materials as table rows and passes edits on without storing them.
 * Reading goes straight to the document's records, while rows_ remembers the row count the views
 * were told. An edit enters through setData, which checks cell and role and hands the value to the
 * editor function; that function changes the records. Whoever changes them must call refresh()
 * afterwards, since setData itself tells the views nothing.
 */
#include "inputs/MaterialLibraryModel.h"

#include "document/ProjectDocument.h"
#include "widgets/PlainToolTip.h"
#include "widgets/Preferences.h"

#include <QLocale>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace tarvelo {

namespace {

// A soil value as the list shows it: two decimals without trailing zeros, "–" when unset.
QString listNumber(double value) {
    // NaN stands for a value that is not set.
    if (std::isnan(value))
        return QStringLiteral("\u2013");
    // 18.50 becomes "18.5" and 20.00 becomes "20". The loop stops at the decimal point, so the
    // zeros of 100 before it are kept.
    QString text = QLocale::c().toString(value, 'f', 2);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative such as -0.001 rounds to "-0.00" and is trimmed to "-0", which would look
    // odd in the list.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Any column other than the first two gives phi, so callers must ask only for the three soil
// columns.
double soilValue(const Material &material, int column) {
    return column == MaterialLibraryModel::UnitWeightColumn ? material.unitWeight
           : column == MaterialLibraryModel::CohesionColumn ? material.c
                                                            : material.phi;
}

} // namespace

QIcon materialSwatch(const Material &material, int size) {
    const QColor colour = isHexColour(material.colour) ? QColor(material.colour) : soilFillForMaterial(material.id);
    QPixmap picture(size, size);
    // A new pixmap has undefined content, and the square does not cover its last pixels.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The one-pixel outline reaches one pixel beyond the rectangle on the right and below. For
    // size 14 the rectangle is 12 wide and the outline ends at pixel 12, within 0 to 13.
    const QRect square(0, 0, size - 2, size - 2);
    painter.fillRect(square, colour);
    painter.setPen(QColor(0, 0, 0, 110));
    painter.drawRect(square);
    return QIcon(picture);
}

// Unlike listNumber it keeps trailing zeros, so 18.5 is "18.50", and leaves an unset value blank
// instead of showing a dash.
QString materialFormNumber(double value) {
    return std::isnan(value) ? QString() : QLocale::c().toString(value, 'f', 2);
}

MaterialLibraryModel::MaterialLibraryModel(const ProjectDocument &document, QObject *parent)
    : QAbstractTableModel(parent), document_(document), rows_(int(document.state().materials.size())) {}

// A valid parent is a cell, and cells of a table have no children.
int MaterialLibraryModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : rows_;
}

int MaterialLibraryModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MaterialLibraryModel::data(const QModelIndex &index, int role) const {
    const std::vector<Material> &materials = document_.state().materials;
    // Checked against the records and not rows_: after materials are removed and before refresh()
    // runs, a view may still ask for a row that is gone.
    if (!index.isValid() || index.row() >= int(materials.size()))
        return {};
    const Material &material = materials[std::size_t(index.row())];
    const int column = index.column();
    // Relies on the three soil columns standing next to each other in the Column enum; flags()
    // does the same.
    const bool soil = column >= UnitWeightColumn && column <= PhiColumn;
    switch (role) {
    case Qt::DisplayRole:
        if (column == IdColumn)
            return QString::number(material.id);
        if (column == NameColumn)
            return material.name;
        if (soil)
            return listNumber(soilValue(material, column));
        return {};
    // Differs from the display text only for soil values, which an editor gets in the form's
    // style: blank, not a dash, when unset.
    case Qt::EditRole:
        if (column == IdColumn)
            return QString::number(material.id);
        if (column == NameColumn)
            return material.name;
        if (soil)
            return materialFormNumber(soilValue(material, column));
        return {};
    case Qt::CheckStateRole:
        // Other columns must return an empty value, because a view draws a check box wherever it
        // gets a check state.
        if (column == PoreWaterColumn)
            return material.poreWater ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (column == SwatchColumn)
            return materialSwatch(material, 14);
        return {};
    case Qt::TextAlignmentRole:
        if (soil)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::ToolTipRole:
        // The same tip for each column of the row. All five texts go in through one arg() call, so
        // a "%2" inside a material's name is not taken for a place to fill.
        return plainToolTip(tr("%1\nUnit weight %2 kN/m3, c %3 kPa, phi %4 deg\n%5")
                                .arg(material.name, listNumber(material.unitWeight), listNumber(material.c),
                                     listNumber(material.phi),
                                     material.poreWater ? tr("Pore water acts") : tr("Pore water does NOT act")));
    default:
        return {};
    }
}

QVariant MaterialLibraryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headings and other roles keep Qt's defaults. The swatch column has no case below and so
    // gets an empty heading.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case IdColumn:
        return tr("ID");
    case NameColumn:
        return tr("Name");
    case UnitWeightColumn:
        return QStringLiteral("\u03b3");
    case CohesionColumn:
        return QStringLiteral("c");
    case PhiColumn:
        return QStringLiteral("\u03c6");
    case PoreWaterColumn:
        return tr("Pore\nwater");
    default:
        return QString();
    }
}

Qt::ItemFlags MaterialLibraryModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int column = index.column();
    if (column == NameColumn || (column >= UnitWeightColumn && column <= PhiColumn))
        flags |= Qt::ItemIsEditable;
    else if (column == PoreWaterColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// Refuses unless an editor is set, the row has a record, the column can be changed and the role
// fits it: the check state for pore water, the edit role for name and soil values. An id or swatch
// therefore never reaches the editor, whose answer is returned as it is.
bool MaterialLibraryModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!editor_ || !index.isValid() || index.row() >= int(document_.state().materials.size()))
        return false;
    if (!(flags(index) & (index.column() == PoreWaterColumn ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable)))
        return false;
    if (role != (index.column() == PoreWaterColumn ? Qt::CheckStateRole : Qt::EditRole))
        return false;
    return editor_(index.row(), index.column(), value);
}

void MaterialLibraryModel::refresh() {
    const int rows = int(document_.state().materials.size());
    // Going from 3 rows to 5 announces rows 3 to 4 as new; going from 5 to 3 announces the same
    // two as removed. rows_ has to change between the begin and end calls, because views read
    // rowCount() from it.
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    // Covers every cell and role, since any record may have changed. An empty library has no last
    // row to name, so nothing is sent.
    if (rows_ > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1));
}

} // namespace tarvelo
