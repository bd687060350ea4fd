/*
 * Reads and writes the display preferences in the per-user store, giving a default for a number or
 * colour that is absent or unreadable. The F.S. decimals and criteria can also come from a
 * thread-local copy that FsPreferencesHold fills, and their accessors look there first. The slip
 * line colour is tied to the active soil palette: it is stored only when it differs from the
 * palette's own, which otherwise takes its place on reading.
 */
#include "widgets/Preferences.h"

#include "widgets/PreferenceKeys.h"
#include "widgets/TypedNumber.h"

#include <algorithm>
#include <optional>

namespace tarvelo {

namespace {

using namespace preference_keys;

const QString kDefaultPaletteKey = QStringLiteral("PASTEL");

const QColor kDefaultFsLabelColor(0xb4, 0x14, 0x14);
const QColor kDefaultHatchColor(0xaa, 0x28, 0x28);
// A stored slip line of this colour counts as "not chosen" and follows the palette.
const QColor kUnchosenSlipLine(0xc8, 0x1e, 0x1e);

// The stored colour text parsed as Qt parses colour names; invalid when unreadable.
QColor storedColour(const QSettings &store, const QString &key, const QColor &fallback) {
    // The fallback covers only an absent key. Unreadable text gives an invalid colour, which the
    // callers must test for and replace.
    return QColor::fromString(store.value(key, fallback.name()).toString());
}

// rgb() ignores alpha, and two invalid colours do not count as the same.
bool sameColour(const QColor &a, const QColor &b) {
    return a.isValid() && b.isValid() && a.rgb() == b.rgb();
}

// Equal neighbours fail, as in 1.5, 1.5, 1.0, because they would leave a band of no width. A NaN
// fails as well.
bool strictlyFalling(const std::array<double, 3> &limits) {
    return limits[0] > limits[1] && limits[1] > limits[2];
}

struct HeldFsPreferences {
    int decimals;
    FsCriteria criteria;
};
// Empty unless a hold lives on this thread; other threads go on reading the store.
thread_local std::optional<HeldFsPreferences> heldFsPreferences;

int storedFsDecimals() {
    // A stored 9 reads as 6 and a stored 0 as 2.
    return wholeNumberSetting(preferencesStore(), kFsDecimals, 3, 2, 6);
}

FsCriteria storedFsCriteria() {
    const QSettings store = preferencesStore();
    const FsCriteria defaults;
    FsCriteria criteria;
    // The three limits are one choice: one that is damaged, or no factor of safety at all (0 or
    // less), leaves none of them, rather than bands nobody chose. A limit beyond what the dialog's
    // fields take is still a choice: it is kept, and the dialog shows it as it is.
    bool readable = true;
    for (int i = 0; i < 3; ++i) {
        const QVariant stored = store.value(limitKey(i + 1));
        // An absent key counts as readable and takes its default; only a present value that gives
        // no number leaves limit empty.
        const std::optional<double> limit = stored.isValid() ? storedNumber(stored) : defaults.limits[i];
        // Once false it stays false, whatever the later limits hold. A NaN fails the comparison
        // with 0 too.
        readable = readable && limit && *limit > 0.0;
        criteria.limits[i] = limit ? *limit : defaults.limits[i];
    }
    for (int i = 0; i < 4; ++i) {
        const QColor colour = storedColour(store, colourKey(i + 1), defaults.colours[i]);
        // Unlike the limits, each colour falls back alone.
        criteria.colours[i] = colour.isValid() ? colour : defaults.colours[i];
    }
    criteria.allBlack = store.value(kFsAllBlack, false).toBool();
    // Stored limits can be mixed with defaults for absent ones, so the order is checked on the
    // finished set.
    if (!readable || !strictlyFalling(criteria.limits))
        criteria.limits = defaults.limits;
    return criteria;
}

} // namespace

FsPreferencesHold::FsPreferencesHold() : outermost_(!heldFsPreferences) {
    // Calls the stored... functions directly, so the copy is taken from the store. A nested hold
    // finds the copy there and leaves it as it is.
    if (outermost_)
        heldFsPreferences = HeldFsPreferences{storedFsDecimals(), storedFsCriteria()};
}

FsPreferencesHold::~FsPreferencesHold() {
    // A nested hold must not clear the copy, which the outer one still needs. Holds therefore have
    // to end in reverse order, on the thread that made them.
    if (outermost_)
        heldFsPreferences.reset();
}

QSettings preferencesStore() {
    // A QSettings can be neither copied nor moved; returning the temporary builds it in the
    // caller's place.
    return QSettings(QSettings::defaultFormat(), QSettings::UserScope, QStringLiteral("Tarvelo"),
                     QStringLiteral("Tarvelo2026"));
}

int wholeNumberSetting(const QSettings &store, const QString &key, int fallback, int min, int max) {
    const std::optional<int> stored = storedWholeNumber(store.value(key));
    // std::clamp needs min to be no greater than max.
    return stored ? std::clamp(*stored, min, max) : fallback;
}

double numberSetting(const QSettings &store, const QString &key, double fallback, double min, double max) {
    const std::optional<double> stored = storedNumber(store.value(key));
    return stored ? std::clamp(*stored, min, max) : fallback;
}

const SoilPalette &activeSoilPalette() {
    return soilPaletteNamed(soilPalettePreference());
}

QColor soilFillForMaterial(int materialId) {
    // Fills repeat after 12 materials: id 13 gives (13 - 1) % 12 = 0, the fill of id 1.
    return activeSoilPalette().fill(materialId >= 1 ? (materialId - 1) % 12 : 0);
}

int fsDecimalsPreference() {
    return heldFsPreferences ? heldFsPreferences->decimals : storedFsDecimals();
}

QColor fsLabelColorPreference() {
    const QColor colour = storedColour(preferencesStore(), kFsLabelColor, kDefaultFsLabelColor);
    return colour.isValid() ? colour : kDefaultFsLabelColor;
}

FsLabelStyle fsLabelStylePreference() {
    const QSettings store = preferencesStore();
    const FsLabelStyle defaults;
    // Both sizes share one range: a stored 60 reads as 48.
    auto size = [&store](const QString &key, int fallback) { return wholeNumberSetting(store, key, fallback, 8, 48); };
    FsLabelStyle style;
    style.size = size(kFsLabelSize, defaults.size);
    style.pictureSize = size(kFsPictureLabelSize, defaults.pictureSize);
    style.colour = fsLabelColorPreference();
    style.withMethod = store.value(kFsLabelMethod, defaults.withMethod).toBool();
    style.withBackground = store.value(kFsLabelBackground, defaults.withBackground).toBool();
    return style;
}

FsCriteria fsCriteriaPreference() {
    return heldFsPreferences ? heldFsPreferences->criteria : storedFsCriteria();
}

void setFsCriteriaPreference(const FsCriteria &criteria) {
    if (!strictlyFalling(criteria.limits))
        return;
    // A living hold is not updated: on its thread fsCriteriaPreference keeps answering the old
    // criteria until the hold ends.
    QSettings store = preferencesStore();
    for (int i = 0; i < 3; ++i)
        store.setValue(limitKey(i + 1), criteria.limits[i]);
    // name() writes #rrggbb, so alpha is not kept.
    for (int i = 0; i < 4; ++i)
        store.setValue(colourKey(i + 1), criteria.colours[i].name());
    store.setValue(kFsAllBlack, criteria.allBlack);
}

SlipStyle slipStylePreference() {
    const QSettings store = preferencesStore();
    const QColor paletteSlip(activeSoilPalette().slipColor);
    SlipStyle style;
    const QColor line = storedColour(store, kSlipLineColor, paletteSlip);
    // An absent, unreadable or unchosen line colour ends as the palette's.
    style.lineColor = (line.isValid() && !sameColour(line, kUnchosenSlipLine)) ? line : paletteSlip;
    style.halo = store.value(kSlipHalo, true).toBool();
    const QColor hatch = storedColour(store, kSlipHatchColor, kDefaultHatchColor);
    style.hatchColor = hatch.isValid() ? hatch : kDefaultHatchColor;
    style.hatchPattern = wholeNumberSetting(store, kSlipHatchPattern, 0, 0, 5);
    style.hatchOpacity = wholeNumberSetting(store, kSlipHatchOpacity, 43, 0, 100);
    return style;
}

void setSlipStylePreference(const SlipStyle &style) {
    setSlipLineColorPreference(style.lineColor);
    QSettings store = preferencesStore();
    store.setValue(kSlipHalo, style.halo);
    store.setValue(kSlipHatchColor, style.hatchColor.name());
    store.setValue(kSlipHatchPattern, style.hatchPattern);
    store.setValue(kSlipHatchOpacity, style.hatchOpacity);
}

void setSlipLineColorPreference(const QColor &colour) {
    QSettings store = preferencesStore();
    // The comparison uses the palette stored at this moment. When palette and line colour change
    // together, the palette has to be stored first, or the new palette's own colour is written as
    // a fixed choice.
    if (sameColour(colour, QColor(activeSoilPalette().slipColor)))
        store.remove(kSlipLineColor);
    else
        store.setValue(kSlipLineColor, colour.name());
}

QString soilPalettePreference() {
    return preferencesStore().value(kSoilPalette, kDefaultPaletteKey).toString();
}

void setSoilPalettePreference(const QString &key) {
    preferencesStore().setValue(kSoilPalette, key);
}

} // namespace tarvelo
