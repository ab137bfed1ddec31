/*
 * Exercises the wrapper with mixed Japanese and ASCII text, where UTF-8 byte counts and UTF-16
 * unit counts differ. The cases cover copied groups, anchoring, both constructors, compile errors,
 * visiting with early stop, and one pattern shared between threads.
 */
#include "leadgen/text/unicode_regex.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace leadgen {
namespace {

TEST(UnicodeRegex, SearchCopiesGroupsAndTheTextAfterAsUtf8) {
    // ICU's \d also accepts full-width digits, and they come back unconverted. The optional last
    // group finds nothing here, yet keeps its place as an empty string.
    const UnicodeRegex date("(\\d{4})年(\\d{1,2})月(日)?");
    const auto m = date.search("公開 ２０２４年3月 更新");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->groups, (std::vector<std::string>{"２０２４年3月", "２０２４", "3", ""}));
    EXPECT_EQ(m->after, " 更新");
    EXPECT_FALSE(date.search("更新なし"));
}

TEST(UnicodeRegex, MatchStartOnlyMatchesAtTheBeginning) {
    const UnicodeRegex city(".+?市");
    ASSERT_TRUE(city.match_start("横浜市中区"));
    // The lazy `.+?` stops at the first 市, so 中区 is what remains.
    EXPECT_EQ(city.match_start("横浜市中区")->after, "中区");
    const UnicodeRegex ward("中区");
    EXPECT_FALSE(ward.match_start("横浜市中区"));
    EXPECT_TRUE(ward.search("横浜市中区"));
}

TEST(UnicodeRegex, PatternsCompileFromUtf8AndUtf16WithFlags) {
    const UnicodeRegex from_utf8("配信停止|unsubscribe", UREGEX_CASE_INSENSITIVE);
    const UnicodeRegex from_utf16(u"配信停止|unsubscribe", UREGEX_CASE_INSENSITIVE);
    for (const UnicodeRegex* pattern : {&from_utf8, &from_utf16}) {
        EXPECT_TRUE(pattern->contains("Please UNSUBSCRIBE me"));
        EXPECT_TRUE(pattern->contains(to_unicode("今後の配信停止を希望")));
        EXPECT_FALSE(pattern->contains("配信を続けてください"));
    }
    // Without the flag, case matters.
    EXPECT_FALSE(UnicodeRegex("unsubscribe").contains("UNSUBSCRIBE"));
}

TEST(UnicodeRegex, ABadPatternIsAProgrammingError) {
    try {
        // NOLINTNEXTLINE(bugprone-unused-raii): constructed only to see it refuse the pattern
        UnicodeRegex("(unclosed");
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        // The message carries both the pattern and ICU's error name, so a bad pattern can be found
        // from the log alone.
        EXPECT_EQ(std::string(e.what()),
                  "bad regular expression: (unclosed (U_REGEX_MISMATCHED_PAREN)");
    }
    EXPECT_THROW(UnicodeRegex(u"[a-"), std::logic_error);
}

TEST(UnicodeRegex, ForEachVisitsMatchesInOrderUntilTheCallerStops) {
    const UnicodeRegex code("\\b([245])\\.\\d\\.\\d\\b");
    const std::string text = "宛先不明 5.1.1、再試行 4.4.7、最終 5.0.0";
    std::vector<std::string> codes;
    std::vector<std::size_t> starts;
    code.for_each(text, [&](const RegexHit& hit) {
        codes.push_back(hit.group(1) + ":" + hit.group(0));
        starts.push_back(hit.utf8_start());
        return true;
    });
    EXPECT_EQ(codes, (std::vector<std::string>{"5:5.1.1", "4:4.4.7", "5:5.0.0"}));
    ASSERT_EQ(starts.size(), 3u);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // Offsets must be bytes to fit std::string: the first code starts at byte 13, after four
        // three-byte characters and a space, though it is only UTF-16 unit 5. substr(2) drops the
        // "5:" prefix, leaving the five-byte code.
        EXPECT_EQ(text.substr(starts[i], 5), codes[i].substr(2)) << i;
    }

    int seen = 0;
    // The callback returns true at the first hit and false at the second, so the third is not
    // visited.
    code.for_each(text, [&](const RegexHit&) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

TEST(UnicodeRegex, OneObjectServesManyThreads) {
    // Const searches on one object need no lock, as each makes its own matcher.
    const UnicodeRegex address("[a-z]+@[a-z]+\\.jp");
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (address.search("連絡先: info@example.jp まで")->groups[0] ==
                    "info@example.jp") {
                    ++found;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Four threads with 200 searches each must all succeed.
    EXPECT_EQ(found.load(), 800);
}

}  // namespace
}  // namespace leadgen
