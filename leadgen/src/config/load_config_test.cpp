/*
 * Tests configuration loading from YAML text to finished struct, and compares the values, the
 * exact error messages or the captured log lines. The fixture's load helper writes the YAML to a
 * temporary folder and supplies a private environment and an absent environment file. Tests about
 * path choice, environment files and the shipped configuration call load_config directly. One test
 * uses the overload that changes the process environment and unsets its own variables afterwards.
 */
#include "leadgen/config/load_config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "leadgen/log/logger.hpp"
#include "leadgen/text/utf8.hpp"
#include "testing/log_capture.hpp"
#include "testing/temp_folder.hpp"

namespace leadgen {
namespace {

using kovanta::testing::LogCapture;
using kovanta::testing::TempFolder;

// The least my_company section that passes the required-key check. Tests append the sections they
// are about, so it must end in a newline.
const std::string kCompany =
    "my_company:\n"
    "  name: 株式会社テスト\n"
    "  service_name: テストサービス\n"
    "  strengths: [速い]\n"
    "  call_to_action: 説明会\n";

// An environment of its own, so tests never depend on or change the process environment.
EnvLookup env_of(std::map<std::string, std::string> variables) {
    // The map is captured by value because the returned lookup outlives the parameter.
    return [variables](const std::string& name) -> std::optional<std::string> {
        auto it = variables.find(name);
        if (it == variables.end()) return std::nullopt;
        return it->second;
    };
}

// GoogleTest builds a new fixture for each test, so files written by one test are not seen by
// another.
class LoadConfigTest : public ::testing::Test {
  protected:
    // Every call within a test writes to the same config.yaml, which the loops over cases rely on.
    AppConfig load(const std::string& yaml, std::map<std::string, std::string> env = {}) {
        return load_config(dir_.write("config.yaml", yaml), no_env_file(), env_of(std::move(env)));
    }
    // Names a file that no test creates. Passing nullopt instead would make load_config search for
    // an environment file, and the result could then depend on the machine the tests run on.
    std::filesystem::path no_env_file() const { return dir_ / "no.env"; }

