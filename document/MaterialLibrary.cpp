/*
 * Resolves the integer reference of a region into a material, a label or soil values. The list
 * regionMaterialIds runs parallel to regions and may be shorter, so a missing entry reads as
 * Custom and is filled in before it is written. Regions hold copies of the soil values, so a
 * changed material has to be copied again to reach them. The other cases exist as JSON text, which
 * copyRegionSoilToOtherCases edits without loading it into a ProjectState.
 */
#include "document/MaterialLibrary.h"

#include "document/ProjectJsonFields.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace tarvelo {

using json = nlohmann::json;

// QT_TRANSLATE_NOOP only marks a text for translation; the array holds the source text, so code
// that shows a row has to translate it in the "Materials" context.
const std::array<StartingMaterial, 12> kStartingLibrary = {{
    {QT_TRANSLATE_NOOP("Materials", "Embankment fill (compacted)"), 19, 10, 30, false,
     QT_TRANSLATE_NOOP("Materials", "compacted fill")},
    {QT_TRANSLATE_NOOP("Materials", "Laterite (compacted)"), 20, 15, 32, false,
     QT_TRANSLATE_NOOP("Materials", "compacted laterite")},
    {QT_TRANSLATE_NOOP("Materials", "Sand, loose"), 18, 0, 28, false, ""},
    {QT_TRANSLATE_NOOP("Materials", "Sand, medium dense"), 19, 0, 32, false, ""},
    {QT_TRANSLATE_NOOP("Materials", "Silty sand"), 18.5, 5, 28, false, ""},
    {QT_TRANSLATE_NOOP("Materials", "Gravel / rockfill"), 20, 0, 38, false, ""},
    {QT_TRANSLATE_NOOP("Materials", "Soft clay (undrained)"), 16, 15, 0, true,
     QT_TRANSLATE_NOOP("Materials", "e.g. Bangkok soft clay")},
    {QT_TRANSLATE_NOOP("Materials", "Medium clay (undrained)"), 17.5, 30, 0, true, ""},
    {QT_TRANSLATE_NOOP("Materials", "Stiff clay (undrained)"), 19, 75, 0, true, ""},
    {QT_TRANSLATE_NOOP("Materials", "Stiff clay (effective)"), 19, 10, 25, false,
     QT_TRANSLATE_NOOP("Materials", "long term")},
    {QT_TRANSLATE_NOOP("Materials", "Weathered rock"), 21, 30, 35, false, ""},
    {QT_TRANSLATE_NOOP("Materials", "Riprap"), 21, 0, 40, false, QT_TRANSLATE_NOOP("Materials", "bank protection")},
}};

// Ids 3, 7 and 5 give 8: gaps are not filled, but once the material with the largest id is gone,
// its number is handed out again.
int nextMaterialId(const std::vector<Material> &materials) {
    int largest = 0;
    for (const Material &material : materials)
        largest = std::max(largest, material.id);
    return largest + 1;
}

QString materialShownName(const QString &name, int id) {
    if (!name.trimmed().isEmpty())
        return name;
    return QCoreApplication::translate("Materials", "(no name, ID %1)").arg(id);
}

// The two reserved references are tested before the library, so a material whose id was -1 or -2
// would not be found by name here.
QString referenceShownName(const std::vector<Material> &materials, int reference) {
    if (reference == kCustomMaterial)
        return QCoreApplication::translate("Materials", "Custom");
    if (reference == kNoSoil)
        return QCoreApplication::translate("Materials", "No soil");
    if (const Material *material = findMaterial(materials, reference))
        return material->name;
    return QCoreApplication::translate("Materials", "material %1").arg(reference);
}

// The pointer leads into the vector itself, so it must not be kept across an insertion or removal.
// With duplicate ids the first material wins.
const Material *findMaterial(const std::vector<Material> &materials, int id) {
    const auto found =
        std::find_if(materials.begin(), materials.end(), [id](const Material &material) { return material.id == id; });
    return found == materials.end() ? nullptr : &*found;
}

int regionMaterialId(const ProjectState &state, int regionIndex) {
    if (regionIndex < 0 || regionIndex >= int(state.regionMaterialIds.size()))
        return kCustomMaterial;
    return state.regionMaterialIds[std::size_t(regionIndex)];
}

namespace {

// A region takes only the values a material has: an unset one leaves the region's own, so that a
// region's soil values are always numbers.
void copySetValues(slope_stability::Region &region, const Material &material) {
    // NaN marks a blank and compares unequal even to itself, hence isnan. A material with unit
    // weight 19, blank c and phi 30 changes two values and leaves the region's c.
    if (!std::isnan(material.unitWeight))
        region.unit_weight = material.unitWeight;
    if (!std::isnan(material.c))
        region.c = material.c;
    if (!std::isnan(material.phi))
        region.phi_deg = material.phi;
}

} // namespace

