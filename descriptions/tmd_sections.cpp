// The section readers of a model description: geometry, materials, seismic pairs, assumptions,
// water, loads, reinforcement and cases.
#include "descriptions/tmd_reader_internal.h"
#include "document/QuantityLimits.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvelo::tmd {

namespace {

// Retired template names, each with its successor. readTemplate looks here before the job list, so
// that an old name gets a pointer to the new one and not the general message. The table is built
// on the first call and shared afterwards.
const std::vector<std::pair<std::string, std::string>> &replaced() {
    static const std::vector<std::pair<std::string, std::string>> table{
        {"River bank (piles + rock facing)", "River bank (piles A-B)"},
        {"River bank (gabion wall)", "River bank (gabion on piles)"},
    };
    return table;
}

// Keys for remarks. The rfind with position 0 is a "starts with" test: "x_source" passes, while
// "max_y" does not, although it contains "x_".
bool alwaysAllowed(const std::string &key) {
    return key == "note" || key == "notes" || key == "comment" || key.rfind("x_", 0) == 0;
}

std::string inQuotes(const std::string &text) {
    return "\"" + text + "\"";
}

// The entries of a list that are read: a list over its cap is reported and only its head read.
std::size_t readCount(const Json &list, std::size_t cap) {
    return std::min(list.size(), cap);
}

// The one walk of every list of entries: the member `key` of `owner` must be a list of at most
// `cap` entries (Reader::array), `checkList` sees the list before its entries, and each of the
// first `cap` entries that is an object goes to `each` with its path and position; any other entry
// is reported and skipped. Returns the list, null when it is absent or not a list.
template <typename CheckList, typename Each>
const Json *eachEntry(Reader &reader, const Json &owner, const std::string &path, const std::string &key, bool required,
                      std::size_t cap, CheckList &&checkList, Each &&each) {
    const Json *list = reader.array(owner, path, key, required, cap);
    if (!list)
        return nullptr;
    // Running the list check first puts issues about the list as a whole ahead of those about its
    // entries.
    checkList(*list);
    const std::string listPath = Reader::join(path, key);
    // The index is the position in the file's list, skipped entries included, so the paths in
    // messages point at the entry the user wrote.
    for (std::size_t i = 0; i < readCount(*list, cap); ++i) {
        const std::string entryPath = Reader::at(listPath, i);
        if (const Json *entry = reader.object((*list)[i], entryPath))
            each(*entry, entryPath, i);
    }
    return list;
}

// The form for lists that need no check of their own: it passes a check that does nothing. The
// compiler tells the two forms apart by their number of arguments, seven here and eight above.
template <typename Each>
const Json *eachEntry(Reader &reader, const Json &owner, const std::string &path, const std::string &key, bool required,
                      std::size_t cap, Each &&each) {
    return eachEntry(
        reader, owner, path, key, required, cap, [](const Json &) {}, std::forward<Each>(each));
}

struct Point {
    double x = 0.0;
    double y = 0.0;
};

} // namespace

// ---- geometry --------------------------------------------------------------------------------

void Reader::readTemplate(const Json &geometry) {
    onlyKeys(geometry, "geometry", {"template", "params"});
    const std::optional<std::string> name = text(geometry, "geometry", "template", true, true);
    if (!name)
        return;
    for (const auto &[retired, successor] : replaced()) {
        if (*name == retired) {
            error("geometry.template", inQuotes(retired) + " was replaced by " + inQuotes(successor) +
                                           ", a section of its own with values of its own (see its params)");
            return;
        }
    }
    const std::vector<std::string> &jobs = tmdJobTypes();
    const auto found = std::find(jobs.begin(), jobs.end(), *name);
    if (found == jobs.end()) {
        std::string names;
        for (const std::string &job : jobs)
            names += (names.empty() ? "" : ", ") + inQuotes(job);
        error("geometry.template", inQuotes(*name) + " is not a Job type of File > New from template (" + names + ")");
        return;
    }
    // Set only once the name is a known job type. readMaterials makes "materials" optional on the
    // strength of this flag, so the template has to be read before the materials. The job index is
    // the position in tmdJobTypes(), and the same number selects the list of fields below.
    description.usesTemplate = true;
    description.templateName = *name;
    description.jobIndex = static_cast<int>(found - jobs.begin());
    if (!geometry.contains("params"))
        return;
    const Json *params = object(geometry["params"], "geometry.params");
    if (!params)
        return;
    const std::vector<std::string> &fields = tmdTemplateFields(description.jobIndex);
    for (auto it = params->begin(); it != params->end(); ++it) {
        const std::string &key = it.key();
        // Remarks are passed over before the field and type checks, so they may hold text, and
        // they do not reach description.params.
        if (alwaysAllowed(key))
            continue;
        const std::string path = "geometry.params." + key;
        // Only the kind of value is checked here. Whether it suits the editor, in range, decimals
        // and boolean against number, is found out later by fillTemplateFields, which has the
        // widgets at hand.
        if (std::find(fields.begin(), fields.end(), key) == fields.end())
            error(path, "not a value of " + inQuotes(description.templateName));
        else if (!it->is_number() && !it->is_boolean())
            error(path, "must be a number (or true / false)");
        else
            description.params.emplace_back(key, *it);
    }
}

