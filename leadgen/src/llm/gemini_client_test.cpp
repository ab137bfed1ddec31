/*
 * Runs GeminiClient over HTTP against a fake service and checks both what the caller gets and what
 * the fake received. The fixture supplies the fake and points the Gemini base URL at it. Larger
 * tests are tables: for each row the fake is reset, given scripted answers or a gemini config, and
 * a new client is built, so dropped models do not carry over between rows. Scripted answers are
 * tied to a path, and a model without one gets the reply the config describes. Expected error
 * texts are mostly compared whole, so a change of wording in the client has to be made here too.
 * The last test does without the fake, to cover a server that cannot be reached.
 */
#include "leadgen/llm/gemini_client.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../testing/sleep_recorder.hpp"
#include "gemini_test_support.hpp"
#include "leadgen/log/logger.hpp"
#include "testing/free_port.hpp"
#include "testing/log_capture.hpp"

namespace leadgen {
namespace {

using kovanta::testing::free_port;

using kovanta::testing::fresh_fakes;
using kovanta::testing::LogCapture;
using testing::api_session;
using testing::generate_path;
using testing::kGeminiTestKey;
using testing::ScopedGeminiUrl;
using testing::sent_generations;
using testing::sent_models;
using testing::SleepRecorder;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Puts z before a, so a step that sorted the keys would change the request body and fail the
// comparison.
const OrderedJson kSchema = OrderedJson::parse(
    R"({"type":"OBJECT","properties":{"z":{"type":"STRING"},"a":{"type":"STRING"}},)"
    R"("propertyOrdering":["z","a"]})");

// The message the double answers a model it does not serve with.
std::string not_found(const std::string& model) {
    // The "HTTP 404: " prefix is what check_status adds; the rest must match the double's wording
    // to the letter, because the tests compare whole messages.
    return "HTTP 404: models/" + model +
           " is not found for API version v1beta, or is not supported for generateContent. Call "
           "ListModels to see the list of available models and their supported methods.";
}

// A string body is sent raw, any other JSON goes out as a JSON document, and null leaves the
// answer without a body. repeat says how many requests get this answer: 2 covers a first attempt
// and its one repeat when max_retries is 1.
Json answer(const std::string& model, int status, Json body = nullptr, int repeat = 1) {
    Json out = {
        {"path", generate_path(model)}, {"method", "POST"}, {"status", status}, {"repeat", repeat}};
    if (body.is_string()) {
        out["body"] = body;
    } else if (!body.is_null()) {
        out["json"] = body;
    }
    return out;
}

// Passing the literal straight to a Json parameter would make a JSON string, which answer would
// send as raw text; parsing it first gives a real document.
Json parse_json(const char* text) { return Json::parse(text); }

// The status "X" is filler: should it slip into the client's message in place of the message
// field, the exact comparisons would fail.
Json google_error(int code, const std::string& message) {
    return {{"error", {{"code", code}, {"message", message}, {"status", "X"}}}};
}

// One finished candidate with a single text part. extra is merged into the top level, where a key
// already present would be replaced; the tests use it to add usageMetadata.
Json text_reply(const std::string& text, Json extra = Json::object()) {
    Json reply = {{"candidates",
                   {{{"content", {{"parts", {{{"text", text}}}}, {"role", "model"}}},
                     {"finishReason", "STOP"}}}}};
    reply.update(extra);
    return reply;
}

// Appends whole units, so characters of several bytes such as "誤" stay intact, which std::string's
// count-and-char constructor could not do.
std::string repeated(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// GoogleTest builds a new fixture for each test, so each one calls fresh_fakes anew. fakes_ is
// only a reference; the fixture does not own the process.
class GeminiClientTest : public ::testing::Test {
  protected:
    fakes::FakesProcess& fakes_ = fresh_fakes();
    // Must be declared after fakes_, since members are initialised in this order and the URL comes
    // from there.
    ScopedGeminiUrl url_{fakes_.base_url()};
    SleepRecorder sleeps_;
};

// Compares the body as an exact string, which pins key order, spacing and the absence of
// thinkingConfig when no budget is set. The exact target shows that the key is not in the URL, and
// the log checks show that it is not written there either.
TEST_F(GeminiClientTest, RequestCarriesPromptsSchemaAndKeyOnlyInTheHeader) {
    struct Case {
        const char* name;
        std::optional<long long> thinking_budget;
        const char* expected_body;
    };
    // In the second row thinkingConfig is the last key because request_body adds it after the
    // schema.
    const Case cases[] = {
        {"no thinking budget", std::nullopt,
         R"({"systemInstruction":{"parts":[{"text":"システム{x}\n二行目"}]},)"
         R"("contents":[{"role":"user","parts":[{"text":"ユーザー"}]}],)"
         R"("generationConfig":{"temperature":0.3,"responseMimeType":"application/json",)"
         R"("responseSchema":{"type":"OBJECT","properties":{"z":{"type":"STRING"},)"
         R"("a":{"type":"STRING"}},"propertyOrdering":["z","a"]}}})"},
        {"thinking budget", 128,
         R"({"systemInstruction":{"parts":[{"text":"システム{x}\n二行目"}]},)"
         R"("contents":[{"role":"user","parts":[{"text":"ユーザー"}]}],)"
         R"("generationConfig":{"temperature":0.3,"responseMimeType":"application/json",)"
         R"("responseSchema":{"type":"OBJECT","properties":{"z":{"type":"STRING"},)"
         R"("a":{"type":"STRING"}},"propertyOrdering":["z","a"]},)"
         R"("thinkingConfig":{"thinkingBudget":128}}})"},
    };
    for (const auto& c : cases) {
        // The rows share one fake; without the reset the second row would find two requests
        // instead of one.
        fakes_.reset();
        // Both captures exist before the client does, so lines logged from its construction
        // onwards are seen.
        LogCapture http(get_logger("http"));
        LogCapture llm(get_logger("llm"));
        GeminiClient client(api_session(), kGeminiTestKey, "gemini-2.5-flash",
                            {.thinking_budget = c.thinking_budget});
        // The prompt holds braces and a line break on purpose: "{x}" has to arrive unchanged, and
        // the line break as the two-character JSON escape \n that the raw string literals above
        // spell out.
        const auto result = client.generate_json("システム{x}\n二行目", "ユーザー", kSchema, 0.3);
        // Nothing was scripted, so this is the fake's own default answer. Having z ahead of a
        // shows that the order also survives parsing of the reply.
        EXPECT_EQ(result.object.dump(), R"({"z":"サンプル（z）","a":"サンプル（a）"})") << c.name;

        const auto sent = sent_generations(fakes_);
        // An assertion that stops the test, since sent[0] is read below.
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].body, c.expected_body) << c.name;
        EXPECT_EQ(sent[0].target, "/v1beta/models/gemini-2.5-flash:generateContent") << c.name;
        EXPECT_EQ(sent[0].header("x-goog-api-key"), kGeminiTestKey) << c.name;
        EXPECT_EQ(sent[0].header("Content-Type"), "application/json") << c.name;
        EXPECT_EQ(sent[0].header("User-Agent"), kApiUserAgent) << c.name;
        for (const auto& line : http.messages()) {
            EXPECT_EQ(line.find(kGeminiTestKey), std::string::npos) << line;
        }
        for (const auto& line : llm.messages()) {
            EXPECT_EQ(line.find(kGeminiTestKey), std::string::npos) << line;
        }
    }
}

// The key must not show in the log lines of failures either (retries, time-outs, fallbacks).
TEST_F(GeminiClientTest, KeyNeverLoggedOnFailures) {
    // The two 503 answers use up the first attempt and the one repeat of gemini-a; the client then
    // switches to gemini-b, whose 401 is fatal. One call thus passes through the repeat, the
    // switch and the refused key.
    fakes_.script({answer("gemini-a", 503, google_error(503, "overloaded"), 2),
                   answer("gemini-b", 401, "denied")});
    LogCapture http(get_logger("http"));
    LogCapture llm(get_logger("llm"));
    GeminiClient client(api_session(), kGeminiTestKey, "gemini-a",
                        {.fallback_models = {"gemini-b"}, .max_retries = 1});
    EXPECT_THROW(client.generate_json("s", "u", kSchema), LlmFatalError);
    std::vector<std::string> lines = http.messages();
    for (const auto& line : llm.messages()) lines.push_back(line);
    // Without any lines the loop below would pass while proving nothing.
    EXPECT_FALSE(lines.empty());
    for (const auto& line : lines) EXPECT_EQ(line.find(kGeminiTestKey), std::string::npos) << line;
}

// A model name from the settings stays one path segment.
TEST_F(GeminiClientTest, ModelNameCannotLeaveItsPathSegment) {
    // The name holds characters that would otherwise end the path segment or start a query or
    // fragment. No repeats are allowed, so exactly one request is expected.
    GeminiClient client(api_session(), kGeminiTestKey, "../models?x=1#", {.max_retries = 0});
    // The call is bound to fail; what matters is the target recorded by the fake.
    EXPECT_THROW(client.generate_json("s", "u", kSchema), LlmFatalError);
    const auto requests = fakes_.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The slash became %2F, the question mark %3F, the equals sign %3D and the hash %23. Dots are
    // not escaped, but without a bare slash next to them they do not form a parent directory step.
    EXPECT_EQ(requests[0]["target"], "/v1beta/models/..%2Fmodels%3Fx%3D1%23:generateContent");
}

// One expected usage record. The cost is not listed: the loop works it out from units, the model's
// prices and the service, which selects the input or the output price.
struct Booking {
    const char* service;
    double units;
    const char* model;  // whose prices apply
};

// Model fallback and the answer rules that decide between skip, stop and next model.
TEST_F(GeminiClientTest, ModelFallbackTable) {
    // The two counts differ, so swapping input and output would show in the bookings.
    const Json usage = {{"usage", {{"promptTokenCount", 10}, {"candidatesTokenCount", 3}}}};
    // The rows use designated initialisers, which must follow the declaration order here; members
    // a row leaves out take the defaults.
    struct Case {
        const char* name;
        std::string primary;
        std::vector<std::string> fallbacks = {};
        Json script = Json::array();   // answers queued before the calls
        Json config = Json::object();  // gemini settings of the double
        int max_retries = 0;
        int calls = 1;
        // Every call fails with this text when set; else the last call returns expected_object.
        const char* expected_error = nullptr;
        // A fatal row without expected_error expects the text all_gone, built after the table.
        bool fatal = false;
        std::vector<std::string> expected_models;  // of each request sent, in order
        Json expected_object = nullptr;
        std::vector<Booking> expected_bookings = {};
        // What model() reports after the last call, whether that call succeeded or failed.
        std::string expected_model_after;
        std::vector<std::string> expected_warnings = {};
    };
    // In the first row the first call costs a 404 and a good answer and the second goes straight
    // to the fallback: three requests, and four bookings of 10 and 3 tokens. In the second, two
    // 503s use up the primary's attempts, and its repeat in the fallbacks is ignored. The silent
    // row delays its answer by 2,500 ms, past the 1 second time-out. With a thought part, 3 answer
    // tokens and 7 thought tokens are booked as 10 output tokens. The blocked prompt reports no
    // output, so it has one booking.
    const Case cases[] = {
        {.name = "404, then the fallback answers; the next call goes straight to it",
         .primary = "gemini-retired",
         .fallbacks = {"gemini-2.5-flash"},
         .config = {{"replies", {{{"n", 1}}, {{"n", 2}}}}, {"usage", usage["usage"]}},
         .calls = 2,
         .expected_models = {"gemini-retired", "gemini-2.5-flash", "gemini-2.5-flash"},
         .expected_object = {{"n", 2}},
         .expected_bookings = {{"gemini_input", 10, "gemini-2.5-flash"},
                               {"gemini_output", 3, "gemini-2.5-flash"},
                               {"gemini_input", 10, "gemini-2.5-flash"},
                               {"gemini_output", 3, "gemini-2.5-flash"}},
         .expected_model_after = "gemini-2.5-flash",
         .expected_warnings = {"Gemini モデル gemini-retired が利用できません（" +
                               not_found("gemini-retired") +
                               "）→ gemini-2.5-flash に切り替えます"}},
        {.name = "fallbacks repeating the primary: the primary is tried once",
         .primary = "gemini-3.5-flash-lite",
         .fallbacks = {"gemini-3.5-flash-lite", "gemini-2.5-flash"},
         .script = {answer("gemini-3.5-flash-lite", 503, google_error(503, "overloaded"), 2)},
         .config = {{"reply", {{"ok", true}}}, {"usage", usage["usage"]}},
         .max_retries = 1,
         .expected_models = {"gemini-3.5-flash-lite", "gemini-3.5-flash-lite", "gemini-2.5-flash"},
         .expected_object = {{"ok", true}},
         .expected_bookings = {{"gemini_input", 10, "gemini-2.5-flash"},
                               {"gemini_output", 3, "gemini-2.5-flash"}},
         .expected_model_after = "gemini-2.5-flash",
         .expected_warnings =
             {"Gemini モデル gemini-3.5-flash-lite が利用できません（HTTP 503（過負荷）: "
              "overloaded）→ gemini-2.5-flash に切り替えます"}},
        {.name = "429 after every repeat: fatal, no fallback tried",
         .primary = "gemini-3.5-flash-lite",
         .fallbacks = {"gemini-2.5-flash"},
         .script = {answer("gemini-3.5-flash-lite", 429, google_error(429, "Resource exhausted"),
                           2)},
         .max_retries = 1,
         .expected_error = "Gemini の利用上限（レート/クォータ）に達しました: Resource exhausted",
         .fatal = true,
         .expected_models = {"gemini-3.5-flash-lite", "gemini-3.5-flash-lite"},
         .expected_model_after = "gemini-3.5-flash-lite"},
        {.name = "502 after every repeat: an ordinary error, no fallback",
         .primary = "gemini-3.5-flash-lite",
         .fallbacks = {"gemini-2.5-flash"},
         .script = {answer("gemini-3.5-flash-lite", 502, "bad gateway", 2)},
         .max_retries = 1,
         .expected_error = "Gemini HTTP 502: bad gateway",
         .expected_models = {"gemini-3.5-flash-lite", "gemini-3.5-flash-lite"},
         .expected_model_after = "gemini-3.5-flash-lite"},
        {.name = "no response at all: the next model is tried",
         .primary = "gemini-3.5-flash-lite",
         .fallbacks = {"gemini-2.5-flash"},
         .script = {{{"path", generate_path("gemini-3.5-flash-lite")}, {"delay_ms", 2500}}},
         .config = {{"reply", {{"ok", 1}}}, {"usage", usage["usage"]}},
         .expected_models = {"gemini-3.5-flash-lite", "gemini-2.5-flash"},
         .expected_object = {{"ok", 1}},
         .expected_bookings = {{"gemini_input", 10, "gemini-2.5-flash"},
                               {"gemini_output", 3, "gemini-2.5-flash"}},
         .expected_model_after = "gemini-2.5-flash",
         .expected_warnings = {"Gemini モデル gemini-3.5-flash-lite "
                               "が利用できません（応答なし（タイムアウト/接続エラー）"
                               "）→ gemini-2.5-flash に切り替えます"}},
        {.name = "a thought part before the text part: only the text is parsed",
         .primary = "gemini-2.5-flash",
         .config =
             {{"thought", "下書き {\"draft\": true}"},
              {"reply", {{"final", true}}},
              {"usage",
               {{"promptTokenCount", 10}, {"candidatesTokenCount", 3}, {"thoughtsTokenCount", 7}}}},
         .expected_models = {"gemini-2.5-flash"},
         .expected_object = {{"final", true}},
         .expected_bookings = {{"gemini_input", 10, "gemini-2.5-flash"},
                               {"gemini_output", 10, "gemini-2.5-flash"}},
         .expected_model_after = "gemini-2.5-flash"},
        {.name = "prose before and after one JSON object",
         .primary = "gemini-2.5-flash",
         .config =
             {{"reply",
               "結果は次のとおりです。\n```json\n{\"a\": \"b\",\n \"c\": [1]}\n```\n以上です。"},
              {"usage", usage["usage"]}},
         .expected_models = {"gemini-2.5-flash"},
         .expected_object = {{"a", "b"}, {"c", {1}}},
         .expected_bookings = {{"gemini_input", 10, "gemini-2.5-flash"},
                               {"gemini_output", 3, "gemini-2.5-flash"}},
         .expected_model_after = "gemini-2.5-flash"},
        {.name = "a JSON array is refused, and still booked",
         .primary = "gemini-2.5-flash",
         .config = {{"reply", Json::array({{{"a", 1}}})}, {"usage", usage["usage"]}},
         .expected_error = "JSON がオブジェクトではありません",
         .expected_models = {"gemini-2.5-flash"},
         .expected_bookings = {{"gemini_input", 10, "gemini-2.5-flash"},
                               {"gemini_output", 3, "gemini-2.5-flash"}},
         .expected_model_after = "gemini-2.5-flash"},
        {.name = "a blocked prompt still books its prompt tokens",
         .primary = "gemini-2.5-flash",
         .config = {{"block_reason", "SAFETY"}, {"usage", {{"promptTokenCount", 42}}}},
         .expected_error = "Gemini が応答を返しませんでした（blockReason=SAFETY）",
         .expected_models = {"gemini-2.5-flash"},
         .expected_bookings = {{"gemini_input", 42, "gemini-2.5-flash"}},
         .expected_model_after = "gemini-2.5-flash"},
        {.name = "every model unavailable: fatal, and later calls send nothing",
         .primary = "gone-a",
         .fallbacks = {"gone-b"},
         .calls = 2,
         // expected_error set below: the text holds the double's message
         .fatal = true,
         .expected_models = {"gone-a", "gone-b"},
         .expected_model_after = "gone-b",
         .expected_warnings = {"Gemini モデル gone-a が利用できません（" + not_found("gone-a") +
                               "）→ gone-b に切り替えます"}},
    };
    // Names gone-b, not gone-a, because each failure overwrites last_failure_. The second call
    // must give the same text without sending anything, which is why that row expects two requests
    // for two calls.
    const std::string all_gone = "利用可能な Gemini モデルがありません: " + not_found("gone-b");

    // Input and output prices differ, so a cost worked out with the wrong one would not match. The
    // other models need no entry, as no row books usage for them.
    PricingConfig pricing;
    pricing.gemini_models = {{"gemini-2.5-flash", {1.0, 4.0}}};
    for (const auto& c : cases) {
        fakes_.reset();
        fakes_.set_config({{"gemini", c.config}});
        if (!c.script.empty()) fakes_.script(c.script);
        // Declared before the client, which keeps a pointer to it, and so destroyed after it.
        UsageTracker tracker(pricing);
        LogCapture log(get_logger("llm"));
        GeminiClient client(api_session(), kGeminiTestKey, c.primary,
                            {.fallback_models = c.fallbacks,
                             .timeout_seconds = 1,
                             .max_retries = c.max_retries,
                             .tracker = &tracker});
        // Three cases: the row's own text, the all_gone text for a fatal row without one, or an
        // empty string, which stands for success.
        const std::string expected_error =
            c.expected_error ? c.expected_error : (c.fatal ? all_gone : "");
        OrderedJson last;
        // A row's calls must either all succeed or all fail in the same way. Each success
        // overwrites last, so with two calls the object compared is the second, {"n": 2} in the
        // first row.
        for (int call = 0; call < c.calls; ++call) {
            try {
                last = client.generate_json("s", "u", kSchema, 0.5, "テスト").object;
                // Reached when the call returned, which is wrong for a row that expects an error.
                EXPECT_TRUE(expected_error.empty()) << c.name << ": call " << call << " returned";
            } catch (const LlmFatalError& e) {
                // The fatal handler stands first, so the kind of error is checked as well as its
                // text.
                EXPECT_TRUE(c.fatal) << c.name;
                // Compares text, not pointers, because expected_error is a std::string.
                EXPECT_EQ(e.what(), expected_error) << c.name;
            } catch (const LlmError& e) {
                EXPECT_FALSE(c.fatal) << c.name;
                EXPECT_EQ(e.what(), expected_error) << c.name;
            }
        }
        if (expected_error.empty()) {
            // Converted to the sorted Json type, so key order plays no part in this comparison.
            EXPECT_EQ(Json(last), c.expected_object) << c.name;
        }
        // Repeats count as requests of their own, so a model asked twice is listed twice.
        EXPECT_EQ(sent_models(fakes_), c.expected_models) << c.name;
        EXPECT_EQ(client.model(), c.expected_model_after) << c.name;

        const auto records = tracker.records();
        // Stops the test on a mismatch, because the loop uses the same index for both lists.
        ASSERT_EQ(records.size(), c.expected_bookings.size()) << c.name;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto& want = c.expected_bookings[i];
            // Prices come from the model expected to have answered, so a booking made under the
            // dropped model's name would fail below.
            const auto [input, output] = pricing.gemini_prices(want.model);
            const bool is_input = std::string(want.service) == "gemini_input";
            EXPECT_EQ(records[i].service, want.service) << c.name;
            EXPECT_DOUBLE_EQ(records[i].units, want.units) << c.name;
            EXPECT_DOUBLE_EQ(records[i].usd, want.units * (is_input ? input : output)) << c.name;
            // The label passed to generate_json and the model in brackets, as book_usage joins
            // them: "テスト [gemini-2.5-flash]".
            EXPECT_EQ(records[i].detail, std::string("テスト [") + want.model + "]") << c.name;
        }
        // Only warnings are compared, so lines of other levels may come and go without breaking
        // the table.
        std::vector<std::string> warnings;
        for (const auto& line : log.lines()) {
            if (line.level == spdlog::level::warn) warnings.push_back(line.message);
        }
        EXPECT_EQ(warnings, c.expected_warnings) << c.name;
    }
}

