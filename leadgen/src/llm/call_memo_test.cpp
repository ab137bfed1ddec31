/*
 * Pins the exact text of the call memo with a table of JSON inputs. Both arguments are parsed from
 * raw strings, and the expected memo fixes the heading order, the bullets and the line breaks.
 */
#include <gtest/gtest.h>

#include "leadgen/llm/message_writer.hpp"

namespace leadgen {
namespace {

using OrderedJson = nlohmann::ordered_json;

TEST(CallMemoTest, SectionsInOrderEmptyOnesLeftOut) {
    struct Case {
        const char* name;
        const char* analysis;
        const char* messages;
        const char* expected;
    };
    // The later cases cover odd input: a list of empty strings counts as an empty section, a
    // string in place of a list appears without a bullet, and an array or null in place of the
    // object gives an empty memo.
    const Case cases[] = {
        {"every section",
         R"({"business_summary": "受託開発", "main_services": ["開発", "保守"],
             "customers_and_area": "関西の中小企業", "company_features": ["創業1990年"],
             "pain_points": ["採用"]})",
         R"({"call_opening": "お世話になります。", "call_talking_points": ["勤怠の自動化"],
             "call_questions": ["現在の管理方法は？"], "call_caution": "午前中は避ける"})",
         "【会社概要】\n受託開発\n【主な事業】\n・開発\n・保守\n【顧客・エリア】\n関西の中小企業\n"
         "【特徴・実績】\n・創業1990年\n【想定課題】\n・採用\n【切り出し】\nお世話になります。\n"
         "【話すポイント】\n・勤怠の自動化\n【ヒアリング質問】\n・現在の管理方法は？\n"
         "【注意】\n午前中は避ける"},
        {"empty area and caution: those sections are missing",
         R"({"business_summary": "受託開発", "main_services": ["開発"], "customers_and_area": "",
             "company_features": [], "pain_points": ["採用"]})",
         R"({"call_opening": "もしもし", "call_talking_points": [], "call_questions": ["何名？"],
             "call_caution": ""})",
         "【会社概要】\n受託開発\n【主な事業】\n・開発\n【想定課題】\n・採用\n【切り出し】\nもしも"
         "し\n"
         "【ヒアリング質問】\n・何名？"},
        {"empty list items dropped; a text where a list belongs is taken as it is",
         R"({"main_services": ["", "開発", ""], "pain_points": "人手不足"})",
         R"({"call_talking_points": [""]})", "【主な事業】\n・開発\n【想定課題】\n人手不足"},
        {"nothing at all", "{}", "{}", ""},
        {"answers that are not objects", "[]", "null", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_call_memo(OrderedJson::parse(c.analysis), OrderedJson::parse(c.messages)),
                  c.expected)
            << c.name;
    }
}

}  // namespace
}  // namespace leadgen