// Reads the sketched form of the geometry: the surface as a chain of runs from the crest down, and
// the layers from the top down. The two halves are read independently, so a fault in one does not
// hide those in the other. The layers get only name and thickness here; readMaterials adds unit
// weight, c and phi.
void Reader::readSurface(const Json &root) {
    description.sketch.origin = "ai";
    // Both absences are reported up front, each message naming the partner key. The contains tests
    // further down then skip an absent half, so it is not reported a second time.
    if (!root.contains("surface"))
        error("surface", "missing (the ground surface, with \"layers\")");
    if (!root.contains("layers"))
        error("layers", "missing (the soil layers, with \"surface\")");
    if (root.contains("surface")) {
        if (const Json *surface = object(root["surface"], "surface")) {
            onlyKeys(*surface, "surface", {"segments"});
            int slopes = 0;
            const Json *segments = eachEntry(
                *this, *surface, "surface", "segments", true, kTmdMaxEntries,
                [&](const Json &run, const std::string &path, std::size_t) {
                    onlyKeys(run, path, {"length", "drop"});
                    // The length must be greater than zero, whereas the drop is read without a
                    // lower bound: a negative one gets through to the test below, whose message
                    // explains the direction of entry better than a plain range error would.
                    const auto length = coordinate(run, path, "length", true, 0.0, true);
                    const auto drop = coordinate(run, path, "drop", true);
                    if (!length || !drop)
                        return;
                    if (*drop < 0) {
                        error(join(path, "drop"),
                              "a rise: the ground is entered from the crest down to the toe, falling to the right");
                        return;
                    }
                    description.sketch.surface.push_back({*length, *drop});
                    // Level runs do not count as slopes. Drops of 0, 4, 0, 3 and 0 are five runs
                    // but two slopes, which is within the limit of three.
                    if (*drop > 0)
                        ++slopes;
                });
            // Null means that the list was absent or not a list, which has been reported already;
            // the checks on its content would add nothing.
            if (segments) {
                if (segments->empty())
                    error("surface.segments", "empty");
                if (slopes > 3)
                    error("surface.segments", std::to_string(slopes) + " slopes: this reader takes three at most");
            }
        }
    }
    if (root.contains("layers")) {
        eachEntry(
            *this, root, "", "layers", true, kTmdMaxEntries,
            [&](const Json &layers) {
                // The count is of the entries as written, so faulty ones that are not stored count
                // towards the six as well. The entries are read even when there are too many, and
                // can add issues of their own.
                if (layers.empty())
                    error("layers", "empty");
                else if (layers.size() > 6)
                    error("layers", std::to_string(layers.size()) + " layers: this reader takes six at most");
            },
            [&](const Json &entry, const std::string &path, std::size_t i) {
                onlyKeys(entry, path, {"material", "thickness"});
                const auto material = text(entry, path, "material", true, true);
                const auto thickness = coordinate(entry, path, "thickness", true, 0.0, true);
                if (!material || !thickness)
                    return;
                slope_stability::SketchLayer layer;
                // Ids number the stored layers from 1 without gaps. If the file's second layer is
                // faulty, its third gets id 2, while layerPositions keeps its index in the file, 2
                // counted from zero.
                layer.id = static_cast<int>(description.sketch.layers.size()) + 1;
                layer.name = *material;
                layer.thickness = *thickness;
                // The first layer stored is marked as the top one, so the order of the list
                // matters.
                layer.top = description.sketch.layers.empty();
                description.sketch.layers.push_back(layer);
                // The sketch layers, layerMaterials and layerPositions run in parallel: each
                // stored layer adds one element to all three. readMaterials pairs them by index,
                // so a change that skips one of these pushes would give layers the wrong soil.
                description.layerMaterials.push_back(*material);
                layerPositions.push_back(i);
            });
    }
}

