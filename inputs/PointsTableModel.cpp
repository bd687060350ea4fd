/*
 * Serves table cells straight from the document's point records, with the texts the user typed
 * laid over them. An edit goes into that overlay and is announced by signals; the records are not
 * written here. The refresh drops the overlay and brings the row count, which the views rely on,
 * back in line with the document.
 */
#include "inputs/PointsTableModel.h"

#include "document/ProjectDocument.h"

#include <QLocale>

#include <utility>

namespace tarvelo {

namespace {

constexpr int kColumns = 3;

// Row 4, column 1 gives 13. The row is widened before multiplying so that a large one cannot
// overflow int.
qint64 cellKey(int row, int column) {
    return qint64(row) * kColumns + column;
}

} // namespace

PointsTableModel::PointsTableModel(const ProjectDocument &document, QStringList columnTitles, QObject *parent)
    : QAbstractTableModel(parent), document_(document), columnTitles_(std::move(columnTitles)) {}

int PointsTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : rows_;
}

int PointsTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString PointsTableModel::recordText(int row, int column) const {
    const std::vector<slope_stability::RegionPoint> &points = document_.state().points;
    // The records may have changed since the views last heard: a row beyond them shows nothing
    // until the refresh that follows every such change.
    if (row < 0 || row >= int(points.size()))
        return QString();
    const slope_stability::RegionPoint &p = points[std::size_t(row)];
    if (column == 0)
        return QString::number(p.id);
    // The C locale keeps a decimal point whatever the user's language: 12.5 shows as 12.500.
    return QLocale::c().toString(column == 1 ? p.x : p.y, 'f', 3);
}

QVariant PointsTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    // A typed text hides the record's value, even if the record changes, until refresh clears it.
    const auto typed = typed_.constFind(cellKey(index.row(), index.column()));
    return typed != typed_.constEnd() ? *typed : recordText(index.row(), index.column());
}

QVariant PointsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnTitles_.size())
        return columnTitles_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PointsTableModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool PointsTableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || index.row() >= rows_ || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    const QString text = value.toString();
    // Texts are compared, not numbers: 12.5 typed over 12.500 still counts as an edit.
    if (text == data(index, Qt::EditRole).toString())
        return true;
    // Stored before the signals go out, so that a slot reading the cell gets the new text.
    typed_.insert(cellKey(index.row(), index.column()), text);
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    Q_EMIT cellEdited(index.row(), index.column());
    return true;
}

void PointsTableModel::refresh() {
    const int count = int(document_.state().points.size());
    typed_.clear();
    if (count > rows_) {
        // Going from 5 rows to 8 announces rows 5 to 7; Qt needs rows_ to change between the begin
        // and end calls.
        beginInsertRows(QModelIndex(), rows_, count - 1);
        rows_ = count;
        endInsertRows();
    } else if (count < rows_) {
        beginRemoveRows(QModelIndex(), count, rows_ - 1);
        rows_ = count;
        endRemoveRows();
    }
    // Rows that stayed may have new records or have lost their typed text, so all are repainted.
    if (rows_ > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, kColumns - 1), {Qt::DisplayRole, Qt::EditRole});
}

} // namespace tarvelo
