#include "app/services/reports/pdf.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

#include "app/services/reports/external_tools.hpp"
#include "app/services/reports/sample_report.hpp"
#include "testing/files.hpp"
#include "testing/temp_folder.hpp"

namespace kovanta::reports {
namespace {

// A rendered document on disk, read back with poppler's tools.
class PdfFile {
  public:
    explicit PdfFile(const std::string& bytes) : file_(dir_.path() / "report.pdf") {
        kovanta::testing::write_file(file_, bytes);
    }
    // The text of one page (from 1), or of all pages.
    std::string text(int page = 0) const {
        const std::string pages =
            page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
        return testing::run_command("pdftotext -layout -enc UTF-8" + pages + " " +
                                    testing::quoted(file_) + " -");
    }
    std::string info() const {
        return testing::run_command("pdfinfo -enc UTF-8 " + testing::quoted(file_));
    }
    std::string fonts() const { return testing::run_command("pdffonts " + testing::quoted(file_)); }
    // Page `page` drawn by pdftoppm at 72 dpi (one pixel per point) as RGB rows.
    struct Image {
        int width = 0;
        int height = 0;
        std::string rgb;
        // How many pixels of the box (points from the top left) pass `test`.
        template <typename Test>
        int count(int left, int top, int right, int bottom, Test test) const {
            int n = 0;
            for (int y = top; y < bottom && y < height; ++y) {
                for (int x = left; x < right && x < width; ++x) {
                    const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) +
                                    3 * (static_cast<size_t>(y) * width + x);
                    n += test(p[0], p[1], p[2]) ? 1 : 0;
                }
            }
            return n;
        }
    };
    Image render(int page) const {
        const auto prefix = dir_.path() / ("page" + std::to_string(page));
        testing::run_command("pdftoppm -r 72 -singlefile -f " + std::to_string(page) + " -l " +
                             std::to_string(page) + " " + testing::quoted(file_) + " " +
                             testing::quoted(prefix));
        std::ifstream in(prefix.string() + ".ppm", std::ios::binary);
        std::string magic;
        int max = 0;
        Image image;
        in >> magic >> image.width >> image.height >> max;
        in.get();
        image.rgb.resize(3 * static_cast<size_t>(image.width) * image.height);
        in.read(image.rgb.data(), static_cast<std::streamsize>(image.rgb.size()));
        if (magic != "P6" || max != 255 || !in) throw std::runtime_error("unreadable page image");
        return image;
    }
    int pages() const {
        const std::string i = info();
        const auto at = i.find("Pages:");
        return std::stoi(i.substr(at + 6));
    }

  private:
    kovanta::testing::TempFolder dir_;
    std::filesystem::path file_;
};

// pdftotext writes an ideographic space as a blank and spreads -layout columns with blanks: every
// run of either counts as one blank.
std::string squeezed(const std::string& text) {
    const std::string wide = "\u3000";
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const bool blank = text[i] == ' ' || text.compare(i, wide.size(), wide) == 0;
        if (!blank) {
            out += text[i++];
            continue;
        }
        i += text[i] == ' ' ? 1 : wide.size();
        if (out.empty() || out.back() != ' ') out += ' ';
    }
    return out;
}

bool has(const std::string& text, const std::string& part) {
    return squeezed(text).find(squeezed(part)) != std::string::npos;
}

std::vector<DailyRow> days(size_t count) {
    std::vector<DailyRow> rows;
    std::chrono::sys_days d{testing::day("2025-01-01")};
    for (size_t i = 0; i < count; ++i, d += std::chrono::days{1}) {
        rows.push_back(DailyRow{.date = iso_date(d), .calls = static_cast<long long>(i % 7)});
    }
    return rows;
}

TEST(RenderPdf, A4DocumentWithJapaneseTextMetadataAndFooter) {
    const PdfFile pdf(render_pdf(testing::sample_report()));
    const std::string info = pdf.info();
    EXPECT_TRUE(has(info, "Title: 営業活動レポート 2025-03-01〜2025-03-03")) << info;
    EXPECT_TRUE(has(info, "Author: テスト商事")) << info;
    EXPECT_TRUE(has(info, "Page size: 595.276 x 841.89 pts (A4)")) << info;
    EXPECT_TRUE(has(pdf.fonts(), " yes yes ")) << pdf.fonts();  // embedded as a subset

    ASSERT_EQ(pdf.pages(), 2);
    const std::string first = pdf.text(1);
    for (const char* part :
         {"営業活動レポート\u3000テスト商事",
          "期間 2025-03-01 〜 2025-03-03\u3000／\u3000出力 2025-03-04 09:15", "概要", "項目",
          "補足", "1,234", "つながった率 75.0%（不在・番号違いを除く）", "日別の活動", "架電",
          "アポ獲得", "メール送信", "新規リード", "03/01", "担当者別", "状態変更", "操作の合計",
          "佐藤", "1 ページ", "Kovanta"}) {
        EXPECT_TRUE(has(first, part)) << part;
    }
    EXPECT_FALSE(has(first, "（週ごとの合計）"));
    EXPECT_FALSE(has(first, "架電結果の内訳"));

    const std::string second = pdf.text(2);
    for (const char* part : {"架電結果の内訳", "受付", "ステータス別の企業数（出力時点）",
                             "アプローチ中", "取得元（期間内の新規リード）", "マップ検索",
                             "API料金は目安です。", "2 ページ", "Kovanta"}) {
        EXPECT_TRUE(has(second, part)) << part;
    }
    EXPECT_FALSE(has(second, "期間内の架電はありません。"));
}

