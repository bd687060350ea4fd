#include "document/DocumentJson.h"

#include "document/ProjectJsonFields.h"
#include "document/ProjectJsonView.h"
#include "document/ProjectJsonWater.h"
#include "document/ResultRows.h"
#include "document/SharedParts.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <type_traits>

namespace tarvelo {

using json = nlohmann::json;
using namespace json_fields;

namespace {

std::string compact(const json &value) {
    return value.dump(-1, ' ', false, json::error_handler_t::strict);
}

// The colours the screen's library gives its materials, by id; a later entry of one id wins.
std::map<int, json> materialColours(const json &project) {
    std::map<int, json> colours;
    const auto materials = project.find("materials");
    if (materials == project.end() || !materials->is_array())
        return colours;
    for (const json &material : *materials) {
        if (!material.is_object())
            continue;
        const auto id = material.find("id");
        const auto colour = material.find("color");
        if (id == material.end() || colour == material.end() || !colour->is_string())
            continue;
        if (const std::optional<int> value = intOf(*id))
            colours[*value] = *colour;
    }
    return colours;
}

// What every stored state takes from the screen when the document is written.
void alignWithScreen(json &state, const json &screen, const std::map<int, json> &colours) {
    for (const char *key : {"project_settings", "report_contents"}) {
        const auto found = screen.find(key);
        if (found != screen.end())
            state[key] = *found;
    }
    copyViewGroups(screen, state);
    const auto materials = state.find("materials");
    if (materials == state.end() || !materials->is_array())
        return;
    for (json &material : *materials) {
        if (!material.is_object())
            continue;
        const auto id = material.find("id");
        if (id == material.end() || !id->is_number_integer())
            continue;
        const std::optional<int> value = intOf(*id);
        const auto colour = value ? colours.find(*value) : colours.end();
        if (colour != colours.end())
            material["color"] = colour->second;
    }
}

json caseToJson(const AnalysisCase &entry, json state, bool withDetails) {
    const bool result = withDetails && entry.criticalFs.has_value();
    json object = {{"name", toUtf8(entry.name)},
                   {"checked", entry.checked},
                   {"critical_fs", result ? number(*entry.criticalFs) : json(nullptr)},
                   {"critical_fs_method", result ? toUtf8(entry.criticalFsMethod) : std::string()},
                   {"inputs_print", result ? entry.inputsPrint : std::string()},
                   {"computed_at", result ? toUtf8(entry.computedAt) : std::string()},
                   {"computed_build", result ? toUtf8(entry.computedBuild) : std::string()},
                   {"from_file", result && entry.fromFile},
                   {"result_rows", result ? resultRowsToJson(entry.resultRows) : json::array()},
                   {"gle_choice_line", result ? toUtf8(entry.gleChoiceLine) : std::string()},
                   {"state", std::move(state)}};
    if (!result)
        return object;
    if (entry.slidingMass)
        object["sliding_mass"] = number(*entry.slidingMass);
    if (entry.deepestSlice)
        object["deepest_slice"] = number(*entry.deepestSlice);
    if (entry.surfaceEnds) {
        json ends = json::array();
        for (double value : *entry.surfaceEnds)
            ends.push_back(number(value));
        object["surface_ends"] = ends;
    }
    if (!entry.warnings.isEmpty()) {
        json lines = json::array();
        for (const QString &line : entry.warnings)
            lines.push_back(toUtf8(line));
        object["warnings"] = lines;
    }
    if (!entry.fullLog.isEmpty())
        object["full_log"] = toUtf8(entry.fullLog);
    return object;
}

std::optional<double> numberAt(const json &object, const char *key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

// The result members of one case object; only called for a case with an F.S. and a print.
void readResult(const Reader &c, AnalysisCase &entry, int fsDecimals) {
    const json &object = c.object();
    entry.computedAt = fromUtf8(c.stringOr("computed_at", std::string(), "computation time"));
    entry.computedBuild = fromUtf8(c.stringOr("computed_build", std::string(), "program build"));
    entry.fromFile = c.boolOr("from_file", false, "mark of a result from the file");
    if (c.has("result_rows"))
        entry.resultRows = resultRowsFromJson(object.at("result_rows"), fsDecimals);
    entry.gleChoiceLine = fromUtf8(c.stringOr("gle_choice_line", std::string(), "GLE choice line"));
    entry.slidingMass = numberAt(object, "sliding_mass");
    entry.deepestSlice = numberAt(object, "deepest_slice");
    const auto ends = object.find("surface_ends");
    if (ends != object.end() && ends->is_array() && ends->size() == 4) {
        std::array<double, 4> values{};
        bool numbers = true;
        for (std::size_t k = 0; k < 4; ++k) {
            numbers = numbers && (*ends)[k].is_number();
            if (numbers)
                values[k] = (*ends)[k].get<double>();
        }
        if (numbers)
            entry.surfaceEnds = values;
    }
    const auto warnings = object.find("warnings");
    if (warnings != object.end() && warnings->is_array()) {
        for (const json &line : *warnings) {
            if (line.is_string())
                entry.warnings << fromUtf8(line.get<std::string>());
        }
    }
    entry.fullLog = fromUtf8(c.stringOr("full_log", std::string(), "run log"));
}

// A case's state must be a project the program can open: refused here, before anything changes,
// rather than when the case is first opened.
std::string readState(const json &state, std::size_t index, QStringList &valuesChanged) {
    if (!state.is_object())
        refuse(nth("Case", index) + " has no valid state.");
    std::string text = compact(state);
    try {
        // The state is a part of a tree already parsed: reading the tree reads what the text holds.
        ProjectReadNotes notes;
        projectFromJsonValue(state, {}, &notes);
        valuesChanged = notes.caseValuesChanged;
    } catch (const ProjectFormatError &error) {
        refuse("The inputs of case " + std::to_string(index + 1) + " are not a valid project: " + error.what());
    }
    return text;
}

// Two cases of one name would share their results: later ones take a free name, and so do the
// first cells of their rows that named them. The free name is that of uniqueCaseName, found in one
// pass: a name some case holds stays held (its first holder is never renamed, and a new name is
// one nobody holds), so the search for "name (n)" may go on where the last one for that name
// stopped.
QStringList makeNamesUnique(std::vector<AnalysisCase> &cases) {
    QStringList notes;
    QHash<QString, int> holders;
    for (const AnalysisCase &entry : cases)
        ++holders[entry.name];
    QSet<QString> earlier;
    QHash<QString, int> nextNumber;
    for (AnalysisCase &entry : cases) {
        const QString old = entry.name;
        if (!earlier.contains(old)) {
            earlier.insert(old);
            continue;
        }
        --holders[old];
        int &n = nextNumber[old];
        n = std::max(n, 2);
        QString name = QStringLiteral("%1 (%2)").arg(old).arg(n);
        while (holders.value(name) > 0)
            name = QStringLiteral("%1 (%2)").arg(old).arg(++n);
        ++holders[name];
        earlier.insert(name);
        entry.name = name;
        for (ResultRow &row : entry.resultRows) {
            if (!row.empty() && row.front() && row.front()->text == old) {
                auto renamed = std::make_shared<ResultItem>(*row.front());
                renamed->text = name;
                row.front() = std::move(renamed);
            }
        }
        notes << QStringLiteral("\"%1\" -> \"%2\"").arg(old, name);
    }
    return notes;
}

// Far above any real project; a bound on what a hostile file can make the reader hold.
constexpr std::size_t kMaxCases = 1000;
// A case without "state" holds a copy of the whole text: the copies together stay under this.
constexpr std::size_t kMaxCopiedStateBytes = std::size_t(512) * 1024 * 1024;

void refuseBeyondBounds(const json &list, std::size_t textBytes) {
    if (list.size() > kMaxCases)
        refuse("The project has " + std::to_string(list.size()) + " cases; a project holds at most " +
               std::to_string(kMaxCases) + ".");
    std::size_t withoutState = 0;
    for (const json &entry : list)
        withoutState += entry.is_object() && !entry.contains("state") ? 1 : 0;
    if (withoutState > 1 && withoutState * textBytes > kMaxCopiedStateBytes)
        refuse("The project's " + std::to_string(withoutState) +
               " cases without inputs of their own would each hold a copy of its " +
               std::to_string(textBytes / (1024 * 1024)) + " MB text, more than a project may take.");
}

void removeViewKeys(json &project) {
    const auto prefs = project.find("ui_prefs");
    if (prefs != project.end() && prefs->is_object()) {
        for (const char *key :
             {"view_groups", "view_groups_13", "view_groups_16", "view_groups_17", "search_area_shown"})
            prefs->erase(key);
    }
    // The trial circle counts only when the search is of that one circle.
    int method = 0;
    const auto search = project.find("search");
    if (search != project.end() && search->is_object()) {
        const auto found = search->find("method");
        if (found != search->end() && found->is_number_integer())
            method = intOf(*found).value_or(0);
    }
    const auto circle = project.find("trial_circle");
    if (method != 3 && circle != project.end() && circle->is_object()) {
        for (const char *key : {"xc", "yc", "r", "shown"})
            circle->erase(key);
    }
}

// The document tree reduced to what counts as a change of the project (see savedContentKey).
void keepKeyedContent(json &key) {
    key.erase("current_case"); // a type error for anything but an object
    removeViewKeys(key);
    const auto cases = key.find("cases");
    if (cases != key.end() && cases->is_array()) {
        for (json &entry : *cases) {
            for (const char *member : {"checked", "critical_fs", "critical_fs_method", "inputs_print", "computed_at",
                                       "computed_build", "from_file", "result_rows", "gle_choice_line", "sliding_mass",
                                       "deepest_slice", "surface_ends", "warnings", "full_log"})
                entry.erase(member);
            const auto state = entry.find("state");
            if (state != entry.end() && state->is_object())
                removeViewKeys(*state);
        }
    }
}

} // namespace

namespace {

// The texts of a document whose screen (the open records' project JSON) is given; each text is passed through
// finish (the compact ones) or finishIndented (the open state's) before it is kept.
// The finishers write into the string they are given, which may hold the memory of an earlier text.
using Finish = std::function<void(std::string text, std::string &into)>;

void writeTexts(const DocumentContent &content, json screen, bool withDetails, bool withOpenState, bool withKey,
                const Finish &finish, const Finish &finishIndented, DocumentTexts &texts) {
    if (withOpenState)
        finishIndented(screen.dump(2, ' ', false, json::error_handler_t::strict), texts.openState);
    const std::map<int, json> colours = materialColours(screen);
    json cases = json::array();
    for (std::size_t k = 0; k < content.cases.size(); ++k) {
        const AnalysisCase &entry = content.cases[k];
        json state;
        // A case without inputs of its own stands for the project on screen, as a case without
        // "state" is read.
        if (int(k) == content.openCaseIndex || entry.state.empty()) {
            state = screen;
        } else {
            try {
                state = json::parse(entry.state);
            } catch (const json::exception &) {
            }
            if (!state.is_object())
                refuse(nth("Case", k) + " has no valid state.");
        }
        alignWithScreen(state, screen, colours);
        cases.push_back(caseToJson(entry, std::move(state), withDetails));
    }
    // The screen's tree is the document's top once the cases have taken their copies of it.
    json document = std::move(screen);
    document["cases"] = std::move(cases);
    document["current_case"] = content.openCaseIndex;
    finish(compact(document), texts.document);
    // The key is cut from the tree just written: no second parse of a text that may run to megabytes.
    if (withKey) {
        keepKeyedContent(document);
        finish(compact(document), texts.key);
    }
}

// A held value found where no held list of the cache stands: the texts are written by the plain writer instead.
struct HeldPlacesMismatch {};

// Where a held value stands in text: every <discarded> outside its strings, with the indent of its line. Only a value
// held out writes so (a parsed text never holds one), and no string can end the scan early: the writer escapes every
// quote within one.
constexpr char kHeld[] = "<discarded>";
constexpr std::size_t kHeldSize = sizeof(kHeld) - 1;
struct Place {
    std::size_t at;
    int indent;
};

std::vector<Place> heldPlaces(const std::string &text) {
    std::vector<Place> places;
    std::size_t lineStart = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '\n') {
            lineStart = i + 1;
        } else if (c == '<' && text.compare(i, kHeldSize, kHeld) == 0) {
            int indent = 0;
            while (lineStart + std::size_t(indent) < i && text[lineStart + std::size_t(indent)] == ' ')
                ++indent;
            places.push_back({i, indent});
            i += kHeldSize - 1;
        }
    }
    return places;
}

// text with every held value replaced by the text held gives for its place (counted from 0 in the text's order) and
// the indent of its line. The places are found first, so that the text is copied once, into a string of its final
// size: into, whose memory is used again when it holds enough, and so does a fresh one with roomToGrow. Throws
// HeldPlacesMismatch unless the places come in whole rounds of count (one per copy of the project).
void spliceHeld(const std::string &text, std::size_t count,
                const std::function<const std::string &(std::size_t, int)> &held, std::string &into,
                bool roomToGrow = false) {
    const std::vector<Place> places = heldPlaces(text);
    if (count == 0 || places.size() % count != 0)
        throw HeldPlacesMismatch();
    // Within one text a list stands at one indent wherever it stands, so a piece asked for again is the same.
    std::size_t size = text.size();
    for (std::size_t k = 0; k < places.size(); ++k)
        size += held(k % count, places[k].indent).size() - kHeldSize;
    // A string that held a text of about this size (the one this text replaces) gets room for the next texts to grow
    // by an edit's few bytes; a fresh one takes little more than its text.
    into.clear();
    if (into.capacity() < size)
        into.reserve(roomToGrow || into.capacity() >= size / 2 ? size + size / 64 : size + places.size() * kHeldSize);
    std::size_t copied = 0;
    for (std::size_t k = 0; k < places.size(); ++k) {
        into.append(text, copied, places[k].at - copied);
        into += held(k % count, places[k].indent);
        copied = places[k].at + kHeldSize;
    }
    into.append(text, copied, std::string::npos);
}

void same(std::string text, std::string &into) {
    into = std::move(text);
}

} // namespace

