/*
 * Turns the records of one project into a JSON tree or text and back, and moves region entries
 * inside a stored text when region positions change. The writers share one builder, projectToJson.
 * Reading a text runs parse, which limits nesting and words each failure, and then
 * projectFromJson, which fills a new ProjectState and stops at the first thing it refuses.
 * Regions, their material ids and their label offsets are separate lists matched by position, so
 * the reader adds to all three for each region. Notes and the parsed tree reach the caller only
 * after the whole read has succeeded.
 */
#include "document/ProjectJson.h"
#include "document/JsonNumberOverflow.h"
#include "document/MaterialJson.h"
#include "document/ProjectJsonFields.h"
#include "document/ProjectJsonLoads.h"
#include "document/ProjectJsonReinforcement.h"
#include "document/ProjectJsonSections.h"
#include "document/ProjectJsonWater.h"
#include "engine/file_read.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvelo {

using json = nlohmann::json;
using namespace json_fields;

namespace {

// Deeper than any project the program writes (about six levels); a limit keeps a crafted text
// from exhausting the stack when it is written out again.
constexpr int kMaxDepth = 64;

// ---------------------------------------------------------------------------------------------
// Writing

json projectToJson(const ProjectState &state, const QString &projectPath, bool listsHeld = false) {
    // With listsHeld set the tree has the same keys, but a discarded value stands where each long
    // list would be. Such a tree is for a writer that fills those places, not for projectFromJson,
    // which refuses a value that is not a list.
    json project = json::object();
    project["format"] = "slope_stability_project";
    project["version"] = kProjectFormatVersion;
    json geometry = json::object();
    // Each point's object is filled in place: a surveyed ground line has hundreds of thousands,
    // and an initializer list builds and copies a small tree for each.
    json points = listsHeld ? json(json::value_t::discarded) : json::array();
    // When the lists are held the points are not visited at all, so the cost of building the tree
    // does not grow with the ground line.
    if (!listsHeld) {
        points.get_ref<json::array_t &>().reserve(state.points.size());
        for (const slope_stability::RegionPoint &p : state.points) {
            json point = json::object();
            point["id"] = p.id;
            point["x"] = number(p.x);
            point["y"] = number(p.y);
            points.push_back(std::move(point));
        }
    }
    geometry["points"] = std::move(points);
    geometry["regions"] = json::array();
    // The material ids and label offsets belong to the region at the same position. Either list
    // may be shorter than the regions: a region past its end is written with material_id -1, which
    // the reader takes as no material, and without a label offset.
    for (std::size_t k = 0; k < state.regions.size(); ++k) {
        const slope_stability::Region &region = state.regions[k];
        json object = {{"id", region.id},
                       {"point_ids", listsHeld ? json(json::value_t::discarded) : json(region.point_ids)},
                       {"unit_weight", number(region.unit_weight)},
                       {"c", number(region.c)},
                       {"phi_deg", number(region.phi_deg)},
                       {"material_id", k < state.regionMaterialIds.size() ? state.regionMaterialIds[k] : -1},
                       {"pore_pressure_acts", region.pore_pressure_acts}};
        // Two plain numbers in braces become a JSON array, for example [1.5, -2.0], which is the
        // shape the reader asks for. The key is left out when the region has no offset, because
        // the reader refuses a null here.
        if (k < state.labelOffsets.size() && state.labelOffsets[k])
            object["label_offset"] = {number(state.labelOffsets[k]->first), number(state.labelOffsets[k]->second)};
        geometry["regions"].push_back(object);
    }
    project["geometry"] = geometry;
    project["materials"] = json::array();
    for (const Material &material : state.materials)
        project["materials"].push_back(materialToJson(material.id, material.name, material.unitWeight, material.c,
                                                      material.phi, material.poreWater, material.colour));
    json_sections::writeSharedSettings(project, state);
    // Pore pressure, the water table and the tension crack
    writeWaterInputs(state, project);
    // This has to follow writeWaterInputs, so that the discarded value is what remains under the
    // key whatever that call put there.
    if (listsHeld)
        project["water_table_points"] = json(json::value_t::discarded);

    // Live loads and the seismic coefficients
    writeLoads(state, project);

    // Reinforcement
    writeReinforcements(project, state);

    // The analysis settings
    json_sections::writeAnalysisSettings(project, state);

    project["text_annotations"] = json::array();
    for (const TextAnnotation &text : state.textAnnotations)
        project["text_annotations"].push_back(
            {{"x", number(text.x)}, {"y", number(text.y)}, {"text", toUtf8(text.text)}});
    project["arrow_annotations"] = json::array();
    for (const ArrowAnnotation &arrow : state.arrowAnnotations)
        project["arrow_annotations"].push_back(
            {{"x1", number(arrow.x1)}, {"y1", number(arrow.y1)}, {"x2", number(arrow.x2)}, {"y2", number(arrow.y2)}});
    json_sections::writeView(project, state, projectPath);
    return project;
}

// ---------------------------------------------------------------------------------------------
// Reading: every refusal is a sentence that names what is wrong

// True when brackets outside strings nest deeper than the limit. Checked before parsing, so that
// a crafted text is never built, and cheaper than a parser callback.
bool nestsTooDeep(const std::string &text) {
    // One pass over the bytes with no recursion, so the check itself uses no more stack for a deep
    // text than for a flat one. Brackets are counted without matching their kinds, which is left
    // to the parser.
    int depth = 0;
    bool inString = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (inString) {
            // A backslash takes the next character with it, so the quote in \" does not end the
            // string and a bracket after it is still not counted.
            if (c == '\\')
                ++k;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Depth is raised before the comparison: 64 open brackets pass and the 65th ends the
            // scan.
            if (++depth > kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            // A closing bracket with no partner takes the depth below zero. That does no harm,
            // since the parser stops with an error at that same bracket.
            --depth;
        }
    }
    return false;
}

json parse(const std::string &text) {
    // Stands before the try block and before any tree is built. Raised by the limit, this refusal
    // reaches the caller with its own sentence.
    if (nestsTooDeep(text))
        refuse("The project text is nested too deeply to be a Tarvelo project.");
    // The handlers run from the particular to the general: parse_error and out_of_range both
    // derive from json::exception, so that one must come last or it would hide their sentences. A
    // refusal thrown inside one handler is not caught by the handlers after it.
    try {
        return json::parse(text);
    } catch (const json::parse_error &error) {
        // The causes are tried from the most telling to the least: damage at the tail, an empty
        // text, a text that stops early, and then plain bad syntax. A result that is not empty is
        // used as the middle of the sentence, so it has to read on from "The project file".
        const std::string zeros = slope_stability::zero_tail_damage(text);
        if (!zeros.empty())
            refuse("The project file " + zeros + ". Open a copy saved before the damage, if there is one.");
        // The parser counts characters from 1 and this index counts from 0, so lastChar + 1 is the
        // parser's number for the last visible character. The text "{" fails at 2, past 1, and is
        // called cut short; "{]" fails at 2, which is not past 2, and is called invalid.
        const std::size_t lastChar = text.find_last_not_of(" \t\r\n");
        if (lastChar == std::string::npos)
            refuse("The project text is empty.");
        // The reader ran out of text with a value still open: the file stops in the middle.
        if (error.byte > lastChar + 1)
            refuse("The project text ends early (at character " + std::to_string(error.byte) +
                   "): the file looks cut short, as an interrupted copy or a full disk leaves it.");
        refuse("The project text is not valid JSON (at character " + std::to_string(error.byte) + ").");
    } catch (const json::out_of_range &) {
        // The parser raises out_of_range for a number such as 1e400. The text is searched again to
        // name the member that holds it; an empty path is worded as "the text". If the search
        // finds nothing, the general sentence below is used.
        const std::optional<json_text::NumberOverflow> where = json_text::numberOverflow(text);
        if (where)
            refuse("The project text holds a number too large to read: " +
                   (where->path.empty() ? std::string("the text") : where->path) + " is " + where->number +
                   ", beyond the largest number a double holds (about 1.8e308).");
        refuse("The project text holds a number too large to read.");
    } catch (const json::exception &) {
        refuse("The project text is not valid JSON.");
    }
}

// Closing repeats of a region's outline are dropped, but never below three ids.
void dropClosingRepeats(std::vector<int> &ids) {
    // The size is tested first, so front and back are not called on an empty list. The ids 1, 2,
    // 3, 1, 1 become 1, 2, 3, while 1, 2, 1 stays as it is because it has only three.
    while (ids.size() > 3 && ids.back() == ids.front())
        ids.pop_back();
}

// Fills a new state from a parsed tree, and a refusal leaves by exception, so no half-read state
// is returned. The Reader objects and the lists they give are references into project, which must
// stay alive and unchanged during the read. Notes may already be partly filled when a refusal
// comes, so the callers pass a local one.
ProjectState projectFromJson(const json &project, const ProjectReadContext &context, ProjectReadNotes &notes) {
    const char *notProject = "Not a slope_stability project file (missing or unrecognized \"format\").";
    if (!project.is_object())
        refuse(notProject);
    const auto format = project.find("format");
    if (format == project.end() || !format->is_string() || *format != "slope_stability_project")
        refuse(notProject);
    const Reader root(project, "The project");
    // A missing version counts as 1 and is refused with the old layout. Version 2 is read
    // silently; version 3 is read by the same rules, with a warning in the notes.
    const int version = root.intOr("version", 1, "version");
    if (version <= 1)
        refuse("This project file uses the old layer-based geometry format (v1), which is no longer supported. "
               "Phase 11c replaced it entirely with the Points/Regions model. Recreate the geometry using the "
               "Points/Regions tables.");
    if (version > kProjectFormatVersion)
        notes.versionWarning =
            QStringLiteral("This project was written by a newer version of Tarvelo (project format %1; this version "
                           "knows format %2). What it holds that this version does not know will be lost when the "
                           "project is saved.")
                .arg(version)
                .arg(kProjectFormatVersion);

    ProjectState state;
    const auto geometryFound = project.find("geometry");
    if (geometryFound == project.end())
        refuse("The project has no geometry.");
    const Reader geometry(*geometryFound, "The project's geometry");
    // Presence is tested separately because Reader::list gives an empty list for a missing key. A
    // list that is present but empty is accepted.
    if (!geometry.has("points"))
        refuse("The project's geometry has no points.");
    const json &points = geometry.list("points", "The project's points are not a list.");
    for (std::size_t k = 0; k < points.size(); ++k) {
        const Reader p(points[k], nth("Point", k));
        // Braced values are evaluated from left to right, so a point with several bad members is
        // refused for its id first, then x, then y. A null coordinate is kept as a blank (NaN).
        state.points.push_back({p.requiredInt("id", "id"), p.requiredNumberOrBlank("x", "x coordinate"),
                                p.requiredNumberOrBlank("y", "y coordinate")});
    }
    if (!geometry.has("regions"))
        refuse("The project's geometry has no regions.");
    const json &regions = geometry.list("regions", "The project's regions are not a list.");
    for (std::size_t k = 0; k < regions.size(); ++k) {
        const Reader r(regions[k], nth("Region", k));
        slope_stability::Region region;
        if (!r.has("point_ids"))
            r.fault("list of point ids");
        const json &outline = r.list("point_ids", nth("Region", k) + " has no valid list of point ids.");
        for (const json &id : outline) {
            // 3 and 3.0 both give the id 3; 3.7, null or a text refuses the whole project rather
            // than dropping one corner of the outline.
            const std::optional<int> value = intOf(id);
            if (!value)
                r.fault("list of point ids");
            region.point_ids.push_back(*value);
        }
        dropClosingRepeats(region.point_ids);
        region.id = r.requiredInt("id", "id");
        region.unit_weight = r.requiredNumberOrBlank("unit_weight", "unit weight");
        region.c = r.requiredNumberOrBlank("c", "cohesion");
        region.phi_deg = r.requiredNumberOrBlank("phi_deg", "friction angle");
        region.pore_pressure_acts = r.boolOr("pore_pressure_acts", true, "pore-pressure setting");
        state.regions.push_back(region);
        // Pushed for every region, with -1 when the file names no material, so that index k means
        // the same region in this list, in state.regions and in state.labelOffsets.
        state.regionMaterialIds.push_back(r.intOr("material_id", -1, "material"));
        // An offset is two numbers; without one the label sits where it falls.
        std::optional<std::pair<double, double>> offset;
        const auto found = regions[k].find("label_offset");
        if (found != regions[k].end()) {
            // The shape is settled before the elements are touched, since indexing a value that is
            // not an array would throw a library error instead of a refusal. A label_offset that
            // is present must be two finite numbers: null, [1] and [1, null] are all refused.
            const bool pair = found->is_array() && found->size() == 2;
            const std::optional<double> dx = pair ? finiteOf((*found)[0]) : std::nullopt;
            const std::optional<double> dy = pair ? finiteOf((*found)[1]) : std::nullopt;
            if (!dx || !dy)
                r.fault("label_offset", "label offset");
            offset = std::make_pair(*dx, *dy);
        }
        // An empty offset is pushed too; skipping it would shift the labels of the regions that
        // follow.
        state.labelOffsets.push_back(offset);
    }

    // Unlike points and regions, the materials may be missing, which gives an empty library.
    const json &materials = root.list("materials", "The project's materials are not a list.");
    for (std::size_t k = 0; k < materials.size(); ++k) {
        const Reader m(materials[k], nth("Material", k));
        Material material;
        material.id = m.requiredInt("id", "id");
        material.name = fromUtf8(m.stringOr("name", "Material", "name"));
        material.unitWeight = m.requiredNumberOrBlank("unit_weight", "unit weight");
        material.c = m.requiredNumberOrBlank("c", "cohesion");
        material.phi = m.requiredNumberOrBlank("phi_deg", "friction angle");
        material.poreWater = m.boolOr("pore_water_acts", true, "pore-water setting");
        material.colour = materialColorFromJson(materials[k]);
        state.materials.push_back(material);
    }
    // A region that names a material of the library takes its pore-water setting from it.
    for (std::size_t k = 0; k < state.regions.size(); ++k) {
        // Runs after both lists are read, because regions name materials by id and come first. A
        // region with pore_pressure_acts true and material_id 2 becomes false when material 2 has
        // pore_water_acts false.
        const int id = state.regionMaterialIds[k];
        if (id < 0)
            continue;
        // The first material with the id decides if several share it. If none has it, the region
        // keeps the setting read from its own object, and its material id is kept as well.
        for (const Material &material : state.materials) {
            if (material.id == id) {
                state.regions[k].pore_pressure_acts = material.poreWater;
                break;
            }
        }
    }
    json_sections::readSharedSettings(project, state, notes);

    // Pore pressure, the water table and the tension crack
    readWaterInputs(project, state, notes.caseValuesChanged);

    // Live loads and the seismic coefficients
    readLoads(root, state, notes.caseValuesChanged);

    // Reinforcement
    readReinforcements(project, state);

    // The analysis settings
    json_sections::readAnalysisSettings(project, state, notes);

    const json &texts = root.list("text_annotations", "The project's text labels are not a list.");
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const Reader t(texts[k], nth("Text label", k));
        state.textAnnotations.push_back({t.requiredNumberOrBlank("x", "x coordinate"),
                                         t.requiredNumberOrBlank("y", "y coordinate"),
                                         fromUtf8(t.requiredString("text", "text"))});
    }
    const json &arrows = root.list("arrow_annotations", "The project's arrows are not a list.");
    for (std::size_t k = 0; k < arrows.size(); ++k) {
        const Reader a(arrows[k], nth("Arrow", k));
        state.arrowAnnotations.push_back(
            {a.requiredNumberOrBlank("x1", "tail x coordinate"), a.requiredNumberOrBlank("y1", "tail y coordinate"),
             a.requiredNumberOrBlank("x2", "head x coordinate"), a.requiredNumberOrBlank("y2", "head y coordinate")});
    }

