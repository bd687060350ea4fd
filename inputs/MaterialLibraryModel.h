#pragma once
// The material library of the open case as a table model over the document's material records.
// The Materials page's list shows it; every edit of a material (the page's form, the region soil
// dialog) is a setData on it, which passes the edit to the editor the page gives: the records
// change there, and the model only shows them.
#include <QAbstractTableModel>
#include <QIcon>

#include <functional>

namespace tarvelo {

class ProjectDocument;
struct Material;

// A square of the material's colour (its own, or the palette's for its id) with a thin border.
QIcon materialSwatch(const Material &material, int size);
// A soil value as the form shows it and takes it: two decimals, blank when unset.
QString materialFormNumber(double value);

class MaterialLibraryModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The pore-water column holds a check state and is not shown by the list.
    enum Column {
        IdColumn = 0,
        SwatchColumn,
        NameColumn,
        UnitWeightColumn,
        CohesionColumn,
        PhiColumn,
        PoreWaterColumn,
        ColumnCount
    };
    // Applies an edit of material row's column: the text of the name or of a soil value (the
    // form's form), or the Qt::CheckState of pore water. False when the edit is refused.
    using Editor = std::function<bool(int row, int column, const QVariant &value)>;

    explicit MaterialLibraryModel(const ProjectDocument &document, QObject *parent = nullptr);

    void setEditor(Editor editor) { editor_ = std::move(editor); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // After the records changed: rows are added or taken at the end and every cell is shown
    // again, so a selection stays on its row as long as the row is there.
    void refresh();

private:
    const ProjectDocument &document_;
    Editor editor_;
    int rows_ = 0; // the row count the views were last told
};

} // namespace tarvelo
