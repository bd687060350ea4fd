#pragma once
// The display styles the user chooses in the preferences, as values: what the preference store
// holds and what the window hands to the views that draw with them.
#include <QColor>
#include <QString>

#include <array>

namespace tarvelo {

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

// How the critical F.S. label is written.
struct FsLabelStyle {
    int size = 18;        // points on screen, 8..48
    int pictureSize = 12; // points in an exported picture, 8..48
    QColor colour{0xb4, 0x14, 0x14};
    bool withMethod = true;
    bool withBackground = true;
};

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

    // Every field (the names as the same table entry's).
    bool operator==(const SoilPalette &o) const {
        return key == o.key && displayName == o.displayName && fills == o.fills && dark == o.dark &&
               lineColor == o.lineColor && labelColor == o.labelColor && slipColor == o.slipColor &&
               waterColor == o.waterColor;
    }
};

constexpr int kSoilPaletteCount = 7;
constexpr int kDefaultSoilPaletteSlot = 1; // "PASTEL"

// The seven palettes in slot order: EARTH, PASTEL, VIVID, CB_SAFE, STONE, LIGHT_TINT, DEEP_EARTH.
const std::array<SoilPalette, kSoilPaletteCount> &soilPalettes();
// The palette whose key is exactly key; the default palette when key names none.
const SoilPalette &soilPaletteNamed(const QString &key);

} // namespace tarvelo