// Replies of every shape, one model, no repeats: what comes back or what is raised, and the
// tokens reported. Never a crash.
TEST_F(GeminiClientTest, RepliesOfEveryShape) {
    // Each text is longer than the limit it meets, 200 or 300 characters. The Japanese ones take
    // three bytes per character in UTF-8, so a cut made by bytes would keep a third of the
    // expected text.
    const std::string long_body = repeated("x", 400);
    const std::string long_japanese = repeated("誤", 400);
    const std::string long_prose = repeated("あ", 300);
    // A null expected_error means success only when computed, below the table, has no text under
    // the row's name. expected_usage is compared with the bookings in failing rows too.
    struct Case {
        const char* name;
        Json script;
        const char* expected_error;  // nullptr: success
        bool fatal;
        bool prefix;  // expected_error is only the start of the message
        LlmUsage expected_usage;
    };
    const std::string m = "gemini-2.5-flash";
    // The first rows are decided by status alone. A lone model's 404 or 500 ends as fatal because
    // no model is left, while 504 stays an ordinary error. The 400 with API_KEY_INVALID is checked
    // by prefix, as the body follows. Next come 200 replies of odd shapes: the one without
    // candidates fails yet still books 5 input tokens, and counts given as "12", -5 or null are
    // each taken as 0. The last rows stress size and depth: a body of 5.4 MB, an answer text of
    // about 9 MB and arrays nested 100,000 deep.
    const Case cases[] = {
        {"401: fatal, with the raw body",
         answer(m, 401, "unauthorized body"),
         "Gemini 認証エラー HTTP 401: unauthorized body",
         true,
         false,
         {}},
        {"403: fatal, the body cut to 200 characters",
         answer(m, 403, long_body),
         nullptr,
         true,
         false,
         {}},
        {"400 naming an invalid key: fatal like a 401",
         answer(m, 400,
                R"({"error": {"code": 400, "message": "API key not valid.", "status": )"
                R"("INVALID_ARGUMENT", "details": [{"reason": "API_KEY_INVALID"}]}})"),
         "Gemini 認証エラー HTTP 400: ",
         true,
         true,
         {}},
        {"404 of the only model: no model left",
         answer(m, 404, google_error(404, "gone")),
         "利用可能な Gemini モデルがありません: HTTP 404: gone",
         true,
         false,
         {}},
        {"500 of the only model: no model left",
         answer(m, 500, google_error(500, "busy")),
         "利用可能な Gemini モデルがありません: HTTP 500（過負荷）: busy",
         true,
         false,
         {}},
        {"504 with a plain body: its first 300 characters",
         answer(m, 504, long_body),
         nullptr,
         false,
         false,
         {}},
        {"error message cut to 300 characters",
         answer(m, 400, google_error(400, long_japanese)),
         nullptr,
         false,
         false,
         {}},
        {"error object with an empty message: the raw body",
         answer(m, 400, R"({"error": {"message": ""}})"),
         R"(Gemini HTTP 400: {"error": {"message": ""}})",
         false,
         false,
         {}},
        {"200 that is not JSON",
         answer(m, 200, "<html>oops</html>"),
         "Gemini の応答が JSON ではありません",
         false,
         false,
         {}},
        {"200 with JSON that is not an object",
         answer(m, 200, Json::array({1, 2})),
         "Gemini が応答を返しませんでした（blockReason=不明）",
         false,
         false,
         {}},
        {"candidates of the wrong type, reason not text",
         answer(m, 200, {{"candidates", "x"}, {"promptFeedback", {{"blockReason", 7}}}}),
         "Gemini が応答を返しませんでした（blockReason=不明）",
         false,
         false,
         {}},
        {"no candidates, usage reported",
         answer(m, 200,
                {{"candidates", Json::array()},
                 {"promptFeedback", {{"blockReason", "OTHER"}}},
                 {"usageMetadata", {{"promptTokenCount", 5}}}}),
         "Gemini が応答を返しませんでした（blockReason=OTHER）",
         false,
         false,
         {5, 0}},
        {"no parts",
         answer(m, 200, parse_json(R"({"candidates": [{"finishReason": "SAFETY"}]})")),
         "Gemini の応答が空です（finishReason=SAFETY）",
         false,
         false,
         {}},
        {"only a thought part",
         answer(m, 200, parse_json(R"({"candidates": [{"content": {"parts": [
                            {"text": "{}", "thought": true}]}}]})")),
         "Gemini の応答が空です（finishReason=）",
         false,
         false,
         {}},
        {"parts of the wrong types are passed over",
         answer(m, 200, parse_json(R"({"candidates": [{"content": {"parts": [
                            {"text": 5}, "x", {"text": "{\"a\": 1}", "thought": false}]}}]})")),
         nullptr,
         false,
         false,
         {}},
        {"usage counts of the wrong types count 0",
         answer(m, 200,
                text_reply(R"({"a": 1})", {{"usageMetadata",
                                            {{"promptTokenCount", "12"},
                                             {"candidatesTokenCount", -5},
                                             {"thoughtsTokenCount", nullptr}}}})),
         nullptr,
         false,
         false,
         {}},
        {"usage absent: nothing booked, zero counts",
         answer(m, 200, text_reply(R"({"a": 1})")),
         nullptr,
         false,
         false,
         {}},
        {"no JSON in the text: its first 200 characters",
         answer(m, 200, text_reply(long_prose)),
         nullptr,
         false,
         false,
         {}},
        {"braces around broken JSON",
         answer(m, 200, text_reply("答え: {\"a\": } 以上")),
         "JSON の解析に失敗: [json.exception.parse_error.101]",
         false,
         true,
         {}},
        {"closing brace before the opening one",
         answer(m, 200, text_reply("} まだ {")),
         "JSON が返されませんでした: } まだ {",
         false,
         false,
         {}},
        {"an enormous body that is not JSON",
         answer(m, 200, repeated("巨大な応答。", 300'000)),
         "Gemini の応答が JSON ではありません",
         false,
         false,
         {}},
        {"an enormous answer text",
         answer(m, 200,
                text_reply("{\"a\": \"" + repeated("長", 3'000'000) + "\"}",
                           {{"usageMetadata", {{"candidatesTokenCount", 3'000'008}}}})),
         nullptr,
         false,
         false,
         {0, 3'000'008}},
        {"deeply nested answer text",
         answer(m, 200,
                text_reply("{\"a\": " + repeated("[", 100'000) + repeated("]", 100'000) + "}")),
         nullptr,
         false,
         false,
         {}},
    };
    // Texts that need repeated() and so cannot be literals in the table. The keys must equal the
    // row names exactly; a row whose name is not found here falls back to its null expected_error
    // and would expect success.
    const std::map<std::string, std::string> computed = {
        {"403: fatal, the body cut to 200 characters",
         "Gemini 認証エラー HTTP 403: " + repeated("x", 200)},
        {"504 with a plain body: its first 300 characters",
         "Gemini HTTP 504: " + repeated("x", 300)},
        {"error message cut to 300 characters", "Gemini HTTP 400: " + repeated("誤", 300)},
        {"no JSON in the text: its first 200 characters",
         "JSON が返されませんでした: " + repeated("あ", 200)},
    };
    for (const auto& c : cases) {
        fakes_.reset();
        // The script is a single answer object here, while other tests pass an array of them.
        fakes_.script(c.script);
        // Built without prices, as only token counts are checked in this test.
        UsageTracker tracker;
        // With no repeats allowed, the one scripted answer is all that a row uses.
        GeminiClient client(api_session(), kGeminiTestKey, m,
                            {.max_retries = 0, .tracker = &tracker});
        const auto it = computed.find(c.name);
        // The computed text wins over the row's own, and an empty string stands for success.
        const std::string expected =
            it != computed.end() ? it->second : (c.expected_error ? c.expected_error : "");
        // Stays empty when the call returns, so one comparison with expected covers both success
        // and failure.
        std::string error;
        bool fatal = false;
        LlmUsage usage;
        try {
            usage = client.generate_json("s", "u", kSchema).usage;
        } catch (const LlmFatalError& e) {
            error = e.what();
            fatal = true;
        } catch (const LlmError& e) {
            error = e.what();
        }
        if (c.prefix) {
            // An empty expected text would match any message here, so a row with prefix set has to
            // give one.
            EXPECT_TRUE(error.starts_with(expected)) << c.name << ": " << error;
        } else {
            EXPECT_EQ(error, expected) << c.name;
        }
        EXPECT_EQ(fatal, c.fatal) << c.name;
        // Counts are returned only by a call that succeeds; for failing rows the tracker totals
        // below are the only evidence.
        if (expected.empty()) {
            EXPECT_EQ(usage.input_tokens, c.expected_usage.input_tokens) << c.name;
            EXPECT_EQ(usage.output_tokens, c.expected_usage.output_tokens) << c.name;
        }
        // Totals from the tracker, compared in every row because book_usage runs before the answer
        // text is examined. A record of any service but gemini_input is added to the output total.
        double booked_input = 0, booked_output = 0;
        for (const auto& record : tracker.records()) {
            (record.service == "gemini_input" ? booked_input : booked_output) += record.units;
        }
        EXPECT_EQ(booked_input, c.expected_usage.input_tokens) << c.name;
        EXPECT_EQ(booked_output, c.expected_usage.output_tokens) << c.name;
    }
}

