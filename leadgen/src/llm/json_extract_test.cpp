#include "json_extract.hpp"

#include <gtest/gtest.h>

#include "leadgen/llm/llm_error.hpp"

namespace leadgen {
namespace {

TEST(ExtractJsonObject, ObjectInsideProse) {
    EXPECT_EQ(extract_json_object("結果です:\n```json\n{\"a\": [1, 2]}\n```\n以上").dump(),
              R"({"a":[1,2]})");
}

// Every failure is an LlmError, which the writer reports per company; anything else would end
// the whole job.
TEST(ExtractJsonObject, FailuresAreLlmErrors) {
    const struct {
        std::string text;
        std::string message_start;
    } cases[] = {
        {"答え: {\"a\": } 以上", "JSON の解析に失敗: [json.exception.parse_error.101]"},
        // Found by fuzz/model_reply_fuzzer.cpp: the parser throws out_of_range, not parse_error.
        {"{\"\":8e800}", "JSON の解析に失敗: [json.exception.out_of_range.406]"},
        {"数値 {\"n\": -1e999} です", "JSON の解析に失敗: [json.exception.out_of_range.406]"},
        {"[1, 2]", "JSON がオブジェクトではありません"},
        {"} まだ {", "JSON が返されませんでした: } まだ {"},
    };
    for (const auto& c : cases) {
        try {
            extract_json_object(c.text);
            ADD_FAILURE() << "no error: " << c.text;
        } catch (const LlmError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message_start)) << e.what();
        }
    }
}

}  // namespace
}  // namespace leadgen
