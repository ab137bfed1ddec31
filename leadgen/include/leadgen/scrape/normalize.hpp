#pragma once
// Normalising Japanese page text before numbers and notices are searched. Pure functions; safe
// from any thread.
#include <string>
#include <string_view>

namespace leadgen {

// Unicode NFKC (full-width digits, letters and brackets become ASCII, half-width katakana
// full-width), then every dash-like character between two digits ("ー", "―", "‐", "‑", "‒", "–",
// "—", "−", "－", "-"), with at most one white-space character on either side, becomes "-".
std::string normalize_text(std::string_view text);

}  // namespace leadgen