void applyMaterialToRegion(ProjectState &state, int regionIndex, int reference) {
    if (regionIndex < 0 || regionIndex >= int(state.regions.size()))
        return;
    // The list grows to one entry per region, not just up to this one: with 5 regions, 2 entries
    // and index 3, entries 2 to 4 become Custom and entry 3 is then set.
    if (regionIndex >= int(state.regionMaterialIds.size()))
        state.regionMaterialIds.resize(state.regions.size(), kCustomMaterial);
    state.regionMaterialIds[std::size_t(regionIndex)] = reference;
    if (reference == kCustomMaterial)
        return;
    // The reference is already stored at this point, so No soil or an id without a material stays
    // recorded even though no values are copied.
    const Material *material = findMaterial(state.materials, reference);
    if (!material)
        return;
    slope_stability::Region &region = state.regions[std::size_t(regionIndex)];
    copySetValues(region, *material);
    // Unlike the soil values, the flag has no blank state, so it replaces the region's own every
    // time.
    region.pore_pressure_acts = material->poreWater;
}

void copyMaterialToLinkedRegions(ProjectState &state, const Material &material) {
    // Regions past the end of the shorter list have no reference, count as Custom and so cannot be
    // linked to a material.
    const std::size_t count = std::min(state.regions.size(), state.regionMaterialIds.size());
    for (std::size_t k = 0; k < count; ++k) {
        if (state.regionMaterialIds[k] == material.id)
            copySetValues(state.regions[k], material);
    }
}

// Each case is edited as a parsed copy whose text is stored last, so one that fails keeps its old
// text and does not stop the others. Writing and parsing `open` happens outside the try: a failure
// there reaches the caller before any case has changed.
std::vector<CaseRegionSoil> copyRegionSoilToOtherCases(std::vector<AnalysisCase> &cases, int openIndex,
                                                       const ProjectState &open, int regionIndex) {
    std::vector<CaseRegionSoil> outcomes(cases.size());
    // The source is the region as the project JSON writes it, so that every case holds the same keys.
    const json openProject = json::parse(projectToJsonString(open));
    const json &openRegions = openProject.at("geometry").at("regions");
    const bool haveSource = regionIndex >= 0 && std::size_t(regionIndex) < openRegions.size();
    static const char *const kSoilKeys[] = {"material_id", "unit_weight", "c", "phi_deg", "pore_pressure_acts"};
    for (std::size_t k = 0; k < cases.size(); ++k) {
        CaseRegionSoil &outcome = outcomes[k];
        if (int(k) == openIndex) {
            outcome.outcome = CaseRegionSoil::Open;
            continue;
        }
        if (!haveSource)
            continue;
        try {
            json state = json::parse(cases[k].state);
            // The text has parsed, so Unreadable no longer fits; each continue below leaves the
            // case as NotLaidOut.
            outcome.outcome = CaseRegionSoil::NotLaidOut;
            if (!state.is_object())
                continue;
            const auto geometry = state.find("geometry");
            if (geometry == state.end() || !geometry->is_object())
                continue;
            const auto regions = geometry->find("regions");
            if (regions == geometry->end() || !regions->is_array() || std::size_t(regionIndex) >= regions->size())
                continue;
            const json &source = openRegions[std::size_t(regionIndex)];
            json &target = (*regions)[std::size_t(regionIndex)];
            if (!target.is_object())
                continue;
            const auto previous = target.find("material_id");
            // A missing material_id counts as Custom. One that is null or a text makes get throw,
            // and the case ends as Unreadable.
            const int previousId = previous == target.end() ? kCustomMaterial : previous->get<int>();
            for (const char *key : kSoilKeys) {
                const auto value = source.find(key);
                if (value != source.end())
                    target[key] = *value;
                else
                    target.erase(key);
            }
            // The strict handler throws on invalid UTF-8 instead of replacing it, and the
            // assignment happens only once dump has returned.
            cases[k].state = state.dump(-1, ' ', false, json::error_handler_t::strict);
            outcome.outcome = CaseRegionSoil::Copied;
            outcome.previousMaterialId = previousId;
        } catch (const std::exception &) {
            // A state that cannot be read or edited keeps its text.
            outcome = CaseRegionSoil{};
        }
    }
    return outcomes;
}

} // namespace tarvelo