// What a reader sees, not only what pdftotext extracts: glyphs drawn where the title and the
// footer stand, and the accent colour of table headers and bars.
TEST(RenderPdf, RenderedPageShowsTextAndColours) {
    const auto page = PdfFile(render_pdf(testing::sample_report())).render(1);
    ASSERT_NEAR(page.width, 595, 1);  // A4 in points, rounded up to whole pixels
    ASSERT_NEAR(page.height, 842, 1);
    auto dark = [](int r, int g, int b) { return r + g + b < 3 * 100; };
    auto grey = [](int r, int g, int b) {
        return r < 200 && std::abs(r - g) < 12 && std::abs(g - b) < 16;
    };
    auto accent = [](int r, int g, int b) { return r < 110 && g < 140 && b > 220; };
    EXPECT_GT(page.count(51, 45, 400, 67, dark), 150);     // the title under the top margin
    EXPECT_EQ(page.count(0, 0, 595, 40, dark), 0);         // nothing inside the top margin
    EXPECT_GT(page.count(470, 804, 544, 816, grey), 20);   // "1 ページ" at the right
    EXPECT_GT(page.count(51, 804, 110, 816, grey), 20);    // "Kovanta" at the left
    EXPECT_GT(page.count(51, 0, 544, 842, accent), 3000);  // header rows and the calls series
}

TEST(RenderPdf, EmptyRangeHasItsEmptyForms) {
    const std::string text = PdfFile(render_pdf(testing::empty_report())).text();
    EXPECT_TRUE(has(text, "期間内の架電はありません。"));
    EXPECT_TRUE(has(text, "03/01"));  // the one day, with zeros
    // Users without rows: a dash and seven zeros.
    EXPECT_TRUE(std::regex_search(text, std::regex("—( +0){7}\n"))) << text;
}

TEST(RenderPdf, LongTableRepeatsItsHeaderOnEveryPage) {
    ReportData data = testing::sample_report();
    data.users.clear();
    for (int i = 0; i < 120; ++i) {
        data.users.push_back(UserRow{.user = "担当者" + std::to_string(1000 + i), .total = i});
    }
    const PdfFile pdf(render_pdf(data));
    ASSERT_GE(pdf.pages(), 4);
    int pages_with_users = 0;
    for (int page = 1; page <= pdf.pages(); ++page) {
        const std::string text = pdf.text(page);
        EXPECT_TRUE(has(text, std::to_string(page) + " ページ")) << page;
        if (!has(text, "担当者1")) continue;
        ++pages_with_users;
        EXPECT_TRUE(has(text, "状態変更")) << "page " << page;
    }
    EXPECT_GE(pages_with_users, 3);
    const std::string all = pdf.text();
    EXPECT_TRUE(has(all, "担当者1000"));
    EXPECT_TRUE(has(all, "担当者1119"));
}

TEST(RenderPdf, WeeklySumsBeyondThirtyOneDays) {
    const struct {
        size_t days;
        bool weekly;
    } cases[] = {{31, false}, {32, true}};
    for (const auto& c : cases) {
        ReportData data = testing::sample_report();
        data.daily = days(c.days);
        const std::string text = PdfFile(render_pdf(data)).text(1);
        EXPECT_EQ(has(text, "（週ごとの合計）"), c.weekly) << c.days;
        // Weeks are labelled by their Monday: 2025-01-01 is a Wednesday.
        EXPECT_EQ(has(text, "12/30"), c.weekly) << c.days;
    }
}

TEST(RenderPdf, NeedsAFontWithJapaneseOutlines) {
    kovanta::testing::TempFolder dir;
    const auto broken = dir.path() / "broken.ttf";
    kovanta::testing::write_file(broken, "not a font");
    const std::vector<FontCandidate> nothing = {{(dir.path() / "missing.ttf").string(), 0},
                                                {broken.string(), 0}};

    const ReportFont none = ReportFont::load(nothing, false);
    EXPECT_EQ(none.name(), kStandardFontName);
    EXPECT_THROW(render_pdf(testing::sample_report(), none), std::runtime_error);

    // Without a candidate, fontconfig's Japanese font is embedded instead.
    const ReportFont found = ReportFont::load(nothing, true);
    ASSERT_TRUE(found.embedded());
    EXPECT_EQ(found.name(), kEmbeddedFontName);
    const PdfFile pdf(render_pdf(testing::sample_report(), found));
    EXPECT_TRUE(has(pdf.text(1), "営業活動レポート\u3000テスト商事"));
    const auto page = pdf.render(1);
    EXPECT_GT(page.count(51, 45, 400, 67, [](int r, int g, int b) { return r + g + b < 300; }),
              150);
}

// Request threads render at the same time with the one process-wide font.
TEST(RenderPdf, ThreadsShareTheFont) {
    std::vector<std::string> documents(4);
    std::vector<std::thread> threads;
    for (auto& d : documents) {
        threads.emplace_back([&d] { d = render_pdf(testing::sample_report()); });
    }
    for (auto& t : threads) t.join();
    for (const auto& d : documents) EXPECT_EQ(PdfFile(d).pages(), 2);
}

}  // namespace
}  // namespace kovanta::reports
