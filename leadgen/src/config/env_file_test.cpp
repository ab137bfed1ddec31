/*
 * Checks the environment file parser on literal text and the file reader in a temporary folder.
 * The parser tests compare the ordered name and value pairs and the numbers of the rejected lines,
 * and the reader test covers a file that is absent.
 */
#include "leadgen/config/env_file.hpp"

#include <gtest/gtest.h>

#include "testing/temp_folder.hpp"

namespace leadgen {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(EnvFileTest, ParsesTheUsualForms) {
    struct Case {
        std::string text;
        Entries entries;
    } cases[] = {
        {"A=1\nB = two words \n", {{"A", "1"}, {"B", "two words"}}},
        {"# comment\n\n  \nexport C=3\n", {{"C", "3"}}},
        {"D=value # note\nE=a#b\n", {{"D", "value"}, {"E", "a#b"}}},
        {"F='single # kept \\n'\n", {{"F", "single # kept \\n"}}},
        {"G=\"tab\\there \\\"q\\\"\" # note\n", {{"G", "tab\there \"q\""}}},
        {"H=\"line1\nline2\"\nI=after\n", {{"H", "line1\nline2"}, {"I", "after"}}},
        {"\xEF\xBB\xBFJ=bom\r\nK=crlf\r\n", {{"J", "bom"}, {"K", "crlf"}}},
        {"L=\n", {{"L", ""}}},
        {"M=last-line-no-newline", {{"M", "last-line-no-newline"}}},
    };
    for (const auto& c : cases) {
        const EnvFile parsed = parse_env_file(c.text);
        EXPECT_EQ(parsed.entries, c.entries) << c.text;
        EXPECT_TRUE(parsed.bad_lines.empty()) << c.text;
    }
}

TEST(EnvFileTest, SkipsMalformedLinesAndGoesOn) {
    const EnvFile parsed = parse_env_file(
        "GOOD=1\n"
        "no equals sign\n"
        "OPEN=\"never closed\n"
        "AFTER=2\n"
        "Q='x' trailing\n");
    EXPECT_EQ(parsed.entries, (Entries{{"GOOD", "1"}, {"AFTER", "2"}}));
    EXPECT_EQ(parsed.bad_lines, (std::vector<std::size_t>{2, 3, 5}));
}

TEST(EnvFileTest, MissingFileIsNoError) {
    kovanta::testing::TempFolder dir;
    EXPECT_FALSE(read_env_file(dir / ".env").has_value());
    const auto path = dir.write(".env", "X=1\n");
    // ASSERT and not EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(read_env_file(path).has_value());
    EXPECT_EQ(read_env_file(path)->entries, (Entries{{"X", "1"}}));
}

}  // namespace
}  // namespace leadgen
