/*
 * Runs MessageWriter through a real GeminiClient against the Gemini double, then checks both the
 * returned result and the requests the double recorded. Prompts and schemas are compared with
 * files in testdata, so a change of wording in the prompt code needs the matching file changed
 * too. Cases in one test share the fixture's double, client and tracker, which is why the loops
 * reset the double before each case.
 */
#include "leadgen/llm/message_writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../testing/sleep_recorder.hpp"
#include "gemini_test_support.hpp"
#include "testing/shared_fakes.hpp"

namespace leadgen {
namespace {

using kovanta::testing::fresh_fakes;
using testing::api_session;
using testing::generate_path;
using testing::kGeminiTestKey;
using testing::ScopedGeminiUrl;
using testing::sent_generations;
using testing::SleepRecorder;
using OrderedJson = nlohmann::ordered_json;

// A missing file fails the test through EXPECT and yields an empty string; ASSERT cannot be used
// in a function that returns a value.
std::string testdata(const std::string& name) {
    const auto path =
        std::filesystem::path(KOVANTA_SOURCE_DIR) / "leadgen" / "src" / "llm" / "testdata" / name;
    // Binary mode keeps line endings as stored, which the byte-for-byte prompt comparison needs.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The `{message_rules}` in the strengths is bait: it has the name of a real marker in the writing
// template and must reach the model as plain text. The key order matters as well, since the prompt
// shows this object as serialized.
const OrderedJson kServiceInfo = OrderedJson::parse(R"({
    "name": "株式会社サンプル商事",
    "service_name": "勤怠クラウド",
    "strengths": ["導入支援 {message_rules}", "月額3,000円から"],
    "call_to_action": "15分のオンライン説明",
    "tone": "",
    "sender": {"company": "株式会社サンプル商事", "person_name": "山田 太郎",
               "email": "yamada@example.com"}})");

// A lead with a site, an event and braces in its name and site text.
Lead site_lead() {
    Lead lead;
    // Both brace names are markers of the message rules, so a second pass over inserted text would
    // change the company name.
    lead.name = "株式会社{company}テック{form_max}";
    lead.category = "ソフトウェア開発";
    lead.prefecture = "兵庫県";
    lead.city = "神戸市中央区";
    lead.street = "港島1-2-3";
    lead.event_label = "本店移転";
    // The two dates differ so that the prompt shows which one wins: `trigger_text` takes the
    // change date, giving 本店移転（2025-01-15）.
    lead.change_date = "2025-01-15";
    lead.update_date = "2025-01-20";
    lead.official_url = "https://tech.example.jp/";
    lead.site_title = "テック株式会社 | 公式";
    lead.site_description = "業務システムの開発";
    lead.site_excerpt = "会社概要\n創業1990年 {service_info}";
    return lead;
}

// A lead with nothing but a name, an undated event and a sales refusal.
Lead refusing_lead() {
    Lead lead;
    lead.name = "有限会社ミナト";
    lead.event_label = "新規設立";
    lead.sales_refusal = "営業目的のご連絡はお断りします";
    return lead;
}

// The braces in event_context travel in the user prompt of the second call, which is joined from
// lines and not filled as a template.
const char* const kSiteAnalysis =
    R"({"confidence": "medium", "industry": "ソフトウェア開発", )"
    R"("business_summary": "業務システムの受託開発", "main_services": ["受託開発", "保守"], )"
    R"("customers_and_area": "", "company_features": [], )"
    R"("event_context": "移転直後で{message_rules}体制を整備中", )"
    R"("pain_points": ["採用", "勤怠管理"], "personalization_hooks": ["創業1990年"]})";
// Has no customers_and_area and puts confidence last, so comparing dumps shows that the writer
// neither adds missing analysis keys nor reorders them.
const char* const kBareAnalysis =
    R"({"industry": "不明", "business_summary": "詳細不明", "main_services": [], )"
    R"("company_features": [], "pain_points": ["集客"], "personalization_hooks": [], )"
    R"("confidence": "low"})";
// All four drafts are filled in although call_caution speaks of a refusal, so the writer itself
// has to blank them for a refusing lead.
const char* const kWriting =
    R"({"email_subject": "ご挨拶", "email_body": "本文", "form_subject": "件名", )"
    R"("form_body": "フォーム本文", "call_opening": "お電話失礼します", )"
    R"("call_talking_points": ["集客支援"], "call_questions": ["集客方法は？"], )"
    R"("call_caution": "営業お断り表記あり"})";

// Member order matters. The double comes first because `url_` asks it for its address, the
// environment variable is set before the client is built, and the tracker precedes the client that
// holds a pointer to it, so it is destroyed later.
class MessageWriterTest : public ::testing::Test {
  protected:
    fakes::FakesProcess& fakes_ = fresh_fakes();
    ScopedGeminiUrl url_{fakes_.base_url()};
    SleepRecorder sleeps_;
    UsageTracker tracker_;
    // Without retries a refused call is one request, so the expected request counts equal the
    // calls the writer made.
    GeminiClient client_{api_session(),
                         kGeminiTestKey,
                         "gemini-2.5-flash",
                         {.max_retries = 0, .tracker = &tracker_}};

