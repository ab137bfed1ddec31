#pragma once
// The JSON object inside a model's answer text.
#include <nlohmann/json.hpp>
#include <string_view>

namespace leadgen {

// The whole text as JSON, or else the span from its first "{" to its last "}" (across lines),
// which tolerates prose or code fences around the object. Throws LlmError:
// "JSON が返されませんでした: <first 200 characters>" when there is no such span,
// "JSON の解析に失敗: <parser message>" when the span does not parse, and
// "JSON がオブジェクトではありません" for any other value than an object.
nlohmann::ordered_json extract_json_object(std::string_view text);

}  // namespace leadgen
