/*
 * Checks the Gemini double over HTTP: answers generated from a response schema, replies set
 * through the config, blocked prompts, refusals, the paged model list and scripted answers. The
 * tests build requests from one shared body and key and vary a single thing at a time. Config and
 * scripts go to the child through the fixture's process object and must be sent before the request
 * they are to affect. Since each test has its own child, no settings need undoing at the end.
 */
#include <string>

#include "double_test.hpp"

namespace fakes::testing {
namespace {

const httplib::Headers kKey = {{"x-goog-api-key", "test-gemini-key"}};
const std::string kGenerate = "/v1beta/models/gemini-2.5-flash:generateContent";

// The system text has three characters and the user text two, which is where the prompt token
// count of 5 expected below comes from. Changing either text changes that count.
nlohmann::json request_body(const nlohmann::json& generation_config) {
    return {{"systemInstruction", {{"parts", {{{"text", "あいう"}}}}}},
            {"contents", {{{"role", "user"}, {"parts", {{{"text", "えお"}}}}}}},
            {"generationConfig", generation_config}};
}

// The smallest setup for structured output, a JSON mime type plus a schema with no properties;
// tests that care about the shape put their own schema in.
const nlohmann::json kJsonConfig = {{"temperature", 0.5},
                                    {"responseMimeType", "application/json"},
                                    {"responseSchema", {{"type", "OBJECT"}}}};

// Takes the last part, because a thought part, when there is one, stands before the answer. The
// text is itself a JSON document or free text, so callers parse it where needed.
std::string answer_text(const nlohmann::json& answer) {
    return answer["candidates"][0]["content"]["parts"].back()["text"].get<std::string>();
}

using GeminiTest = DoubleTest;

// Covers the schema kinds the double has to fill in: a plain string, an enum, and an array of
// objects with an integer.
TEST_F(GeminiTest, AnswerFollowsTheResponseSchemaAndCountsTokens) {
    const nlohmann::json schema = {
        {"type", "OBJECT"},
        {"properties",
         {{"subject", {{"type", "STRING"}}},
          {"tone", {{"type", "STRING"}, {"enum", {"丁寧", "簡潔"}}}},
          {"items",
           {{"type", "ARRAY"},
            {"items",
             {{"type", "OBJECT"},
              {"properties",
               {{"index", {{"type", "INTEGER"}}}, {"company", {{"type", "STRING"}}}}}}}}}}},
        {"required", {"subject", "tone", "items"}}};
    auto config = kJsonConfig;
    config["responseSchema"] = schema;

    const auto reply = post_json(kGenerate, request_body(config), kKey);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto answer = reply.json();
    const auto& candidate = answer["candidates"][0];
    EXPECT_EQ(candidate["finishReason"], "STOP");
    EXPECT_EQ(candidate["content"]["role"], "model");
    EXPECT_EQ(candidate["content"]["parts"].size(), 1u);
    // Comparing parsed values leaves key order and spacing out of it. The expected values show the
    // filling rules: a string becomes a sample text naming its property, an enum takes its first
    // entry, an integer is 0 and an array gets one element.
    EXPECT_EQ(nlohmann::json::parse(answer_text(answer)),
              nlohmann::json({{"subject", "サンプル（subject）"},
                              {"tone", "丁寧"},
                              {"items", {{{"index", 0}, {"company", "サンプル（company）"}}}}}));
    EXPECT_EQ(answer["modelVersion"], "gemini-2.5-flash");

    const auto& usage = answer["usageMetadata"];
    EXPECT_EQ(usage["promptTokenCount"], 5) << "one token per character of system and user text";
    EXPECT_GT(usage["candidatesTokenCount"].get<int>(), 0);
    // The total is checked against its parts, so the test does not depend on how long the
    // generated answer is.
    EXPECT_EQ(usage["totalTokenCount"].get<int>(),
              usage["promptTokenCount"].get<int>() + usage["candidatesTokenCount"].get<int>());
    // No thought is configured here, so the field must be absent, not zero.
    EXPECT_FALSE(usage.contains("thoughtsTokenCount"));
}

// Three calls walk through the config: the two entries of "replies" in order, then "reply" once
// the list is used up.
TEST_F(GeminiTest, ConfiguredRepliesComeInOrderAfterAThoughtPart) {
    // An object among the replies is sent as JSON text, a string exactly as written; the second
    // entry wraps JSON in prose to show that.
    fakes_.set_config({{"gemini",
                        {{"replies", {{{"a", 1}}, "前置き {\"b\": 2} 後書き"}},
                         {"reply", {{"c", 3}}},
                         {"thought", "考え中"},
                         {"finish_reason", "MAX_TOKENS"}}}});
    const auto first = post_json(kGenerate, request_body(kJsonConfig), kKey).json();
    const auto& parts = first["candidates"][0]["content"]["parts"];
    // A fatal check, since the lines below index both parts.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["thought"], true);
    EXPECT_EQ(parts[0]["text"], "考え中");
    EXPECT_EQ(nlohmann::json::parse(answer_text(first)), nlohmann::json({{"a", 1}}));
    // The thought text has three characters and is counted one token each.
    EXPECT_EQ(first["usageMetadata"]["thoughtsTokenCount"], 3);
    EXPECT_EQ(first["candidates"][0]["finishReason"], "MAX_TOKENS");

    EXPECT_EQ(answer_text(post_json(kGenerate, request_body(kJsonConfig), kKey).json()),
              "前置き {\"b\": 2} 後書き");
    // Compared as text, so this also pins the compact form without spaces.
    EXPECT_EQ(answer_text(post_json(kGenerate, request_body(kJsonConfig), kKey).json()),
              R"({"c":3})");
}

// A blocked prompt still answers with a JSON body: the reason stands under promptFeedback, and the
// five prompt tokens are counted although nothing was generated.
TEST_F(GeminiTest, ABlockedPromptHasNoCandidateButReportsPromptTokens) {
    fakes_.set_config({{"gemini", {{"block_reason", "SAFETY"}}}});
    const auto answer = post_json(kGenerate, request_body(kJsonConfig), kKey).json();
    EXPECT_FALSE(answer.contains("candidates"));
    EXPECT_EQ(answer["promptFeedback"]["blockReason"], "SAFETY");
    EXPECT_EQ(answer["usageMetadata"]["promptTokenCount"], 5);
}

TEST_F(GeminiTest, RefusalsHaveTheServiceStatusAndShape) {
    // One row per request. A null error_status marks a row that must succeed, such as the key
    // passed in the query, and ends its checks after the HTTP status.
    struct Case {
        const char* name;
        std::string target;
        httplib::Headers headers;
        nlohmann::json body;
        int status;
        const char* error_status;
    } const cases[] = {
        {"no key", kGenerate, {}, request_body(kJsonConfig), 403, "PERMISSION_DENIED"},
        {"wrong key",
         kGenerate,
         {{"x-goog-api-key", "nope"}},
         request_body(kJsonConfig),
         400,
         "INVALID_ARGUMENT"},
        {"unknown model", "/v1beta/models/gemini-0:generateContent", kKey,
         request_body(kJsonConfig), 404, "NOT_FOUND"},
        {"model without generateContent", "/v1beta/models/text-embedding-004:generateContent", kKey,
         request_body(kJsonConfig), 404, "NOT_FOUND"},
        {"no contents",
         kGenerate,
         kKey,
         {{"generationConfig", kJsonConfig}},
         400,
         "INVALID_ARGUMENT"},
        {"schema without JSON mime type", kGenerate, kKey,
         request_body({{"responseSchema", {{"type", "OBJECT"}}}}), 400, "INVALID_ARGUMENT"},
        {"key in the query",
         kGenerate + "?key=test-gemini-key",
         {},
         request_body(kJsonConfig),
         200,
         nullptr},
    };
    for (const auto& c : cases) {
        // The rows share one child, and none of them changes its config, so their order does not
        // matter.
        const auto reply = post_json(c.target, c.body, c.headers);
        EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
        if (!c.error_status) continue;
        const auto error = reply.json()["error"];
        // The error body repeats the HTTP status as a number and adds the symbolic name; both must
        // agree with the row.
        EXPECT_EQ(error["code"], c.status) << c.name;
        EXPECT_EQ(error["status"], c.error_status) << c.name;
        // The default makes a missing message fail in the same way as an empty one.
        EXPECT_FALSE(error.value("message", "").empty()) << c.name;
    }
    // Sent once more outside the table, because only this refusal is checked for the
    // machine-readable reason in its details.
    const auto wrong_key =
        post_json(kGenerate, request_body(kJsonConfig), {{"x-goog-api-key", "nope"}}).json();
    EXPECT_EQ(wrong_key["error"]["details"][0]["reason"], "API_KEY_INVALID");
}

// Two pages of two models each, the second without a token, mean that the default list holds four.
TEST_F(GeminiTest, ModelListIsPagedAndNamesTheGenerationMethods) {
    const auto first = get("/v1beta/models?pageSize=2", kKey).json();
    ASSERT_EQ(first["models"].size(), 2u);
    EXPECT_EQ(first["models"][0]["name"], "models/gemini-3.5-flash-lite");
    EXPECT_EQ(first["models"][0]["supportedGenerationMethods"][0], "generateContent");

    // The token is passed back exactly as received; the test assumes nothing about its form.
    const auto second =
        get("/v1beta/models?pageSize=2&pageToken=" + first["nextPageToken"].get<std::string>(),
            kKey)
            .json();
    ASSERT_EQ(second["models"].size(), 2u);
    // The last model offers only embedding, so a client that filters by generation method has
    // something to filter out.
    EXPECT_EQ(second["models"][1]["supportedGenerationMethods"], nlohmann::json({"embedContent"}));
    EXPECT_FALSE(second.contains("nextPageToken"));

    // A configured list replaces the default one and also decides which model names the generate
    // call accepts, as the request after it shows.
    fakes_.set_config({{"gemini", {{"models", {"only-model"}}}}});
    EXPECT_EQ(get("/v1beta/models", kKey).json()["models"].size(), 1u);
    EXPECT_EQ(
        post_json("/v1beta/models/only-model:generateContent", request_body(kJsonConfig), kKey)
            .status,
        200);
    // Listing models is subject to the key check too, with the same status as generating.
    EXPECT_EQ(get("/v1beta/models", {{"x-goog-api-key", "nope"}}).status, 400);
}

// The scripted answer is used up by the first call, so the same request then reaches the double
// and succeeds, which is what a client's retry would see.
TEST_F(GeminiTest, AScriptedOverloadComesBeforeTheDouble) {
    fakes_.script({{"path", "/v1beta/models/gemini-2.5-flash:generateContent"},
                   {"status", 503},
                   {"json", {{"error", {{"code", 503}, {"status", "UNAVAILABLE"}}}}}});
    EXPECT_EQ(post_json(kGenerate, request_body(kJsonConfig), kKey).status, 503);
    EXPECT_EQ(post_json(kGenerate, request_body(kJsonConfig), kKey).status, 200);
}

}  // namespace
}  // namespace fakes::testing
