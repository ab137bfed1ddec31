#pragma once
// The statuses a company moves through, in the order screens and reports list them. A new
// company starts at the first; a first call or mail moves it to the second.
#include <array>

namespace kovanta {

inline constexpr std::array<const char*, 6> kCompanyStatuses = {"未着手", "アプローチ中", "商談中",
                                                                "受注",   "失注",         "対象外"};

}  // namespace kovanta
