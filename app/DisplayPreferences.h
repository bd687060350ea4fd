#pragma once

class SlopeCanvas;

namespace tarvelo {

// Hands the display preferences, as stored, to the canvas, which draws with what it is given.
void applyDisplayPreferences(SlopeCanvas &canvas);

} // namespace tarvelo