DocumentTexts documentToJsonTexts(const DocumentContent &content, bool withDetails, bool withOpenState, bool withKey) {
    DocumentTexts texts;
    writeTexts(content, projectToJsonValue(content.open, content.projectPath), withDetails, withOpenState, withKey,
               same, same, texts);
    return texts;
}

DocumentTexts documentToJsonTexts(const DocumentContent &content, bool withDetails, bool withOpenState, bool withKey,
                                  DocumentTextCache &cache) {
    DocumentTexts texts;
    documentToJsonTexts(content, withDetails, withOpenState, withKey, cache, texts);
    return texts;
}

void documentToJsonTexts(const DocumentContent &content, bool withDetails, bool withOpenState, bool withKey,
                         DocumentTextCache &cache, DocumentTexts &into) {
    cache.takePoints(content.open.points);
    cache.takeLists(content.open);
    const std::size_t count = cache.heldCount();
    const auto compactHeld = [&cache](std::size_t place, int) -> const std::string & {
        return cache.heldCompact(place);
    };
    const auto indentedHeld = [&cache](std::size_t place, int indent) -> const std::string & {
        return cache.heldIndented(place, indent);
    };
    try {
        writeTexts(
            content, projectToJsonValueWithListsHeld(content.open, content.projectPath), withDetails, withOpenState,
            withKey, [&](std::string text, std::string &out) { spliceHeld(text, count, compactHeld, out); },
            [&](std::string text, std::string &out) { spliceHeld(text, count, indentedHeld, out); }, into);
    } catch (const HeldPlacesMismatch &) {
        writeTexts(content, projectToJsonValue(content.open, content.projectPath), withDetails, withOpenState, withKey,
                   same, same, into);
    }
}

