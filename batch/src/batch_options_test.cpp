/*
 * Tests registration, parsing and application as one chain: configured_by sends an argument list
 * through add_batch_options and CLI11, then applies the result to a default AppConfig. No
 * configuration file is read, so the defaults play its part. The help test is the exception, as it
 * registers the options and reads the help text without parsing.
 */
#include "batch_options.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace kovanta::batch {
namespace {

// Parses `args` (without the program name) and applies them to a default configuration.
leadgen::AppConfig configured_by(std::vector<std::string> args) {
    // A new parser and new options for each call, so nothing carries over from one argument list
    // to the next.
    CLI::App app{kProgramDescription, "kovanta-batch"};
    BatchOptions options;
    add_batch_options(app, options);
    std::reverse(args.begin(), args.end());  // CLI11 takes them last-first
    // A ParseError leaves this function uncaught, which the test for refused values depends on.
    app.parse(args);
    leadgen::AppConfig config;
    apply_options(config, options);
    return config;
}

TEST(BatchOptionsTest, OptionsReplaceTheirSettings) {
    const auto config = configured_by({"--source", "places", "--keyword", "税理士", "--keyword",
                                       "工務店", "--place-area", "神戸市中央区", "--days", "3",
                                       "--area", "1", "--limit", "5", "--include-processed"});
    EXPECT_EQ(config.lead_source.sources, std::vector<std::string>{"places"});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // The expected order is that of the command line.
    EXPECT_EQ(config.places.keywords, (std::vector<std::string>{"税理士", "工務店"}));
    EXPECT_EQ(config.places.areas, std::vector<std::string>{"神戸市中央区"});
    EXPECT_EQ(config.lead_source.days_back, 3);
    EXPECT_EQ(config.lead_source.area_code, "1");  // as written, unlike the file
    EXPECT_EQ(config.run.max_leads_per_run, 5);
    EXPECT_FALSE(config.output.skip_already_processed);
    // Generation was not mentioned among the arguments, so it keeps its default.
    EXPECT_TRUE(config.generation.enabled);
}

TEST(BatchOptionsTest, OptionsLeftOutKeepTheFile) {
    const leadgen::AppConfig defaults;
    // An empty argument list must parse without error, as no option is required.
    const auto config = configured_by({});
    EXPECT_EQ(config.lead_source.sources, defaults.lead_source.sources);
    EXPECT_EQ(config.lead_source.area_code, defaults.lead_source.area_code);
    EXPECT_EQ(config.run.max_leads_per_run, defaults.run.max_leads_per_run);
    EXPECT_TRUE(config.output.skip_already_processed);
}

TEST(BatchOptionsTest, BothSpellingsOfSkipAiTurnGenerationOff) {
    // Each spelling is parsed alone, so one cannot hide that the other does nothing.
    for (const char* flag : {"--skip-ai", "--skip-dify"}) {
        EXPECT_FALSE(configured_by({flag}).generation.enabled) << flag;
    }
}

TEST(BatchOptionsTest, RefusesUnknownSourcesAndNegativeCounts) {
    // One case for each kind of refusal: a value outside the list, a number below zero, text where
    // a number belongs, and an option that was never registered.
    const std::vector<std::string> bad[] = {
        {"--source", "news"}, {"--limit", "-1"}, {"--days", "x"}, {"--unknown"}};
    for (const auto& args : bad) {
        // ParseError is the base of CLI11's parsing exceptions, so the one check covers all four
        // cases.
        EXPECT_THROW(configured_by(args), CLI::ParseError) << args[0];
    }
}

TEST(BatchOptionsTest, HelpListsEveryOptionWithItsText) {
    CLI::App app{kProgramDescription, "kovanta-batch"};
    BatchOptions options;
    add_batch_options(app, options);
    const std::string help = app.help();
    // The texts are compared literally, so rewording a help text in add_batch_options means
    // changing it here too.
    for (const char* text :
         {kProgramDescription, "設定ファイルのパス（既定: config.yaml）", ".env ファイルのパス",
          "リード取得方法（複数指定可。config を上書き）", "過去何日分を取得するか（国税庁）",
          "都道府県/市区町村コード（国税庁）", "業種キーワード（マップ検索。複数指定可）",
          "地域（マップ検索。複数指定可。例: 神戸市中央区）", "1回の最大処理件数",
          "Gemini による企業分析・文面生成をスキップ（収集のみ）", "処理済みの企業も再処理する",
          "--skip-dify"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace kovanta::batch
