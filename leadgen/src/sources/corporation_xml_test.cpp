/*
 * Checks the registry XML parser in two ways: against stored replies with an expected JSON reading
 * beside them, and against small replies put together from strings. The small ones cover which
 * records are kept, how codes become labels, how the part count is bounded and which inputs must
 * be refused.
 */
#include "leadgen/sources/corporation_xml.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "testing/files.hpp"

namespace leadgen {
namespace {

using kovanta::testing::read_file;

// The fixed number lets a test recognise the record; everything else about it comes from the
// caller.
std::string corporation(const std::string& elements) {
    return "<corporation><corporateNumber>1234567890123</corporateNumber>" + elements +
           "</corporation>";
}

std::string reply(const std::string& header, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<corporations>" + header + body +
           "</corporations>";
}

// Every registry reply of the public vectors, against the second reading in its .expected.json.
TEST(ParseCorporations, ConformanceReplies) {
    // Fails at compile time unless the build defines the directory, and throws if the folder does
    // not exist.
    const std::filesystem::path root =
        std::filesystem::path(KOVANTA_CONFORMANCE_DIR) / "nta" / "xml";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Skips the expected readings, which sit in the same folders and end in ".json".
        if (entry.path().extension() != ".xml") continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        auto expected_path = entry.path();
        expected_path.replace_extension(".expected.json");
        const auto expected = nlohmann::json::parse(read_file(expected_path));
        // Two shapes: {header, corporations: [...]} and {corporations: {..., corporation}}.
        nlohmann::json header;
        nlohmann::json records;
        if (expected.contains("header")) {
            header = expected["header"];
            records = expected["corporations"];
        } else {
            header = expected["corporations"];
            records = header["corporation"];
        }
        // A lone record is stored as a plain object. Without the wrapping, the loop below would
        // walk over its fields instead of over records.
        if (records.is_object()) records = nlohmann::json::array({records});

        const CorporationPage page = parse_corporations(read_file(entry.path()));
        EXPECT_EQ(page.divide_size, std::stoll(header["divideSize"].get<std::string>()));
        // Advances only for records that should be kept, so the comparison also checks that the
        // leads stay in document order.
        std::size_t next = 0;
        for (const auto& r : records) {
            const std::string latest = r["latest"];
            // Repeats the parser's filter on the JSON side, where an element without a value is an
            // empty string.
            if ((!latest.empty() && latest != "1") || r["closeDate"] != "" || r["hihyoji"] == "1") {
                continue;
            }
            // Stops the test before an index past the end if the parser returned too few leads;
            // the check after the loop catches too many.
            ASSERT_LT(next, page.leads.size());
            const Lead& lead = page.leads[next++];
            EXPECT_EQ(lead.corporate_number, r["corporateNumber"]);
            EXPECT_EQ(lead.name, r["name"]);
            EXPECT_EQ(lead.process_code, r["process"]);
            EXPECT_EQ(lead.change_date, r["changeDate"]);
            EXPECT_EQ(lead.update_date, r["updateDate"]);
            EXPECT_EQ(lead.kind_code, r["kind"]);
            EXPECT_EQ(lead.prefecture, r["prefectureName"]);
            EXPECT_EQ(lead.city, r["cityName"]);
            EXPECT_EQ(lead.street, r["streetNumber"]);
            EXPECT_EQ(lead.post_code, r["postCode"]);
            EXPECT_EQ(lead.source, "国税庁API");
        }
        EXPECT_EQ(next, page.leads.size());
    }
    // Guards against a folder that is empty or incomplete, where the loop would otherwise pass
    // with little or nothing compared.
    EXPECT_EQ(files, 6);
}

TEST(ParseCorporations, RecordsKeptAndLabels) {
    struct Case {
        const char* name;
        std::string elements;
        bool kept;
        const char* process_label;
        const char* event_label;
        const char* kind_label;
    };
    // Process 12 shows that one code gives two different labels. Unknown codes come back as their
    // own label, while a missing kind, as in the last row, gives an empty one.
    const Case cases[] = {
        {"new", "<process>01</process><kind>301</kind><latest>1</latest>", true, "新規", "新規設立",
         "株式会社"},
        {"moved, latest empty", "<process>12</process><kind>305</kind><latest/>", true,
         "国内所在地の変更", "本店移転", "合同会社"},
        {"renamed", "<process>11</process><kind>302</kind>", true, "商号又は名称の変更",
         "商号又は名称の変更", "有限会社"},
        {"unknown codes", "<process>55</process><kind>501</kind>", true, "55", "55", "501"},
        {"not the latest state", "<process>01</process><latest>0</latest>", false, "", "", ""},
        {"closed", "<process>21</process><closeDate>2026-01-05</closeDate>", false, "", "", ""},
        {"withheld", "<process>01</process><hihyoji>1</hihyoji>", false, "", "", ""},
        {"hihyoji 0", "<process>01</process><hihyoji>0</hihyoji>", true, "新規", "新規設立", ""},
    };
    for (const auto& c : cases) {
        const auto page = parse_corporations(reply("", corporation(c.elements)));
        // An assertion that ends the test, since leads[0] is read below.
        ASSERT_EQ(page.leads.size(), c.kept ? 1u : 0u) << c.name;
        if (!c.kept) continue;
        EXPECT_EQ(page.leads[0].corporate_number, "1234567890123");
        EXPECT_EQ(page.leads[0].process_label, c.process_label) << c.name;
        EXPECT_EQ(page.leads[0].event_label, c.event_label) << c.name;
        EXPECT_EQ(page.leads[0].kind_label, c.kind_label) << c.name;
    }
}

TEST(ParseCorporations, DivideSize) {
    struct Case {
        const char* header;
        long long expected;
    };
    // Covers each way to a result: trimmed blanks, non-digits giving 1, twelve digits stopped by
    // length alone, and six digits that are converted and then capped.
    const Case cases[] = {
        {"", 1},
        {"<divideSize/>", 1},
        {"<divideSize> 3 </divideSize>", 3},
        {"<divideSize>drei</divideSize>", 1},
        {"<divideSize>-2</divideSize>", 1},
        {"<divideSize>999999999999</divideSize>", kMaxDivideSize},
        {"<divideSize>123456</divideSize>", kMaxDivideSize},
        {"<count>0</count><divideSize>1</divideSize>", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_corporations(reply(c.header, "")).divide_size, c.expected) << c.header;
    }
}

TEST(ParseCorporations, MalformedRepliesThrow) {
    // Each level repeats the one before ten times: 10 characters for a, 100 for b, up to 100,000
    // for e. Five uses of e would make a name of 500,000 characters from a very short reply.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE corporations [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
        "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e "
        "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
        "<corporations><corporation><name>&e;&e;&e;&e;&e;</name></corporation></corporations>";
    // Declares an entity that stands for a local file. The reply must be refused, not returned
    // with that content as a name.
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE corporations [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<corporations><corporation><name>&x;</name></corporation></corporations>";
    // The HTML lacks its closing tag, so it is not well-formed XML. The cut at 80 characters falls
    // right after the "<" that opens the record. The UTF-16 string needs its explicit length of 6,
    // because it contains zero bytes that would otherwise end it early.
    const std::string cases[] = {
        "",
        "<html><body>メンテナンス中</body>",
        "{\"corporations\": []}",
        reply("<divideSize>1</divideSize>", "<corporation>").substr(0, 80),
        // UTF-16LE "<c": the literal is split so that "c" is not read as one more hex digit.
        std::string("\xff\xfe<\x00"
                    "c\x00",
                    6),
        laughs,
        external,
    };
    for (const auto& xml : cases) {
        EXPECT_THROW(parse_corporations(xml), XmlParseError) << xml;
    }
}

}  // namespace
}  // namespace leadgen