std::string projectToJsonString(const ProjectState &state, const QString &projectPath, DocumentTextCache &cache) {
    // With room to grow: the text becomes the open case's stored state, which the next document write writes over.
    cache.takePoints(state.points);
    cache.takeLists(state);
    std::string text;
    try {
        spliceHeld(
            projectToJsonValueWithListsHeld(state, projectPath).dump(2, ' ', false, json::error_handler_t::strict),
            cache.heldCount(),
            [&cache](std::size_t place, int indent) -> const std::string & {
                return cache.heldIndented(place, indent);
            },
            text, true);
    } catch (const HeldPlacesMismatch &) {
        return projectToJsonString(state, projectPath);
    }
    return text;
}

CaseInputsPrints caseInputsPrints(const ProjectState &state, const QString &projectPath, DocumentTextCache &cache) {
    cache.takePoints(state.points);
    cache.takeLists(state);
    const json project = projectToJsonValueWithListsHeld(state, projectPath);
    // Each print as caseInputsPrints takes it: empty when its inputs cannot be written.
    const auto print = [&](bool forStoredResult) -> std::string {
        try {
            const json inputs = caseSolverInputs(project, forStoredResult);
            const std::string text = compact(inputs);
            const std::vector<Place> places = heldPlaces(text);
            // The points and every region's outline; the water table when the inputs hold it (it is held last).
            const std::size_t expected = cache.heldCount() - (inputs.contains("water_table_points") ? 0 : 1);
            if (places.size() != expected)
                return caseInputsPrint(projectToJsonString(state, projectPath), forStoredResult);
            std::vector<std::string_view> pieces;
            pieces.reserve(2 * places.size() + 1);
            const std::string_view whole = text;
            std::size_t copied = 0;
            for (std::size_t k = 0; k < places.size(); ++k) {
                pieces.push_back(whole.substr(copied, places[k].at - copied));
                pieces.push_back(cache.heldCompact(k));
                copied = places[k].at + kHeldSize;
            }
            pieces.push_back(whole.substr(copied));
            return printOfPieces(pieces);
        } catch (const std::exception &) {
            return {};
        }
    };
    CaseInputsPrints prints;
    prints.run = print(false);
    prints.stored = print(true);
    return prints;
}

