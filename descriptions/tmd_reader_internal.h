#pragma once
// The state of one reading of a model description, shared by the frame (TmdReader.cpp) and the
// section readers (tmd_sections.cpp). Not part of the folder's interface.
#include "descriptions/TmdReader.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvelo::tmd {

using Json = nlohmann::json;

class Reader {
public:
    TmdDescription description;
    std::vector<TmdIssue> issues;
    bool headFormUsed = false;
    bool anchorCapacityRead = false;
    bool geosyntheticBondRead = false;
    bool pileRead = false;
    std::vector<double> spacings;
    // Each stored layer's position in the file's "layers" list.
    std::vector<std::size_t> layerPositions;

    void error(const std::string &path, const std::string &message);
    static std::string join(const std::string &path, const std::string &key);
    static std::string at(const std::string &path, std::size_t index);
    // The issue of a list over its cap.
    static std::string tooMany(std::size_t count, std::size_t cap);

    const Json *object(const Json &value, const std::string &path);
    // The member `key` of an object, or null: "missing" is an issue only when it is `required`.
    const Json *member(const Json &object, const std::string &where, const std::string &key, bool required);
    // A list member, also held to the entry cap (`cap` entries at most).
    const Json *array(const Json &object, const std::string &path, const std::string &key, bool required,
                      std::size_t cap = kTmdMaxEntries);
    // Text held to the text cap; a name (`isName`) also to the name cap and refused with control
    // characters.
    std::optional<std::string> text(const Json &object, const std::string &path, const std::string &key, bool required,
                                    bool isName = false);
    std::optional<double> number(const Json &object, const std::string &path, const std::string &key, bool required,
                                 std::optional<double> lower, std::optional<double> upper, bool lowerExclusive = false);
    // A number that is a length, coordinate or level: also held within the coordinate cap.
    std::optional<double> coordinate(const Json &object, const std::string &path, const std::string &key, bool required,
                                     std::optional<double> lower = std::nullopt, bool lowerExclusive = false);
    std::string uniqueName(const Json &object, const std::string &path, std::set<std::string> &names);
    void onlyKeys(const Json &object, const std::string &path, const std::vector<std::string> &allowed);

    void readTemplate(const Json &geometry);
    void readSurface(const Json &root);
    void readMaterials(const Json &root);
    void readSeismic(const Json &root);
    void readAssumptions(const Json &root);
    void readWater(const Json &root);
    void readLoads(const Json &root);
    void readReinforcement(const Json &root);
    void readCases(const Json &root);
    void addReaderAssumptions();
};

TmdReadResult read(const std::string &text);

} // namespace tarvelo::tmd
