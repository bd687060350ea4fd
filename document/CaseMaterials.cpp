/*
 * Compares the soil values in a document's cases with those of its material library, and each
 * region's own values with its material's, and reports every mismatch as a row in words and
 * numbers. Rows hold case indices, region positions and material ids, which the resolving step
 * looks up again in its own copy of the document, so rows and document must belong together. The
 * reconcile functions join the two steps around a chooser and turn exceptions into an outcome. A
 * later library edit takes a separate path: the stored text of each case that is not open is
 * parsed, edited by key and written back only if all of that succeeded.
 */
#include "document/CaseMaterials.h"

#include "document/JsonDepth.h"
#include "document/MaterialJson.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJsonFields.h"

#include <QCoreApplication>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace tarvelo {

using json = nlohmann::json;
using json_fields::fromUtf8;
using json_fields::toUtf8;

namespace {

// The key is the JSON member read and the label is what a row's details show. The pore-water flag
// is not in this table because it is a boolean and goes by different keys in a material and in a
// region.
struct Field {
    const char *key;
    const char *label;
};

// The soil values compared, in the order their differences are told.
constexpr Field kFields[] = {{"unit_weight", "unit weight"}, {"c", "c"}, {"phi_deg", "phi"}};

// A soil value: a JSON number, else blank (NaN).
double num(const json &object, const char *key) {
    if (!object.is_object())
        return std::nan("");
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : std::nan("");
}

// For reading only: six significant digits are shown, while the comparisons use the full doubles.
QString numberText(double value) {
    return std::isnan(value) ? QStringLiteral("nan") : QString::number(value, 'g', 6);
}

// The library's and a case's value of one material agree within a part in 10^12 of the library's
// (at least 1e-12 absolute, so that zero and a rounding speck agree); two blanks agree.
bool caseValueDiffers(double library, double own) {
    if (std::isnan(library) && std::isnan(own))
        return false;
    // Written as a negated "within tolerance" because a comparison with NaN is false, so a blank
    // on just one side counts as a difference. For a library value of 20 the tolerance is 2e-11;
    // for 0 it is 1e-12, so 0 and 1e-13 agree.
    return !(std::fabs(library - own) <= 1e-12 * std::max(std::fabs(library), 1.0));
}

// A region's blank value is never a difference: the region then has nothing of its own to keep.
bool regionValueDiffers(double region, double material) {
    if (std::isnan(region))
        return false;
    // A number in the region against a blank in the material does count, since the NaN comparison
    // fails and is negated. The tolerance scales with the region's value here, not the material's.
    return !(std::fabs(region - material) <= 1e-12 * std::max(std::fabs(region), 1.0));
}

// A material without the flag counts as one whose pore water acts, so a missing flag and a stored
// true compare equal.
bool poreWaterOf(const json &material) {
    return material.value("pore_water_acts", true);
}

QString flagText(bool acts) {
    return acts ? QStringLiteral("acts") : QStringLiteral("off");
}

// An id that is a JSON integer within the range of an int; anything else is no id.
std::optional<int> integerId(const json &object, const char *key) {
    if (!object.is_object())
        return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    // A stored unsigned number is read as unsigned, so that a huge one cannot turn negative before
    // the range check. 3000000000 exceeds 2147483647 and gives no id instead of wrapping to
    // another material's; 5.0 is a floating-point number and was already turned away above.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        return value <= std::uint64_t(std::numeric_limits<int>::max()) ? std::optional<int>(int(value)) : std::nullopt;
    }
    const auto value = found->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

// The material a region refers to; -1 (Custom) when it names none that can be used.
int referenceOf(const json &region) {
    // A missing, fractional or out-of-range reference thus looks the same as a Custom region, and
    // regionRows passes over every negative one.
    return integerId(region, "material_id").value_or(-1);
}

// A material's "id", -1 when it has none; an id that is not a number throws.
int idOf(const json &material) {
    // Looser than integerId: a floating-point id is cut to an int, so 2.0 is id 2 here but no id
    // there.
    return material.value("id", -1);
}

// The materials of a list by id; a later entry of one id replaces an earlier one.
std::map<int, json> byId(const json &list) {
    // The map holds copies, so later changes to the list do not show in it; materialFor therefore
    // builds it anew on each call.
    std::map<int, json> materials;
    if (!list.is_array())
        return materials;
    for (const json &material : list) {
        if (const std::optional<int> id = integerId(material, "id"))
            materials[*id] = material;
    }
    return materials;
}

// The state's geometry.regions when that is a list, else null; for a state to read or to change.
template <typename Json> Json *regionsOf(Json &state) {
    // The pointer returned leads into state itself and is good only until the list or something
    // that holds it is replaced or moved. Callers take null to mean that there is nothing to do.
    if (!state.is_object())
        return nullptr;
    const auto geometry = state.find("geometry");
    if (geometry == state.end() || !geometry->is_object())
        return nullptr;
    const auto regions = geometry->find("regions");
    return regions != geometry->end() && regions->is_array() ? &*regions : nullptr;
}

json *stateOf(json &document, int caseIndex) {
    // Index -1 stands for a plain project JSON, which is its own state; any other index must name
    // an object in "cases" that has an object as its "state".
    if (caseIndex == -1)
        return &document;
    if (!document.is_object())
        return nullptr;
    const auto cases = document.find("cases");
    if (cases == document.end() || !cases->is_array() || caseIndex < 0 || caseIndex >= int(cases->size()))
        return nullptr;
    json &entry = (*cases)[std::size_t(caseIndex)];
    if (!entry.is_object())
        return nullptr;
    const auto state = entry.find("state");
    return state != entry.end() && state->is_object() ? &*state : nullptr;
}

// The member key of object; null when object is not an object or lacks it.
const json &memberOr(const json &object, const char *key) {
    // Static, so that the reference handed out for a missing member outlives the call. Being null,
    // it fails the callers' is_object and is_array checks, which lets lookups nest without a test
    // at each level.
    static const json absent;
    if (!object.is_object())
        return absent;
    const auto found = object.find(key);
    return found == object.end() ? absent : *found;
}

// The material a region of this state uses: the state's own entry first, then the library's.
std::optional<json> materialFor(const json &state, const json &document, int id) {
    // The same precedence as in regionRows, so a row is resolved against the material it was
    // compared with. The result is a copy and stays as it is while regions are rewritten.
    for (const json *list : {&state, &document}) {
        const std::map<int, json> materials = byId(memberOr(*list, "materials"));
        const auto found = materials.find(id);
        if (found != materials.end())
            return found->second;
    }
    return std::nullopt;
}

QString caseNameOf(const json &entry) {
    return fromUtf8(entry.value("name", std::string("Case")));
}

QString materialNameOf(const json &material) {
    return fromUtf8(material.value("name", std::string("Material")));
}

// The region takes the material's soil values that are numbers (a blank one leaves the region's
// own: a region's values are always numbers) and its pore-water flag.
void copyMaterialInto(json &region, const json &material) {
    for (const Field &field : kFields) {
        const auto value = material.find(field.key);
        if (value != material.end() && value->is_number())
            region[field.key] = *value;
    }
    // A region keeps the flag under another key than a material does, and it is always written, as
    // true when the material has none.
    region["pore_pressure_acts"] = poreWaterOf(material);
}

// Reaches every region on the material and leaves their references alone. A null list is accepted
// because callers pass one when a state has no regions or the row is not the open case's.
void setRegionCopies(json *regions, int materialId, const json &material) {
    if (!regions || !regions->is_array())
        return;
    for (json &region : *regions) {
        if (region.is_object() && referenceOf(region) == materialId)
            copyMaterialInto(region, material);
    }
}

void setRegionCopiesAt(json *regions, const std::vector<int> &indices, int materialId, const json &material,
                       int newId) {
    if (!regions || !regions->is_array())
        return;
    // The positions come from the case's list but are also applied to the open regions at the top
    // of the document, which may be shorter or differ. An index out of range, or a region that is
    // not on materialId, is skipped, not overwritten. A negative newId keeps the reference.
    for (int index : indices) {
        if (index < 0 || index >= int(regions->size()))
            continue;
        json &region = (*regions)[std::size_t(index)];
        if (!region.is_object() || referenceOf(region) != materialId)
            continue;
        copyMaterialInto(region, material);
        if (newId >= 0)
            region["material_id"] = newId;
    }
}

// Every region on materialId takes the material's values and then its id.
void moveRegionsTo(json *regions, int materialId, const json &material, int newId) {
    if (!regions || !regions->is_array())
        return;
    for (json &region : *regions) {
        if (region.is_object() && referenceOf(region) == materialId) {
            copyMaterialInto(region, material);
            region["material_id"] = newId;
        }
    }
}

// Adds one row for each group of regions that share a material and the same own values, where
// those values differ from the material's. Regions that are Custom, or whose material is in
// neither list, give no row.
void regionRows(const json &state, int caseIndex, const QString &caseName, const std::map<int, json> &library,
                std::vector<MaterialDifference> &rows) {
    const json *regions = regionsOf(state);
    if (!regions)
        return;
    const std::map<int, json> own = byId(memberOr(state, "materials"));
    // Regions of one material with the same own values share a row; a blank counts as equal to
    // another blank.
    using GroupKey = std::tuple<int, double, double, double>;
    // Holds positions in rows, not pointers, because a push_back may move the rows.
    std::map<GroupKey, std::size_t> groups;
    // NaN is neither less than nor equal to anything, which would break the ordering of the map,
    // so a blank is keyed as a number far outside real soil values.
    const auto keyed = [](double value) { return std::isnan(value) ? -1e300 : value; };
    for (std::size_t k = 0; k < regions->size(); ++k) {
        const json &region = (*regions)[k];
        if (!region.is_object())
            continue;
        const int id = referenceOf(region);
        if (id < 0)
            continue;
        // The case's own entry comes first: a region that follows its case's material gives no
        // region row even where that material differs from the library's, since the case row
        // already tells of it.
        auto material = own.find(id);
        if (material == own.end()) {
            material = library.find(id);
            if (material == library.end())
                continue;
        }
        // Only the soil values are compared. The region's pore-water flag makes no row by itself,
        // though resolving a row rewrites it.
        QStringList parts;
        for (const Field &field : kFields) {
            const double mine = num(region, field.key);
            const double theirs = num(material->second, field.key);
            if (regionValueDiffers(mine, theirs))
                parts << QStringLiteral("%1 %2 -> %3")
                             .arg(QString::fromLatin1(field.label), numberText(mine), numberText(theirs));
        }
        if (parts.isEmpty())
            continue;
        const double unitWeight = num(region, "unit_weight");
        const double c = num(region, "c");
        const double phi = num(region, "phi_deg");
        // A region without an id is shown by its position counted from 1, so the one at index 3 is
        // called 4.
        const int regionId = region.value("id", int(k) + 1);
        // Values are grouped exactly, without the tolerance: two regions on material 2 with 19, 5
        // and 30 share a row, while one with 19, a blank and 30 gets its own if its other values
        // differ from the material's.
        const GroupKey key{id, keyed(unitWeight), keyed(c), keyed(phi)};
        const auto group = groups.find(key);
        if (group != groups.end()) {
            rows[group->second].regionIndices.push_back(int(k));
            rows[group->second].regionIds.push_back(regionId);
            continue;
        }
        MaterialDifference row;
        row.caseIndex = caseIndex;
        row.caseName = caseName;
        row.materialId = id;
        row.materialName = materialNameOf(material->second);
        row.details = parts.join(QStringLiteral("; "));
        row.regionIndices = {int(k)};
        row.regionIds = {regionId};
        row.regionUnitWeight = unitWeight;
        row.regionCohesion = c;
        row.regionPhiDeg = phi;
        // Taken before the push_back, the size is the index the new row is about to get.
        groups[key] = rows.size();
        rows.push_back(row);
    }
}

// Compares each entry of a case's own list with the library entry of the same id. Details read
// from library to case, so library c 5 and case c 8 give "c 5 -> 8"; a region row reads from the
// region to its material instead. A difference in name alone makes no row.
void caseRows(const json &entry, int caseIndex, const std::map<int, json> &library,
              std::vector<MaterialDifference> &rows) {
    const json &state = memberOr(entry, "state");
    const json &list = memberOr(state, "materials");
    if (!state.is_object() || !list.is_array())
        return;
    const QString caseName = caseNameOf(entry);
    for (const json &material : list) {
        const std::optional<int> id = integerId(material, "id");
        if (!id)
            continue;
        MaterialDifference row;
        row.caseIndex = caseIndex;
        row.caseName = caseName;
        row.materialId = *id;
        row.materialName = materialNameOf(material);
        const auto found = library.find(*id);
        // Reported whatever its values are, as there is nothing to compare them with. The empty
        // regionIndices is what marks this and the row below as case rows when they are resolved.
        if (found == library.end()) {
            row.onlyInCase = true;
            row.details = QStringLiteral("only in this case: unit weight %1, c %2, phi %3, pore water %4")
                              .arg(numberText(num(material, "unit_weight")), numberText(num(material, "c")),
                                   numberText(num(material, "phi_deg")), flagText(poreWaterOf(material)));
            rows.push_back(row);
            continue;
        }
        const json &libraryMaterial = found->second;
        QStringList parts;
        for (const Field &field : kFields) {
            const double theirs = num(libraryMaterial, field.key);
            const double mine = num(material, field.key);
            if (caseValueDiffers(theirs, mine))
                parts << QStringLiteral("%1 %2 -> %3")
                             .arg(QString::fromLatin1(field.label), numberText(theirs), numberText(mine));
        }
        const bool libraryActs = poreWaterOf(libraryMaterial);
        const bool caseActs = poreWaterOf(material);
        if (libraryActs != caseActs)
            parts << QStringLiteral("pore water %1 -> %2").arg(flagText(libraryActs), flagText(caseActs));
        if (parts.isEmpty())
            continue;
        row.details = parts.join(QStringLiteral("; "));
        rows.push_back(row);
    }
}

// One more than the largest id of the library and of every case's own list, and at least 1.
int nextFreeId(const json &document) {
    // Starting from 0 makes 1 the first id given and ignores negative ones. The case lists count
    // as well, because new materials are added to them too: library ids 1 and 3 with a case's own
    // 7 give 8.
    int largest = 0;
    const auto scan = [&largest](const json &list) {
        if (!list.is_array())
            return;
        for (const json &material : list) {
            if (const std::optional<int> id = integerId(material, "id"))
                largest = std::max(largest, *id);
        }
    };
    scan(memberOr(document, "materials"));
    const json &cases = memberOr(document, "cases");
    if (cases.is_array()) {
        for (const json &entry : cases)
            scan(memberOr(memberOr(entry, "state"), "materials"));
    }
    return largest + 1;
}

// JSON has no NaN, so a blank is stored as null, which num reads back as blank.
json withNumberOrNull(double value) {
    return std::isnan(value) ? json(nullptr) : json(value);
}

// Carries the stored state of every case but the open one through edit; a state that does not
// read or whose layout makes the edit throw keeps its text.
template <typename Edit> OtherCasesEdit editOtherCases(ProjectDocument &document, const Edit &edit) {
    OtherCasesEdit outcome;
    std::vector<AnalysisCase> &cases = document.editCases();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        if (int(k) == document.openCaseIndex())
            continue;
        try {
            // The edit works on a parsed copy and the stored text is replaced only once dump has
            // returned, so an edit that throws halfway leaves no trace. The strict handler makes
            // dump throw on invalid UTF-8 instead of altering the text.
            json state = json_depth::parseLimited(cases[k].state);
            edit(state);
            cases[k].state = state.dump(-1, ' ', false, json::error_handler_t::strict);
            // Counts each state that was read, edited and written back, even when the edit found
            // nothing in it to change.
            ++outcome.reached;
        } catch (const std::exception &) {
            outcome.unchanged << cases[k].name;
        }
    }
    return outcome;
}

} // namespace