namespace {

// The bytes of values, which tell every two values whose texts differ apart (-0 from 0, one NaN from another).
template <typename Value> std::string_view bytesOf(const std::vector<Value> &values) {
    static_assert(std::is_same_v<Value, int> || sizeof(Value) == 2 * sizeof(double), "values without padding");
    return {reinterpret_cast<const char *>(values.data()), values.size() * sizeof(Value)};
}

// text, whose lines after the first are indented further by indent spaces: a value written at the line's start, as
// the writer writes it where it stands at indent.
std::string indentedBy(const std::string &text, int indent) {
    std::string out;
    out.reserve(text.size() + std::size_t(std::count(text.begin(), text.end(), '\n')) * std::size_t(indent));
    for (const char c : text) {
        out += c;
        if (c == '\n')
            out.append(std::size_t(indent), ' ');
    }
    return out;
}

} // namespace

void DocumentTextCache::takeLists(const ProjectState &state) {
    lists_.resize(state.regions.size() + 1);
    const auto take = [](KeptList &list, std::string_view bits, const std::function<json()> &value) {
        if (list.taken && list.bits == bits)
            return;
        const json written = value();
        list.compact = written.dump(-1, ' ', false, json::error_handler_t::strict);
        list.pretty = written.dump(2, ' ', false, json::error_handler_t::strict);
        list.bits.assign(bits);
        list.taken = true;
        list.indent = -1;
        list.indented.clear();
    };
    for (std::size_t k = 0; k < state.regions.size(); ++k) {
        const std::vector<int> &ids = state.regions[k].point_ids;
        take(lists_[k], bytesOf(ids), [&ids] { return json(ids); });
    }
    const auto &water = state.water.waterTablePoints;
    take(lists_.back(), bytesOf(water), [&water] { return json_fields::pointList(water); });
}