// ---- materials, seismic pairs, assumptions ----------------------------------------------------

void Reader::readMaterials(const Json &root) {
    // The set lives outside the callback so that uniqueName can compare each entry with the names
    // before it. The other readers with named entries do the same, each with a set of its own, so
    // a material and a load may share a name.
    std::set<std::string> names;
    // A template description may leave the materials out; a sketched one needs them, since its
    // layers take their values from here.
    const Json *list = eachEntry(*this, root, "", "materials", !description.usesTemplate, kTmdMaxEntries,
                                 [&](const Json &entry, const std::string &path, std::size_t) {
                                     onlyKeys(entry, path, {"name", "unit_weight", "c", "phi"});
                                     const std::string name = uniqueName(entry, path, names);
                                     // The last argument makes the lower bound exclusive: a unit
                                     // weight of 0 is refused, but c = 0 passes in the next call,
                                     // which leaves that argument out.
                                     const auto unitWeight = number(entry, path, "unit_weight", true, 0.0, 100.0, true);
                                     const auto c = number(entry, path, "c", true, 0.0, 1000000.0);
                                     const auto phi = number(entry, path, "phi", true, limits::frictionAngle.min,
                                                             limits::frictionAngle.max);
                                     // All four values are read before this test, so one entry can
                                     // report several faults at once, and an incomplete material
                                     // is not stored.
                                     if (!name.empty() && unitWeight && c && phi)
                                         description.materials.push_back({name, *unitWeight, *c, *phi});
                                 });
    // Without a list every layer would be reported as having no material, which would bury the one
    // issue that matters.
    if (!list)
        return;
    // Gives each sketched layer the values of its material, so the surface and layers must have
    // been read before. With a template there are no sketched layers and the loop does nothing.
    auto &layers = description.sketch.layers;
    for (std::size_t k = 0; k < description.layerMaterials.size() && k < layers.size(); ++k) {
        const auto found =
            std::find_if(description.materials.begin(), description.materials.end(),
                         [&](const TmdMaterial &material) { return material.name == description.layerMaterials[k]; });
        if (found == description.materials.end()) {
            // The message needs the position in the file, not the one among the stored layers. If
            // the file's layers[1] was dropped, stored layer 1 is reported as layers[2].
            const std::size_t position = k < layerPositions.size() ? layerPositions[k] : k;
            error(join(at("layers", position), "material"),
                  inQuotes(description.layerMaterials[k]) + " is not in \"materials\"");
            continue;
        }
        layers[k].unit_weight = found->unit_weight;
        layers[k].c = found->c;
        layers[k].phi = found->phi;
    }
}

void Reader::readSeismic(const Json &root) {
    std::set<std::string> names;
    eachEntry(*this, root, "", "seismic", false, kTmdMaxEntries,
              [&](const Json &entry, const std::string &path, std::size_t) {
                  onlyKeys(entry, path, {"name", "kh", "kv"});
                  const std::string name = uniqueName(entry, path, names);
                  const auto kh =
                      number(entry, path, "kh", true, limits::seismicCoefficient.min, limits::seismicCoefficient.max);
                  const auto kv =
                      number(entry, path, "kv", false, limits::seismicCoefficient.min, limits::seismicCoefficient.max);
                  // The vertical coefficient is optional: an entry with only a name and kh is
                  // stored with kv = 0.0.
                  if (kh && !name.empty())
                      description.seismic.push_back({name, *kh, kv.value_or(0.0)});
              });
}

