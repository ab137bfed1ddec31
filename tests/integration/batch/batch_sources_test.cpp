// Which leads a run takes: registry leads before map leads, the limit, the options of the sources.
#include "batch_fixture.hpp"

namespace batch_test {
namespace {

using Strings = std::vector<std::string>;

// Turns both sources on, with two registry companies next to the five map listings. This makes
// seven leads, enough to see the order of the sources and the effect of the limit.
class BatchSourcesTest : public BatchTest {
  protected:
    void SetUp() override {
        // Before everything else, because it refills `env` and resets the fakes.
        BatchTest::SetUp();
        env["NTA_APP_ID"] = "test-nta-id";
        write_config(base_config({{"lead_source", "  sources: [nta, places]\n  area_code: 1\n"}}));
        // The company with the older change (2026-01-02) is listed before the newer one
        // (2026-01-04). The registry order would therefore show in the CSV if the run did not
        // sort.
        fakes().set_config({{"serper", {{"places", {{"神戸市 精密加工", five_listings(fakes())}}}}},
                            {"nta",
                             {{"corporations",
                               {{{"corporateNumber", "1000000000001"},
                                 {"name", "株式会社旧設"},
                                 {"process", "01"},
                                 {"changeDate", "2026-01-02"},
                                 {"prefectureCode", "01"},
                                 {"prefectureName", "北海道"},
                                 {"cityName", "札幌市中央区"},
                                 {"streetNumber", "北1条西1-1"}},
                                {{"corporateNumber", "1000000000002"},
                                 {"name", "株式会社新設"},
                                 {"process", "01"},
                                 {"changeDate", "2026-01-04"},
                                 {"prefectureCode", "01"},
                                 {"prefectureName", "北海道"},
                                 {"cityName", "札幌市北区"},
                                 {"streetNumber", "北7条西1-1"}}}}}}});
    }
};

TEST_F(BatchSourcesTest, RegistryLeadsComeFirstNewestChangeFirstAndTheLimitKeepsTheFirstOnes) {
    // Of seven leads the limit keeps three: both registry companies and the first map listing.
    // --skip-ai turns generation off, which gives "disabled" in each row.
    const auto result = run({"--limit", "3", "--skip-ai"});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "処理件数を 3 件に制限します（残りは次回以降）"))
        << result.output;

    const auto rows = read_csv(csv_files().at(0));
    EXPECT_EQ(column(rows, "企業名"),
              (Strings{"株式会社新設", "株式会社旧設", "大和精機株式会社"}));
    EXPECT_EQ(column(rows, "取得元"), (Strings{"国税庁API", "国税庁API", "Googleマップ検索"}));
    EXPECT_EQ(column(rows, "生成状態"), (Strings{"disabled", "disabled", "disabled"}));
    // The file's "1" is padded to the registry's two-digit prefecture code.
    EXPECT_EQ(fakes().requests("/4/diff").at(0)["query"]["address"], "01");
    // Without generation nothing counts as finished.
    EXPECT_EQ(processed(), nlohmann::json::object());
}

// The counterpart to the padding of area_code in the test above: a value from the command line
// goes to the registry unchanged, so "1" stays "1".
TEST_F(BatchSourcesTest, AreaOptionIsTakenAsWritten) {
    const auto result = run({"--area", "1", "--skip-dify", "--limit", "0"});
    ASSERT_EQ(result.status, 0) << result.output;
    const auto requests = fakes().requests("/4/diff");
    // Guards the access to the first request below.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0]["query"]["address"], "1");
}

TEST_F(BatchSourcesTest, MissingKeysSkipTheirPartsAndTheRunGoesOn) {
    // Removes both keys after SetUp has set them. The run must warn about each and still end with
    // status 0.
    env["NTA_APP_ID"] = std::nullopt;
    env["GEMINI_API_KEY"] = std::nullopt;
    const auto result = run({"--limit", "1"});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(contains(
        result.output,
        "NTA_APP_ID 未設定のため国税庁APIをスキップします（マップ検索など他の方法は継続）"));
    EXPECT_TRUE(contains(result.output,
                         "GEMINI_API_KEY が設定されていません（.env を確認してください） → "
                         "企業分析・文面生成をスキップします"));
    EXPECT_TRUE(fakes().requests("/4/diff").empty());
    // With the registry skipped, the single lead is a map listing, and it is written without
    // generated texts.
    EXPECT_EQ(column(read_csv(csv_files().at(0)), "生成状態"), Strings{"disabled"});
}

TEST_F(BatchSourcesTest, KeysCanComeFromTheEnvironmentFile) {
    // Taken out of the environment, so the key can come only from the file. This must precede
    // child_options, which copies `env`.
    env["SERPER_API_KEY"] = std::nullopt;
    dir.write("keys.env", "SERPER_API_KEY=test-serper-key\n");
    auto options = child_options({"--source", "places", "--skip-ai", "--limit", "1"});
    options.args[4] = (dir / "keys.env").string();  // the value of --env
    const auto result = itest::run_to_end(options, std::chrono::seconds(60));
    ASSERT_EQ(result.status, 0) << result.output;
    // A map listing in the CSV proves that the key was read, as the places search depends on it.
    EXPECT_EQ(column(read_csv(csv_files().at(0)), "企業名"), Strings{"大和精機株式会社"});
}

}  // namespace
}  // namespace batch_test