// The fake reports MAX_TOKENS but sends a complete object, so the warning can be checked apart
// from any parsing failure.
TEST_F(GeminiClientTest, CutShortAnswerIsWarnedAndStillParsed) {
    fakes_.set_config({{"gemini", {{"finish_reason", "MAX_TOKENS"}, {"reply", {{"a", 1}}}}}});
    LogCapture log(get_logger("llm"));
    GeminiClient client(api_session(), kGeminiTestKey, "gemini-2.5-flash");
    EXPECT_EQ(Json(client.generate_json("s", "u", kSchema, 0.5, "分析: 株式会社A").object),
              Json({{"a", 1}}));
    // Compares the whole list, so exactly one line may reach this logger, and it must carry the
    // caller's label.
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"Gemini の出力が上限で途中終了しました（分析: 株式会社A）"});
}

// The constructor itself must throw, before any request is made, and with LlmFatalError rather
// than the std::invalid_argument it uses for bad options.
TEST_F(GeminiClientTest, EmptyKeyIsFatalAtOnce) {
    try {
        GeminiClient client(api_session(), "", "gemini-2.5-flash");
        // Reached only if the constructor accepted the empty key.
        FAIL() << "constructed";
    } catch (const LlmFatalError& e) {
        EXPECT_STREQ(e.what(), "GEMINI_API_KEY が設定されていません（.env を確認してください）");
    }
}

