// Daily use: a first run over map listings, then a second run on the same day.
#include "batch_fixture.hpp"
#include "testing/files.hpp"

namespace batch_test {
namespace {

using kovanta::testing::read_file;
using Strings = std::vector<std::string>;

// Each test starts with the same five listings and no usable processed set, so the first run takes
// all of them.
class BatchRerunTest : public BatchTest {
  protected:
    void SetUp() override {
        // Has to come first: it resets the fakes, which would discard the answers set below.
        BatchTest::SetUp();
        // The registry stays in the file but the options ask for map listings only.
        write_config(base_config({{"lead_source", "  sources: [nta, places]\n"}}));
        // "*" answers any search with the same Osaka site. For the listing テスト商事株式会社 in Kobe this
        // is a site in another prefecture, which ends as url_mismatch; 架空商店 has another name and
        // ends as no_url.
        fakes().set_config({{"serper",
                             {{"places", {{"神戸市 精密加工", five_listings(fakes())}}},
                              {"search",
                               {{"*",
                                 {{{"title", "テスト商事 | 公式サイト"},
                                   {"link", fakes().site_url("enrich-osaka") + "/"},
                                   {"snippet", "テスト商事の公式サイト"}}}}}}}}});
        // A list is not the processed set: treated as empty, replaced by an object.
        dir.write("state/processed_ids.json", R"(["place:1001"])");
    }
    // Repeats the keyword and area of the configuration but narrows the sources to map listings.
    const Strings args{"--source", "places", "--keyword", "精密加工", "--place-area", "神戸市"};
};

TEST_F(BatchRerunTest, FirstRunWritesEveryLeadAndRemembersTheFinishedOnes) {
    const auto result = run(args);
    ASSERT_EQ(result.status, 0) << result.output;

    const auto files = csv_files();
    ASSERT_EQ(files.size(), 1u);
    const auto rows = read_csv(files[0]);
    EXPECT_EQ(column(rows, "企業名"),
              (Strings{"大和精機株式会社", "テスト商事大阪株式会社", "架空商店",
                       "テスト商事株式会社", "閉鎖工業株式会社"}));
    // Row by row in the order of the listings, as are the states of generation below: a refusing
    // site gives only the call memo, an open one gives drafts, and the three leads without a
    // readable site are skipped.
    EXPECT_EQ(column(rows, "エンリッチ状態"),
              (Strings{"ok", "ok", "no_url", "url_mismatch", "fetch_failed"}));
    EXPECT_EQ(column(rows, "生成状態"), (Strings{"call_memo_only", "success", "skipped_no_site",
                                                 "skipped_no_site", "skipped_no_site"}));
    const auto subjects = column(rows, "メール件名");
    EXPECT_TRUE(subjects[0].empty());
    EXPECT_FALSE(subjects[1].empty());
    EXPECT_FALSE(column(rows, "架電メモ")[0].empty());
    // Every lead carries a cost, even those for which nothing was generated.
    for (const auto& cost : column(rows, "API料金目安(円)")) EXPECT_GT(std::stod(cost), 0.0);

    const auto state = processed();
    // The list written by SetUp must have been replaced by an object.
    ASSERT_TRUE(state.is_object()) << state;
    Strings keys;
    for (const auto& [key, when] : state.items()) keys.push_back(key);
    // 1004 and 1005 are missing because a mismatched or unreachable site may turn out differently
    // next time; a lead for which no site was found counts as finished. json sorts its keys, so
    // the order is fixed.
    EXPECT_EQ(keys, (Strings{"place:1001", "place:1002", "place:1003"}));

    const std::string usage = read_file(dir / "out/api_usage_log.csv");
    EXPECT_TRUE(contains(usage, "Serper 検索")) << usage;
    EXPECT_TRUE(contains(usage, "Gemini 入力")) << usage;

    const std::string log = read_file(dir / "logs/pipeline.log");
    // "5 → 5" shows that the old list was ignored, as it would otherwise have removed place:1001.
    // In the totals, URL 3 counts the listings that came with a website, and AI生成 2 is one call
    // memo plus one set of drafts.
    for (const char* line :
         {"=== パイプライン開始: 株式会社テストソリューションズ / 受発注クラウド ===",
          "処理済みを除外: 5 → 5 件", "検索API: serper", "AI: Gemini (gemini-3.5-flash-lite)",
          "[1/5] 大和精機株式会社（精密機器メーカー / 兵庫県神戸市西区高塚台1-2-3）",
          "架電メモのみ生成（営業お断り表記あり）: 大和精機株式会社",
          "生成成功: テスト商事大阪株式会社 / 件名: ", "CSV を出力しました: ",
          "完了: 対象 5 件 / URL 3 / 電話 2 / メール 2 / フォーム 1 / AI生成 2"}) {
        EXPECT_TRUE(contains(log, line)) << line << "\n" << log;
    }
    EXPECT_FALSE(contains(result.output, "NTA_APP_ID")) << "the registry was not asked for";
    // The API keys must appear neither on the console nor in the log file.
    for (const char* key : {"test-serper-key", "test-gemini-key"}) {
        EXPECT_FALSE(contains(result.output, key));
        EXPECT_FALSE(contains(log, key));
    }
}

TEST_F(BatchRerunTest, SecondRunSkipsFinishedLeadsAndRetriesTheOthers) {
    // The first run only prepares the state; its results are checked in the test above.
    ASSERT_EQ(run(args).status, 0);
    const auto first_state = processed();

    const auto result = run(args);
    ASSERT_EQ(result.status, 0) << result.output;
    // Three of the five leads were finished, which leaves 1004 and 1005.
    EXPECT_TRUE(contains(result.output, "処理済みを除外: 5 → 2 件")) << result.output;

    const auto files = csv_files();
    ASSERT_EQ(files.size(), 2u);
    const auto second_name = files[1].filename().string();  // leads_YYYYMMDD_HHMMSS.csv
    EXPECT_EQ(second_name.size(), std::string("leads_20260105_093012.csv").size()) << second_name;
    // The first 14 characters are "leads_" and the eight digits of the date, so both files belong
    // to the same day and differ in the time.
    EXPECT_EQ(second_name.substr(0, 14), files[0].filename().string().substr(0, 14));
    EXPECT_EQ(column(read_csv(files[1]), "企業名"),
              (Strings{"テスト商事株式会社", "閉鎖工業株式会社"}));
    EXPECT_EQ(processed(), first_state);  // neither retried lead is finished yet

    // Usage rows of both runs, one header.
    const std::string usage = read_file(dir / "out/api_usage_log.csv");
    // First and last occurrence are the same, so the second run added its rows without writing the
    // header again.
    EXPECT_EQ(usage.find("日時"), usage.rfind("日時"));
}

TEST_F(BatchRerunTest, IncludeProcessedHandlesEveryLeadAgain) {
    ASSERT_EQ(run(args).status, 0);
    Strings again = args;
    again.push_back("--include-processed");
    const auto result = run(again);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_FALSE(contains(result.output, "処理済みを除外")) << result.output;
    // back() is the file of the second run, since names sort by time. All five leads are in it
    // although three were already finished.
    EXPECT_EQ(column(read_csv(csv_files().back()), "企業名").size(), 5u);
}

}  // namespace
}  // namespace batch_test