void Reader::readAssumptions(const Json &root) {
    std::set<std::string> ids;
    eachEntry(
        *this, root, "", "assumptions", false, kTmdMaxEntries,
        [&](const Json &entry, const std::string &path, std::size_t) {
            onlyKeys(entry, path, {"id", "text", "source"});
            const auto id = text(entry, path, "id", true, true);
            const auto said = text(entry, path, "text", true);
            const auto source = text(entry, path, "source", false);
            if (!id || !said)
                return;
            // The insert both tests and records the id. It comes before the source check, so an
            // entry refused for its source still occupies its id, and a later entry with that id
            // is reported as a repeat.
            if (!ids.insert(*id).second) {
                error(join(path, "id"), inQuotes(*id) + " is used twice");
                return;
            }
            // An absent source and a faulty one both come back empty; contains tells them apart,
            // so that a faulty one does not pass as "no source given".
            if (entry.contains("source") && !source)
                return; // not text: already reported
            if (source && *source != "drawing" && *source != "text" && *source != "assumed") {
                error(join(path, "source"), inQuotes(*source) + " is not a source (drawing, text, assumed)");
                return;
            }
            // The source becomes part of the displayed text: "Dry fill" with the source "drawing"
            // is stored as "Dry fill (drawing)", and without a source the text stays as it is.
            description.assumptions.push_back({*id, *said + (source ? " (" + *source + ")" : std::string()), true});
        });
}

// ---- water, loads ----------------------------------------------------------------------------

void Reader::readWater(const Json &root) {
    std::set<std::string> names;
    eachEntry(
        *this, root, "", "water", false, kTmdMaxEntries, [&](const Json &entry, const std::string &path, std::size_t) {
            const std::string name = uniqueName(entry, path, names);
            const auto type = text(entry, path, "type", true, true);
            if (!type)
                return;
            TmdWater water;
            water.name = name;
            // Set by a branch once it has what its type needs; the entry is stored after the
            // branches. Each branch calls onlyKeys itself, because the permitted keys depend on
            // the type.
            bool listed = false;
            if (*type == "none") {
                onlyKeys(entry, path, {"name", "type"});
                water.type = 0;
                listed = true;
            } else if (*type == "levels") {
                onlyKeys(entry, path, {"name", "type", "bank_level", "river_level"});
                const auto bank = coordinate(entry, path, "bank_level", true);
                const auto river = coordinate(entry, path, "river_level", false);
                // The river level is optional, so an empty result alone is no fault. It is one
                // when the key is present, and the entry is then not stored as if no river had
                // been given.
                const bool riverFaulty = entry.contains("river_level") && !river;
                // The small tolerance lets equal levels pass despite rounding: bank 5 with river 5
                // is accepted, bank 5 with river 5.2 is refused.
                if (bank && river && *river > *bank + 1e-9) {
                    error(join(path, "bank_level"), "the level in the bank (" + num(*bank) + ") is below the river (" +
                                                        num(*river) +
                                                        "): a rising river filling the bank cannot be represented by a "
                                                        "standing water line");
                } else if (bank && !riverFaulty) {
                    water.type = 1;
                    water.bank_level = *bank;
                    // Stays an empty optional when no river level was given, which keeps that case
                    // distinct from a river at level 0.
                    water.river_level = river;
                    listed = true;
                }
            } else if (*type == "ru") {
                onlyKeys(entry, path, {"name", "type", "ru"});
                if (const auto ru = number(entry, path, "ru", true, limits::ru.min, limits::ru.max)) {
                    water.type = 2;
                    water.ru = *ru;
                    listed = true;
                }
            } else if (*type == "transient" || *type == "drawdown_transient") {
                error(join(path, "type"), "a transient drawdown is not modelled: give the levels after the drawdown "
                                          "(\"levels\" with the bank level above the river) for the steady stand-in");
            } else {
                error(join(path, "type"), inQuotes(*type) + " is not a water type (none, levels, ru)");
            }
            // The name is tested last, so an entry without a usable name still has its type and
            // values checked.
            if (listed && !name.empty())
                description.water.push_back(water);
        });
}