TEST_F(GeminiClientTest, ListModelsKeepsThoseThatGenerateContent) {
    // The client needs some model name, but list_models does not use it.
    GeminiClient client(api_session(), kGeminiTestKey, "gemini-2.5-flash");
    EXPECT_EQ(
        client.list_models(),
        (std::vector<std::string>{"gemini-3.5-flash-lite", "gemini-2.5-flash", "gemini-2.5-pro"}));
    const auto requests = fakes_.requests("/v1beta/models");
    ASSERT_EQ(requests.size(), 1u);
    // The page size is the whole query string, so the key travels in the header only.
    EXPECT_EQ(requests[0]["target"], "/v1beta/models?pageSize=200");
    EXPECT_EQ(requests[0]["headers"]["x-goog-api-key"], kGeminiTestKey);
}

// Each row gives either the names expected or an error text; a null expected_error marks a row
// that must return.
TEST_F(GeminiClientTest, ListModelsAnswers) {
    struct Case {
        const char* name;
        Json script;
        std::vector<std::string> expected;
        const char* expected_error;
    };
    // Follows the same rule as answer, raw text for a string and a JSON document for the rest, but
    // for the list path.
    const auto list = [](Json body, int status = 200) {
        Json out = {{"path", "/v1beta/models"}, {"status", status}};
        out[body.is_string() ? "body" : "json"] = body;
        return out;
    };
    // A 200 with "<html>" fails under its own status, since the body does not parse to an object.
    // The 503 row needs two answers, one for the first attempt and one for the single repeat that
    // list_models allows. Of the odd entries only m3 survives: m0 is no object, one name is a
    // number, m2 gives its methods as a string and m4 lacks generateContent. A "models" value that
    // is not an array gives an empty list, not an error.
    const Case cases[] = {
        {"refused", list("denied", 403), {}, "モデル一覧の取得に失敗: 403 denied"},
        {"not JSON", list("<html>"), {}, "モデル一覧の取得に失敗: 200 <html>"},
        {"one repeat after a 503",
         Json::array({list("busy", 503), list(parse_json(R"({"models": [{"name": "models/m1",
                                 "supportedGenerationMethods": ["generateContent"]}]})"))}),
         {"m1"},
         nullptr},
        {"entries of the wrong shape are passed over",
         list(parse_json(R"({"models": ["m0",
                {"name": 5, "supportedGenerationMethods": ["generateContent"]},
                {"name": "models/m2", "supportedGenerationMethods": "generateContent"},
                {"name": "m3", "supportedGenerationMethods": ["countTokens", "generateContent"]},
                {"name": "models/m4", "supportedGenerationMethods": ["embedContent"]}]})")),
         {"m3"},
         nullptr},
        {"no models list", list({{"models", "x"}}), {}, nullptr},
    };
    for (const auto& c : cases) {
        fakes_.reset();
        fakes_.script(c.script);
        GeminiClient client(api_session(), kGeminiTestKey, "m");
        try {
            EXPECT_EQ(client.list_models(), c.expected) << c.name;
            // Fails when a list came back although the row expects an error.
            EXPECT_EQ(c.expected_error, nullptr) << c.name;
        } catch (const LlmFatalError& e) {
            // EXPECT_STREQ also fails on a null expected text, so a row that should succeed is
            // caught here if it throws.
            EXPECT_STREQ(e.what(), c.expected_error) << c.name;
        }
    }
}

// A plain TEST without the fixture, so no fake is started for it. It covers the branch where there
// is no response at all, as opposed to an error status.
TEST(GeminiClientOffline, ListModelsWithoutServerIsFatal) {
    SleepRecorder sleeps;
    // A port that was free when asked for, so no server is expected to answer there.
    ScopedGeminiUrl url("http://127.0.0.1:" + std::to_string(free_port()));
    GeminiClient client(api_session(), kGeminiTestKey, "m");
    try {
        client.list_models();
        FAIL() << "listed";
    } catch (const LlmFatalError& e) {
        // The text carries neither status nor body, because there is no response to take them
        // from.
        EXPECT_STREQ(e.what(), "モデル一覧の取得に失敗: 通信エラー");
    }
}

}  // namespace
}  // namespace leadgen