const std::string &DocumentTextCache::heldCompact(std::size_t place) const {
    return place == 0 ? compact_ : lists_[place - 1].compact;
}

const std::string &DocumentTextCache::heldIndented(std::size_t place, int indent) {
    if (place == 0)
        return indentedPoints(indent);
    KeptList &list = lists_[place - 1];
    if (indent == 0)
        return list.pretty;
    if (list.indent != indent) {
        list.indented = indentedBy(list.pretty, indent);
        list.indent = indent;
    }
    return list.indented;
}

namespace {

// The texts around a point's numbers: {"id":_,"x":_,"y":_} on one line, and indented as below.
constexpr std::size_t kCompactAround = 17;
// Between two points: "," on one line, ",\n" indented.
constexpr std::size_t kCompactBetween = 1;
constexpr std::size_t kIndentedBetween = 2;

std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A point's numbers as the project JSON writes them: an id as an integer, a coordinate that is no number as null.
struct NumberTexts {
    std::string id, x, y;
    explicit NumberTexts(const slope_stability::RegionPoint &p)
        : id(json(p.id).dump()), x(number(p.x).dump()), y(number(p.y).dump()) {}
};

void appendCompact(std::string &text, std::string_view id, std::string_view x, std::string_view y) {
    text += "{\"id\":";
    text += id;
    text += ",\"x\":";
    text += x;
    text += ",\"y\":";
    text += y;
    text += '}';
}

// The JSON writer's layout of an element of an array: on lines of its own at element spaces, each member at member
// spaces.
void appendIndented(std::string &text, const std::string &element, const std::string &member, std::string_view id,
                    std::string_view x, std::string_view y) {
    text += element;
    text += "{\n";
    text += member;
    text += "\"id\": ";
    text += id;
    text += ",\n";
    text += member;
    text += "\"x\": ";
    text += x;
    text += ",\n";
    text += member;
    text += "\"y\": ";
    text += y;
    text += '\n';
    text += element;
    text += '}';
}

// The texts around an indented point's numbers, for an array at indent spaces.
std::size_t indentedAround(int indent) {
    return 2 * (std::size_t(indent) + 2) + 3 * (std::size_t(indent) + 4) + 24;
}

} // namespace

