/*
 * Runs the registry client against a fake HTTP server and checks the requests it sends, the leads
 * it returns, the usage it records and the lines it logs. registry() sets up a fake that answers
 * from a list of records, while script() queues fixed replies for errors and odd pages. Today is
 * fixed at 2026-03-10, so the expected ranges can be written out as text. The tests set up the
 * fake first, then build a client on its base URL and fetch.
 */
#include "leadgen/sources/houjin_bangou_client.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../testing/sleep_recorder.hpp"
#include "leadgen/log/logger.hpp"
#include "leadgen/sources/calendar.hpp"
#include "testing/log_capture.hpp"
#include "testing/shared_fakes.hpp"

namespace leadgen {
namespace {

using kovanta::testing::fresh_fakes;
using kovanta::testing::LogCapture;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;
using testing::SleepRecorder;

// Client and fake share this id, and the log checks search for it as plain text.
constexpr const char* kAppId = "nta-secret-4711";
const year_month_day kToday{year(2026), month(3), day(10)};

// tracker may be null, in which case the client records no usage.
HoujinBangouClient make_houjin_client(const std::string& base_url, LeadSourceConfig config,
                                      UsageTracker* tracker = nullptr) {
    return HoujinBangouClient(create_session(kApiUserAgent), kAppId, std::move(config), tracker,
                              base_url);
}

// One record in the fake's own JSON form. The default kind 301 comes back as 株式会社 in the lead's
// label.
nlohmann::json record(const char* number, const char* process, const char* change,
                      const char* update, const char* name = "株式会社テスト",
                      const char* kind = "301") {
    return {{"corporateNumber", number}, {"process", process}, {"changeDate", change},
            {"updateDate", update},      {"name", name},       {"kind", kind},
            {"prefectureCode", "28"}};
}

// The double, with our id and these records. Braces around a single record make that record,
// not a list of it: hence the wrapping.
fakes::FakesProcess& registry(const nlohmann::json& corporations, int page_size = 2000) {
    auto& fakes = fresh_fakes();
    const auto list =
        corporations.is_array() ? corporations : nlohmann::json::array({corporations});
    fakes.set_config(
        {{"nta", {{"app_id", kAppId}, {"corporations", list}, {"page_size", page_size}}}});
    return fakes;
}

// One string per request in the order received, such as "2026-03-03~2026-03-10 d1", so a single
// comparison covers ranges, pages and their order.
std::vector<std::string> requested_ranges(const fakes::FakesProcess& fakes) {
    std::vector<std::string> out;
    for (const auto& r : fakes.requests("/4/diff")) {
        const auto& q = r["query"];
        out.push_back(q["from"].get<std::string>() + "~" + q["to"].get<std::string>() + " d" +
                      q["divide"].get<std::string>());
    }
    return out;
}

// divide_size is what the client takes as its number of pages, so 2 makes it ask for a second one.
std::string xml_page(const std::string& records, int divide_size = 1) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><corporations><divideSize>" +
           std::to_string(divide_size) + "</divideSize>" + records + "</corporations>";
}

// The process is fixed at 01, which passes the default filter, and the change date is the same
// throughout, so only number, update date and name differ between records.
std::string xml_record(const char* number, const char* update, const char* name) {
    return std::string("<corporation><corporateNumber>") + number +
           "</corporateNumber><process>01</process><changeDate>2026-01-01</changeDate>"
           "<updateDate>" +
           update + "</updateDate><name>" + name + "</name></corporation>";
}

// Covers the splitting alone, with the default chunk length of 50 days that the expected ranges
// show.
TEST(DateChunks, Cases) {
    struct Case {
        int days_back;
        std::vector<std::string> expected;
    };
    // days_back counts back from today and both ends are included, so 120 covers 121 days: 50, 50
    // and 21. With 50 there are 51 days, which leaves a last range of one day. With -1 the start
    // lies after the end and there is no range.
    const Case cases[] = {
        {7, {"2026-03-03~2026-03-10"}},
        {0, {"2026-03-10~2026-03-10"}},
        {120, {"2025-11-10~2025-12-29", "2025-12-30~2026-02-17", "2026-02-18~2026-03-10"}},
        {50, {"2026-01-19~2026-03-09", "2026-03-10~2026-03-10"}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::sys_days(kToday) - std::chrono::days(c.days_back);
        std::vector<std::string> got;
        for (const auto& range : date_chunks(year_month_day(start), kToday)) {
            got.push_back(iso_date(range.from) + "~" + iso_date(range.to));
        }
        EXPECT_EQ(got, c.expected) << c.days_back;
    }
    // Zero is refused even though start and end are the same day and one range would do.
    EXPECT_THROW(date_chunks(kToday, kToday, 0), std::invalid_argument);
}

// Follows one record through the whole path: query parameters, labels, usage entry and summary
// line.
TEST(HoujinBangouClient, RequestUsageAndLeads) {
    auto& fakes =
        registry({record("1000000000001", "01", "2026-03-04", "2026-03-05", "株式会社甲")});
    UsageTracker tracker;
    auto client =
        make_houjin_client(fakes.base_url(), {.days_back = 7, .area_code = "28"}, &tracker);
    // Created before the fetch, since the summary line is written during it.
    LogCapture log(get_logger("nta"));
    const auto leads = client.fetch_leads(kToday);

    const auto requests = fakes.requests("/4/diff");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "GET");
    // The whole query is compared, so an extra or missing parameter fails the test as well as a
    // wrong value.
    EXPECT_EQ(requests[0]["query"], (nlohmann::json{{"id", kAppId},
                                                    {"from", "2026-03-03"},
                                                    {"to", "2026-03-10"},
                                                    {"address", "28"},
                                                    {"type", "12"},
                                                    {"divide", "1"}}));
    ASSERT_EQ(leads.size(), 1u);
    EXPECT_EQ(leads[0].corporate_number, "1000000000001");
    EXPECT_EQ(leads[0].name, "株式会社甲");
    EXPECT_EQ(leads[0].event_label, "新規設立");
    EXPECT_EQ(leads[0].kind_label, "株式会社");
    EXPECT_EQ(leads[0].lead_key(), "1000000000001");
    // One page was fetched, so there is one usage entry of one unit, and its detail names the
    // range and page.
    ASSERT_EQ(tracker.records().size(), 1u);
    EXPECT_EQ(tracker.records()[0].service, "nta");
    EXPECT_EQ(tracker.records()[0].units, 1);
    EXPECT_EQ(tracker.records()[0].detail, "2026-03-03〜2026-03-10 分割1");
    // Comparing the full list also shows that a clean run logs nothing but the summary. The codes
    // 01,12 in it are the default process codes.
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{
                  "国税庁API: 2026-03-03〜2026-03-10 / エリア=28 / 区分=01,12 → 対象 1 件"});
}

