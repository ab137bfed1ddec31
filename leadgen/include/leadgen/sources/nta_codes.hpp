#pragma once
// Code tables of the corporate-number registry: change kinds and corporation kinds.
#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace leadgen {

using CodeLabel = std::pair<std::string_view, std::string_view>;

// Change kind (`process`) → label.
inline constexpr std::array<CodeLabel, 10> kProcessLabels{{
    {"01", "新規"},
    {"11", "商号又は名称の変更"},
    {"12", "国内所在地の変更"},
    {"13", "国外所在地の変更"},
    {"21", "登記記録の閉鎖等"},
    {"22", "登記記録の復活等"},
    {"71", "吸収合併"},
    {"72", "吸収合併無効"},
    {"81", "商号の登記の抹消"},
    {"99", "削除"},
}};

// Change kind → the event name used as a lead's trigger, where it differs from the label.
inline constexpr std::array<CodeLabel, 2> kEventLabels{{
    {"01", "新規設立"},
    {"12", "本店移転"},
}};

// Corporation kind (`kind`) → label.
inline constexpr std::array<CodeLabel, 10> kKindLabels{{
    {"101", "国の機関"},
    {"201", "地方公共団体"},
    {"301", "株式会社"},
    {"302", "有限会社"},
    {"303", "合名会社"},
    {"304", "合資会社"},
    {"305", "合同会社"},
    {"399", "その他の設立登記法人"},
    {"401", "外国会社等"},
    {"499", "その他"},
}};

// Each gives the code itself when it is not in its table.
std::string process_label(std::string_view code);
std::string event_label(std::string_view code);  // kEventLabels, else process_label
std::string kind_label(std::string_view code);

}  // namespace leadgen