void Reader::readLoads(const Json &root) {
    std::set<std::string> names;
    eachEntry(
        *this, root, "", "loads", false, kTmdMaxEntries, [&](const Json &entry, const std::string &path, std::size_t) {
            const std::string name = uniqueName(entry, path, names);
            const auto type = text(entry, path, "type", true, true);
            if (!type)
                return;
            // These types are recognised only to say what is supported instead; other unknown
            // words get the general message below.
            if (*type == "line" || *type == "point" || *type == "inclined") {
                error(join(path, "type"),
                      "a " + *type + " load is not modelled: only a vertical surcharge (kPa over a strip)");
                return;
            }
            if (*type != "surcharge") {
                error(join(path, "type"), inQuotes(*type) + " is not a load type (surcharge)");
                return;
            }
            // Checked after the type is settled: a line load then gives one issue about its type,
            // not further ones about keys that a surcharge does not have.
            onlyKeys(entry, path, {"name", "type", "q", "from_x", "to_x"});
            const auto q = number(entry, path, "q", true, 0.0, 1000.0, true);
            const auto from = coordinate(entry, path, "from_x", true);
            const auto to = coordinate(entry, path, "to_x", true);
            if (!q || !from || !to)
                return;
            // Equal ends are refused too, since a strip from 3 to 3 has no width to carry the
            // load.
            if (!(*to > *from)) {
                error(join(path, "to_x"), "the strip must end to the right of where it starts (" + num(*from) + ")");
                return;
            }
            if (!name.empty())
                description.loads.push_back({name, *q, *from, *to});
        });
}

// ---- reinforcement ---------------------------------------------------------------------------

namespace {

// A point [x, y] within the coordinate cap; every fault is reported at the key's path.
std::optional<Point> readPoint(Reader &reader, const Json &entry, const std::string &path, const std::string &key) {
    const std::string where = Reader::join(path, key);
    const auto found = entry.find(key);
    if (found == entry.end()) {
        reader.error(where, "missing");
        return std::nullopt;
    }
    // The order of the tests matters: the elements may be looked at only after the value is known
    // to be an array of exactly two.
    if (!found->is_array() || found->size() != 2 || !(*found)[0].is_number() || !(*found)[1].is_number()) {
        reader.error(where, "must be [x, y]");
        return std::nullopt;
    }
    const Point point{(*found)[0].get<double>(), (*found)[1].get<double>()};
    // The first bad coordinate ends the reading, so a point gives one issue at most. The finite
    // test comes before the range test so that such a value gets its own message.
    for (const double value : {point.x, point.y}) {
        if (!std::isfinite(value)) {
            reader.error(where, "must be a finite number");
            return std::nullopt;
        }
        if (std::fabs(value) > kTmdMaxCoordinate) {
            reader.error(where, num(value) + " is out of range: it must be at least " + num(-kTmdMaxCoordinate) +
                                    " and at most " + num(kTmdMaxCoordinate));
            return std::nullopt;
        }
    }
    return point;
}

} // namespace

