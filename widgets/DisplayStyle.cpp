/*
 * Turns display choices into colours and names for the views to draw with. A factor of safety is
 * sorted into a band and coloured by it, the sliding mass gets a translucent fill worked out from
 * the hatch settings, and the soil palettes come from one table, looked up by key or slot. That
 * table is constant, so the palette references handed out stay valid while the program runs.
 */
#include "widgets/DisplayStyle.h"

#include <algorithm>
#include <cmath>

namespace tarvelo {

namespace {

// Has to equal the initial hatchColor of SlipStyle, or fill() no longer recognises the default.
const QColor kDefaultHatchColor(0xaa, 0x28, 0x28);

// Alpha is ignored, and an invalid colour matches nothing, not even another invalid one.
bool sameColour(const QColor &a, const QColor &b) {
    return a.isValid() && b.isValid() && a.rgb() == b.rgb();
}

constexpr QRgb kLine = 0xff3a3a3a;
constexpr QRgb kLabel = 0xff222222;
constexpr QRgb kSlip = 0xffd0021b;
constexpr QRgb kWater = 0xff1f5fbf;

// The row order is the slot order: kDefaultSoilPaletteSlot points at PASTEL by its position, 1.
const std::array<SoilPalette, kSoilPaletteCount> kPalettes = {{
    {"EARTH",
     "Earth",
     {0xffd9c08c, 0xff9fb3b8, 0xffc79a7a, 0xffa8b98a, 0xffe3d3a6, 0xffb59a6e, 0xffbfc6c9, 0xffd6a96b, 0xff8fa88f,
      0xffcdb4a0, 0xffa9a48a, 0xffc9b88f},
     false,
     kLine,
     kLabel,
     kSlip,
     kWater},
    {"PASTEL",
     "Soft Pastel",
     {0xff9cc3a0, 0xffa3b4dc, 0xffe8c48e, 0xffcba5cf, 0xff94cfcb, 0xffe0a3a3, 0xffc3c48e, 0xffa9d3e8, 0xffd2b49c,
      0xffb8a9e0, 0xffb8d29a, 0xffe6b3c9},
     false,
     kLine,
     kLabel,
     kSlip,
     kWater},
    {"VIVID",
     "Vivid",
     {0xffffe873, 0xffa6e36b, 0xff6fd3a8, 0xff6bc2c2, 0xff6fcfe8, 0xff7fa8f0, 0xff8c9cf0, 0xffb08cf0, 0xfff08cc8,
      0xfff2867a, 0xfff5b26b, 0xfff7d36b},
     false,
     kLine,
     kLabel,
     kSlip,
     kWater},
    {"CB_SAFE",
     "Color-blind safe",
     {0xffeedd88, 0xff44bb99, 0xffee8866, 0xffbbccee, 0xffbbcc33, 0xffffaabb, 0xff99ddff, 0xffaaaa00, 0xffffcccc,
      0xffccddaa, 0xffdddddd, 0xff77aadd},
     false,
     kLine,
     kLabel,
     kSlip,
     kWater},
    {"STONE",
     "Cool Stone",
     {0xffa7bfd0, 0xffc9c3a8, 0xff8fb5ae, 0xffd3b8b0, 0xffb3b6d6, 0xffbccfa8, 0xff9faab8, 0xffd8c9a0, 0xffa8c8c8,
      0xffc4adc4, 0xffb7c2b0, 0xffcfc7bc},
     false,
     kLine,
     kLabel,
     kSlip,
     kWater},
    {"LIGHT_TINT",
     "Light Tint",
     {0xfffff3b8, 0xffcde7ff, 0xffffd6c2, 0xffd4f0d0, 0xffe8d6f5, 0xffffe2a8, 0xffc8efea, 0xfff7d0e0, 0xffe6edb8,
      0xffd6dcf7, 0xfff5dcc8, 0xffddebe0},
     false,
     kLine,
     kLabel,
     kSlip,
     kWater},
    {"DEEP_EARTH",
     "Deep Earth",
     {0xff5e4b35, 0xff3f5560, 0xff7a4e3a, 0xff4f5e3a, 0xff6a4a4f, 0xff5a6168, 0xff805f3a, 0xff3e5a4e, 0xff6b5b45,
      0xff45484f, 0xff73643f, 0xff4c4237},
     true,
     0xff000000,
     0xffffffff,
     0xffff5a5a,
     0xff7cc0ff},
}};

} // namespace

int FsCriteria::band(double fs) const {
    // The tests run from the highest limit down and rely on falling limits. With the default
    // limits 1.3 gives band 2 and 0.99 band 4; NaN fails each test and also gives 4.
    if (fs >= limits[0])
        return 1;
    if (fs >= limits[1])
        return 2;
    if (fs >= limits[2])
        return 3;
    return 4;
}

QColor FsCriteria::colourFor(double fs) const {
    return allBlack ? QColor(Qt::black) : colours[band(fs) - 1];
}

QColor SlipStyle::fill() const {
    QColor colour = sameColour(hatchColor, kDefaultHatchColor) ? QColor(0xc8, 0x3c, 0x3c) : hatchColor;
    int alpha = 0;
    if (hatchPattern != 5) {
        // At opacity 43, 43 * 2.55 rounds to 110, which the next line scales to 35; at 100 the two
        // are 255 and 81. Pattern 5 skips this and leaves the fill fully transparent.
        const long a = std::clamp(std::lround(hatchOpacity * 2.55), 0L, 255L);
        alpha = static_cast<int>(std::lround(a * 35.0 / 110.0));
    }
    colour.setAlpha(alpha);
    return colour;
}

QString slipPatternName(int pattern) {
    switch (pattern) {
    case 0:
        return QStringLiteral("Diagonal");
    case 1:
        return QStringLiteral("Cross-hatch");
    case 2:
        return QStringLiteral("Horizontal");
    case 3:
        return QStringLiteral("Vertical");
    case 4:
        return QStringLiteral("Grid");
    case 5:
        return QStringLiteral("Solid");
    default:
        return {};
    }
}

QColor SoilPalette::fill(int k) const {
    // In C++ -1 % 12 is -1, so 12 is added before the second modulo: -1 gives 11, and 12 gives 0.
    const int i = ((k % 12) + 12) % 12;
    return QColor(fills[static_cast<std::size_t>(i)]);
}

const std::array<SoilPalette, kSoilPaletteCount> &soilPalettes() {
    return kPalettes;
}

const SoilPalette &soilPaletteNamed(const QString &key) {
    for (const SoilPalette &palette : kPalettes) {
        if (key == QLatin1String(palette.key))
            return palette;
    }
    return kPalettes[kDefaultSoilPaletteSlot];
}

} // namespace tarvelo
