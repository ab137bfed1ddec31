#include "app/services/mail/mail_date.hpp"

#include <gtest/gtest.h>

#include <ctime>

#include "testing/scoped_env.hpp"

namespace kovanta::mail {
namespace {

using namespace std::chrono;

// The zone comes from TZ; each case sets it and the C library reads it again.
TEST(MailDate, LocalTimeWithItsOffsetInEnglishWhateverTheZone) {
    const struct {
        const char* zone;
        sys_seconds when;
        const char* expected;
    } cases[] = {
        {"Asia/Tokyo", sys_days{2026y / December / 18} + 5h + 5min + 9s,
         "Fri, 18 Dec 2026 14:05:09 +0900"},
        // The local date is the day before the UTC one.
        {"America/St_Johns", sys_days{2026y / January / 1} + 1h, "Wed, 31 Dec 2025 21:30:00 -0330"},
        {"Europe/Berlin", sys_days{2026y / July / 4} + 12h, "Sat, 04 Jul 2026 14:00:00 +0200"},
        {"UTC", sys_days{2026y / March / 9}, "Mon, 09 Mar 2026 00:00:00 +0000"},
    };
    for (const auto& c : cases) {
        kovanta::testing::ScopedEnv zone("TZ", c.zone);
        ::tzset();
        EXPECT_EQ(rfc5322_date(c.when), c.expected) << c.zone;
    }
    ::tzset();
}

}  // namespace
}  // namespace kovanta::mail
