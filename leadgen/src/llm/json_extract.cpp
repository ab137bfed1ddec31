/*
 * Gets a JSON object out of model text in two tries, the whole text and then a span between
 * braces, and turns each failure into an LlmError.
 */
#include "json_extract.hpp"

#include <string>

#include "leadgen/llm/llm_error.hpp"
#include "leadgen/text/utf8.hpp"

namespace leadgen {

nlohmann::ordered_json extract_json_object(std::string_view text) {
    auto value = nlohmann::ordered_json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        const auto first = text.find('{');
        const auto last = text.rfind('}');
        // In "} x {" both braces exist but last < first, and the unsigned length below would wrap.
        if (first == std::string_view::npos || last == std::string_view::npos || last < first) {
            throw LlmError("JSON が返されませんでした: " + utf8_prefix(text, 200));
        }
        try {
            value = nlohmann::ordered_json::parse(text.substr(first, last - first + 1));
        } catch (const nlohmann::ordered_json::exception& e) {
            // A syntax error, or a number beyond double (out_of_range), which is no syntax error.
            throw LlmError(std::string("JSON の解析に失敗: ") + e.what());
        }
    }
    // "[{\"a\":1}]" ends here: it parses whole, so its inner object is not looked for.
    if (!value.is_object()) throw LlmError("JSON がオブジェクトではありません");
    return value;
}

}  // namespace leadgen
