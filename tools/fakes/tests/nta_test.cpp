/*
 * Checks the registry route /4/diff by searching its XML as plain text, so the expected strings
 * pin down tags, escaping and element order. diff_target() builds a valid request to which a test
 * appends parameters, names() extracts the listed names in order and occurrences() counts a
 * fragment. The tests that expect records configure them first, while the refusal test looks only
 * at the status.
 */
#include <string>
#include <vector>

#include "double_test.hpp"

namespace fakes::testing {
namespace {

// The extra part has to start with an ampersand. The to date shows up again in the replies, as
// lastUpdateDate and as the date of records that have none.
std::string diff_target(const std::string& extra) {
    return "/4/diff?id=test-nta-id&from=2026-01-01&to=2026-01-08&type=12" + extra;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search resumes one character after a hit, so overlapping matches count: "aa" is found
    // twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The names listed in a reply, in order.
std::vector<std::string> names(const std::string& xml) {
    std::vector<std::string> out;
    for (auto at = xml.find("<name>"); at != std::string::npos; at = xml.find("<name>", at + 1)) {
        // 6 is the length of the opening tag. Entities are not decoded, so A&B comes out as
        // A&amp;B.
        const auto start = at + 6;
        out.push_back(xml.substr(start, xml.find("</name>", start) - start));
    }
    return out;
}

using NtaTest = DoubleTest;

TEST_F(NtaTest, DiffRepliesWithRegistryXmlPageByPage) {
    // Three records at two per page make two pages. The later two have no prefectureCode, yet the
    // count of 3 under address=28 requires them to match.
    fakes_.set_config(
        {{"nta",
          {{"page_size", 2},
           {"corporations",
            {{{"corporateNumber", "5070001032626"},
              {"name", "株式会社フィルイン"},
              {"process", "12"},
              {"updateDate", "2026-01-05"},
              {"prefectureCode", "28"},
              {"streetNumber", "飯塚町１４７番地４"}},
             {{"corporateNumber", "1000000000001"}, {"name", "A&B合同会社"}, {"kind", "305"}},
             {{"corporateNumber", "1000000000002"}, {"name", "三番目株式会社"}}}}}}});

    const auto first = get(diff_target("&address=28&divide=1"));
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.header("Content-Type").rfind("application/xml", 0), 0u);
    const std::string& xml = first.body;
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<corporations>", 0), 0u);
    // count covers the whole result, not the two records on this page, and divideSize is the
    // number of pages.
    for (const char* header : {"<lastUpdateDate>2026-01-08</lastUpdateDate>", "<count>3</count>",
                               "<divideNumber>1</divideNumber>", "<divideSize>2</divideSize>"}) {
        EXPECT_NE(xml.find(header), std::string::npos) << header;
    }
    EXPECT_EQ(names(xml), (std::vector<std::string>{"株式会社フィルイン", "A&amp;B合同会社"}));
    // The closing bracket keeps the root element, corporations, out of the count.
    EXPECT_EQ(occurrences(xml, "<corporation>"), 2u);
    EXPECT_EQ(occurrences(xml, "<closeDate />"), 2u) << "an element left out is sent empty";
    EXPECT_EQ(occurrences(xml, "<latest>1</latest>"), 2u);
    EXPECT_EQ(occurrences(xml, "<updateDate>2026-01-08</updateDate>"), 1u)
        << "a record without updateDate is dated at the end of the range";

    // Every element, in the registry's order, within the first record.
    const std::string record = xml.substr(xml.find("<corporation>"),
                                          xml.find("</corporation>") - xml.find("<corporation>"));
    // Zero works as the start because the record opens with its own tag, which puts the first
    // element at a position above 0.
    std::size_t last = 0;
    // Entries without a closing bracket match both the filled and the empty form of an element.
    // Those ending in an opening bracket fix the whole value.
    for (const char* element :
         {"<sequenceNumber>1<", "<corporateNumber>5070001032626<", "<process>12<", "<correct>0<",
          "<updateDate>2026-01-05<", "<changeDate", "<name>", "<kind>301<", "<prefectureCode>28<",
          "<cityCode", "<postCode", "<closeDate", "<assignmentDate", "<latest>", "<furigana",
          "<hihyoji>0<"}) {
        const auto at = record.find(element);
        // npos is the largest possible position and would pass the order check below, so a missing
        // element has to stop the test first.
        ASSERT_NE(at, std::string::npos) << element;
        EXPECT_GT(at, last) << element << " out of order";
        last = at;
    }

    // Sequence numbers run on across pages, so the only record on page 2 has number 3. A page past
    // the end is an empty list, not an error.
    const auto second = get(diff_target("&address=28&divide=2")).body;
    EXPECT_EQ(names(second), std::vector<std::string>{"三番目株式会社"});
    EXPECT_NE(second.find("<sequenceNumber>3</sequenceNumber>"), std::string::npos);
    EXPECT_TRUE(names(get(diff_target("&divide=3")).body).empty());
}

TEST_F(NtaTest, RecordsAreSelectedByUpdateDateAddressAndKind) {
    fakes_.set_config({{"nta",
                        {{"corporations",
                          {{{"name", "神戸"}, {"prefectureCode", "28"}, {"cityCode", "100"}},
                           {{"name", "姫路"}, {"prefectureCode", "28"}, {"cityCode", "201"}},
                           {{"name", "東京"}, {"prefectureCode", "13"}},
                           {{"name", "兵庫県"}, {"prefectureCode", "28"}, {"kind", "201"}},
                           {{"name", "昨年"}, {"updateDate", "2025-12-31"}}}}}}});
    // A five-digit address is prefecture plus city: 28100 selects 28 and 100. Kind 201 falls under
    // 02, and records without a kind under 03,04. The record dated 2025-12-31 lies before the
    // range and is expected nowhere.
    struct Case {
        std::string extra;
        std::vector<std::string> expected;
    } const cases[] = {
        {"", {"神戸", "姫路", "東京", "兵庫県"}},
        {"&address=28", {"神戸", "姫路", "兵庫県"}},
        {"&address=28100", {"神戸"}},
        {"&address=28&kind=02", {"兵庫県"}},
        {"&address=28&kind=03,04", {"神戸", "姫路"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(get(diff_target(c.extra)).body), c.expected) << c.extra;
    }
}

TEST_F(NtaTest, RegistryRulesRefuseBadRequests) {
    const std::string base = "/4/diff?type=12&id=test-nta-id";
    // A wrong or missing id gives 403, the other refusals 400. January's 31 days plus 19 make the
    // permitted 50, and one day more is refused. The 2015 range is just three days long, so its
    // dates and not its length are at fault.
    struct Case {
        std::string target;
        int status;
    } const cases[] = {
        {"/4/diff?id=wrong&from=2026-01-01&to=2026-01-08&type=12", 403},
        {"/4/diff?from=2026-01-01&to=2026-01-08&type=12", 403},
        {base + "&from=2026-01-01&to=2026-02-19", 200},  // 50 days, both ends counted
        {base + "&from=2026-01-01&to=2026-02-20", 400},
        {base + "&from=2026-01-08&to=2026-01-01", 400},
        {base + "&from=2015-11-30&to=2015-12-02", 400},
        {base + "&from=2026-02-30&to=2026-03-01", 400},
        {base + "&from=2026-01-01", 400},
        {"/4/diff?type=01&id=test-nta-id&from=2026-01-01&to=2026-01-08", 400},
        {base + "&from=2026-01-01&to=2026-01-08&address=123", 400},
        {base + "&from=2026-01-01&to=2026-01-08&kind=05", 400},
        {base + "&from=2026-01-01&to=2026-01-08&divide=0", 400},
    };
    for (const auto& c : cases) {
        const auto reply = get(c.target);
        EXPECT_EQ(reply.status, c.status) << c.target << ": " << reply.body;
    }
}

}  // namespace
}  // namespace fakes::testing
