/*
 * Checks which font files are proposed and which one is taken. The candidate list is tested
 * through the environment variables, loading through real and damaged files in a temporary folder,
 * and the process-wide font by name and address. The loading tests need the IPAex font installed,
 * since it is both the fallback and the material for a collection built in memory.
 */
#include "app/services/reports/font.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/services/reports/external_tools.hpp"
#include "testing/files.hpp"
#include "testing/temp_folder.hpp"

namespace kovanta::reports {
namespace {

const char* const kIpaex = "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf";
const char* const kLatinOnly = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Sets the font variables for one test and clears them afterwards.
class FontEnv {
  public:
    // A null argument leaves its variable untouched, so a case can test it as unset.
    FontEnv(const char* path, const char* index) {
        if (path) ::setenv("REPORT_FONT_PATH", path, 1);
        if (index) ::setenv("REPORT_FONT_INDEX", index, 1);
    }
    ~FontEnv() {
        ::unsetenv("REPORT_FONT_PATH");
        ::unsetenv("REPORT_FONT_INDEX");
    }
};

TEST(FontCandidates, EnvironmentFirstThenTheFixedPaths) {
    // Seven fixed paths, eight with REPORT_FONT_PATH. An index without a path has no effect, and
    // "x" or "-1" falls back to 0.
    const struct {
        const char* path;
        const char* index;
        size_t count;
        long first_index;
    } cases[] = {
        {nullptr, "3", 7, 0},        {"/fonts/a.ttc", nullptr, 8, 0}, {"/fonts/a.ttc", "2", 8, 2},
        {"/fonts/a.ttc", "x", 8, 0}, {"/fonts/a.ttc", "-1", 8, 0},
    };
    for (const auto& c : cases) {
        FontEnv env(c.path, c.index);
        const auto candidates = font_candidates();
        ASSERT_EQ(candidates.size(), c.count) << (c.path ? c.path : "unset");
        EXPECT_EQ(candidates.front().path,
                  c.path ? c.path : R"(C:\Windows\Fonts\BIZ-UDGothicR.ttc)");
        EXPECT_EQ(candidates.front().index, c.first_index) << (c.index ? c.index : "unset");
        EXPECT_EQ(candidates.back().path, "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
    }
}

// A TrueType collection of two members that share the tables of one font file.
std::string collection_of_two(const std::string& font) {
    // Font files are big-endian. The cast to unsigned char keeps bytes from 0x80 up from turning
    // negative before the shift.
    auto u16 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(font[at]) << 8 |
                                     static_cast<unsigned char>(font[at + 1]));
    };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    auto put32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
    };
    const uint32_t tables = u16(4);
    const uint32_t directory = 12 + 16 * tables;
    // The collection header takes 20 bytes: tag, version, count and two offsets of 4 each. With 20
    // tables a directory has 12 + 320 = 332 bytes, so the font starts at 20 + 664 = 684.
    const uint32_t base = 20 + 2 * directory;  // where the font file's bytes start
    std::string out = "ttcf";
    put32(out, 0x00010000);
    put32(out, 2);
    put32(out, 20);
    put32(out, 20 + directory);
    for (int member = 0; member < 2; ++member) {
        out += font.substr(0, 12);
        for (uint32_t t = 0; t < tables; ++t) {
            const size_t record = 12 + 16 * t;
            out += font.substr(record, 8);  // tag, checksum
            // Table offsets count from the start of the whole file, so each must move by `base`;
            // lengths and checksums stay valid because the table bytes do not change.
            put32(out, base + u32(record + 8));
            put32(out, u32(record + 12));
        }
    }
    return out + font;
}

TEST(ReportFont, TakesTheFirstCandidateThatLoadsWithItsMember) {
    kovanta::testing::TempFolder dir;
    std::ifstream in(kIpaex, std::ios::binary);
    ASSERT_TRUE(in) << kIpaex;
    std::stringstream font;
    font << in.rdbuf();
    const std::string ttc = (dir.path() / "two.ttc").string();
    const std::string broken = (dir.path() / "broken.ttf").string();
    kovanta::testing::write_file(ttc, collection_of_two(font.str()));
    kovanta::testing::write_file(broken, "not a font");
    const std::string missing = (dir.path() / "missing.ttc").string();

    const struct {
        std::vector<FontCandidate> candidates;
        std::string path;
        long index;
    } cases[] = {
        {{{ttc, 1}, {kIpaex, 0}}, ttc, 1},
        {{{ttc, 2}, {kIpaex, 0}}, kIpaex, 0},  // no third member: passed over
        {{{missing, 0}, {broken, 0}, {ttc, 0}}, ttc, 0},
        {{{kLatinOnly, 0}, {kIpaex, 0}}, kIpaex, 0},  // no kana or kanji: boxes, not text
    };
    for (const auto& c : cases) {
        // `false` keeps fontconfig out, so a result can only come from the listed candidates.
        const ReportFont f = ReportFont::load(c.candidates, false);
        EXPECT_TRUE(f.embedded()) << c.path;
        EXPECT_EQ(f.name(), kEmbeddedFontName);
        EXPECT_EQ(f.source().path, c.path);
        EXPECT_EQ(f.source().index, c.index) << c.path;
    }
}

TEST(ReportFont, ProcessWideFontIsRegisteredOnce) {
    EXPECT_EQ(japanese_font(), kEmbeddedFontName);
    // Compares addresses, not contents: both calls must return the same object.
    EXPECT_EQ(&report_font(), &report_font());
    EXPECT_TRUE(report_font().embedded());
}

}  // namespace
}  // namespace kovanta::reports
