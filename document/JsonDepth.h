#pragma once
// Parsing a JSON text that another case, an older session or another program wrote, with a limit
// on its nesting. Private to the document folder.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace tarvelo::json_depth {

// Deeper than anything the program writes (about six levels). Copying and writing a JSON value
// recurse once per level, so a crafted text nested thousands deep would exhaust the stack there.
constexpr int kMaxDepth = 64;

// Parses text strictly; throws the JSON library's parse error, or std::invalid_argument when the
// text nests deeper than kMaxDepth.
inline nlohmann::json parseLimited(const std::string &text) {
    using Event = nlohmann::json::parse_event_t;
    return nlohmann::json::parse(text, [](int depth, Event event, const nlohmann::json &) {
        // depth counts the containers around the one that starts here.
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxDepth)
            throw std::invalid_argument("The text nests deeper than " + std::to_string(kMaxDepth) + " levels.");
        return true;
    });
}

} // namespace tarvelo::json_depth
