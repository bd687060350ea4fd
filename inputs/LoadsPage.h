#pragma once
// The Loads step page: the live-load table with its Add, Draw and Delete buttons, and the seismic
// coefficients kh and kv. Its edits go into the document and are recorded through its services;
// drawing a load on the section is the section editor's.
#include "inputs/LoadsPageServices.h"

#include <QWidget>

class QDoubleSpinBox;
class QPushButton;
class QTableWidget;

namespace tarvelo {

class CoordinateTables;
class ProjectDocument;

class LoadsPage : public QWidget {
    Q_OBJECT

public:
    // Builds the page's widgets and registers the live-load table as a coordinate table.
    LoadsPage(ProjectDocument &document, LoadsPageServices &services, CoordinateTables &coordinateTables,
              QWidget *parent = nullptr);
    ~LoadsPage() override;

    QTableWidget *liveLoadsTable() const { return liveLoadsTable_; }
    QPushButton *drawLiveLoadButton() const { return drawLiveLoadButton_; }
    QDoubleSpinBox *khSpin() const { return khSpin_; }
    QDoubleSpinBox *kvSpin() const { return kvSpin_; }

    // The table and the two coefficients from the document, without recording anything.
    void refreshLoadsTable();
    void refreshSeismicFields();

public Q_SLOTS:
    void onAddLoad();
    void onDeleteLoad();
    void onLoadsTableCellChanged(int row, int column);

private:
    void buildLoadsPage();
    void registerXYTables();
    void onSeismicEditFinished();

    ProjectDocument &document_;
    LoadsPageServices &services_;
    CoordinateTables &coordinateTables_;

    QTableWidget *liveLoadsTable_ = nullptr;
    QPushButton *drawLiveLoadButton_ = nullptr;
    QDoubleSpinBox *khSpin_ = nullptr;
    QDoubleSpinBox *kvSpin_ = nullptr;
    bool refreshingTables_ = false;
    // The coefficients as last recorded or loaded: a finished edit that leaves them so records nothing.
    SeismicCoefficients recordedSeismic_;
};

} // namespace tarvelo