std::size_t DocumentTextCache::compactAt(std::size_t k) const {
    return 1 + k * (kCompactAround + kCompactBetween) + points_[k].before;
}

std::size_t DocumentTextCache::indentedAt(std::size_t k) const {
    return 2 + k * (indentedAround(indent_) + kIndentedBetween) + points_[k].before;
}

// Past this many changed points the texts are written again whole: each one patched may move the rest of them.
constexpr std::size_t kMostPatched = 32;

void DocumentTextCache::takePoints(const std::vector<slope_stability::RegionPoint> &points) {
    if (!taken_ || points.size() != points_.size()) {
        rebuild(points);
        return;
    }
    std::vector<std::size_t> changed;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const PointText &text = points_[k];
        const slope_stability::RegionPoint &p = points[k];
        if (text.id == p.id && text.x == bitsOf(p.x) && text.y == bitsOf(p.y))
            continue;
        if (changed.size() == kMostPatched) {
            rebuild(points);
            return;
        }
        changed.push_back(k);
    }
    if (changed.empty())
        return;
    // From the last changed point back, so that the places of the points before it still hold.
    bool resized = false;
    std::string piece;
    const std::string element(std::size_t(std::max(indent_, 0)) + 2, ' ');
    const std::string member(std::size_t(std::max(indent_, 0)) + 4, ' ');
    for (auto k = changed.rbegin(); k != changed.rend(); ++k) {
        PointText &text = points_[*k];
        const slope_stability::RegionPoint &p = points[*k];
        const NumberTexts numbers(p);
        piece.clear();
        appendCompact(piece, numbers.id, numbers.x, numbers.y);
        compact_.replace(compactAt(*k), kCompactAround + text.numbersSize(), piece);
        if (indent_ >= 0) {
            piece.clear();
            appendIndented(piece, element, member, numbers.id, numbers.x, numbers.y);
            indented_.replace(indentedAt(*k), indentedAround(indent_) + text.numbersSize(), piece);
        }
        const std::uint32_t was = text.numbersSize();
        text.id = p.id;
        text.x = bitsOf(p.x);
        text.y = bitsOf(p.y);
        text.idSize = std::uint8_t(numbers.id.size());
        text.xSize = std::uint8_t(numbers.x.size());
        text.ySize = std::uint8_t(numbers.y.size());
        resized = resized || text.numbersSize() != was;
    }
    if (resized) {
        for (std::size_t k = changed.front() + 1; k < points_.size(); ++k)
            points_[k].before = points_[k - 1].before + points_[k - 1].numbersSize();
    }
}