std::vector<MaterialDifference> findMaterialDifferences(const json &document) {
    std::vector<MaterialDifference> rows;
    if (!document.is_object())
        return rows;
    const auto materials = document.find("materials");
    // Without a library list there is nothing to compare with, so no rows result even when a case
    // lists materials of its own.
    if (materials == document.end() || !materials->is_array())
        return rows;
    const std::map<int, json> library = byId(*materials);
    const auto cases = document.find("cases");
    if (cases == document.end() || !cases->is_array()) {
        // A plain project's own list serves as the library, so only its regions can differ.
        regionRows(document, -1, QStringLiteral("Case 1"), library, rows);
        return rows;
    }
    for (std::size_t k = 0; k < cases->size(); ++k) {
        if ((*cases)[k].is_object())
            caseRows((*cases)[k], int(k), library, rows);
    }
    for (std::size_t k = 0; k < cases->size(); ++k) {
        const json &entry = (*cases)[k];
        if (!entry.is_object())
            continue;
        const json &state = memberOr(entry, "state");
        if (state.is_object())
            regionRows(state, int(k), caseNameOf(entry), library, rows);
    }
    return rows;
}

json resolveMaterialDifferences(const json &document, const std::vector<MaterialDifference> &rows,
                                const std::vector<MaterialChoice> &choices) {
    json resolved = document;
    // Worked out once and then counted up by hand, because the new materials are not listed
    // anywhere until the end.
    int nextId = nextFreeId(resolved);
    const int openCase = resolved.is_object() ? resolved.value("current_case", 0) : 0;
    std::vector<json> newMaterials;
    const auto choiceOf = [&](std::size_t k) {
        if (rows[k].onlyInCase)
            return MaterialChoice::KeepAsNewMaterial;
        return k < choices.size() ? choices[k] : MaterialChoice::UseLibraryValues;
    };
    // The open case's regions also stand at the top of the document; they change with the case's.
    const auto openRegionsFor = [&](const MaterialDifference &row) -> json * {
        // With index -1 the state is the document itself, so its regions are already the top ones
        // and there is no second copy to keep in step.
        return row.caseIndex >= 0 && row.caseIndex == openCase ? regionsOf(resolved) : nullptr;
    };

    // Region rows must come before case rows. Say the library has c 5 for material 2, the case 8
    // and region 4 has 12, and both rows are kept with 20 the next free id: region 4 moves to
    // material 20 with c 12, then the other regions on 2 move to 21 with c 8. The other way round,
    // region 4 would already have left material 2, and setRegionCopiesAt would skip it.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const MaterialDifference &row = rows[k];
        if (row.regionIndices.empty())
            continue;
        json *state = stateOf(resolved, row.caseIndex);
        json *regions = state ? regionsOf(*state) : nullptr;
        if (!regions)
            continue;
        const std::optional<json> reference = materialFor(*state, resolved, row.materialId);
        if (!reference)
            continue;
        json *openRegions = openRegionsFor(row);
        if (choiceOf(k) == MaterialChoice::UseLibraryValues) {
            // The library choice gives a region the values of the material it uses, which may be
            // the case's own entry. If that entry also has a case row set to the library, the
            // second loop then brings the region to the library's values.
            setRegionCopiesAt(regions, row.regionIndices, row.materialId, *reference, -1);
            setRegionCopiesAt(openRegions, row.regionIndices, row.materialId, *reference, -1);
            continue;
        }
        // Starting from the referenced material carries over its colour, pore-water flag and other
        // members; only the id, the name and the three soil values are the region's.
        json material = *reference;
        material["id"] = nextId;
        material["name"] = toUtf8(newMaterialName(row));
        material["unit_weight"] = withNumberOrNull(row.regionUnitWeight);
        material["c"] = withNumberOrNull(row.regionCohesion);
        material["phi_deg"] = withNumberOrNull(row.regionPhiDeg);
        setRegionCopiesAt(regions, row.regionIndices, row.materialId, material, nextId);
        setRegionCopiesAt(openRegions, row.regionIndices, row.materialId, material, nextId);
        newMaterials.push_back(material);
        ++nextId;
    }

    for (std::size_t k = 0; k < rows.size(); ++k) {
        const MaterialDifference &row = rows[k];
        if (!row.regionIndices.empty() || row.caseIndex < 0)
            continue;
        json *state = stateOf(resolved, row.caseIndex);
        if (!state)
            continue;
        const auto list = state->find("materials");
        if (list == state->end() || !list->is_array())
            continue;
        // The last entry of a repeated id is taken, as in byId. The pointer stays good because no
        // list grows before the final loop.
        json *caseMaterial = nullptr;
        for (json &material : *list) {
            if (material.is_object() && idOf(material) == row.materialId)
                caseMaterial = &material;
        }
        if (!caseMaterial)
            continue;
        json *regions = regionsOf(*state);
        json *openRegions = openRegionsFor(row);
        if (choiceOf(k) == MaterialChoice::UseLibraryValues) {
            const json &library = memberOr(resolved, "materials");
            if (!library.is_array())
                continue;
            for (const json &material : library) {
                if (idOf(material) != row.materialId)
                    continue;
                for (const char *key : {"unit_weight", "c", "phi_deg", "pore_water_acts"}) {
                    // The check is needed because operator[] on a const object requires the key to
                    // be there. A null in the library is copied too and blanks the case's entry,
                    // whereas the regions take numbers only.
                    if (material.contains(key))
                        (*caseMaterial)[key] = material[key];
                }
                setRegionCopies(regions, row.materialId, material);
                setRegionCopies(openRegions, row.materialId, material);
            }
            continue;
        }
        json material = *caseMaterial;
        material["id"] = nextId;
        material["name"] = toUtf8(newMaterialName(row));
        // Every region still on the material moves, not a list of positions. Those that a region
        // row gave a new material no longer refer to this id and keep it.
        moveRegionsTo(regions, row.materialId, material, nextId);
        moveRegionsTo(openRegions, row.materialId, material, nextId);
        newMaterials.push_back(material);
        ++nextId;
    }

    // The library and every case list the new materials, so that switching cases keeps them.
    for (const json &material : newMaterials) {
        resolved["materials"].push_back(material);
        const auto cases = resolved.find("cases");
        if (cases == resolved.end() || !cases->is_array())
            continue;
        for (json &entry : *cases) {
            if (!entry.is_object())
                continue;
            const auto state = entry.find("state");
            // A state without a list of its own is not given one.
            if (state != entry.end() && state->is_object() && state->contains("materials"))
                (*state)["materials"].push_back(material);
        }
    }
    return resolved;
}

