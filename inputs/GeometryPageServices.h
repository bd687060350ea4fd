#pragma once
// What the Geometry page asks of the window around it: drawing the section again, drawing a new
// region and deleting points and regions (the section editor's work on the canvas), recording an
// undo step, the status line, the icons, help topics and the Materials page's table.
#include "inputs/PageServices.h"

#include <vector>

class QAbstractItemModel;
class QColor;
class QTableWidget;

namespace tarvelo {

class GeometryPageServices : public PageServices {
public:
    // Ends every drawing, picking and placing mode of the canvas.
    virtual void cancelAllDrawingModes() = 0;
    // Starting, finishing and cancelling the drawing of a new region on the canvas.
    virtual void onDrawNewRegionClicked() = 0;
    virtual void onFinishNewRegion() = 0;
    virtual void onCancelNewRegion() = 0;
    // Deletes the points, or refuses when a region would keep fewer than three corners; records
    // its own undo step and says what went. False when nothing was deleted.
    virtual bool deletePoints(const std::vector<int> &pointIds) = 0;
    // Takes region `index` out with the points no other region uses; returns how many points went.
    virtual int eraseRegionWithItsPoints(int index) = 0;
    // While the Move / Offset dialog is open, the regions picked on the section follow the
    // Regions table's selection.
    virtual bool moveOffsetDialogOpen() const = 0;
    // The Materials page's library model: a material's values change through its setData, which
    // checks them and carries them to every region and case that uses the material.
    virtual QAbstractItemModel *materialsModel() const = 0;
    // Puts the material combo of each region into column 2 of the Regions table.
    virtual void refreshRegionMaterialCombos() = 0;
    // Gives region `row` the material reference through its combo (a material id, -1 Custom,
    // -2 No soil), in every case when the user asked for that.
    virtual void assignRegionMaterial(int row, int reference) = 0;
    // Adds a new material to the library.
    virtual void onAddMaterial() = 0;
    // Gives the material of library row `row` the colour, as the Materials page's colour button does.
    virtual void setMaterialColour(int row, const QColor &colour) = 0;
};

} // namespace tarvelo