    // The texts are answers in call order: the first serves the analysis, the second the writing.
    void replies(std::vector<std::string> texts) {
        fakes_.set_config({{"gemini", {{"replies", texts}}}});
    }
};

// The four prompts as sent, byte for byte, and what comes back.
TEST_F(MessageWriterTest, GoldenPrompts) {
    // These two values fill `{email_chars}` and `{form_max}` in the message rules, so the expected
    // site prompt contains 200〜300 and 400.
    GenerationConfig lengths;
    lengths.email_body_chars = "200〜300";
    lengths.form_body_max_chars = 400;
    OrderedJson refused_writing = OrderedJson::parse(kWriting);
    for (const char* key : {"email_subject", "email_body", "form_subject", "form_body"}) {
        // Overwriting an existing key of an ordered object keeps its place, so the expected dump
        // has the same key order as the reply.
        refused_writing[key] = "";
    }
    struct Case {
        const char* name;
        Lead lead;
        GenerationConfig config;
        const char* analysis_reply;
        const char* analysis_user_file;
        const char* writing_system_file;
        const char* writing_user_file;
        const char* expected_skip_reason;
        OrderedJson expected_messages;
    };
    const Case cases[] = {
        {"site, event, braces in the name and the service information", site_lead(), lengths,
         kSiteAnalysis, "analysis_user_site.txt", "writing_system_site.txt",
         "writing_user_site.txt", "", OrderedJson::parse(kWriting)},
        {"no site, sales refusal", refusing_lead(), GenerationConfig{}, kBareAnalysis,
         "analysis_user_bare.txt", "writing_system_refusal.txt", "writing_user_bare.txt",
         "営業お断り表記あり", refused_writing},
    };
    for (const auto& c : cases) {
        // Starts the case with no recorded requests, which the count of two below relies on.
        fakes_.reset();
        replies({c.analysis_reply, kWriting});
        MessageWriter writer(client_, kServiceInfo, c.config);
        const auto result = writer.generate(c.lead);

        EXPECT_TRUE(result.success) << c.name << ": " << result.error;
        EXPECT_EQ(result.error, "") << c.name;
        // Comparing dumps rather than values makes key order part of the check.
        EXPECT_EQ(result.analysis.dump(), OrderedJson::parse(c.analysis_reply).dump()) << c.name;
        EXPECT_EQ(result.messages.dump(), c.expected_messages.dump()) << c.name;
        EXPECT_EQ(result.messages_skipped_reason, c.expected_skip_reason) << c.name;

        const auto sent = sent_generations(fakes_);
        // ASSERT stops here on a wrong count, as the lines below index both requests.
        ASSERT_EQ(sent.size(), 2u) << c.name;
        EXPECT_EQ(sent[0].system_prompt(), testdata("analysis_system.txt")) << c.name;
        EXPECT_EQ(sent[0].user_prompt(), testdata(c.analysis_user_file)) << c.name;
        EXPECT_EQ(sent[1].system_prompt(), testdata(c.writing_system_file)) << c.name;
        EXPECT_EQ(sent[1].user_prompt(), testdata(c.writing_user_file)) << c.name;
    }
}

TEST_F(MessageWriterTest, SchemasTemperaturesAndLabelsOnTheWire) {
    GenerationConfig config;
    // The temperatures differ so that a swap between the calls would show, and both are exact in
    // binary, so they can be compared with == after the trip through JSON.
    config.temperature_analysis = 0.25;
    config.temperature_writing = 0.75;
    MessageWriter writer(client_, kServiceInfo, config);
    // No replies are set, so this relies on the double's default answers holding a JSON object for
    // both calls.
    ASSERT_TRUE(writer.generate(site_lead()).success);

    const auto sent = sent_generations(fakes_);
    ASSERT_EQ(sent.size(), 2u);
    const struct {
        const char* schema_file;
        double temperature;
    } expected[] = {{"analysis_schema.json", 0.25}, {"writing_schema.json", 0.75}};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& generation = sent[i].json["generationConfig"];
        // The file is parsed and dumped again, so its whitespace is free but its key order is not.
        EXPECT_EQ(generation["responseSchema"].dump(),
                  OrderedJson::parse(testdata(expected[i].schema_file)).dump())
            << expected[i].schema_file;
        EXPECT_EQ(generation["temperature"], expected[i].temperature);
    }
    std::vector<std::string> details;
    for (const auto& record : tracker_.records()) details.push_back(record.detail);
    const std::string analysis = "分析: 株式会社{company}テック{form_max} [gemini-2.5-flash]";
    const std::string writing = "文面: 株式会社{company}テック{form_max} [gemini-2.5-flash]";
    // Each call books two records with the same detail, hence each label twice, in call order. The
    // braces in the company name stay untouched here too.
    EXPECT_EQ(details, (std::vector<std::string>{analysis, analysis, writing, writing}));
}

TEST_F(MessageWriterTest, SalesRefusalWithSkippingOffKeepsTheDrafts) {
    GenerationConfig config;
    // The default is to skip, as the refusal case of GoldenPrompts shows with an unchanged config.
    config.skip_messages_if_sales_refusal = false;
    replies({kBareAnalysis, kWriting});
    MessageWriter writer(client_, kServiceInfo, config);
    const auto result = writer.generate(refusing_lead());

    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.messages_skipped_reason, "");
    EXPECT_EQ(result.messages.dump(), OrderedJson::parse(kWriting).dump());
    const auto sent = sent_generations(fakes_);
    ASSERT_EQ(sent.size(), 2u);
    // The headings tell the two rule texts apart: "# メール（email_*）" opens the full rules, "#
    // メール・フォーム" the ones that ask for empty drafts.
    EXPECT_NE(sent[1].system_prompt().find("\n# メール（email_*）\n"), std::string::npos);
    EXPECT_NE(sent[1].system_prompt().find("宛名は「有限会社ミナト ご担当者様」"),
              std::string::npos);
    EXPECT_EQ(sent[1].system_prompt().find("# メール・フォーム"), std::string::npos);
}

