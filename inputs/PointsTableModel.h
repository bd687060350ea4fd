#pragma once
// The Points table's rows, read from the document's point records as the view asks for them: a
// surveyed ground line of hundreds of thousands of points is shown without a widget or a text per
// cell. A cell the user typed into shows the text as typed until the table is refreshed.
#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>

namespace tarvelo {

class ProjectDocument;

class PointsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // columnTitles: the titles of the id, x and y columns.
    PointsTableModel(const ProjectDocument &document, QStringList columnTitles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A text unlike the one shown is kept as typed and reported by cellEdited; the same text
    // changes nothing.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // One row per point of the document, each cell showing its record: rows are added or taken
    // off at the end, so that a selection of the rows that stay stays.
    void refresh();

Q_SIGNALS:
    // The user's text went into a cell; data(row, column) gives it.
    void cellEdited(int row, int column);

private:
    QString recordText(int row, int column) const;

    const ProjectDocument &document_;
    QStringList columnTitles_;
    int rows_ = 0;                 // the rows the views know of, until the next refresh
    QHash<qint64, QString> typed_; // row * 3 + column -> the text as typed
};

} // namespace tarvelo
