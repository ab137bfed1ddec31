/*
 * Derives a year's Japanese holidays from rules, keeps the list and answers questions about single
 * dates from it. compute_year works in a fixed order: named days, then the substitutes that follow
 * from them, then the between days, which need both. holidays_of caches the sorted result under a
 * lock, holiday_name scans it and is_rest_day adds the year-end break. A year is computed from its
 * own named days alone.
 */
#include "app/policy/holidays.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace kovanta {

namespace {

using namespace std::chrono;

year_month_day ymd(int y, unsigned m, unsigned d) { return year{y} / month{m} / day{d}; }

// The conversion resolves "n-th Monday" to a plain date: for January 2026 and n = 2 it gives the
// 12th.
year_month_day nth_monday(int y, unsigned m, unsigned n) {
    return year_month_day{year{y} / month{m} / weekday_indexed{Monday, n}};
}

// The usual approximation of the equinox day, valid 1900–2150. The leap-year term truncates toward
// zero (integer division) as the published formula does; flooring it shifts the days before 1983.
unsigned equinox_day(int y, double base_before_1980, double base_1980, double base_2100) {
    // For March 2026 the drift is 0.242194 * 46 = 11.141, so 20.8431 + 11.141 - 11 = 20.98, cut to
    // the 20th. The cast must come last: dropping fractions earlier could move the day.
    const double drift = 0.242194 * (y - 1980);
    if (y >= 2100) return static_cast<unsigned>(base_2100 + drift - (y - 1980) / 4);
    if (y >= 1980) return static_cast<unsigned>(base_1980 + drift - (y - 1980) / 4);
    return static_cast<unsigned>(base_before_1980 + drift - (y - 1983) / 4);
}

unsigned vernal_equinox(int y) { return equinox_day(y, 20.8357, 20.8431, 21.8510); }
unsigned autumnal_equinox(int y) { return equinox_day(y, 23.2588, 23.2488, 24.2488); }

// The named days (国民の祝日) and the one-off days the law treats the same way.
std::vector<Holiday> named_days(int y) {
    std::vector<Holiday> out;
    const auto add = [&](year_month_day date, std::string_view name) {
        // Only a view of the name is stored, so callers must pass text that lives for the whole
        // program, as the literals below do.
        out.push_back({date, name});
    };
    add(ymd(y, 1, 1), "元日");
    add(y <= 1999 ? ymd(y, 1, 15) : nth_monday(y, 1, 2), "成人の日");
    if (y >= 1967) add(ymd(y, 2, 11), "建国記念の日");
    // This name has three periods: April 29 up to 1988, December 23 from 1989 to 2018 and February
    // 23 from 2020. No branch adds it for 2019.
    if (y >= 2020) add(ymd(y, 2, 23), "天皇誕生日");
    add(ymd(y, 3, vernal_equinox(y)), "春分の日");
    if (y <= 1988) add(ymd(y, 4, 29), "天皇誕生日");
    if (y >= 1989 && y <= 2006) add(ymd(y, 4, 29), "みどりの日");
    if (y >= 2007) add(ymd(y, 4, 29), "昭和の日");
    add(ymd(y, 5, 3), "憲法記念日");
    if (y >= 2007) add(ymd(y, 5, 4), "みどりの日");
    add(ymd(y, 5, 5), "こどもの日");
    // The 2020 and 2021 Games moved three days into July and August.
    if (y == 2020)
        add(ymd(y, 7, 23), "海の日");
    else if (y == 2021)
        add(ymd(y, 7, 22), "海の日");
    else if (y >= 2003)
        add(nth_monday(y, 7, 3), "海の日");
    else if (y >= 1996)
        add(ymd(y, 7, 20), "海の日");
    if (y == 2020) add(ymd(y, 7, 24), "スポーツの日");
    if (y == 2021) add(ymd(y, 7, 23), "スポーツの日");
    if (y == 2020)
        add(ymd(y, 8, 10), "山の日");
    else if (y == 2021)
        add(ymd(y, 8, 8), "山の日");
    else if (y >= 2016)
        add(ymd(y, 8, 11), "山の日");
    if (y >= 2003)
        add(nth_monday(y, 9, 3), "敬老の日");
    else if (y >= 1966)
        add(ymd(y, 9, 15), "敬老の日");
    add(ymd(y, 9, autumnal_equinox(y)), "秋分の日");
    // 2020 and 2021 match no branch here, because their day was already added in July.
    if (y >= 2022)
        add(nth_monday(y, 10, 2), "スポーツの日");
    else if (y == 2019)
        add(nth_monday(y, 10, 2), "体育の日（スポーツの日）");
    else if (y >= 2000 && y <= 2018)
        add(nth_monday(y, 10, 2), "体育の日");
    else if (y >= 1966 && y <= 1999)
        add(ymd(y, 10, 10), "体育の日");
    add(ymd(y, 11, 3), "文化の日");
    add(ymd(y, 11, 23), "勤労感謝の日");
    if (y >= 1989 && y <= 2018) add(ymd(y, 12, 23), "天皇誕生日");

    if (y == 1959) add(ymd(y, 4, 10), "結婚の儀");
    if (y == 1989) add(ymd(y, 2, 24), "大喪の礼");
    if (y == 1990) add(ymd(y, 11, 12), "即位礼正殿の儀");
    if (y == 1993) add(ymd(y, 6, 9), "結婚の儀");
    // One-off days belong in this list because the later rules build on it. With May 1, 2019
    // between April 29 and May 3, between_days also frees April 30 and May 2.
    if (y == 2019) add(ymd(y, 5, 1), "休日（祝日扱い）");
    if (y == 2019) add(ymd(y, 10, 22), "休日（祝日扱い）");
    return out;
}

bool contains(const std::vector<Holiday>& days, year_month_day date) {
    return std::any_of(days.begin(), days.end(), [&](const Holiday& h) { return h.date == date; });
}

bool is_sunday(year_month_day date) { return weekday{sys_days{date}} == Sunday; }

// Goes through a day count, so month and year ends carry over: April 30 becomes May 1.
year_month_day next_day(year_month_day date) { return year_month_day{sys_days{date} + days{1}}; }

// 振替休日, in force from 1973-04-12: a named day on a Sunday frees the next day; since 2007 the
// first following day that is not itself a named day.
std::vector<Holiday> substitute_days(int y, const std::vector<Holiday>& named) {
    std::vector<Holiday> out;
    const auto start = ymd(1973, 4, 12);
    for (const auto& h : named) {
        if (!is_sunday(h.date) || h.date < start) continue;
        auto day = next_day(h.date);
        // May 3, 2026 is a Sunday and May 4 and 5 are named days, so the loop moves on to May 6.
        // Before 2007 a named day on the Monday meant no substitute at all.
        if (y >= 2007) {
            while (contains(named, day)) day = next_day(day);
        } else if (contains(named, day)) {
            continue;
        }
        out.push_back({day, "休日"});
    }
    return out;
}

// 国民の休日, in force from 1986: an ordinary day between two named days. Until 2006 a Sunday or a
// substitute day did not count.
std::vector<Holiday> between_days(int y, const std::vector<Holiday>& named,
                                  const std::vector<Holiday>& substitutes) {
    std::vector<Holiday> out;
    if (y < 1986) return out;
    for (const auto& h : named) {
        const auto day = next_day(h.date);
        const auto after = next_day(day);
        // The day must be free itself and have a named day on both sides. In 2026 September 21 and
        // 23 are named, which frees the 22nd.
        if (!contains(named, after) || contains(named, day)) continue;
        // Skipping substitutes also prevents double entries: in 1987 May 4 lies between two named
        // days but is already the substitute for Sunday, May 3. In 2003 May 4 was itself a Sunday
        // and adds nothing.
        if (contains(substitutes, day) || (y < 2007 && is_sunday(day))) continue;
        out.push_back({day, "休日"});
    }
    return out;
}

std::vector<Holiday> compute_year(int y) {
    auto all = named_days(y);
    const auto substitutes = substitute_days(y, all);
    const auto between = between_days(y, all, substitutes);
    // Appended only after both rules have run, since a substitute counted as a named day could
    // create further between days.
    all.insert(all.end(), substitutes.begin(), substitutes.end());
    all.insert(all.end(), between.begin(), between.end());
    std::sort(all.begin(), all.end(),
              [](const Holiday& a, const Holiday& b) { return a.date < b.date; });
    return all;
}

}  // namespace

const std::vector<Holiday>& holidays_of(year y) {
    static std::mutex mutex;
    // Guarded by `mutex`; entries are never removed, so references handed out stay valid.
    static std::map<int, std::unique_ptr<const std::vector<Holiday>>> cache;
    const int key = static_cast<int>(y);
    // Held during the computation too, so threads asking for the same new year compute it once.
    std::lock_guard lock(mutex);
    // A first request inserts an empty pointer. Should the computation throw, it stays empty and
    // the next call tries again.
    auto& slot = cache[key];
    if (!slot) slot = std::make_unique<const std::vector<Holiday>>(compute_year(key));
    return *slot;
}

std::optional<std::string_view> holiday_name(year_month_day date) {
    for (const auto& h : holidays_of(date.year())) {
        if (h.date == date) return h.name;
    }
    return std::nullopt;
}

bool in_year_end_break(year_month_day date) {
    // The break spans two calendar years, so each end is tested by month and day without regard to
    // the year.
    return (date.month() == December && date.day() >= day{29}) ||
           (date.month() == January && date.day() <= day{3});
}

bool is_rest_day(year_month_day date) {
    return in_year_end_break(date) || holiday_name(date).has_value();
}

}  // namespace kovanta
