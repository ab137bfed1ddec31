// Runs that meet a bad configuration, bad files or a stop request.
#include <signal.h>

#include <thread>

#include "batch_fixture.hpp"

namespace batch_test {
namespace {

using Strings = std::vector<std::string>;

// Three broken configurations in turn: no file, a missing required section, and a section of the
// wrong type. Each must end with status 2 and a critical line that starts with the given message;
// what follows it, such as a path, is left open.
TEST_F(BatchTest, ConfigurationErrorsEndTheRunWithTwoBeforeAnythingIsFetched) {
    struct Case {
        const char* config;  // nullptr: no file
        const char* message;
    } cases[] = {
        {nullptr, "設定エラー: 設定ファイルが見つかりません: "},
        {"lead_source:\n  sources: [places]\n", "設定エラー: my_company に必須項目がありません: "},
        {"my_company: [1, 2]\n",
         "設定エラー: config.yaml の 'my_company' はマッピング形式で記述してください"},
    };
    for (const auto& c : cases) {
        // The folder is shared by all rows, so the file of the previous round has to go. On the
        // first round there is none, and remove simply returns false.
        std::filesystem::remove(dir / "config.yaml");
        if (c.config) write_config(c.config);
        const auto result = run();
        EXPECT_EQ(result.status, 2) << c.message << "\n" << result.output;
        EXPECT_TRUE(contains(result.output, "[CRITICAL] batch: " + std::string(c.message)))
            << result.output;
        // The run must stop before it creates its log folder, so the message is looked for in the
        // output only.
        EXPECT_FALSE(std::filesystem::exists(dir / "logs"));
    }
    // Checked once, for all three runs together.
    EXPECT_TRUE(fakes().requests().empty());
}

TEST_F(BatchTest, AnUnsupportedSearchProviderEndsWithTwoAndWritesNothing) {
    write_config(base_config({{"search", "  provider: bing\n"}}));
    // Listings are ready to be served, so the empty request list below shows that the run stopped
    // before asking and not that there was nothing to get.
    fakes().set_config({{"serper", {{"places", {{"神戸市 精密加工", five_listings(fakes())}}}}}});
    const auto result = run();
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_TRUE(contains(result.output,
                         "[CRITICAL] batch: 未対応の search.provider です: bing（選択肢: serper, "
                         "brave, google_cse）"))
        << result.output;
    EXPECT_TRUE(csv_files().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "state/processed_ids.json"));
    EXPECT_TRUE(fakes().requests("/places").empty()) << "no listings are paid for in vain";
}

TEST_F(BatchTest, AnUnwritableOutputFolderSendsTheCsvToTheLogFolder) {
    // A regular file with this name makes it impossible to create the folder blocked/out below it.
    dir.write("blocked", "a file where the output folder should be");
    write_config(
        base_config({{"output", "  dir: blocked/out\n  state_file: state/processed_ids.json\n"}}));
    // JSON cut off in the middle, as an interrupted write would leave it.
    dir.write("state/processed_ids.json", "{\"half");
    fakes().set_config({{"serper", {{"places", {{"神戸市 精密加工", five_listings(fakes())}}}}}});

    // The limit leaves only the first listing, cid 1001. Its site refuses sales approaches, hence
    // the single call_memo_only row and the key place:1001 below.
    const auto result = run({"--limit", "1"});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "状態ファイルの読み込みに失敗（空として扱います）: "));
    EXPECT_TRUE(contains(result.output, "CSV の出力に失敗: "));
    const auto files = csv_files("logs");
    ASSERT_EQ(files.size(), 1u) << result.output;
    EXPECT_EQ(column(read_csv(files[0]), "生成状態"), Strings{"call_memo_only"});
    EXPECT_TRUE(std::filesystem::exists(dir / "logs/api_usage_log.csv"));
    // The CSV is safe, so the lead counts as finished; the unreadable set was kept aside.
    EXPECT_TRUE(processed().contains("place:1001")) << processed();
    bool kept_aside = false;
    // Only a part of the file name is searched for, because the rest is not fixed.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "state")) {
        kept_aside |= contains(entry.path().filename().string(), ".unreadable-");
    }
    EXPECT_TRUE(kept_aside);
}

