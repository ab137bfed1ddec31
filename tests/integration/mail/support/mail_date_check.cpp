/*
 * Checks a Date header in stages: its form, whether the calendar day exists, whether the weekday
 * name fits that day, and whether the moment is close to now. Each stage relies on the one before,
 * and the first that fails gives the message.
 */
#include "support/mail_date_check.hpp"

#include <chrono>
#include <regex>

namespace itest {

::testing::AssertionResult is_rfc5322_local_date(const std::string& value) {
    using namespace std::chrono;
    static const std::regex form(
        R"(^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), (\d{2}) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
        R"((\d{4}) (\d{2}):(\d{2}):(\d{2}) ([+-])(\d{2})(\d{2})$)");
    std::smatch m;
    if (!std::regex_match(value, m, form)) return ::testing::AssertionFailure() << "form";
    static const std::string kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const auto number = [&](int group) { return std::stoi(m[group].str()); };
    // The position in the packed month names gives the number: "Mar" is found at 6, and 6 / 3 + 1
    // = 3.
    const year_month_day day{year{number(4)}, month{unsigned(kMonths.find(m[3].str()) / 3 + 1)},
                             std::chrono::day{unsigned(number(2))}};
    if (!day.ok()) return ::testing::AssertionFailure() << "no such day";
    if (weekday{sys_days{day}}.c_encoding() !=
        std::string("SunMonTueWedThuFriSat").find(m[1].str()) / 3) {
        return ::testing::AssertionFailure() << "wrong day of the week";
    }
    // The local time minus its offset is UTC: 14:05:09 +0900 has an offset of 540 minutes and
    // becomes 05:05:09.
    const auto offset = minutes((m[8].str() == "-" ? -1 : 1) * (number(9) * 60 + number(10)));
    const auto moment =
        sys_days{day} + hours(number(5)) + minutes(number(6)) + seconds(number(7)) - offset;
    const auto apart = abs(floor<seconds>(system_clock::now()) - moment);
    if (apart > minutes(5)) {
        return ::testing::AssertionFailure()
               << duration_cast<minutes>(apart).count() << " minutes from now";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace itest
