#pragma once
// Kept apart from DisplayStyle.h, which half the program includes.

#include <QStringList>

namespace tarvelo {

// The fills of the first soil palette ("Earth") as "#RRGGBB" names, in palette order: the
// colours a generated section's materials take whatever palette the user chose, so that a
// template looks the same on every screen and its review shows the colours that applying gives.
QStringList firstPaletteColours();

} // namespace tarvelo