// Reads each element in steps: the type with its permitted keys, the position in one of two forms,
// the strength by type, and last the storing. A fault in the position does not stop the strength
// from being read, so one pass reports both.
void Reader::readReinforcement(const Json &root) {
    // The rows serve both as the list of known types and as the keys each may carry. A new type
    // needs a row here and a branch in the strength part as well, because the last branch there
    // takes every type other than anchor and geosynthetic as a pile.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> allowedByType{
        {"anchor",
         {"name", "type", "from", "to", "head", "angle_deg", "length", "T", "capacity_per_anchor", "spacing"}},
        {"geosynthetic",
         {"name", "type", "from", "to", "head", "angle_deg", "length", "tensile_capacity", "bond_stress"}},
        {"pile", {"name", "type", "from", "to", "head", "angle_deg", "length", "shear_capacity", "spacing"}},
        {"sheet_pile", {"name", "type", "from", "to", "head", "angle_deg", "length", "shear_capacity"}},
    };
    std::set<std::string> names;
    eachEntry(
        *this, root, "", "reinforcement", false, kTmdMaxEntries,
        [&](const Json &entry, const std::string &path, std::size_t) {
            TmdReinforcement record;
            slope_stability::Reinforcement &element = record.element;
            element = slope_stability::Reinforcement{};
            element.bond_factor = 1.0;
            element.shear_direction_blend = 1.0;
            element.distribute_pullout = false;
            element.spread_shear = false;
            element.fos_dependent = true;
            record.name = uniqueName(entry, path, names);
            const auto type = text(entry, path, "type", true, true);
            if (!type)
                return;
            const auto allowed = std::find_if(allowedByType.begin(), allowedByType.end(),
                                              [&](const auto &row) { return row.first == *type; });
            if (allowed == allowedByType.end()) {
                error(join(path, "type"),
                      inQuotes(*type) + " is not a reinforcement type (anchor, geosynthetic, pile, sheet_pile)");
                return;
            }
            onlyKeys(entry, path, allowed->second);
            // Taken after the name and keys were checked, so comparing with it later shows whether
            // the position or strength raised an issue. A missing name is caught separately, by
            // the test for an empty one.
            const std::size_t noted = issues.size();

            const bool endForm = entry.contains("from") || entry.contains("to");
            const bool headForm = entry.contains("head") || entry.contains("angle_deg") || entry.contains("length");
            // Equal flags mean that neither form was given or that the two were mixed, for example
            // "from" with "length". One key is enough to select a form: "from" alone leads to the
            // end form, where readPoint reports the missing "to".
            if (endForm == headForm) {
                error(path, "give its position as \"from\" and \"to\", or as \"head\", \"angle_deg\" and \"length\"");
            } else if (endForm) {
                const auto from = readPoint(*this, entry, path, "from");
                const auto to = readPoint(*this, entry, path, "to");
                if (from && to) {
                    element.x1 = from->x;
                    element.y1 = from->y;
                    element.x2 = to->x;
                    element.y2 = to->y;
                    if (std::hypot(to->x - from->x, to->y - from->y) < 1e-9)
                        error(join(path, "to"), "the same point as \"from\"");
                }
                // An unchanged issue count means that both points were read and differ, so the
                // coordinates can be compared. From (10, 5) to (4, 3) passes; from (4, 3) to (10,
                // 5) is refused. Vertical elements pass, and piles are not held to a direction.
                if ((*type == "anchor" || *type == "geosynthetic") && issues.size() == noted &&
                    element.x2 > element.x1 + 1e-9)
                    error(
                        join(path, "to"),
                        "lies out of the slope from \"from\" (towards +x, where the slope falls): an element pulling "
                        "that way carries nothing. \"from\" is the head at the face, \"to\" the anchored end, towards "
                        "-x.");
            } else {
                const auto head = readPoint(*this, entry, path, "head");
                // Within these limits the cosine is not negative, so the far end cannot lie on the
                // +x side of the head and the direction test of the other form is not needed here.
                const auto angle = number(entry, path, "angle_deg", true, -90.0, 90.0);
                const auto length = coordinate(entry, path, "length", true, 0.0, true);
                if (head && angle && length) {
                    const double a = *angle * M_PI / 180.0;
                    element.x1 = head->x;
                    element.y1 = head->y;
                    // The element runs from the head towards -x, and a positive angle points it
                    // downwards. A head at (10, 5) with 30 degrees and length 8 ends at x = 10 -
                    // 6.93 = 3.07 and y = 5 - 4 = 1.
                    element.x2 = head->x - *length * std::cos(a);
                    element.y2 = head->y - *length * std::sin(a);
                    // At 90 degrees the computed cosine is about 6e-17 and not zero. Taking over
                    // the head's x makes a vertical element exactly vertical.
                    if (std::fabs(element.x2 - head->x) < 1e-12)
                        element.x2 = head->x;
                    // The head and the length are each within the cap, but together they can still
                    // reach beyond it, so the computed end is tested as well.
                    if (std::fabs(element.x2) > kTmdMaxCoordinate || std::fabs(element.y2) > kTmdMaxCoordinate)
                        error(join(path, "length"), "its far end (" + num(element.x2) + ", " + num(element.y2) +
                                                        ") lies beyond " + num(kTmdMaxCoordinate) + " m");
                    headFormUsed = true;
                }
            }

            if (*type == "anchor") {
                element.type = slope_stability::reinforcement_anchor;
                if (entry.contains("capacity_per_anchor")) {
                    if (entry.contains("T")) {
                        error(path,
                              "give \"T\" (kN per metre of slope) or \"capacity_per_anchor\" with \"spacing\", one "
                              "of them");
                    } else {
                        const auto capacity = number(entry, path, "capacity_per_anchor", true, 0.0, std::nullopt, true);
                        const auto spacing = coordinate(entry, path, "spacing", true, 0.0, true);
                        // Both numbers are stored as given, without dividing: 300 kN per anchor at
                        // 2.5 m stays 300 and 2.5, not 120 per metre. The bond mode goes with this
                        // pair.
                        if (capacity && spacing) {
                            element.capacity_mode = slope_stability::capacity_bond;
                            element.tendon_capacity = *capacity;
                            element.anchor_spacing = *spacing;
                            spacings.push_back(*spacing);
                            anchorCapacityRead = true;
                        }
                    }
                } else if (!entry.contains("T")) {
                    error(path,
                          "give \"T\" (kN per metre of slope) or \"capacity_per_anchor\" with \"spacing\", one of "
                          "them");
                } else {
                    // T is still read after this issue, so a fault in it is reported in the same
                    // pass; the raised issue count keeps the element from being stored.
                    if (entry.contains("spacing"))
                        error(join(path, "spacing"),
                              "\"T\" is already per metre of slope: a spacing would divide "
                              "nothing. Give \"capacity_per_anchor\" with \"spacing\" instead, or "
                              "no spacing");
                    if (const auto t = number(entry, path, "T", true, 0.0, std::nullopt, true)) {
                        // T is per metre of slope already, so it goes in with a spacing of 1.0, by
                        // which a division changes nothing.
                        element.capacity_mode = slope_stability::capacity_direct;
                        element.capacity = *t;
                        element.anchor_spacing = 1.0;
                        anchorCapacityRead = true;
                    }
                }
            } else if (*type == "geosynthetic") {
                // A geosynthetic shares the element type of the anchor. The capacity mode set
                // below and record.type are what tell the two apart afterwards.
                element.type = slope_stability::reinforcement_anchor;
                const auto capacity = number(entry, path, "tensile_capacity", true, 0.0, std::nullopt, true);
                if (!entry.contains("bond_stress"))
                    error(
                        join(path, "bond_stress"),
                        "missing: without a bond stress the full tensile capacity acts however short the length "
                        "beyond the slip surface. Give a bond stress (kN/m per metre of length, both faces together)");
                // Read as optional although it is needed: its absence was reported just above with
                // the reason, and a required read would report it twice.
                const auto bond = number(entry, path, "bond_stress", false, 0.0, std::nullopt, true);
                if (capacity && bond) {
                    element.capacity_mode = slope_stability::capacity_bond_strip;
                    element.tendon_capacity = *capacity;
                    element.bond_stress = *bond;
                    element.anchor_spacing = 1.0;
                    geosyntheticBondRead = true;
                }
            } else {
                element.type = slope_stability::reinforcement_pile;
                element.capacity_mode = slope_stability::capacity_pile_shear;
                element.shear_reduction = 1.0;
                const auto capacity = number(entry, path, "shear_capacity", true, 0.0, std::nullopt, true);
                // A row of single piles needs its spacing. A sheet pile is a continuous wall, so
                // its capacity goes in with a spacing of 1.0, and the key table does not permit
                // "spacing" for it.
                if (*type == "pile") {
                    const auto spacing = coordinate(entry, path, "spacing", true, 0.0, true);
                    if (capacity && spacing) {
                        element.pile_shear_capacity = *capacity;
                        element.pile_spacing = *spacing;
                        spacings.push_back(*spacing);
                    }
                } else if (capacity) {
                    element.pile_shear_capacity = *capacity;
                    element.pile_spacing = 1.0;
                }
                pileRead = true;
            }
            // Replaces the value set at the start, now that the type is settled: true remains for
            // geosynthetics alone.
            element.fos_dependent = *type == "geosynthetic";
            record.type = *type;
            // The JSON entry is kept beside the converted element, which no longer shows which
            // position form was used or how the strength was given.
            record.values = entry;
            // Any position or strength issue since the count was taken keeps the element out, so a
            // half-filled one does not get into the description.
            if (!record.name.empty() && issues.size() == noted)
                description.reinforcement.push_back(std::move(record));
        });
}

