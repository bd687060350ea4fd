#pragma once
// Parsing a JSON text that another case, an older session or another program wrote, with a limit
// on its nesting. Private to the document folder.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace tarvelo::json_depth {

// Deeper than anything the program writes (about six levels). Copying and writing a JSON value
// recurse once per level, so a crafted text nested thousands deep would exhaust the stack there.
constexpr int kMaxDepth = 64;

// The library's own tree builder, the one a plain parse uses, with a count of the open
// containers. The library's callback parser is not used for the count: on each closing bracket
// it searches the enclosing container, so a list of n objects costs n squared.
class DepthLimitedBuilder {
public:
    using Json = nlohmann::json;

    explicit DepthLimitedBuilder(Json &root) : builder_(root) {}

    bool null() { return builder_.null(); }
    bool boolean(bool value) { return builder_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return builder_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return builder_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t &text) {
        return builder_.number_float(value, text);
    }
    bool string(Json::string_t &value) { return builder_.string(value); }
    bool binary(Json::binary_t &value) { return builder_.binary(value); }
    bool key(Json::string_t &value) { return builder_.key(value); }
    bool start_object(std::size_t size) {
        enter();
        return builder_.start_object(size);
    }
    bool end_object() {
        --depth_;
        return builder_.end_object();
    }
    bool start_array(std::size_t size) {
        enter();
        return builder_.start_array(size);
    }
    bool end_array() {
        --depth_;
        return builder_.end_array();
    }
    // A template, so that the library's error is thrown as its own type (parse error, out of range).
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string &token, const Exception &error) {
        return builder_.parse_error(position, token, error);
    }

private:
    void enter() {
        // depth_ counts the containers around the one that starts here.
        if (depth_ >= kMaxDepth)
            throw std::invalid_argument("The text nests deeper than " + std::to_string(kMaxDepth) + " levels.");
        ++depth_;
    }

    nlohmann::detail::json_sax_dom_parser<Json> builder_;
    int depth_ = 0;
};

// Parses text strictly; throws the JSON library's parse error, or std::invalid_argument when the
// text nests deeper than kMaxDepth. Linear in the length of the text.
inline nlohmann::json parseLimited(const std::string &text) {
    nlohmann::json root;
    DepthLimitedBuilder builder(root);
    nlohmann::json::sax_parse(text, &builder);
    return root;
}

} // namespace tarvelo::json_depth