    TempFolder dir_;
};

// Holds the config.yaml at the source root to rules the loader does not enforce, so an edit to
// that file can fail this test even though the program would still load it.
TEST_F(LoadConfigTest, ShippedConfigLoadsClean) {
    LogCapture log(get_logger("config"));
    const AppConfig config = load_config(std::filesystem::path(KOVANTA_SOURCE_DIR) / "config.yaml",
                                         no_env_file(), env_of({}));
    // The streamed part runs only when the check fails, so the first message is read only when
    // there is one.
    EXPECT_TRUE(log.messages().empty()) << log.messages()[0];
    EXPECT_FALSE(config.my_company.name().empty());
    for (const char* key : {"target_audience", "tone", "signature", "sender"}) {
        EXPECT_TRUE(config.my_company.raw.contains(key)) << key;
    }
    EXPECT_FALSE(config.search.excluded_domains.empty());
    for (const auto& domain : config.search.excluded_domains) {
        // read_search takes the domains as written, so the file itself has to keep them in lower
        // case.
        EXPECT_EQ(domain, utf8_to_lower(domain));
    }
    // Every model the configuration may use has a price of its own.
    std::vector<std::string> models = config.generation.fallback_models;
    models.push_back(config.generation.model);
    for (const auto& model : models) {
        auto it = config.pricing.gemini_models.find(model);
        // ASSERT ends the test here, because the next line dereferences the iterator.
        ASSERT_NE(it, config.pricing.gemini_models.end()) << model;
        // An entry with another count of numbers loads without an error but is not used by the
        // price lookup, so it would go unnoticed without this check.
        EXPECT_EQ(it->second.size(), 2u) << model;
    }
    EXPECT_EQ(config.base_dir, std::filesystem::path(KOVANTA_SOURCE_DIR));
}

// Compares whole messages, so a change to the wording in the loader or in SectionReader must be
// repeated here. An empty file and a file without my_company give the same message, since both
// reach read_my_company with nothing to read.
TEST_F(LoadConfigTest, MalformedFilesAreRejectedWithTheirMessage) {
    struct Case {
        std::string yaml;
        std::string message;
    } cases[] = {
        {"",
         "my_company に必須項目がありません: ['name', 'service_name', 'strengths', "
         "'call_to_action']"},
        {"search:\n  enabled: true\n",
         "my_company に必須項目がありません: ['name', 'service_name', 'strengths', "
         "'call_to_action']"},
        {"my_company:\n  service_name: s\n  call_to_action: c\n  name: ''\n  strengths: []\n",
         "my_company に必須項目がありません: ['name', 'strengths']"},
        {"my_company:\n  name: n\n  service_name: s\n  call_to_action: c\n  strengths: 速い\n",
         "my_company.strengths はリスト形式で記述してください"},
        {"my_company: 株式会社テスト\n",
         "config.yaml の 'my_company' はマッピング形式で記述してください"},
        {kCompany + "search: [serper]\n",
         "config.yaml の 'search' はマッピング形式で記述してください"},
        {kCompany + "pricing: 150\n",
         "config.yaml の 'pricing' はマッピング形式で記述してください"},
        {"- a\n- b\n", "config.yaml の最上位はマッピング形式で記述してください"},
        {kCompany + "scraper:\n  timeout_seconds: fast\n",
         "config.yaml の 'scraper.timeout_seconds' は数値で記述してください"},
        {kCompany + "run:\n  max_leads_per_run: 1.5\n",
         "config.yaml の 'run.max_leads_per_run' は整数で記述してください"},
        {kCompany + "search:\n  enabled: maybe\n",
         "config.yaml の 'search.enabled' は true または false で記述してください"},
        {kCompany + "lead_source:\n  sources: nta\n",
         "config.yaml の 'lead_source.sources' はリスト形式で記述してください"},
        {kCompany + "pricing:\n  gemini_models:\n    m: cheap\n",
         "config.yaml の 'pricing.gemini_models' は「モデル名: [入力単価, "
         "出力単価]」のマッピング形式で記述してください"},
    };
    for (const auto& c : cases) {
        try {
            load(c.yaml);
            // Reached only when load did not throw. ADD_FAILURE records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "accepted: " << c.yaml;
        } catch (const ConfigError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.yaml;
        }
    }
}

TEST_F(LoadConfigTest, SyntaxErrorAndMissingFile) {
    try {
        load(kCompany + "search: [1, 2\n");
        ADD_FAILURE() << "syntax error accepted";
    } catch (const ConfigError& e) {
        // Only the start is compared, because the rest is yaml-cpp's own text with the position of
        // the error.
        EXPECT_TRUE(
            std::string(e.what()).starts_with("config.yaml の構文エラー: yaml-cpp: error at"))
            << e.what();
    }
    const auto missing = dir_ / "nothing.yaml";
    try {
        load_config(missing, no_env_file(), env_of({}));
        ADD_FAILURE() << "missing file accepted";
    } catch (const ConfigError& e) {
        // The loader makes the path absolute before reporting it, so this comparison relies on the
        // temporary folder's path being absolute already.
        EXPECT_EQ(std::string(e.what()), "設定ファイルが見つかりません: " + missing.string());
    }
}

// Covers a null section, an empty mapping and an empty list, next to sections that are not in the
// file at all. The expected values are the defaults of the structs, so changing a default means
// changing it here too.
TEST_F(LoadConfigTest, AbsentOrEmptySectionsTakeDefaults) {
    const AppConfig config = load(kCompany + "search:\nscraper: {}\nrun: []\n");
    EXPECT_EQ(config.lead_source.sources, (std::vector<std::string>{"nta", "places"}));
    EXPECT_EQ(config.lead_source.area_code, "28");
    EXPECT_EQ(config.search.provider, "serper");
    EXPECT_EQ(config.search.min_score, 2);
    EXPECT_EQ(config.scraper.max_response_bytes, 2'000'000);
    EXPECT_EQ(config.generation.model, "gemini-3.5-flash-lite");
    // No value at all, as opposed to the explicit 0 that the next test reads.
    EXPECT_FALSE(config.generation.thinking_budget.has_value());
    EXPECT_EQ(config.generation.email_body_chars, "300〜450");
    EXPECT_EQ(config.run.max_leads_per_run, 50);
    EXPECT_EQ(config.output.state_file, "state/processed_ids.json");
    EXPECT_DOUBLE_EQ(config.pricing.usd_jpy, 150.0);
    EXPECT_EQ(config.places.branch_words.size(), 11u);
}

TEST_F(LoadConfigTest, ValuesAreReadAndLeadSourceCodesNormalised) {
    const AppConfig config = load(kCompany +
                                  "lead_source:\n"
                                  "  sources: [NTA, Places]\n"
                                  "  area_code: 1\n"
                                  "  process_codes: [1, 12]\n"
                                  "  include_kinds: [301, '5']\n"
                                  "search:\n"
                                  "  enabled: no\n"
                                  "  excluded_domains: [example.jp]\n"
                                  "generation:\n"
                                  "  thinking_budget: 0\n"
                                  "  temperature_writing: 1\n"
                                  "  fallback_models: ~\n"
                                  "pricing:\n"
                                  "  gemini_models:\n"
                                  "    pro: [1.25, 10]\n"
                                  "    odd: [1]\n");
    EXPECT_EQ(config.lead_source.sources, (std::vector<std::string>{"nta", "places"}));
    // The bare 1 reaches the string field as the text "1" and is padded to "01". In the lists
    // below, 12 and 301 are long enough already, and the quoted '5' is padded like an unquoted
    // one.
    EXPECT_EQ(config.lead_source.area_code, "01");
    EXPECT_EQ(config.lead_source.process_codes, (std::vector<std::string>{"01", "12"}));
    EXPECT_EQ(config.lead_source.include_kinds, (std::vector<std::string>{"301", "05"}));
    // yaml-cpp accepts the unquoted word no as a boolean, so it is not a type error.
    EXPECT_FALSE(config.search.enabled);
    EXPECT_EQ(config.search.excluded_domains, std::vector<std::string>{"example.jp"});
    // Comparing the optional with 0 also fails when it holds no value, so this proves that the 0
    // was kept.
    EXPECT_EQ(config.generation.thinking_budget, 0);
    EXPECT_DOUBLE_EQ(config.generation.temperature_writing, 1.0);
    // The tilde is a YAML null, which counts as not given. The list keeps its default, and that is
    // empty.
    EXPECT_TRUE(config.generation.fallback_models.empty());
    // gemini_prices returns the price of a single unit while the file gives it per million, so
    // multiplying by 1e6 brings back the configured 10.
    EXPECT_DOUBLE_EQ(config.pricing.gemini_prices("pro").second * 1e6, 10.0);
    // The entry for odd has one number instead of two, so its 1 is not used and the general input
    // price of 0.3 applies.
    EXPECT_DOUBLE_EQ(config.pricing.gemini_prices("odd").first * 1e6, 0.3);
}

TEST_F(LoadConfigTest, UnknownKeysAreWarnedAboutAndIgnored) {
    // The capture has to exist before load runs, as the warnings are logged during the call.
    LogCapture log(get_logger("config"));
    const AppConfig config = load(kCompany +
                                  "search:\n  zeta: 1\n  maxscore: 9\n  min_score: 4\n"
                                  "places:\n  keyword: [印刷]\n"
                                  "unknown_section:\n  a: 1\n");
    EXPECT_EQ(config.search.min_score, 4);
    EXPECT_TRUE(config.places.keywords.empty());
    // Within a section the keys are sorted, so maxscore comes before zeta although the file has
    // them the other way round. The lines follow the order in which load_with reads the sections.
    // unknown_section gives no line, because only the names in kSections are ever looked up.
    const std::vector<std::string> expected = {
        "SearchConfig の未知の設定キーを無視します: ['maxscore', 'zeta']",
        "PlacesConfig の未知の設定キーを無視します: ['keyword']",
    };
    EXPECT_EQ(log.messages(), expected);
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, spdlog::level::warn);
}

TEST_F(LoadConfigTest, MyCompanyIsKeptWholeAsJson) {
    const AppConfig config = load(
        "my_company:\n"
        "  service_name: 受発注クラウド\n"
        "  name: 株式会社テスト\n"
        "  strengths: [速い, 安い]\n"
        "  call_to_action: 説明会\n"
        "  employees: 25\n"
        "  sender: {phone: 0780001234, post_code: '650-0001', visit: yes}\n");
    EXPECT_EQ(config.my_company.name(), "株式会社テスト");
    EXPECT_EQ(config.my_company.service_name(), "受発注クラウド");
    // Key order follows the YAML, with service_name ahead of name. The plain 25 becomes a number
    // and yes becomes true, but the phone number stays a string and so keeps its leading zero.
    EXPECT_EQ(config.my_company.to_json(),
              "{\n"
              "  \"service_name\": \"受発注クラウド\",\n"
              "  \"name\": \"株式会社テスト\",\n"
              "  \"strengths\": [\n"
              "    \"速い\",\n"
              "    \"安い\"\n"
              "  ],\n"
              "  \"call_to_action\": \"説明会\",\n"
              "  \"employees\": 25,\n"
              "  \"sender\": {\n"
              "    \"phone\": \"0780001234\",\n"
              "    \"post_code\": \"650-0001\",\n"
              "    \"visit\": true\n"
              "  }\n"
              "}");
}

TEST_F(LoadConfigTest, SecretsComeTrimmedFromTheEnvironment) {
    struct Case {
        std::string gemini;
        std::string expected;
    } cases[] = {
        {"abc", "abc"},   {"  abc \n", "abc"},    {"\"abc\"", "abc"},
        {"'abc'", "abc"}, {" \"'abc'\" ", "abc"}, {"\"\"", ""},
    };
    for (const auto& c : cases) {
        // Whitespace is trimmed first and quotes of either kind are stripped after that. The case
        // with a space, a double and a single quote on each side therefore ends as abc, and a pair
        // of quotes with nothing inside ends as an empty string.
        const Secrets secrets = read_secrets(env_of({{"GEMINI_API_KEY", c.gemini}}));
        EXPECT_EQ(secrets.gemini_api_key, c.expected) << c.gemini;
    }
    const AppConfig config = load(kCompany, {{"SERPER_API_KEY", " key-1 "}, {"NTA_APP_ID", "nta"}});
    // This key goes through the whitespace trim alone; stripping quotes is done for the Gemini key
    // only.
    EXPECT_EQ(config.secrets.serper_api_key, "key-1");
    EXPECT_EQ(config.secrets.nta_app_id, "nta");
    EXPECT_EQ(config.secrets.brave_api_key, "");
}

// Both files are valid and differ in log_dir, which shows which one was loaded. With CONFIG_PATH
// set in both calls, the second proves that the caller's path takes precedence.
TEST_F(LoadConfigTest, PathFromCallerThenConfigPathVariable) {
    const auto from_env = dir_.write("env/config.yaml", kCompany + "run:\n  log_dir: from-env\n");
    const auto given = dir_.write("given/config.yaml", kCompany + "run:\n  log_dir: given\n");
    const auto env = env_of({{"CONFIG_PATH", from_env.string()}});
    EXPECT_EQ(load_config(std::nullopt, no_env_file(), env).run.log_dir, "from-env");
    EXPECT_EQ(load_config(given, no_env_file(), env).run.log_dir, "given");
}

TEST_F(LoadConfigTest, EnvironmentFileFillsInWithoutOverriding) {
    const auto config_path = dir_.write("conf/config.yaml", kCompany);
    const auto env_path =
        dir_.write(".env", "CONFIG_PATH=" + config_path.string() +
                               "\nSERPER_API_KEY=from-file\nGEMINI_API_KEY='g-key'\n");
    // No path is passed and the given environment has no CONFIG_PATH, so the configuration can be
    // found only through the environment file. That file must therefore be read before the path is
    // settled.
    const AppConfig config =
        load_config(std::nullopt, env_path, env_of({{"SERPER_API_KEY", "from-env"}}));
    EXPECT_EQ(config.base_dir, config_path.parent_path());
    // Set in both places, with the environment ahead of the file; the Gemini key, set in the file
    // alone, comes from there.
    EXPECT_EQ(config.secrets.serper_api_key, "from-env");
    EXPECT_EQ(config.secrets.gemini_api_key, "g-key");
}

// Uses the overload without a lookup, which changes the real process environment. The variable
// names belong to this test, start from a fixed state and are unset at the end, so tests that run
// later in the same process do not see them.
TEST_F(LoadConfigTest, ProcessEnvironmentGetsFileValuesUnlessAlreadySet) {
    ::setenv("LEADGEN_TEST_ALREADY_SET", "process", 1);
    ::unsetenv("LEADGEN_TEST_FROM_FILE");
    const auto env_path =
        dir_.write("process.env", "LEADGEN_TEST_ALREADY_SET=file\nLEADGEN_TEST_FROM_FILE=file\n");
    load_config(dir_.write("config.yaml", kCompany), env_path);
    EXPECT_STREQ(std::getenv("LEADGEN_TEST_ALREADY_SET"), "process");
    // EXPECT_STREQ takes a null pointer as unequal to a text, so an unset variable fails the test
    // instead of crashing it.
    EXPECT_STREQ(std::getenv("LEADGEN_TEST_FROM_FILE"), "file");
    ::unsetenv("LEADGEN_TEST_ALREADY_SET");
    ::unsetenv("LEADGEN_TEST_FROM_FILE");
}

TEST_F(LoadConfigTest, RelativePathsResolveAgainstTheConfigFolder) {
    const auto path = dir_.write("project/config.yaml",
                                 kCompany + "output:\n  dir: out\n  state_file: /var/state.json\n");
    const AppConfig config = load_config(path, no_env_file(), env_of({}));
    // The base is the project folder that holds config.yaml, so out becomes project/out. The
    // absolute state file is returned unchanged, and log_dir, which the YAML does not set, shows
    // that a default is resolved in the same way.
    EXPECT_EQ(config.resolve_path(config.output.dir), dir_ / "project/out");
    EXPECT_EQ(config.resolve_path(config.output.state_file), "/var/state.json");
    EXPECT_EQ(config.resolve_path(config.run.log_dir), dir_ / "project/logs");
}

}  // namespace
}  // namespace leadgen
