/*
 * Prepares a run of the batch program in a temporary folder and reads back what it left there.
 * SetUp clears the shared fakes and fills `env`; a test then writes config.yaml, usually from
 * base_config, sets the answers of the fakes and calls run(), which builds its command line
 * through child_options. Changes to `env` must come before that call. Afterwards csv_files,
 * read_csv, column and processed turn the output into values to compare.
 */
#include "batch_fixture.hpp"

#include <algorithm>

#include "leadgen/csv/csv.hpp"
#include "testing/files.hpp"
#include "testing/shared_fakes.hpp"

namespace batch_test {

// Walks its own list of sections, so their order is fixed and a name in `replaced` that is not in
// the list has no effect. A replacement takes the place of the whole body: {"search", "  provider:
// bing\n"} also drops the zero request interval.
std::string base_config(const std::map<std::string, std::string>& replaced) {
    const std::pair<std::string, std::string> sections[] = {
        {"my_company",
         "  name: 株式会社テストソリューションズ\n  service_name: 受発注クラウド\n"
         "  strengths: [FAXの注文をそのまま取り込める]\n  call_to_action: "
         "15分のオンライン説明会\n"},
        {"lead_source", "  sources: [places]\n"},
        {"search", "  provider: serper\n  request_interval_seconds: 0\n"},
        {"scraper", "  sleep_seconds: 0\n  timeout_seconds: 10\n"},
        {"places",
         "  keywords: [精密加工]\n  areas: [神戸市]\n  pages_per_query: 1\n"
         "  request_interval_seconds: 0\n"},
        {"generation", "  timeout_seconds: 20\n  max_retries: 0\n"},
        {"output", "  dir: out\n  state_file: state/processed_ids.json\n"},
        {"run", "  log_dir: logs\n"},
    };
    std::string text;
    for (const auto& [name, body] : sections) {
        const auto found = replaced.find(name);
        text += name + ":\n" + (found == replaced.end() ? body : found->second);
    }
    return text;
}

// The cids come back in the processed set, where 1001 becomes "place:1001". Tests compare columns
// in this order, so moving or adding a listing changes their expected values.
nlohmann::json five_listings(const fakes::FakesProcess& fakes) {
    return nlohmann::json::array({
        // A site that refuses sales approaches: only the call memo.
        {{"title", "大和精機株式会社"},
         {"address", "〒651-2271 兵庫県神戸市西区高塚台1-2-3"},
         {"phoneNumber", "078-123-4567"},
         {"category", "精密機器メーカー"},
         {"website", fakes.site_url("yamato-seiki") + "/"},
         {"cid", "1001"}},
        // A site without a refusal notice: drafts are written.
        {{"title", "テスト商事大阪株式会社"},
         {"address", "〒530-0001 大阪府大阪市北区梅田1-1-1"},
         {"category", "商社"},
         {"website", fakes.site_url("enrich-osaka") + "/"},
         {"cid", "1002"}},
        // No site, and the search finds none.
        {{"title", "架空商店"},
         {"address", "〒650-0001 兵庫県神戸市中央区加納町1-1"},
         {"category", "小売"},
         {"cid", "1003"}},
        // No site, and the search finds one in another prefecture.
        {{"title", "テスト商事株式会社"},
         {"address", "〒650-0042 兵庫県神戸市中央区波止場町1-1"},
         {"category", "商社"},
         {"cid", "1004"}},
        // A site that cannot be fetched.
        {{"title", "閉鎖工業株式会社"},
         {"address", "〒650-0011 兵庫県神戸市中央区下山手通1-1"},
         {"category", "製造"},
         {"website", fakes.site_url("no-such-site") + "/"},
         {"cid", "1005"}},
    });
}

fakes::FakesProcess& BatchTest::fakes() { return kovanta::testing::shared_fakes(); }

void BatchTest::SetUp() {
    // The fakes process outlives a single test, so answers and recorded requests of the test
    // before must be cleared first. Derived fixtures call this SetUp before setting their own
    // answers for the same reason.
    fakes().reset();
    const std::string url = fakes().base_url();
    // An entry with std::nullopt removes the variable for the child, so that a key present in the
    // shell running the tests does not change the result.
    env = {{"KOVANTA_SERPER_URL", url},
           {"KOVANTA_GEMINI_URL", url},
           {"KOVANTA_NTA_URL", url},
           {"KOVANTA_BRAVE_URL", url},
           {"KOVANTA_GOOGLE_CSE_URL", url},
           {"SERPER_API_KEY", "test-serper-key"},
           {"GEMINI_API_KEY", "test-gemini-key"},
           {"NTA_APP_ID", std::nullopt},
           {"BRAVE_API_KEY", std::nullopt},
           {"GOOGLE_API_KEY", std::nullopt},
           {"GOOGLE_CSE_ID", std::nullopt},
           {"CONFIG_PATH", std::nullopt},
           // The fixture sites live on loopback, which the scraper refuses without this.
           {"KOVANTA_ALLOW_INTERNAL_SITES", "1"}};
}

std::filesystem::path BatchTest::write_config(const std::string& text) {
    return dir.write("config.yaml", text);
}

itest::ChildOptions BatchTest::child_options(const std::vector<std::string>& args) const {
    itest::ChildOptions options;
    // The positions matter: index 4 is the value of --env, which one test replaces. The file
    // no.env is not created here, so keys come from `env` alone by default.
    options.args = {KOVANTA_BATCH_BINARY, "--config", (dir / "config.yaml").string(), "--env",
                    (dir / "no.env").string()};
    options.args.insert(options.args.end(), args.begin(), args.end());
    // Taken as it is at this moment; later changes to `env` do not reach these options.
    options.env = env;
    return options;
}

itest::RunResult BatchTest::run(const std::vector<std::string>& args) {
    return itest::run_to_end(child_options(args), std::chrono::seconds(60));
}

std::vector<std::filesystem::path> BatchTest::csv_files(const std::string& folder) const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With an error code, a missing folder gives an empty range and no exception, so "nothing was
    // written" can be tested as an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(dir / folder, ec)) {
        const auto name = entry.path().filename().string();
        // The usage log lies in the same folder and is also a CSV, but it holds no leads.
        if (entry.path().extension() == ".csv" && name != "api_usage_log.csv") {
            files.push_back(entry.path());
        }
    }
    // A directory is listed in no particular order. Lead files carry date and time in their names,
    // so sorting by name puts the latest run last.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::vector<std::string>> BatchTest::read_csv(const std::filesystem::path& file) {
    const std::string text = kovanta::testing::read_file(file);
    // The file has to begin with the UTF-8 byte order mark. It is cut off before parsing, or it
    // would become part of the first header name and column() would not find that column.
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << file;
    // min keeps substr from throwing on a file of fewer than three bytes.
    return leadgen::parse_csv(text.substr(std::min<std::size_t>(3, text.size())));
}

std::vector<std::string> BatchTest::column(const std::vector<std::vector<std::string>>& rows,
                                           const std::string& header) {
    std::vector<std::string> values;
    if (rows.empty()) return values;
    // An unknown header gives the index one past the last header, and at() below then throws for a
    // row of that width, so a misspelt name does not pass as a column of empty cells.
    const auto at = std::find(rows[0].begin(), rows[0].end(), header) - rows[0].begin();
    for (std::size_t i = 1; i < rows.size(); ++i) values.push_back(rows[i].at(at));
    return values;
}

nlohmann::json BatchTest::processed() const {
    const auto file = dir / "state/processed_ids.json";
    // null stands for "no file", which keeps it apart from a file with an empty object.
    if (!std::filesystem::exists(file)) return nullptr;
    return nlohmann::json::parse(kovanta::testing::read_file(file));
}

}  // namespace batch_test