QString newMaterialName(const MaterialDifference &row) {
    if (row.regionIndices.empty())
        return QStringLiteral("%1 (%2)").arg(row.materialName, row.caseName);
    QStringList ids;
    for (int id : row.regionIds)
        ids << QString::number(id);
    const QString regions =
        (ids.size() == 1 ? QStringLiteral("region ") : QStringLiteral("regions ")) + ids.join(QStringLiteral(", "));
    // The three texts are filled in by one arg call, so a "%1" inside a material or case name is
    // not taken for a placeholder.
    return QStringLiteral("%1 (%2, %3)").arg(row.materialName, row.caseName, regions);
}

void applyMaterialToCaseState(json &state, const json &material) {
    // A material without an id must stop here: idOf would make it -1, and the values would be
    // written into every Custom region.
    if (!state.is_object() || !material.is_object() || !material.contains("id"))
        return;
    const int id = idOf(material);
    const auto list = state.find("materials");
    if (list != state.end() && list->is_array()) {
        for (json &entry : *list) {
            if (!entry.is_object() || idOf(entry) != id)
                continue;
            // The colour is not carried: a case takes the library's colours when it is opened.
            for (const char *key : {"name", "unit_weight", "c", "phi_deg", "pore_water_acts"}) {
                if (material.contains(key))
                    entry[key] = material[key];
            }
        }
    }
    // Done even when the case has no entry of that id, since its regions may refer to the
    // library's material.
    setRegionCopies(regionsOf(state), id, material);
}

