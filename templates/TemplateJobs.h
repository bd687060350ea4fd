#pragma once
// The catalogue of section templates: for each job its name, the rows of its parameter page, the
// default of every key, and the functions the template dialog calls with the page's values (build,
// marks, row visibility and enabling, warning, note and, for the river banks, the water line).
#include "engine/generated_section.h"
#include "templates/TemplateMark.h"

#include <QString>
#include <QStringList>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

// A parameter page's values by row key: a check row is 0 or 1, a choice row its index, a count row
// a whole number.
using TemplateValues = std::map<std::string, double>;
using TemplateWaterLine = std::vector<std::pair<double, double>>;

// The value of `key`, 0.0 when the map lacks it.
double at(const TemplateValues &values, const char *key);

// Positions of the jobs in jobs(); a job's position is its number everywhere the templates and the
// model descriptions refer to it.
constexpr int kJobRoadEmbankment = 0;
constexpr int kJobExcavation = 1;
constexpr int kJobFill = 2;
constexpr int kJobRetainingWall = 3;
constexpr int kJobPilingWall = 4;
constexpr int kJobEarthDamHomogeneous = 5;
constexpr int kJobEarthDamZoned = 6;
constexpr int kJobRiverBankRiprap = 7;
constexpr int kJobRiverBankPiles = 8;
constexpr int kJobRiverBankDeck = 9;
constexpr int kJobRiverBankGabion = 10;
constexpr int kJobCount = 11;

// One parameter row.
struct FieldDef {
    // Editor kinds; the codes are fixed.
    enum Kind : int { real = 0, count = 1, check = 2, choice = 3, heading = 4 };

    std::string key; // value-map key and the name of the record member it edits; empty for a heading
    QString symbol;  // badge text, not translated
    QString label;   // translated, with the unit in brackets
    int kind = real;
    double min = 0.0;
    double max = 0.0;
    double step = 1.0;
    int decimals = 2;
    QStringList choices; // a choice row's texts; the value is the index
};

// One job. An empty slot means: no marks, every row shown, every editor enabled, no warning, no
// note, no water line. `generate` is never empty; it lets the generator's refusal through.
struct JobDef {
    using Generate = std::function<slope_stability::GeneratedSection(const TemplateValues &)>;
    using Marks =
        std::function<std::vector<TemplateMark>(const TemplateValues &, const slope_stability::GeneratedSection &)>;
    using RowRule = std::function<bool(const std::string &, const TemplateValues &)>;
    using Text = std::function<QString(const TemplateValues &)>;
    // (values, bank level y, river level y) -> the bank's water line, none when both levels are at
    // or below the bed.
    using WaterLine = std::function<std::optional<TemplateWaterLine>(const TemplateValues &, double, double)>;

    QString name;
    std::vector<FieldDef> fields;
    TemplateValues defaults;
    Generate generate;
    Marks marks;
    RowRule shown;
    RowRule enabled;
    Text warning;
    Text note;
    WaterLine waterLine;
};

// The eleven jobs, built on first use (texts translated then) and never changed afterwards.
const std::vector<JobDef> &jobs();

// Ties one row key to one member of an engine record P: exactly one of the three pointers is set.
template <class P> struct Member {
    Member(const char *k, double P::*m) : key(k), real(m) {}
    Member(const char *k, int P::*m) : key(k), whole(m) {}
    Member(const char *k, bool P::*m) : key(k), flag(m) {}

    const char *key = nullptr;
    double P::*real = nullptr;
    int P::*whole = nullptr;
    bool P::*flag = nullptr;
};

// Nearest whole number, halves away from zero, held inside the int range (NaN gives 0).
inline int wholeValue(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(std::round(v));
}

// The record `base` with every member of `members` that `values` holds set from it. Members the
// map lacks keep the base's value; keys the table does not name are ignored.
template <class P> P paramsOf(P base, const std::vector<Member<P>> &members, const TemplateValues &values) {
    for (const Member<P> &m : members) {
        const auto found = values.find(m.key);
        if (found == values.end())
            continue;
        if (m.real)
            base.*(m.real) = found->second;
        else if (m.whole)
            base.*(m.whole) = wholeValue(found->second);
        else if (m.flag)
            base.*(m.flag) = found->second != 0.0;
    }
    return base;
}

// One value per key-table entry, read from the record: a flag as 1 or 0.
template <class P> TemplateValues defaultsOf(const P &base, const std::vector<Member<P>> &members) {
    TemplateValues values;
    for (const Member<P> &m : members) {
        if (m.real)
            values[m.key] = base.*(m.real);
        else if (m.whole)
            values[m.key] = static_cast<double>(base.*(m.whole));
        else if (m.flag)
            values[m.key] = base.*(m.flag) ? 1.0 : 0.0;
    }
    return values;
}

// The water line of a river-bank job for given bank and river levels (elevations). The levels are
// measured from the record's bed; a river below the bed is a dry river. The generator's refusal
// passes to the caller.
template <class P>
JobDef::WaterLine levelsOf(P base, const std::vector<Member<P>> &members,
                           std::function<slope_stability::GeneratedSection(const P &)> generate) {
    const std::vector<Member<P>> *table = &members;
    return [base = std::move(base), table, generate = std::move(generate)](
               const TemplateValues &values, double bankLevel, double riverLevel) -> std::optional<TemplateWaterLine> {
        P record = paramsOf(base, *table, values);
        if (!(bankLevel > record.bed_y) && !(riverLevel > record.bed_y))
            return std::nullopt;
        record.river_level = riverLevel > record.bed_y ? riverLevel - record.bed_y : 0.0;
        record.bank_water_level = bankLevel - record.bed_y;
        return generate(record).water_line;
    };
}

// Row builders. A job's row list is its groups joined by `cat`.
FieldDef real(const std::string &key, const QString &symbol, const QString &label, double min, double max, double step,
              int decimals);
FieldDef count(const std::string &key, const QString &symbol, const QString &label, int min, int max);
std::vector<FieldDef> cat(std::vector<FieldDef> first, const std::vector<FieldDef> &second);
// The water-table check and its elevation, shared by the slope and wall jobs.
std::vector<FieldDef> water();
// The slope and wall jobs' `enabled` rule: the water-table elevation only while the table is ticked.
bool waterEnabled(const std::string &key, const TemplateValues &values);

} // namespace tarvelo
