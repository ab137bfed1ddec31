#pragma once
// Filling "{name}" placeholders in a prompt template in one pass.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace leadgen {

using PlaceholderValues = std::vector<std::pair<std::string_view, std::string_view>>;

// `text` with every "{name}" whose name is in `values` replaced by its value. Inserted values are
// never scanned again, and braces that name no placeholder stay as they are.
std::string fill_placeholders(std::string_view text, const PlaceholderValues& values);

}  // namespace leadgen