// A failed call ends the lead with a reason; the calls made are still booked.
TEST_F(MessageWriterTest, FailuresOfOneLead) {
    struct Case {
        const char* name;
        Lead lead;
        std::vector<std::string> replies;
        const char* expected_error;
        std::size_t expected_requests;
        bool analysis_kept;
    };
    // The cases fail at different stages. The first stops before a second request; the second
    // keeps the analysis already obtained; the third has a refusing lead, whose skip reason is set
    // before the writing call and must be gone after it fails.
    const Case cases[] = {
        {"analysis without JSON: no writing call",
         site_lead(),
         {"分析できません"},
         "企業分析: JSON が返されませんでした: 分析できません",
         1,
         false},
        {"writing answered with a list: the analysis stays",
         site_lead(),
         {kSiteAnalysis, "[1]"},
         "文面作成: JSON がオブジェクトではありません",
         2,
         true},
        {"refusing lead whose writing fails: no skip reason",
         refusing_lead(),
         {kBareAnalysis, "…"},
         "文面作成: JSON が返されませんでした: …",
         2,
         true},
    };
    for (const auto& c : cases) {
        fakes_.reset();
        replies(c.replies);
        // The tracker is not reset between cases, so each one counts from its own starting size.
        const std::size_t booked_before = tracker_.size();
        MessageWriter writer(client_, kServiceInfo, GenerationConfig{});
        const auto result = writer.generate(c.lead);
        EXPECT_FALSE(result.success) << c.name;
        EXPECT_EQ(result.error, c.expected_error) << c.name;
        // `empty()` is true for null as well as for an object without keys, so this holds for an
        // analysis never assigned.
        EXPECT_EQ(result.analysis.empty(), !c.analysis_kept) << c.name;
        EXPECT_TRUE(result.messages.empty()) << c.name;
        EXPECT_EQ(result.messages_skipped_reason, "") << c.name;
        EXPECT_EQ(sent_generations(fakes_).size(), c.expected_requests) << c.name;
        // Two records per request, even when the answer holds no usable object: two requests add
        // four.
        EXPECT_EQ(tracker_.size() - booked_before, 2 * c.expected_requests) << c.name;
    }
}

TEST_F(MessageWriterTest, FatalErrorsLeaveAtOnce) {
    // `script` is a single scripted response or an array of them, used one per request in order.
    struct Case {
        const char* name;
        nlohmann::json script;
        std::size_t expected_requests;
    };
    const auto refused = [](int status) {
        return nlohmann::json{
            {"path", generate_path("gemini-2.5-flash")}, {"status", status}, {"body", "refused"}};
    };
    // The first case is refused at once, so one request is seen. The second answers the analysis
    // properly, with the text wrapped as candidates, content and parts as `gemini_text` reads it,
    // and refuses only the next request, which gives two.
    const Case cases[] = {
        {"key refused at the analysis", refused(403), 1},
        {"quota used up at the writing",
         nlohmann::json::array(
             {{{"path", generate_path("gemini-2.5-flash")},
               {"json",
                {{"candidates",
                  nlohmann::json::array(
                      {{{"content",
                         {{"parts", nlohmann::json::array({{{"text", kSiteAnalysis}}})}}}}})}}}},
              refused(429)}),
         2},
    };
    for (const auto& c : cases) {
        fakes_.reset();
        fakes_.script(c.script);
        MessageWriter writer(client_, kServiceInfo, GenerationConfig{});
        // The error must leave `generate` itself; a result with `error` set would fail this check.
        EXPECT_THROW(writer.generate(site_lead()), LlmFatalError) << c.name;
        EXPECT_EQ(sent_generations(fakes_).size(), c.expected_requests) << c.name;
    }
}

}  // namespace
}  // namespace leadgen
