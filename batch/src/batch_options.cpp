/*
 * Carries the command line into the configuration in two steps, so that the configuration file can
 * be loaded between them. Registration ties each option to a member of BatchOptions, CLI11 fills
 * those during the parse, and apply_options then copies over what was given. A set optional, a
 * non-empty list or a true flag counts as given.
 */
#include "batch_options.hpp"

namespace kovanta::batch {

namespace {

// Options without a default of their own: the value lands in `target` only when given.
template <typename T>
CLI::Option* add_optional(CLI::App& app, const std::string& name, std::optional<T>& target,
                          const std::string& help) {
    // CLI11 converts the text to T before it calls the lambda, so a value such as "x" for a number
    // fails the parse and leaves `target` unset.
    return app.add_option_function<T>(
        name, [&target](const T& value) { target = value; }, help);
}

}  // namespace

void add_batch_options(CLI::App& app, BatchOptions& options) {
    add_optional(app, "--config", options.config_path, "設定ファイルのパス（既定: config.yaml）");
    add_optional(app, "--env", options.env_path, ".env ファイルのパス");
    app.add_option("--source", options.sources, "リード取得方法（複数指定可。config を上書き）")
        ->check(CLI::IsMember({"nta", "places"}));
    add_optional(app, "--days", options.days, "過去何日分を取得するか（国税庁）")
        ->check(CLI::NonNegativeNumber);
    add_optional(app, "--area", options.area, "都道府県/市区町村コード（国税庁）");
    app.add_option("--keyword", options.keywords, "業種キーワード（マップ検索。複数指定可）");
    app.add_option("--place-area", options.place_areas,
                   "地域（マップ検索。複数指定可。例: 神戸市中央区）");
    // Zero is accepted and means that no lead is processed, since apply_limit then cuts the list
    // to nothing.
    add_optional(app, "--limit", options.limit, "1回の最大処理件数")->check(CLI::NonNegativeNumber);
    app.add_flag("--skip-ai,--skip-dify", options.skip_ai,
                 "Gemini による企業分析・文面生成をスキップ（収集のみ）");
    app.add_flag("--include-processed", options.include_processed, "処理済みの企業も再処理する");
}

void apply_options(leadgen::AppConfig& config, const BatchOptions& options) {
    // A given list replaces the configured one and is not appended: with "nta" in the file,
    // `--source places` runs places alone.
    if (!options.sources.empty()) config.lead_source.sources = options.sources;
    // Tests presence, not the value, so `--days 0` still overrides the file.
    if (options.days) config.lead_source.days_back = *options.days;
    if (options.area) config.lead_source.area_code = *options.area;
    if (!options.keywords.empty()) config.places.keywords = options.keywords;
    if (!options.place_areas.empty()) config.places.areas = options.place_areas;
    if (options.limit) config.run.max_leads_per_run = *options.limit;
    // The flags work one way: leaving one out keeps the file's choice, even if that is already
    // false.
    if (options.skip_ai) config.generation.enabled = false;
    if (options.include_processed) config.output.skip_already_processed = false;
}

}  // namespace kovanta::batch
