#pragma once

#include "widgets/RecentFolders.h"

#include <QColor>
#include <QSettings>
#include <QString>

#include <array>

// The per-user preference store and the display preferences it holds. Nothing is cached: every
// accessor opens the store, reads or writes and lets it go, so a value written is what the next
// reader sees.
namespace tarvelo {

// Organisation "Tarvelo", application "Tarvelo2026", default format, user scope: the same store
// as a QSettings made with no arguments once start-up has set those names.
QSettings preferencesStore();

// How factors of safety are coloured on screen.
struct FsCriteria {
    std::array<double, 3> limits{1.5, 1.3, 1.0}; // strictly falling
    std::array<QColor, 4> colours{QColor(0x00, 0x00, 0x00), QColor(0x1d, 0x4e, 0xd8), QColor(0xc2, 0x41, 0x0c),
                                  QColor(0xc0, 0x00, 0x00)};
    bool allBlack = false;

    // 1 when fs >= limit 1, 2 when limit 2 <= fs < limit 1, 3 when limit 3 <= fs < limit 2, else 4.
    int band(double fs) const;
    // The colour that fs is written in: its band's colour, or black when allBlack is set.
    QColor colourFor(double fs) const;
};

// How the critical slip surface and its sliding mass are drawn.
struct SlipStyle {
    QColor lineColor{0xc8, 0x1e, 0x1e};
    bool halo = true;
    QColor hatchColor{0xaa, 0x28, 0x28};
    int hatchPattern = 0;  // 0..5, see slipPatternName
    int hatchOpacity = 43; // percent

    // The translucent colour laid under the hatch of the sliding mass.
    QColor fill() const;
};

// "Diagonal", "Cross-hatch", "Horizontal", "Vertical", "Grid", "Solid" for 0..5; empty otherwise.
QString slipPatternName(int pattern);

struct SoilPalette {
    const char *key;            // the value stored in "display/soilPalette"
    const char *displayName;    // shown to the user
    std::array<QRgb, 12> fills; // for materials without a colour of their own; repeat after the twelfth
    bool dark;                  // dark fills: labels over regions switch to light text
    QRgb lineColor;             // region outlines
    QRgb labelColor;            // labels on the section
    QRgb slipColor;             // default slip line
    QRgb waterColor;            // water table

    QColor fill(int k) const; // fill k modulo 12
};

constexpr int kSoilPaletteCount = 7;
constexpr int kDefaultSoilPaletteSlot = 1; // "PASTEL"

// The seven palettes in slot order: EARTH, PASTEL, VIVID, CB_SAFE, STONE, LIGHT_TINT, DEEP_EARTH.
const std::array<SoilPalette, kSoilPaletteCount> &soilPalettes();

// The process-wide slot of the palette in force (0..6); 1 until the window sets it.
int &activeSoilPaletteSlot();
// The palette at the active slot (slot clamped to the table).
const SoilPalette &activeSoilPalette();
// The fill of a material without a colour of its own: fill (id - 1) mod 12 of the active
// palette for id >= 1, fill 0 otherwise.
QColor soilFillForMaterial(int materialId);

// "display/fsDecimals", 2..6 (default 3).
int fsDecimalsPreference();
// "display/fsLabelColor" (default #b41414).
QColor fsLabelColorPreference();

FsCriteria fsCriteriaPreference();
// Writes nothing unless the limits strictly fall.
void setFsCriteriaPreference(const FsCriteria &criteria);

SlipStyle slipStylePreference();
// A line colour equal to the active palette's slip colour is removed from the store, so that the
// line follows later palette changes.
void setSlipStylePreference(const SlipStyle &style);

// The stored palette key as stored, "PASTEL" when absent.
QString soilPalettePreference();
// Stores key as given and makes the palette it names active ("PASTEL" when it names none).
void setSoilPalettePreference(const QString &key);
// Makes the stored palette key the active palette (done once by the main window at construction).
void applySoilPalettePreference();

} // namespace tarvelo