void DocumentTextCache::rebuild(const std::vector<slope_stability::RegionPoint> &points) {
    std::vector<PointText> texts;
    texts.reserve(points.size());
    std::string compact = "[";
    compact.reserve(std::max(compact_.size(), points.size() * (kCompactAround + kCompactBetween + 20)));
    std::uint32_t before = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const slope_stability::RegionPoint &p = points[k];
        if (k > 0)
            compact += ',';
        PointText text;
        text.id = p.id;
        text.x = bitsOf(p.x);
        text.y = bitsOf(p.y);
        text.before = before;
        const PointText *was = taken_ && k < points_.size() ? &points_[k] : nullptr;
        if (was && was->id == text.id && was->x == text.x && was->y == text.y) {
            compact.append(compact_, compactAt(k), kCompactAround + was->numbersSize());
            text.idSize = was->idSize;
            text.xSize = was->xSize;
            text.ySize = was->ySize;
        } else {
            const NumberTexts numbers(p);
            appendCompact(compact, numbers.id, numbers.x, numbers.y);
            text.idSize = std::uint8_t(numbers.id.size());
            text.xSize = std::uint8_t(numbers.x.size());
            text.ySize = std::uint8_t(numbers.y.size());
        }
        before += text.numbersSize();
        texts.push_back(text);
    }
    compact += ']';
    points_ = std::move(texts);
    compact_ = std::move(compact);
    taken_ = true;
    indent_ = -1;
    indented_.clear();
}

void DocumentTextCache::buildIndented(int indent) {
    indent_ = indent;
    if (points_.empty()) {
        indented_ = "[]";
        return;
    }
    const std::string element(std::size_t(indent) + 2, ' ');
    const std::string member(std::size_t(indent) + 4, ' ');
    const std::string_view compact = compact_;
    std::string text = "[\n";
    text.reserve(indentedAt(points_.size() - 1) + indentedAround(indent) + points_.back().numbersSize() +
                 std::size_t(indent) + 2);
    for (std::size_t k = 0; k < points_.size(); ++k) {
        const PointText &p = points_[k];
        const std::size_t id = compactAt(k) + 6;
        const std::size_t x = id + p.idSize + 5;
        const std::size_t y = x + p.xSize + 5;
        appendIndented(text, element, member, compact.substr(id, p.idSize), compact.substr(x, p.xSize),
                       compact.substr(y, p.ySize));
        text += k + 1 < points_.size() ? ",\n" : "\n";
    }
    text.append(std::size_t(indent), ' ');
    text += ']';
    indented_ = std::move(text);
}

const std::string &DocumentTextCache::indentedPoints(int indent) {
    if (indent != indent_)
        buildIndented(indent);
    return indented_;
}

std::string documentToJsonString(const DocumentContent &content, bool withDetails) {
    return documentToJsonTexts(content, withDetails, false, false).document;
}