// The listed sites live on loopback; the product, which never sets the test switch, reads none of
// them, and the run ends normally with the leads it has.
TEST_F(BatchTest, WithoutTheTestSwitchSitesOnInternalAddressesAreNotRead) {
    env["KOVANTA_ALLOW_INTERNAL_SITES"] = std::nullopt;
    write_config(base_config());
    fakes().set_config({{"serper", {{"places", {{"神戸市 精密加工", five_listings(fakes())}}}}}});

    // The first two listings both have a website, so both leads would lead to a request if the
    // refusal did not work.
    const auto result = run({"--limit", "2"});

    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "への接続を拒否しました")) << result.output;
    // The fakes play the services as well as the company sites and record both. The sites are told
    // apart by their host names, such as yamato-seiki.localhost.
    for (const auto& request : fakes().requests()) {
        const std::string host = request["headers"].value("Host", "");
        EXPECT_FALSE(contains(host, ".localhost")) << host << " " << request["target"];
    }
    const auto rows = read_csv(csv_files().at(0));
    EXPECT_EQ(column(rows, "企業名"), (Strings{"大和精機株式会社", "テスト商事大阪株式会社"}));
    // The leads stay in the CSV with what the listing gave; the columns filled from a site are
    // empty.
    EXPECT_EQ(column(rows, "サイトタイトル"), (Strings{"", ""}));
    EXPECT_EQ(column(rows, "メールアドレス"), (Strings{"", ""}));
}

TEST_F(BatchTest, AStopRequestDuringTheLeadsKeepsWhatWasDone) {
    write_config(base_config());
    fakes().set_config({{"serper", {{"places", {{"神戸市 精密加工", five_listings(fakes())}}}}}});
    // The first company's site answers slowly, so the stop arrives while it is being read.
    fakes().script({{"host", "yamato-seiki.localhost"},
                    {"path", "/"},
                    {"method", "GET"},
                    {"delay_ms", 2000},
                    {"body", "<html><title>大和精機</title></html>"}});

    // Started directly because run() returns only when the child has ended, and the signal has to
    // be sent while it works.
    itest::ChildProcess child(child_options({}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // "[1/5]" is printed when the first lead begins. Polling every 20 ms leaves nearly all of the
    // site's 2000 ms delay for the signal to arrive in. The deadline keeps the test from hanging
    // if the line does not come.
    while (!contains(child.output(), "[1/5]") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    child.kill_now(SIGINT);
    const auto status = child.wait_exit(std::chrono::seconds(30));
    const std::string output = child.output();
    ASSERT_EQ(status, 0) << output;

    EXPECT_TRUE(contains(output, "中断されました。ここまでの結果を保存します")) << output;
    EXPECT_FALSE(contains(output, "[2/5]")) << output;
    EXPECT_TRUE(contains(output, "完了: 対象 5 件")) << output;
    const auto rows = read_csv(csv_files().at(0));
    // All five leads are written, including the one being read at the stop, since none of them
    // reached generation.
    EXPECT_EQ(column(rows, "生成状態"),
              (Strings{"pending", "pending", "pending", "pending", "pending"}));
    // An empty object means the state file was written without a finished lead; processed() gives
    // null when there is no file. The next run will therefore take all five again.
    EXPECT_EQ(processed(), nlohmann::json::object());
    EXPECT_TRUE(std::filesystem::exists(dir / "out/api_usage_log.csv"));
    EXPECT_TRUE(fakes().requests("/v1beta/models/gemini-3.5-flash-lite:generateContent").empty());
}

}  // namespace
}  // namespace batch_test