void relinkMaterialInCaseState(json &state, int fromId, int toId) {
    if (!state.is_object() || fromId == toId)
        return;
    if (json *regions = regionsOf(state)) {
        for (json &region : *regions) {
            // Any negative toId is stored as -1. Only the reference changes, so a region that
            // becomes Custom keeps the soil values it had.
            if (region.is_object() && referenceOf(region) == fromId)
                region["material_id"] = toId >= 0 ? toId : -1;
        }
    }
    const auto list = state.find("materials");
    if (list == state.end() || !list->is_array())
        return;
    // Counted by index because erase shifts the later entries and would invalidate a range loop;
    // the function returns right after erasing.
    for (std::size_t k = 0; k < list->size(); ++k) {
        json &entry = (*list)[k];
        if (!entry.is_object() || idOf(entry) != fromId)
            continue;
        if (toId >= 0) {
            entry["id"] = toId;
        } else {
            list->erase(k);
            return;
        }
    }
}

QString OtherCasesEdit::statusText() const {
    if (unchanged.isEmpty())
        return {};
    return QCoreApplication::translate("tarvelo::CaseMaterials",
                                       "The material edit could not reach %1: the stored state does not read.")
        .arg(unchanged.join(QStringLiteral(", ")));
}

OtherCasesEdit propagateMaterialToOtherCases(ProjectDocument &document, const Material &material) {
    const json object = materialToJson(material.id, material.name, material.unitWeight, material.c, material.phi,
                                       material.poreWater, material.colour);
    // Capturing object by reference is sound because editOtherCases runs the edit on every case
    // before it returns.
    return editOtherCases(document, [&object](json &state) { applyMaterialToCaseState(state, object); });
}

