#pragma once
// The Materials step page: the library's model (every edit passes through it) shown by a list,
// a form for the selected material, presets, colours, and the giving of a
// material to a region: by a region's combo in the Regions table, by its menu, or by dragging a
// material from the list onto the section, in the open case or in every case.
#include "inputs/MaterialsPageServices.h"

#include <QPoint>
#include <QWidget>

class QAbstractItemModel;
class QVariant;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QToolButton;
class SlopeCanvas;

namespace tarvelo {

class MaterialLibraryModel;
class ProjectDocument;

class MaterialsPage : public QWidget {
    Q_OBJECT

public:
    MaterialsPage(ProjectDocument &document, SlopeCanvas *canvas, MaterialsPageServices &services,
                  QWidget *parent = nullptr);
    ~MaterialsPage() override;

    // The library as a model over the records (see MaterialLibraryModel for its columns), and
    // the list that shows it.
    QAbstractItemModel *materialsModel() const;
    QTableView *materialsList() const { return materialsList_; }
    QComboBox *presetCombo() const { return presetCombo_; }
    QCheckBox *applyAllCasesBox() const { return applyAllCases_; }
    // The two library-file entries of the "..." menu.
    QAction *loadLibraryAction() const { return loadLibraryAction_; }
    QAction *saveLibraryAction() const { return saveLibraryAction_; }

    // The Geometry page's "Apply to all cases" box shows the same choice as this page's: it is
    // set to this page's state now, and each box follows the other from then on.
    void mirrorApplyAllCases(QCheckBox *regionsBox);
    // Whether a material chosen for or dropped on a region is used there in every case.
    bool applyMaterialToAllCases() const;

    int nextMaterialId() const;
    // The selected row of the list within the library, or -1.
    int selectedMaterialRow() const;

    // The model and the views, from the library.
    void refreshMaterialsTable();
    void refreshMaterialsList();
    void refreshMaterialForm();
    // The choices that no record holds, as a new window shows them (a new project), quietly.
    void showDefaultChoices();

    // Stores a chosen colour as "#RRGGBB".
    void setMaterialColor(int row, const QColor &colour);
    // Region regionIndex takes the reference, and the material's values when it names one.
    void applyMaterialToRegion(int regionIndex, int reference);
    // The regions of the open case that use the material take its set soil values.
    void propagateMaterialToLinkedRegions(const Material &material);

    // ---- Giving materials to regions ----
    // The one assignment: sets the reference of region regionIndex, in every case when allCases
    // is true, records the undo step and says what was done.
    void setRegionMaterial(int regionIndex, int reference, bool allCases);
    // Chooses the reference through the region's combo of the Regions table.
    void assignRegionMaterial(int row, int reference);
    // Puts one combo of the library in column 2 of every row of the Regions table. The table's
    // rebuild calls it, and rebuilds the regions list after it.
    void refreshRegionMaterialCombos();
    void onRegionMaterialComboChanged(int row);

    // ---- Dragging a material onto the section ----
    // Every event of the list and of its viewport passes here first; true consumes it.
    bool materialDragFilter(QObject *watched, QEvent *event);
    void updateMaterialDrag(const QPoint &globalPoint);
    void endMaterialDrag(bool drop);
    bool materialDragging() const { return materialDragging_; }
    int materialDropRegion() const { return materialDropRegion_; }
    QString materialDragTip() const { return materialDragTip_; }

public Q_SLOTS:
    void onAddMaterial();
    void onCopyMaterial();
    void onDeleteMaterial();
    void onAddPresetMaterial();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMaterialsPage();
    void connectMaterialsPage(QPushButton *presetAdd);
    void onMaterialColourClicked();
    // The model's editor: see MaterialLibraryModel::Editor.
    bool editMaterial(int row, int column, const QVariant &value);
    QColor shownColour(const Material &material) const;

    ProjectDocument &document_;
    SlopeCanvas *canvas_ = nullptr;
    MaterialsPageServices &services_;

    MaterialLibraryModel *materialsModel_ = nullptr;
    QTableView *materialsList_ = nullptr;
    QPushButton *materialsAdd_ = nullptr;
    QPushButton *materialsCopy_ = nullptr;
    QPushButton *materialsDelete_ = nullptr;
    QToolButton *materialsMenu_ = nullptr;
    QAction *loadLibraryAction_ = nullptr;
    QAction *saveLibraryAction_ = nullptr;
    QLabel *materialFormHint_ = nullptr;
    QWidget *materialForm_ = nullptr;
    QLabel *materialId_ = nullptr;
    QLineEdit *materialName_ = nullptr;
    QPushButton *materialColour_ = nullptr;
    QLineEdit *materialUnitWeight_ = nullptr;
    QLineEdit *materialCohesion_ = nullptr;
    QLineEdit *materialPhi_ = nullptr;
    QCheckBox *materialPoreWater_ = nullptr;
    QComboBox *presetCombo_ = nullptr;
    QCheckBox *applyAllCases_ = nullptr;
    QCheckBox *applyAllCasesRegions_ = nullptr;

    bool tableRefreshGuard_ = false; // set while the region combos are rebuilt

    // The drag of a material from the list: the pressed row, where it was pressed (in the list's
    // viewport), whether the drag has started, the region under the pointer and the tip beside it.
    int materialDragRow_ = -1;
    QPoint materialDragPressPos_;
    bool materialDragging_ = false;
    int materialDropRegion_ = -1;
    QString materialDragTip_;
};

} // namespace tarvelo