namespace {

// The cases of a document whose open records read has taken already. wholeText is the document's
// text, which a case without a state of its own holds; it is asked for only for such a case.
void readCases(DocumentRead &read, const json &document, const std::function<const std::string &()> &wholeText,
               int fsDecimals) {
    const Reader root(document, "The project");
    const json &list = root.list("cases", "The project's cases are not a list.");
    const bool anyWithoutState = std::any_of(
        list.begin(), list.end(), [](const json &entry) { return entry.is_object() && !entry.contains("state"); });
    refuseBeyondBounds(list, anyWithoutState ? wholeText().size() : 0);
    std::vector<QStringList> valuesChanged(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Reader c(list[k], nth("Case", k));
        AnalysisCase entry;
        entry.name = fromUtf8(c.stringOr("name", "Case", "name"));
        entry.checked = c.boolOr("checked", true, "tick mark");
        const auto print = list[k].find("inputs_print");
        const std::string inputsPrint =
            print != list[k].end() && print->is_string() ? print->get<std::string>() : std::string();
        // A stored F.S. counts only with the print of the inputs it was found for.
        if (c.has("critical_fs") && !list[k].at("critical_fs").is_null() && !inputsPrint.empty()) {
            entry.criticalFs = c.requiredNumber("critical_fs", "factor of safety");
            entry.inputsPrint = inputsPrint;
            readResult(c, entry, fsDecimals);
        }
        entry.criticalFsMethod = fromUtf8(c.stringOr("critical_fs_method", std::string(), "method name"));
        if (c.has("state")) {
            entry.state = readState(list[k].at("state"), k, valuesChanged[k]);
        } else {
            entry.state = wholeText();
            valuesChanged[k] = read.notes.caseValuesChanged;
        }
        read.cases.push_back(std::move(entry));
    }
    const int current = root.intOr("current_case", 0, "open case number");
    if (read.cases.empty()) {
        AnalysisCase only;
        only.name = QStringLiteral("Case 1");
        only.state = wholeText();
        read.cases.push_back(std::move(only));
    }
    read.currentCase = current >= 0 && current < int(read.cases.size()) ? current : 0;
    read.caseNamesMadeUnique = makeNamesUnique(read.cases);
    // The open case's own values are read from the document's top; every other case's from its
    // state. The shared ones come from the top alone: the cases take them from the open case.
    if (read.cases.size() > 1) {
        QStringList named;
        for (std::size_t k = 0; k < read.cases.size(); ++k) {
            const bool open = int(k) == read.currentCase;
            const QStringList &own = open ? read.notes.caseValuesChanged : valuesChanged[k];
            for (const QString &change : own)
                named << read.cases[k].name + QStringLiteral(": ") + change;
        }
        read.notes.caseValuesChanged = named;
    }
}

} // namespace

DocumentRead documentFromJsonString(const std::string &text, const ProjectReadContext &context, int fsDecimals) {
    DocumentRead read;
    // The project reader refuses what is not a project, with its sentence, before the cases are
    // looked at; after it the text is known to be JSON of a sound depth.
    json document;
    read.open = projectFromJsonString(text, context, &read.notes, document);
    const auto wholeText = [&text]() -> const std::string & { return text; };
    readCases(read, document, wholeText, fsDecimals);
    return read;
}

DocumentRead documentFromJson(const json &document, const ProjectReadContext &context, int fsDecimals) {
    DocumentRead read;
    read.open = projectFromJsonValue(document, context, &read.notes);
    std::optional<std::string> text;
    const auto wholeText = [&]() -> const std::string & {
        if (!text)
            text = compact(document);
        return *text;
    };
    readCases(read, document, wholeText, fsDecimals);
    return read;
}

std::string savedContentKey(const std::string &document) {
    return savedContentKeyOf(json::parse(document));
}

std::string savedContentKeyOf(json document) {
    keepKeyedContent(document);
    return compact(document);
}

} // namespace tarvelo
