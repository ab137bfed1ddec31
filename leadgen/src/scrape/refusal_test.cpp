#include "leadgen/scrape/refusal.hpp"

#include <gtest/gtest.h>

namespace leadgen {
namespace {

TEST(FindSalesRefusal, KeywordGapAndContext) {
    const struct {
        const char* text;
        const char* excerpt;
    } cases[] = {
        {"営業目的のお電話はご遠慮ください", "営業目的のお電話はご遠慮ください"},
        {"営業時間。ご遠慮なく", ""},  // "。" ends the gap
        {"営業時間\nご遠慮なく", ""},
        {"ご遠慮ください。営業", ""},  // the order matters
        {"お問い合わせ窓口について。当社への営業・セールスのご連絡はお断りしております。ご了承くだ"
         "さい。",
         "口について。当社への営業・セールスのご連絡はお断りしております。ご了承"},
        // The gap is as long as possible, up to 25 characters.
        {"広告の掲載はお断り、勧誘もお断り", "広告の掲載はお断り、勧誘もお断り"},
        {"営業1234567890123456789012345禁止です", "営業1234567890123456789012345禁止です"},
        {"営業12345678901234567890123456禁止", ""},
        {"売り込みは禁止", "売り込みは禁止"},
        {"返信について: 広告メールには返信いたしかねます",
         "返信について: 広告メールには返信いたしかねます"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(find_sales_refusal(c.text), c.excerpt) << c.text;
}

}  // namespace
}  // namespace leadgen