TEST(HoujinBangouClient, PagesAndChunks) {
    struct Case {
        int days_back;
        int page_size;
        std::vector<std::string> expected_requests;
    };
    // With one record per page, the three records need divides 1 to 3 of the single range. Over
    // 120 days the first two ranges are empty and still cost one request each. At two records per
    // page only the last range needs a second divide.
    const Case cases[] = {
        {7,
         1,
         {"2026-03-03~2026-03-10 d1", "2026-03-03~2026-03-10 d2", "2026-03-03~2026-03-10 d3"}},
        {120,
         2000,
         {"2025-11-10~2025-12-29 d1", "2025-12-30~2026-02-17 d1", "2026-02-18~2026-03-10 d1"}},
        {120,
         2,
         {"2025-11-10~2025-12-29 d1", "2025-12-30~2026-02-17 d1", "2026-02-18~2026-03-10 d1",
          "2026-02-18~2026-03-10 d2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected_requests.back());
        // Three records, all updated in the last range.
        auto& fakes = registry({record("1000000000001", "01", "2026-03-01", "2026-03-05"),
                                record("1000000000002", "12", "2026-03-02", "2026-03-05"),
                                record("1000000000003", "01", "2026-03-03", "2026-03-05")},
                               c.page_size);
        auto client = make_houjin_client(fakes.base_url(), {.days_back = c.days_back});
        EXPECT_EQ(client.fetch_leads(kToday).size(), 3u);
        EXPECT_EQ(requested_ranges(fakes), c.expected_requests);
    }
}

// Kept: wanted change and corporation kinds, one lead per number (the later update), newest
// change first.
TEST(HoujinBangouClient, FilteringNewestAndOrder) {
    struct Case {
        std::vector<std::string> include_kinds;
        std::vector<std::string> expected;  // "number name"
    };
    // Numbers 3 and 4 share the change date 03-05, so the update date decides: 03-06 comes before
    // 03-05. Number 2 has process 11, outside the defaults 01 and 12. In the second case number 4
    // drops out because its kind 201 is not listed, while 305 keeps number 3.
    const Case cases[] = {
        {{}, {"6 新名", "3 移転", "4 自治体", "1 設立"}},
        {{"301", "305"}, {"6 新名", "3 移転", "1 設立"}},
    };
    for (const auto& c : cases) {
        // Number 6 appears twice, updated 01-20 and 03-08, and so falls into both ranges. Its
        // newer entry replaces the older one and also decides its place in the order.
        auto& fakes = registry({
            record("1", "01", "2026-02-28", "2026-03-01", "設立"),
            record("2", "11", "2026-03-09", "2026-03-09", "商号変更"),
            record("3", "12", "2026-03-05", "2026-03-06", "移転", "305"),
            record("4", "01", "2026-03-05", "2026-03-05", "自治体", "201"),
            {{"corporateNumber", "5"}, {"process", "01"}, {"latest", "0"}},
            record("6", "12", "2026-01-15", "2026-01-20", "旧名"),
            record("6", "12", "2026-03-07", "2026-03-08", "新名"),
        });
        auto client = make_houjin_client(fakes.base_url(),
                                         {.days_back = 60, .include_kinds = c.include_kinds});
        std::vector<std::string> got;
        for (const auto& lead : client.fetch_leads(kToday)) {
            got.push_back(lead.corporate_number + " " + lead.name);
        }
        EXPECT_EQ(got, c.expected);
        // 60 days back makes 61 days, hence two ranges: 01-09 to 02-27 and 02-28 to 03-10.
        EXPECT_EQ(fakes.requests("/4/diff").size(), 2u);
    }
}

// The same number in two ranges: the later update wins, and on equal dates the later range.
TEST(HoujinBangouClient, SameNumberInTwoRanges) {
    struct Case {
        const char* first_update;
        const char* second_update;
        const char* expected;
    };
    // The second case shows that arriving later is not enough: the January update from the second
    // range does not replace the March one. The third shows that a tie goes to the second range.
    const Case cases[] = {
        {"2026-01-20", "2026-03-08", "後"},
        {"2026-03-08", "2026-01-20", "前"},
        {"2026-03-08", "2026-03-08", "後"},
    };
    for (const auto& c : cases) {
        auto& fakes = fresh_fakes();
        // One reply per range, in order. The client does not compare update dates with the range
        // it asked for, so a March date in the first range is accepted.
        fakes.script(
            {{{"path", "/4/diff"}, {"body", xml_page(xml_record("9", c.first_update, "前"))}},
             {{"path", "/4/diff"}, {"body", xml_page(xml_record("9", c.second_update, "後"))}}});
        auto client = make_houjin_client(fakes.base_url(), {.days_back = 60});
        const auto leads = client.fetch_leads(kToday);
        ASSERT_EQ(leads.size(), 1u);
        EXPECT_EQ(leads[0].name, c.expected) << c.first_update << " " << c.second_update;
    }
}

TEST(HoujinBangouClient, RejectedIdThrowsAtOnce) {
    // The {} is filled in by hand below with the status under test.
    const char* kMessage =
        "国税庁API エラー (HTTP {}): アプリケーションIDが無効の可能性があります（.env の "
        "NTA_APP_ID "
        "を確認）";
    for (const int status : {401, 403, 404}) {
        auto& fakes = fresh_fakes();
        fakes.script({{"path", "/4/diff"}, {"status", status}, {"body", kAppId}});
        UsageTracker tracker;
        // 120 days would need three ranges, so the single request checked below shows that neither
        // a retry nor a further range follows the rejection.
        auto client = make_houjin_client(fakes.base_url(), {.days_back = 120}, &tracker);
        try {
            client.fetch_leads(kToday);
            ADD_FAILURE() << "no exception for " << status;
        } catch (const TaxApiError& e) {
            std::string expected = kMessage;
            expected.replace(expected.find("{}"), 2, std::to_string(status));
            EXPECT_EQ(e.what(), expected);
        }
        EXPECT_EQ(fakes.requests("/4/diff").size(), 1u) << status;
        // The rejected call counts as usage too, because it got a reply.
        EXPECT_EQ(tracker.records().size(), 1u) << status;
    }
    // The double itself refuses an id it does not know.
    auto& fakes = registry(nlohmann::json::array());
    // The client still sends kAppId, which no longer matches.
    fakes.set_config({{"nta", {{"app_id", "another-id"}}}});
    EXPECT_THROW(make_houjin_client(fakes.base_url(), {}).fetch_leads(kToday), TaxApiError);

    try {
        // NOLINTNEXTLINE(bugprone-unused-raii): constructed only to see the constructor refuse
        HoujinBangouClient(create_session(kApiUserAgent), "", {});
        ADD_FAILURE() << "no exception without an id";
    } catch (const TaxApiError& e) {
        EXPECT_STREQ(e.what(), "NTA_APP_ID が設定されていません（.env を確認してください）");
    }
}

// Trouble in the first of two ranges loses only the rest of that range; the id stays out of
// every log line, even when a reply echoes it.
TEST(HoujinBangouClient, TroubleLosesOnlyThatRange) {
    const std::string echo = std::string("error: id=") + kAppId + " は利用できません";
    // script is queued ahead of the fake's normal answers, and a null one leaves those in place.
    struct Case {
        const char* name;
        nlohmann::json script;
        std::string base_url;  // empty: the fakes
        std::size_t expected_leads;
        std::string expected_log;       // the first line of the source's log starts with it
        std::string expected_within{};  // and holds this
    };
    // Where 1 lead is expected, it is the registry's own record, found in the second range after
    // the first has failed. The case with two pages adds number 7 from the page read before the
    // failure. Without a connection both ranges fail and nothing is left. In the XML case the body
    // holds a single quote and no double quote, so the logged literal is wrapped in double quotes.
    const Case cases[] = {
        {"500 after the retries",
         {{"path", "/4/diff"}, {"status", 500}, {"body", echo}, {"repeat", 4}},
         "",
         1,
         "国税庁API: HTTP 500 - error: id=*** は利用できません"},
        {"400 from the registry",
         {{"path", "/4/diff"}, {"status", 400}, {"body", std::string(1000, 'e')}},
         "",
         1,
         "国税庁API: HTTP 400 - " + std::string(300, 'e')},
        {"not XML",
         {{"path", "/4/diff"}, {"body", "<html><body>" + echo + "\n'\xe5\x9b\xbd</html>"}},
         "",
         1,
         "国税庁API: XML解析エラー ",
         " - 先頭: b\"<html><body>error: id=*** \\xe3\\x81\\xaf"},
        {"second page fails, first page kept",
         {{{"path", "/4/diff"}, {"body", xml_page(xml_record("7", "2026-01-20", "一頁目"), 2)}},
          {{"path", "/4/diff"}, {"status", 502}, {"repeat", 4}}},
         "",
         2,
         "国税庁API: HTTP 502 - "},
        {"no connection", nullptr, "http://127.0.0.1:1", 0,
         "国税庁API: 2026-01-09〜2026-02-27 (分割1) の取得に失敗。この期間をスキップします"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Updated on 03-05, so the record belongs to the second range and shows whether the fetch
        // went on after the trouble.
        auto& fakes = registry({record("1", "01", "2026-03-05", "2026-03-05")});
        if (!c.script.is_null()) fakes.script(c.script);
        SleepRecorder sleeps;
        LogCapture log(get_logger("nta"));
        // The retry code is given the request as well, so lines of the http logger are searched
        // for the id too.
        LogCapture http(get_logger("http"));
        auto client = make_houjin_client(c.base_url.empty() ? fakes.base_url() : c.base_url,
                                         {.days_back = 60});
        EXPECT_EQ(client.fetch_leads(kToday).size(), c.expected_leads);
        const auto lines = log.messages();
        ASSERT_FALSE(lines.empty());
        // rfind from position 0 tests whether the line starts with the expected text.
        EXPECT_EQ(lines.front().rfind(c.expected_log, 0), 0u) << lines.front();
        // An empty expected_within is found in any line, so cases that leave it out pass here.
        EXPECT_NE(lines.front().find(c.expected_within), std::string::npos) << lines.front();
        for (const auto* capture : {&log, &http}) {
            for (const auto& line : capture->messages()) {
                EXPECT_EQ(line.find(kAppId), std::string::npos) << line;
            }
        }
    }
}

}  // namespace
}  // namespace leadgen
