/*
 * Turns the date text of a news item, absolute or relative, into YYYY-MM-DD. normalize_date tries
 * a calendar date, then days, weeks and shorter units, and the first pattern that matches decides.
 * Text that fits none, or counts back too far, gives an empty string.
 */
#include "leadgen/sources/news_date.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <optional>

#include "leadgen/sources/calendar.hpp"
#include "leadgen/text/unicode_regex.hpp"
#include "source_text.hpp"

namespace leadgen {

namespace {

// The value of a run of Unicode decimal digits ("12" or "１２"); nothing past 9 digits.
std::optional<long long> digits_value(std::string_view digits) {
    const auto* s = reinterpret_cast<const uint8_t*>(digits.data());
    const auto length = static_cast<int32_t>(digits.size());
    long long value = 0;
    int count = 0;
    // U8_NEXT moves i past a whole character and sets c negative on malformed UTF-8.
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        const int32_t digit = c < 0 ? -1 : u_charDigitValue(c);
        // Nine digits keep later sums small: even 999999999 weeks times 7 fits a long long.
        if (digit < 0 || ++count > 9) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::string days_before(std::chrono::year_month_day today, long long days) {
    // Beyond a few thousand years the calendar conversion is not meaningful.
    if (days > 700'000) return {};
    const std::chrono::year_month_day date{std::chrono::sys_days(today) - std::chrono::days(days)};
    if (!date.ok() || static_cast<int>(date.year()) < 1) return {};
    return iso_date(date);
}

}  // namespace

std::string normalize_date(std::string_view text, std::chrono::year_month_day today) {
    static const UnicodeRegex kCalendar("(\\d{4})[/年.\\-](\\d{1,2})[/月.\\-](\\d{1,2})");
    static const UnicodeRegex kDays("(\\d+)\\s*(?:日|day)", UREGEX_CASE_INSENSITIVE);
    static const UnicodeRegex kWeeks("(\\d+)\\s*(?:週間|week)", UREGEX_CASE_INSENSITIVE);
    static const UnicodeRegex kToday("時間|分|秒|hour|min|sec", UREGEX_CASE_INSENSITIVE);

    const std::string trimmed = sources_detail::trim_text(text);
    // This must come first: "2026年1月5日" also contains "5日", which the day pattern would read as
    // five days ago.
    if (const auto m = kCalendar.search(trimmed)) {
        const auto year = digits_value(m->groups[1]);
        const auto month = digits_value(m->groups[2]);
        const auto day = digits_value(m->groups[3]);
        char out[32];
        // The groups hold one to four digits, so the values are present. Month and day are padded
        // but not checked.
        std::snprintf(out, sizeof out, "%04lld-%02lld-%02lld", *year, *month, *day);
        return out;
    }
    if (const auto m = kDays.search(trimmed)) {
        const auto n = digits_value(m->groups[1]);
        return n ? days_before(today, *n) : std::string();
    }
    if (const auto m = kWeeks.search(trimmed)) {
        const auto n = digits_value(m->groups[1]);
        return n ? days_before(today, *n * 7) : std::string();
    }
    // Hours, minutes and seconds count as today, even when "5 hours ago" was before midnight.
    if (kToday.search(trimmed)) return iso_date(today);
    return {};
}

}  // namespace leadgen
