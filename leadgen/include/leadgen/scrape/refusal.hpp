#pragma once
// Notices that refuse sales approaches ("営業目的のお電話はご遠慮ください"). Pure; thread-safe.
#include <string>
#include <string_view>

namespace leadgen {

// In normalised text (normalize_text): the first place where "営業", "セールス", "売り込み",
// "勧誘" or "広告" is followed, after at most 25 characters without "。" or a line break (as many
// as possible), by "お断り", "ご遠慮", "お控え", "控えて", "禁止", "対応いたしかね" or
// "返信いたしかね". Returns that match with up to 10 characters on either side, trimmed; empty
// when there is none.
std::string find_sales_refusal(std::string_view normalized_text);

}  // namespace leadgen
