#pragma once
// The two grids of the block search as a table model over the open case's search records: a row
// per number of a grid (the three corners, the increments, the two angles and their divisions),
// a column per grid (left, right). An edit is handed to the editor the page gives, which writes
// the record; a text it refuses stays shown in its cell until the records are shown again.
#include "engine/block_search.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace tarvelo {

class ProjectDocument;

class BlockGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kValueCount = 11;
    enum Grid { LeftGrid = 0, RightGrid = 1 };
    // Takes the text typed for value `value` of grid `grid`; false when it is refused.
    using Editor = std::function<bool(int grid, int value, const QString &text)>;

    explicit BlockGridModel(const ProjectDocument &document, QObject *parent = nullptr);

    void setEditor(Editor editor) { editor_ = std::move(editor); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Every cell from the records again; refused texts go.
    void refresh();

    // The eleven numbers of a grid in row order, and back.
    static std::vector<double> values(const slope_stability::BlockGrid &grid);
    static void setValue(slope_stability::BlockGrid &grid, int value, double number);
    // A number as its cell shows it: the counts as whole numbers.
    static QString text(int value, double number);
    // Whether value `value` is a count (the increments and the angle divisions).
    static bool isCount(int value);

private:
    const slope_stability::BlockGrid &grid(int column) const;

    const ProjectDocument &document_;
    Editor editor_;
    std::map<std::pair<int, int>, QString> refused_; // (row, column) -> the text typed
};

} // namespace tarvelo
