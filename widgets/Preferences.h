#pragma once

#include "widgets/DisplayStyle.h"
#include "widgets/RecentFolders.h"

#include <QColor>
#include <QSettings>
#include <QString>

// The per-user preference store and the display preferences it holds. Nothing is cached (but for
// FsPreferencesHold): every accessor opens the store, reads or writes and lets it go, so a value
// written is what the next reader sees.
namespace tarvelo {

// Organisation "Tarvelo", application "Tarvelo2026", default format, user scope: the same store
// as a QSettings made with no arguments once start-up has set those names.
QSettings preferencesStore();

// A whole-number setting of a store: `fallback` when the key is absent or holds no whole number (a
// damaged entry is no choice of the user's, and 0 is no stand-in for it); a whole number beyond
// min..max reads as the nearer of the two.
int wholeNumberSetting(const QSettings &store, const QString &key, int fallback, int min, int max);
// The same for a number with decimals.
double numberSetting(const QSettings &store, const QString &key, double fallback, double min, double max);

// The range of each F.S. limit, as the Preferences dialog edits it: stored limits outside it, or
// that are no number, read as the default limits.
inline constexpr double kFsLimitMin = 0.01;
inline constexpr double kFsLimitMax = 10.0;

// The palette the stored key names (the default palette when it names none).
const SoilPalette &activeSoilPalette();
// The fill of a material without a colour of its own: fill (id - 1) mod 12 of the active
// palette for id >= 1, fill 0 otherwise.
QColor soilFillForMaterial(int materialId);

// "display/fsDecimals", 2..6 (default 3).
int fsDecimalsPreference();
// "display/fsLabelColor" (default #b41414).
QColor fsLabelColorPreference();
// The critical F.S. label's sizes (8..48, the default for a value that is no number), colour,
// method and background.
FsLabelStyle fsLabelStylePreference();

FsCriteria fsCriteriaPreference();

// While one lives, fsDecimalsPreference and fsCriteriaPreference answer, on the thread that made
// it, what the store held when it was made: a run of many cases reads them several times a case,
// and nothing can change them under a run. Holds nest; the outermost one decides.
class FsPreferencesHold {
public:
    FsPreferencesHold();
    ~FsPreferencesHold();
    FsPreferencesHold(const FsPreferencesHold &) = delete;
    FsPreferencesHold &operator=(const FsPreferencesHold &) = delete;

private:
    bool outermost_ = false;
};
// Writes nothing unless the limits strictly fall.
void setFsCriteriaPreference(const FsCriteria &criteria);

SlipStyle slipStylePreference();
// A line colour equal to the active palette's slip colour is removed from the store, so that the
// line follows later palette changes.
void setSlipStylePreference(const SlipStyle &style);
// The line colour alone, by the same rule.
void setSlipLineColorPreference(const QColor &colour);

// The stored palette key as stored, "PASTEL" when absent.
QString soilPalettePreference();
// Stores key as given; the palette it names becomes the active one ("PASTEL" when it names none).
void setSoilPalettePreference(const QString &key);

} // namespace tarvelo