// ---- cases -----------------------------------------------------------------------------------

namespace {

std::string notIn(const std::string &name, const std::string &list) {
    return inQuotes(name) + " is not in " + inQuotes(list);
}

// One template serves water, loads, seismic pairs and reinforcement, since it needs nothing from
// an entry but a name member.
template <class Entries> bool listed(const Entries &entries, const std::string &name) {
    return std::any_of(entries.begin(), entries.end(), [&](const auto &entry) { return entry.name == name; });
}

} // namespace

// Reads the cases and checks each name they use against the entries already stored. Water, loads,
// seismic pairs and reinforcement must therefore be read first, or every reference would be
// reported as unknown.
void Reader::readCases(const Json &root) {
    std::set<std::string> names;
    eachEntry(
        *this, root, "", "cases", true, kTmdMaxCases,
        [&](const Json &list) {
            if (list.empty())
                error("cases", "empty: at least one case");
        },
        [&](const Json &entry, const std::string &path, std::size_t) {
            onlyKeys(entry, path, {"name", "water", "loads", "seismic", "reinforcement"});
            TmdCase record;
            record.name = uniqueName(entry, path, names);
            // Water is required in each case: a dry one has to name a water entry of type "none".
            if (const auto water = text(entry, path, "water", true, true)) {
                record.water = *water;
                if (!listed(description.water, *water))
                    error(join(path, "water"), notIn(*water, "water"));
            }
            // Shared by the two keys that hold lists of names. The caller passes the lookup, as
            // loads and reinforcement are lists of different types. An absent key leaves the
            // case's list empty without an issue.
            auto readNames = [&](const std::string &key, std::vector<std::string> &into, auto isListed) {
                if (!entry.contains(key))
                    return;
                const std::string where = join(path, key);
                // From here to the end of the lambda, names is the JSON list and hides the set of
                // case names outside.
                const Json &names = entry[key];
                if (!names.is_array()) {
                    error(where, "must be a list of names");
                    return;
                }
                // Handles the cap as eachEntry does, which cannot be used here because it accepts
                // only objects as entries and these are plain strings.
                if (names.size() > kTmdMaxEntries)
                    error(where, tooMany(names.size(), kTmdMaxEntries));
                for (std::size_t j = 0; j < readCount(names, kTmdMaxEntries); ++j) {
                    const std::string at_j = at(where, j);
                    const Json &name = names[j];
                    if (!name.is_string()) {
                        error(at_j, "must be a name");
                        continue;
                    }
                    // get_ref throws for a value of another type, so the string test has to come
                    // before it.
                    const std::string &text = name.get_ref<const std::string &>();
                    // A UTF-8 character takes at most four bytes, so the size test refuses only
                    // names that are certainly too long. The second test refuses a name that
                    // escaping would change.
                    if (text.size() > 4 * kTmdMaxNameLength || tmdEscaped(text) != text) {
                        error(at_j, "must be a name");
                        continue;
                    }
                    into.push_back(text);
                    if (!isListed(text))
                        error(at_j, notIn(text, key));
                }
            };
            readNames("loads", record.loads, [&](const std::string &name) { return listed(description.loads, name); });
            readNames("reinforcement", record.reinforcement,
                      [&](const std::string &name) { return listed(description.reinforcement, name); });
            // A case takes one seismic pair at most, and leaving the key out is no issue.
            if (const auto seismic = text(entry, path, "seismic", false, true)) {
                record.seismic = *seismic;
                if (!listed(description.seismic, *seismic))
                    error(join(path, "seismic"), notIn(*seismic, "seismic"));
            }
            // A case whose references were not found is still stored, with its issues beside it;
            // only one without a usable name is left out.
            if (!record.name.empty())
                description.cases.push_back(std::move(record));
        });
}

} // namespace tarvelo::tmd
