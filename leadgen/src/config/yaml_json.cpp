/*
 * Turns a YAML node tree into JSON by recursion, keeping the order of map keys. Maps and sequences
 * recurse entry by entry, and each scalar is typed from its text: quoted ones stay strings, while
 * the others go through a chain of tests for null, boolean, integer and decimal that ends in plain
 * text.
 */
#include "yaml_json.hpp"

#include <array>
#include <charconv>
#include <string_view>

namespace leadgen {
namespace {

bool matches_any(std::string_view text, std::initializer_list<std::string_view> words) {
    for (auto word : words) {
        if (text == word) return true;
    }
    return false;
}

// Succeeds when the number takes up the whole of the text, so "12px" fails although from_chars
// reads the 12. from_chars does not accept a leading plus, which is why one is removed first.
template <typename T>
bool parse_whole(std::string_view text, T& value) {
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

nlohmann::ordered_json plain_scalar(const std::string& text) {
    if (matches_any(text, {"", "~", "null", "Null", "NULL"})) return nullptr;
    if (matches_any(text, {"true", "True", "TRUE", "yes", "Yes", "YES", "on", "On", "ON"})) {
        return true;
    }
    if (matches_any(text, {"false", "False", "FALSE", "no", "No", "NO", "off", "Off", "OFF"})) {
        return false;
    }
    // A leading zero keeps digits as text, so phone numbers and postal codes survive.
    std::string_view digits = text;
    if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
    // "090" and "-012" stay text, while "0" and "0.5" go on to the number tests. This has to be
    // settled before parse_whole, which would turn "090" into 90.
    const bool leading_zero = digits.size() > 1 && digits[0] == '0' && digits[1] != '.';
    long long integer = 0;
    if (leading_zero) return text;
    // An integer too large for long long fails here and, having no point, ends up as text with its
    // digits intact.
    if (parse_whole(text, integer)) return integer;
    double number = 0.0;
    // Digits alone would have been an integer; "1e3" without a point stays text, as in YAML 1.1.
    if (text.find('.') != std::string::npos && parse_whole(text, number)) return number;
    return text;
}

}  // namespace

nlohmann::ordered_json yaml_to_json(const YAML::Node& node) {
    switch (node.Type()) {
        case YAML::NodeType::Map: {
            auto object = nlohmann::ordered_json::object();
            for (const auto& entry : node) {
                const std::string key =
                    entry.first.IsScalar() ? entry.first.Scalar() : YAML::Dump(entry.first);
                object[key] = yaml_to_json(entry.second);
            }
            return object;
        }
        case YAML::NodeType::Sequence: {
            auto array = nlohmann::ordered_json::array();
            for (const auto& item : node) array.push_back(yaml_to_json(item));
            return array;
        }
        case YAML::NodeType::Scalar:
            // yaml-cpp tags quoted scalars "!" and plain ones "?".
            return node.Tag() == "!" ? nlohmann::ordered_json(node.Scalar())
                                     : plain_scalar(node.Scalar());
        default:
            return nullptr;
    }
}

}  // namespace leadgen