OtherCasesEdit relinkMaterialInOtherCases(ProjectDocument &document, int fromId, int toId) {
    return editOtherCases(document, [fromId, toId](json &state) { relinkMaterialInCaseState(state, fromId, toId); });
}

namespace {

// Leaves text empty; reconcileCaseMaterials fills in the text it was given.
CaseMaterialsAtOpen failedCheck(const std::exception &error) {
    CaseMaterialsAtOpen result;
    result.outcome = CaseMaterialsAtOpen::Failed;
    result.failure = QCoreApplication::translate("tarvelo::CaseMaterials",
                                                 "The material values of the cases could not be checked against "
                                                 "the library (%1), so they stay as the file has them.")
                         .arg(QString::fromUtf8(error.what()));
    return result;
}

} // namespace

CaseMaterialsAtOpen reconcileCaseMaterialsInDocument(json &document, const MaterialChooser &choose) {
    CaseMaterialsAtOpen result;
    try {
        const std::vector<MaterialDifference> rows = findMaterialDifferences(document);
        if (rows.empty())
            return result;
        // Asked only when there is at least one row, so a document without differences never
        // brings up a question. A std::exception thrown by the chooser also ends as Failed.
        const std::optional<std::vector<MaterialChoice>> choices = choose(rows);
        if (!choices) {
            result.outcome = CaseMaterialsAtOpen::Declined;
            return result;
        }
        // The resolved copy is complete before it is assigned, so an exception while resolving
        // leaves document as it was.
        document = resolveMaterialDifferences(document, rows, *choices);
        result.outcome = CaseMaterialsAtOpen::Resolved;
        result.resolvedCount = int(rows.size());
    } catch (const std::exception &error) {
        return failedCheck(error);
    }
    return result;
}

CaseMaterialsAtOpen reconcileCaseMaterials(const std::string &documentText, const MaterialChooser &choose) {
    CaseMaterialsAtOpen result;
    try {
        json document = json_depth::parseLimited(documentText);
        // This call catches its own exceptions, so the try here serves the parsing before it and
        // the dump after it. A dump that throws turns Resolved into Failed.
        result = reconcileCaseMaterialsInDocument(document, choose);
        if (result.outcome == CaseMaterialsAtOpen::Resolved)
            result.text = document.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const std::exception &error) {
        result = failedCheck(error);
    }
    // Decided last, so that a failure after resolving also falls back to the original text;
    // Declined carries it as well.
    if (result.outcome != CaseMaterialsAtOpen::Resolved)
        result.text = documentText;
    return result;
}

} // namespace tarvelo
