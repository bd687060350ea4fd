/*
 * Reads the palette table itself, not the stored preference, and upper-cases the lower-case names
 * QColor gives.
 */
#include "widgets/FirstPaletteColours.h"

#include "widgets/DisplayStyle.h"

#include <QColor>

namespace tarvelo {

QStringList firstPaletteColours() {
    QStringList colours;
    for (const QRgb fill : soilPalettes().front().fills)
        colours << QColor(fill).name(QColor::HexRgb).toUpper();
    return colours;
}

} // namespace tarvelo