    // Stands in for the previous records when the caller gives none. It is built once, on first
    // use, and is const, so one read cannot change what the next starts from.
    static const ProjectState fresh;
    json_sections::readView(project, state, context.previous ? *context.previous : fresh, context.projectPath);
    return state;
}

// Applies one change of region positions to a JSON array whose elements follow the region order.
// Erase and ReplaceByPieces edit it in place, and an index outside the list changes nothing;
// Reorder builds a new list and uses pad where there is no old element to take.
template <typename Values, typename Pad>
void applyToList(Values &values, const RegionPositionChange &change, const Pad &pad) {
    switch (change.kind) {
    case RegionPositionChange::Erase:
        if (change.index >= 0 && change.index < int(values.size()))
            values.erase(values.begin() + change.index);
        break;
    case RegionPositionChange::ReplaceByPieces:
        if (change.index >= 0 && change.index < int(values.size())) {
            // Copied before the erase, which destroys the element. With A, B, C, index 1 and three
            // pieces the list becomes A, B, B, B, C; each piece starts with all the values of the
            // region it came from.
            const auto value = values[std::size_t(change.index)];
            values.erase(values.begin() + change.index);
            for (int k = 0; k < change.pieces; ++k)
                values.insert(values.begin() + change.index, value);
        }
        break;
    case RegionPositionChange::Reorder: {
        // newOrder gives, for each new position, the old position to take from, and its length
        // becomes the length of the list. With A, B, C and the order 2, 0, -1 the result is C, A,
        // pad; B is dropped because no position names it.
        Values reordered = Values::array();
        for (int old : change.newOrder)
            reordered.push_back(old >= 0 && old < int(values.size()) ? values[std::size_t(old)] : pad);
        values = std::move(reordered);
        break;
    }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

json projectToJsonValue(const ProjectState &state, const QString &projectPath) {
    return projectToJson(state, projectPath);
}

json projectToJsonValueWithListsHeld(const ProjectState &state, const QString &projectPath) {
    return projectToJson(state, projectPath, true);
}

std::string projectToJsonString(const ProjectState &state, const QString &projectPath) {
    return projectToJson(state, projectPath).dump(2, ' ', false, json::error_handler_t::strict);
}

ProjectState projectFromJsonString(const std::string &text, const ProjectReadContext &context,
                                   ProjectReadNotes *notes) {
    json parsed;
    return projectFromJsonString(text, context, notes, parsed);
}

// The caller's parsed and notes are assigned after projectFromJson returns, so a refused text
// leaves both as they were. The notes are replaced as a whole, not added to, and may be null.
ProjectState projectFromJsonString(const std::string &text, const ProjectReadContext &context, ProjectReadNotes *notes,
                                   json &parsed) {
    ProjectReadNotes read;
    json project = parse(text);
    ProjectState state = projectFromJson(project, context, read);
    parsed = std::move(project);
    if (notes)
        *notes = read;
    return state;
}

// Starts from a tree, so the nesting check in parse does not run here; the caller must have
// limited the depth already.
ProjectState projectFromJsonValue(const json &project, const ProjectReadContext &context, ProjectReadNotes *notes) {
    ProjectReadNotes read;
    ProjectState state = projectFromJson(project, context, read);
    if (notes)
        *notes = read;
    return state;
}

// Only the order and number of the entries in "regions" change. Each entry moves as a whole
// object, so its material id and label offset go with it. An empty text returns at once, without
// the cost of a parse that would throw.
void applyRegionPositionChangeToState(std::string &projectJson, const RegionPositionChange &change) {
    if (projectJson.empty())
        return;
    try {
        json state = parse(projectJson);
        auto geometry = state.find("geometry");
        if (geometry == state.end() || !geometry->is_object())
            return;
        auto regions = geometry->find("regions");
        if (regions == geometry->end() || !regions->is_array())
            return;
        // The iterator points into state, so the edit lands in the tree that is written out next.
        // The text is assigned only once dump has finished, so a throw on the way leaves the
        // caller's string unchanged.
        applyToList(*regions, change, json::object());
        projectJson = state.dump(2, ' ', false, json::error_handler_t::strict);
    } catch (const std::exception &) {
        // A malformed state is left as it was.
    }
}

} // namespace tarvelo
