#pragma once
// Reading the date text of a news search result.
#include <chrono>
#include <string>
#include <string_view>

namespace leadgen {

// The date as "YYYY-MM-DD", or the empty text. The first rule that applies wins:
// a calendar date ("2026年1月5日", "2026/1/5", "2026.01.05", "2026-1-5"; not range-checked);
// "N 日" / "N days" → `today` minus N days; "N 週間" / "N weeks" → minus N weeks;
// hours, minutes or seconds ("5 時間前", "30 mins ago") → `today`. Letter case is ignored.
// Counts too large for a calendar give the empty text. Never throws.
std::string normalize_date(std::string_view text, std::chrono::year_month_day today);

}  // namespace leadgen
