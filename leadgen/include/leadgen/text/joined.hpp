#pragma once
// Joining texts with a separator, as lists are shown to people and written into cells.
#include <string>
#include <string_view>
#include <vector>

namespace leadgen {

// The items with `separator` between them. The separator goes only after something: empty items
// before the first non-empty one leave no trace.
std::string joined(const std::vector<std::string>& items, std::string_view separator);

}  // namespace leadgen
