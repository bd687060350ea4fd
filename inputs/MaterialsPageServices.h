#pragma once
// What the Materials page asks of the window around it: the Geometry page's Regions table and
// list (a material is given to a region through the table's combos), drawing the section again,
// recording an undo step, the status line, icons, help topics, and the colour dialog.
#include "inputs/PageServices.h"

#include <QColor>

class QTableWidget;

namespace tarvelo {

class MaterialsPageServices : public PageServices {
public:
    // The Geometry page's hidden Regions table: column 2 of each row holds the region's material
    // combo, which refreshRegionMaterialCombos builds.
    virtual QTableWidget *regionsTable() const = 0;
    // Rebuilds the Regions table (its combos included) and the regions list with the form.
    virtual void refreshRegionsTable() = 0;
    // Rebuilds the regions list and the region form only.
    virtual void refreshRegionsList() = 0;
    // A message in the status line's own colour.
    virtual void reportPlainStatus(const QString &text) = 0;
    // Asks the user for a colour, starting at initial; an invalid colour when the user cancels.
    virtual QColor chooseColour(const QColor &initial, const QString &title) = 0;
};

} // namespace tarvelo
