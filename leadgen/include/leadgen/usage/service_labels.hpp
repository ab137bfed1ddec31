#pragma once
// The vocabulary of paid services: key, display label and the name of the unit billed.
#include <array>
#include <string>
#include <string_view>

namespace leadgen {

struct ServiceLabel {
    std::string_view key;
    std::string_view label;
    std::string_view unit;
};

inline constexpr std::array<ServiceLabel, 6> kServiceLabels{{
    {"nta", "国税庁 法人番号API", "リクエスト"},
    {"serper", "Serper 検索", "クレジット"},
    {"brave", "Brave 検索", "リクエスト"},
    {"google_cse", "Google Custom Search", "クエリ"},
    {"gemini_input", "Gemini 入力", "トークン"},
    {"gemini_output", "Gemini 出力(思考含む)", "トークン"},
}};

// The table entry of `key`, or nullptr when the key is not in the table.
const ServiceLabel* find_service_label(std::string_view key);

// Display label of `key`; the key itself when it is not in the table.
std::string service_label(std::string_view key);

// Unit name of `key`; empty when it is not in the table (usage CSV, monthly usage rows).
std::string service_unit(std::string_view key);

}  // namespace leadgen
