/*
 * Builds the table of template jobs once and supplies the small helpers for assembling parameter
 * rows. `real` fills a numeric row, `count` and `water` build on it, and `cat` joins row groups
 * into one list. Each job's builder returns a complete JobDef, which `jobs()` stores at the
 * position its constant names. Texts are translated while the table is built, so a translator
 * installed after the first call of `jobs()` does not change them.
 */
#include "templates/TemplateJobs.h"

#include "templates/TemplateJobsInternal.h"

#include <QCoreApplication>

namespace tarvelo {

QString templateText(const char *text) {
    return QCoreApplication::translate("tarvelo::TemplateDialog", text);
}

JobDef::Text fixedText(const QString &text) {
    // The text is captured by value, so the function outlives the caller's string.
    return [text](const TemplateValues &) { return text; };
}

double at(const TemplateValues &values, const char *key) {
    const auto found = values.find(key);
    return found == values.end() ? 0.0 : found->second;
}

FieldDef real(const std::string &key, const QString &symbol, const QString &label, double min, double max, double step,
              int decimals) {
    FieldDef f;
    f.key = key;
    f.symbol = symbol;
    f.label = label;
    f.kind = FieldDef::real;
    f.min = min;
    f.max = max;
    f.step = step;
    f.decimals = decimals;
    return f;
}

FieldDef count(const std::string &key, const QString &symbol, const QString &label, int min, int max) {
    // Step 1 and no decimals come from here; only the kind then tells the row from a real one.
    FieldDef f = real(key, symbol, label, min, max, 1.0, 0);
    f.kind = FieldDef::count;
    return f;
}

std::vector<FieldDef> cat(std::vector<FieldDef> first, const std::vector<FieldDef> &second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<FieldDef> water() {
    FieldDef ticked;
    ticked.key = "has_water_table";
    ticked.symbol = QStringLiteral("w");
    ticked.label = templateText("Water table");
    ticked.kind = FieldDef::check;
    ticked.min = 0;
    ticked.max = 1;
    ticked.step = 1;
    ticked.decimals = 0;
    return {ticked,
            real("water_y", QStringLiteral("y_w"), templateText("Water table elevation (m)"), -1000, 1000, 0.5, 2)};
}

bool waterEnabled(const std::string &key, const TemplateValues &values) {
    if (key == "water_y")
        return at(values, "has_water_table") != 0.0;
    return true;
}

const std::vector<JobDef> &jobs() {
    // A throw while building leaves the static unset, so the next call builds the table again.
    static const std::vector<JobDef> table = [] {
        // Sized first and filled by position, so the order of the assignments is free, but a
        // position left out would keep a JobDef with an empty `generate`.
        std::vector<JobDef> built(kJobCount);
        built[kJobRoadEmbankment] = roadEmbankmentJob();
        built[kJobExcavation] = excavationJob();
        built[kJobFill] = fillJob();
        built[kJobRetainingWall] = retainingWallJob();
        built[kJobPilingWall] = pilingWallJob();
        built[kJobEarthDamHomogeneous] = earthDamJob(0);
        built[kJobEarthDamZoned] = earthDamJob(1);
        built[kJobRiverBankRiprap] = riverBankJob();
        built[kJobRiverBankPiles] = riverBankPilesJob();
        built[kJobRiverBankDeck] = riverBankDeckJob();
        built[kJobRiverBankGabion] = riverBankGabionJob();
        return built;
    }();
    return table;
}

} // namespace tarvelo
