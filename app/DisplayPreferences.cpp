/*
 * Copies four stored drawing preferences into the given canvas; a preference changed later needs
 * another call to show.
 */
#include "app/DisplayPreferences.h"

#include "canvas/SlopeCanvas.h"
#include "widgets/Preferences.h"

namespace tarvelo {

void applyDisplayPreferences(SlopeCanvas &canvas) {
    canvas.setSoilPalette(activeSoilPalette());
    canvas.setSlipStyle(slipStylePreference());
    canvas.setFsDecimals(fsDecimalsPreference());
    canvas.setFsLabelStyle(fsLabelStylePreference());
}

} // namespace tarvelo
