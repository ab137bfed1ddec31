/*
 * Feeds JSON literals to BodyReader and compares the problems found, in order, with the expected
 * ones. problem_types() turns the exception from finish() into short "field:type" strings, so a
 * whole answer fits into one comparison. Both the values returned and the problems recorded
 * matter, since a reader returns normally even when its field is wrong.
 */
#include "app/http/body_reader.hpp"

#include <gtest/gtest.h>

namespace kovanta {
namespace {

std::vector<std::string> problem_types(BodyReader& body) {
    try {
        body.finish();
    } catch (const ValidationError& e) {
        std::vector<std::string> types;
        // The last part of the location is the field name, or "body" when the body as a whole was
        // refused.
        for (const auto& p : e.problems())
            types.push_back(p.loc.back().get<std::string>() + ":" + p.type);
        return types;
    }
    return {};
}

TEST(BodyReader, CollectsEveryProblemBeforeAnswering) {
    // Each field breaks a different rule, and the order of the problems follows the order of the
    // reads below, not that of the JSON.
    BodyReader body(R"({"name": 5, "perDay": 5000, "kind": "x", "on": "yes", "tags": ["a", 1]})");
    body.text("name");
    body.text("missing");
    body.integer("perDay", 40, IntRange{0, 1000});
    body.choice("kind", {"daily", "weekly"});
    body.boolean("on", false);
    body.text_list("tags");
    EXPECT_EQ(
        problem_types(body),
        (std::vector<std::string>{"name:string_type", "missing:missing", "perDay:less_than_equal",
                                  "kind:literal_error", "on:bool_type", "tags:list_type"}));
}

TEST(BodyReader, ValuesAndDefaults) {
    BodyReader body(R"({"name": "株式会社", "count": 3.0, "on": true})");
    // Four characters but twelve bytes in UTF-8, so a limit counted in bytes would refuse it.
    EXPECT_EQ(body.text("name", std::nullopt, 4), "株式会社");
    // 3.0 is written as a float but has no fraction, so it is taken as the integer 3.
    EXPECT_EQ(body.integer("count"), 3);
    EXPECT_TRUE(body.boolean("on"));
    EXPECT_EQ(body.integer("absent", 7), 7);
    EXPECT_EQ(body.choice("mode", {"a", "b"}, "b"), "b");
    EXPECT_NO_THROW(body.finish());
}

TEST(BodyReader, NotAnObject) {
    const struct {
        const char* text;
        const char* type;
    } cases[] = {{"{", "json_invalid"}, {"[1]", "model_attributes_type"}, {"", "json_invalid"}};
    for (const auto& c : cases) {
        BodyReader body(c.text);
        body.text("name");  // no second problem for the fields of an unreadable body
        EXPECT_EQ(problem_types(body), std::vector<std::string>{std::string("body:") + c.type})
            << c.text;
    }
}

TEST(BodyReader, NestingDeeperThanAnyRequestIsRefusedWhole) {
    // The object itself is the first level and the arrays add levels - 1, so nested(16) has 15
    // arrays and just meets the limit.
    const auto nested = [](int levels, const std::string& inside = "1") {
        return R"({"tags": )" + std::string(levels - 1, '[') + inside +
               std::string(levels - 1, ']') + "}";
    };
    const struct {
        std::string text;
        bool refused;
    } cases[] = {
        {nested(BodyReader::kMaxDepth), false},
        {nested(BodyReader::kMaxDepth + 1), true},
        {nested(100000), true},
        // Brackets inside strings, escaped quotes among them, are text.
        {nested(2, R"("[[[[[[[[[[[[[[[[[[[[\"[[[[[[[[[[[[[[[[[[[[")"), false},
    };
    for (const auto& c : cases) {
        BodyReader body(c.text);
        body.text_list("tags", std::vector<std::string>{});
        const auto types = problem_types(body);
        // The shallower nested arrays still give a "list_type" problem, so only the depth problem
        // is tested for, not an empty list.
        EXPECT_EQ(!types.empty() && types.front() == "body:json_too_deep", c.refused)
            << c.text.substr(0, 60);
    }
}

// Found by fuzz/request_body_fuzzer.cpp: 2^64 - 1 was read as -1 and accepted.
TEST(BodyReader, WholeNumbersBeyondLongLongAreRefused) {
    const struct {
        const char* body;
        std::optional<IntRange> range;
        const char* problem;  // empty when accepted
    } cases[] = {
        {R"({"n": 18446744073709551615})", std::nullopt, "n:int_type"},
        {R"({"n": 18446744073709551615})", IntRange{-1000, 1000}, "n:less_than_equal"},
        {R"({"n": 9223372036854775808})", std::nullopt, "n:int_type"},
        {R"({"n": 9223372036854775807})", std::nullopt, ""},
        {R"({"n": -9223372036854775808})", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        BodyReader body(c.body);
        // The fallback of 7 is what a refused number must read as, which tells it apart from a
        // wrapped value such as -1.
        const long long read = body.integer("n", 7, c.range);
        const auto types = problem_types(body);
        if (*c.problem) {
            EXPECT_EQ(types, std::vector<std::string>{c.problem}) << c.body;
            EXPECT_EQ(read, 7) << c.body;
        } else {
            EXPECT_TRUE(types.empty()) << c.body;
            // The accepted cases are the two ends of long long; comparing decimal text shows that
            // no digit was lost.
            EXPECT_EQ(std::to_string(read), nlohmann::json::parse(c.body)["n"].dump()) << c.body;
        }
    }
}

TEST(BodyReader, LengthCountsCharacters) {
    BodyReader body(R"({"name": "あいうえお"})");
    // Five characters against a limit of four: the excess of one is enough to be refused.
    body.text("name", std::nullopt, 4);
    EXPECT_EQ(problem_types(body), std::vector<std::string>{"name:string_too_long"});
}

}  // namespace
}  // namespace kovanta
