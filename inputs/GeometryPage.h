#pragma once
// The Geometry step page: the Points and Regions tables, the regions list with the selected
// region's form, the region soil dialog and the region menu. Its edits go into the document and
// are recorded through its services; the section editor draws and deletes on the canvas.
#include "inputs/GeometryPageServices.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTableWidget;
class SlopeCanvas;

namespace tarvelo {

class CoordinateTables;
class PointsTableModel;
class ProjectDocument;

class GeometryPage : public QWidget {
    Q_OBJECT

public:
    // Builds the page's widgets and registers the Points table as a coordinate table.
    GeometryPage(ProjectDocument &document, SlopeCanvas *canvas, GeometryPageServices &services,
                 CoordinateTables &coordinateTables, QWidget *parent = nullptr);
    ~GeometryPage() override;

    QTableView *pointsTable() const { return pointsTable_; }
    QTableWidget *regionsTable() const { return regionsTable_; }
    // Shown beside the regions; it says the same as the Materials page's "Apply to all cases".
    QCheckBox *applyAllCasesRegions() const { return applyAllCasesRegions_; }

    // The smallest ids not in use, for a new point or region.
    int nextPointId() const;
    int nextRegionId() const;
    // The first selected row of the Regions table, or -1.
    int selectedRegionRow() const;

    // The tables, the list and the form from the document.
    void refreshPointsTable();
    void refreshRegionsTable();
    void refreshRegionsList();
    // The choices that no record holds, as a new window shows them (a new project), quietly.
    void showDefaultChoices();
    void refreshRegionForm();
    // The canvas marks the points and regions selected in the tables.
    void refreshTableHighlight();
    // A form field's text into the Regions table's cell, unless it is the same text or number.
    void writeRegionCell(int row, int column, const QString &text);

    // While a new region is drawn, Finish and Cancel take the place of Draw; the Finish button
    // counts the corners clicked so far.
    void showNewRegionDrawing(bool drawing);
    void showNewRegionPointCount(int count);

    // The soil of region `region` (its position in the list): the material's values, or the
    // region's own; null for a region without soil.
    QDialog *buildRegionSoilDialog(int region);
    void applyRegionSoilDialog(QDialog *dialog, int region);
    QMenu *buildRegionContextMenu(int region, QWidget *parent);
    // The region menu behind "Move label" and "Reset label position", for a right click on the
    // region's name label.
    QMenu *buildRegionLabelContextMenu(int region, QWidget *parent);
    // The label of region `region` back to its automatic place, in one undo step.
    void resetRegionLabelPosition(int region);

public Q_SLOTS:
    void onAddPoint();
    void onDeletePoint();
    void onAddRegion();
    void onDeleteRegion();
    void onRenumberPointsAndRegions();
    void onRegionDoubleClicked(int region);
    void onPointsTableCellChanged(int row, int column);
    void onRegionsTableCellChanged(int row, int column);

private:
    void buildGeometryPage();
    void registerXYTables();
    // The soil dialog of region `index` for `material` (null: the region's own values), whose
    // heading names the regions in `users`; a blank value starts at `blankStart`'s.
    QDialog *buildSoilDialog(int index, const Material *material, int entry, const QStringList &users,
                             const slope_stability::Region *blankStart);
    // "New material..." of the region menu: the material is made and linked only when its
    // dialog is accepted.
    void onNewMaterialForRegion(int index);

    ProjectDocument &document_;
    SlopeCanvas *canvas_ = nullptr;
    GeometryPageServices &services_;
    CoordinateTables &coordinateTables_;

    QTableView *pointsTable_ = nullptr;
    PointsTableModel *pointsModel_ = nullptr;
    QTableWidget *regionsTable_ = nullptr;
    QTableWidget *regionsList_ = nullptr;
    QWidget *regionForm_ = nullptr;
    QLineEdit *regionId_ = nullptr;
    QComboBox *regionMaterial_ = nullptr;
    QLineEdit *regionPoints_ = nullptr;
    QLabel *regionSoil_ = nullptr;
    QPushButton *regionSoilProperties_ = nullptr;
    QCheckBox *applyAllCasesRegions_ = nullptr;
    QLabel *regionFormHint_ = nullptr;
    QPushButton *drawRegionButton_ = nullptr;
    QPushButton *finishRegionButton_ = nullptr;
    QPushButton *cancelRegionButton_ = nullptr;
    bool refreshingTables_ = false;
    bool syncingRegionSelection_ = false;
};

} // namespace tarvelo
