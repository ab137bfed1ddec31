#include "leadgen/scrape/phones.hpp"

#include <gtest/gtest.h>

#include "leadgen/scrape/normalize.hpp"

namespace leadgen {
namespace {

using Strings = std::vector<std::string>;

TEST(NormalizeText, WidthsAndDashesBetweenDigits) {
    const struct {
        const char* text;
        const char* normalized;
    } cases[] = {
        {"（０７８）１２３－４５６７", "(078)123-4567"},
        {"ＴＥＬ：０６ー６１２３ー４５６７", "TEL:06-6123-4567"},
        {"03 − 5555 − 0123", "03-5555-0123"},  // one blank each side goes with the dash
        {"03  -  5555", "03  -  5555"},        // two blanks do not
        {"1‐2‑3‒4–5—6―7", "1-2-3-4-5-6-7"},
        {"コーヒー 2ー3", "コーヒー 2-3"},  // the long-vowel mark only between digits
        {"A-1 ー B", "A-1 ー B"},
        {"ｶﾀｶﾅ ﾌｧｯｸｽ", "カタカナ ファックス"},
        {"㈱大和", "(株)大和"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_text(c.text), c.normalized) << c.text;
}

TEST(ExtractPhoneNumbers, ShapesValidityAndClassification) {
    const struct {
        const char* text;
        Strings phones;
        Strings faxes;
    } cases[] = {
        {"TEL 078-123-4567 FAX 078-123-4568", {"078-123-4567"}, {"078-123-4568"}},
        {"（０７８）１２３－４５６７", {"078-123-4567"}, {}},
        {"(078) 123-4567", {"078-123-4567"}, {}},
        {"078(123)4567", {"078-123-4567"}, {}},
        {"078 123 4567 / 078.123.4568", {"078-123-4567", "078-123-4568"}, {}},
        {"0781234567", {"0781234567"}, {}},
        {"携帯 090-1234-5678 フリーダイヤル 0800-123-4567 IP 050-1234-5678",
         {"090-1234-5678", "0800-123-4567", "050-1234-5678"},
         {}},
        // Not numbers: 00 start, no leading 0, 11 digits outside the mobile ranges.
        {"0000-00-0000 1234-5678 06-1234-56789 0612345678901", {}, {}},
        // Touching a digit or "-" on either side.
        {"1078-123-4567 078-123-45678 -078-123-4567 078-123-4567-", {}, {}},
        // Both after TEL and after FAX: a telephone only, in either order.
        {"TEL 078-123-4567 FAX 078-123-4567", {"078-123-4567"}, {}},
        {"FAX 078-123-4567 TEL 078-123-4567", {"078-123-4567"}, {}},
        // The later keyword decides; only 15 characters of context count.
        {"FAX/TEL 078-123-4567", {"078-123-4567"}, {}},
        {"TEL/FAX 078-123-4567", {}, {"078-123-4567"}},
        {"ファクス（受注専用） 06-6123-4599", {}, {"06-6123-4599"}},
        {"ﾌｧｯｸｽ 06-6123-4599", {}, {"06-6123-4599"}},
        {"FAX 本社は大阪市中央区久太郎町３丁目 06-6123-4599", {"06-6123-4599"}, {}},
        {"代表電話：078-123-4567／ファックス：078-123-4568", {"078-123-4567"}, {"078-123-4568"}},
        // Within one text the first display form stays.
        {"0781234567 078-123-4567", {"0781234567"}, {}},
        {"〒651-2271 3,000万円 2024.04.01", {}, {}},
    };
    for (const auto& c : cases) {
        const PhoneNumbers found = extract_phone_numbers(c.text);
        EXPECT_EQ(found.phones, c.phones) << c.text;
        EXPECT_EQ(found.faxes, c.faxes) << c.text;
    }
}

TEST(NumberBook, HyphenatedFormReplacesBareDigitsOnly) {
    NumberBook book;
    book.add("0781234567");
    book.add("078-123-4567");  // replaces the bare form
    book.add("078-1234-567");  // does not replace a hyphenated one
    book.add("03-5555-0123");
    book.add("0355550123");  // does not replace a hyphenated one
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"0781234567", "078-123-4567"}, {"0355550123", "03-5555-0123"}};
    EXPECT_EQ(book.entries(), expected);
    EXPECT_TRUE(book.contains_digits("0355550123"));
    EXPECT_FALSE(book.contains_digits("0355550124"));
}

}  // namespace
}  // namespace leadgen
