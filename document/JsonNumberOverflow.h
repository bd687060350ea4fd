#pragma once
// Where a JSON text holds a number too large for a double. The JSON library refuses such a text
// without saying where; a second pass over it finds the member, so that a refusal can name the key
// the user has to correct. Header only, on the JSON library alone, so that every reader of JSON
// text (the project, the material library, model descriptions) can use it.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::json_text {

struct NumberOverflow {
    std::string path;   // "geometry.points[2].x"; empty for a number that is the whole text
    std::string number; // as the text writes it
};

namespace detail {

// Follows the members and list positions of a text as the library reads it, and notes where the
// reading stops on a number too large for a double.
class OverflowFinder {
public:
    using Json = nlohmann::json;

    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(Json::number_integer_t) { return value(); }
    bool number_unsigned(Json::number_unsigned_t) { return value(); }
    bool number_float(Json::number_float_t, const Json::string_t &) { return value(); }
    bool string(Json::string_t &) { return value(); }
    bool binary(Json::binary_t &) { return value(); }
    bool key(Json::string_t &name) {
        levels_.back().key = name;
        return true;
    }
    bool start_object(std::size_t) {
        levels_.push_back({false, 0, {}});
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) {
        levels_.push_back({true, 0, {}});
        return true;
    }
    bool end_array() { return close(); }
    template <typename Exception> bool parse_error(std::size_t, const std::string &token, const Exception &error) {
        // 406: the library's "number overflow"; any other fault is not this finder's to name.
        if (error.id == 406)
            found = NumberOverflow{path(), token};
        return false;
    }

    std::optional<NumberOverflow> found;

private:
    struct Level {
        bool list = false;
        std::size_t index = 0; // the position of the list's next element
        std::string key;       // the object's member being read
    };

    bool value() {
        if (!levels_.empty() && levels_.back().list)
            ++levels_.back().index;
        return true;
    }
    bool close() {
        levels_.pop_back();
        return value();
    }
    std::string path() const {
        std::string text;
        for (const Level &level : levels_) {
            if (level.list)
                text += '[' + std::to_string(level.index) + ']';
            else
                text += (text.empty() ? "" : ".") + level.key;
        }
        return text;
    }

    std::vector<Level> levels_;
};

} // namespace detail

// The first number of `text` too large for a double, with the path of its member; nothing when the
// text holds none ahead of its first other fault.
inline std::optional<NumberOverflow> numberOverflow(const std::string &text) {
    detail::OverflowFinder finder;
    try {
        nlohmann::json::sax_parse(text, &finder);
    } catch (const std::exception &) {
        // A nest too deep for the library: no overflow named.
    }
    return finder.found;
}

} // namespace tarvelo::json_text
