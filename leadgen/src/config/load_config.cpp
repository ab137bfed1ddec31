/*
 * Builds an AppConfig from a YAML file and a set of environment variables. The path is settled
 * first, then the file is parsed and the shape of its known sections is checked, and only then do
 * the section readers copy values over the struct defaults. Secrets come from the environment
 * lookup and not from the YAML. Both load_config overloads end in load_with and differ in how they
 * offer the environment file's values: one writes them to the process environment, the other keeps
 * them in a map behind the given lookup.
 */
#include "leadgen/config/load_config.hpp"

#include <yaml-cpp/yaml.h>

#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "leadgen/config/env_file.hpp"
#include "leadgen/text/trim.hpp"
#include "leadgen/text/utf8.hpp"
#include "platform/environment.hpp"
#include "section_reader.hpp"
#include "yaml_json.hpp"

namespace leadgen {
namespace {

// Sections in the order of AppConfig; each must be a mapping when present.
constexpr const char* kSections[] = {"my_company", "lead_source", "search",
                                     "scraper",    "generation",  "output",
                                     "run",        "pricing",     "places"};

// The caller's path wins, then a non-empty CONFIG_PATH, then config.yaml in the working directory.
// The result is made absolute so that its parent folder can serve as base_dir; if that fails, the
// path is used as it stands.
std::filesystem::path config_file_path(const std::optional<std::filesystem::path>& given,
                                       const EnvLookup& env) {
    std::filesystem::path path = "config.yaml";
    if (given) {
        path = *given;
    } else if (auto from_env = env("CONFIG_PATH"); from_env && !from_env->empty()) {
        path = utf8_to_path(*from_env);
    }
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute;
}

YAML::Node read_yaml(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        throw ConfigError("設定ファイルが見つかりません: " + path_to_utf8(path));
    }
    std::ifstream file(path, std::ios::binary);
    // On Linux an ifstream can open a directory without failing, so the stream state alone would
    // not catch that case.
    if (std::filesystem::is_directory(path, ec) || !file) {
        throw ConfigError("設定ファイルを読み込めません: " + path_to_utf8(path));
    }
    std::ostringstream text;
    text << file.rdbuf();
    YAML::Node root;
    try {
        root = YAML::Load(text.str());
    } catch (const YAML::Exception& e) {
        throw ConfigError(std::string("config.yaml の構文エラー: ") + e.what());
    }
    // An empty document parses to null. Treating it as an empty mapping means the user is told
    // which company keys are missing, not that the file has the wrong shape.
    if (root.IsNull()) return YAML::Node(YAML::NodeType::Map);
    if (!root.IsMap()) throw ConfigError("config.yaml の最上位はマッピング形式で記述してください");
    return root;
}

// A section as a mapping; null for an absent or empty one.
YAML::Node section_of(const YAML::Node& root, const char* name) {
    // Indexing through the const reference leaves root unchanged and gives an undefined node for
    // an absent name.
    YAML::Node node = root[name];
    if (!node.IsDefined() || node.IsNull()) return YAML::Node();
    if (node.IsMap()) return node;
    // An empty list or empty string counts as an absent section, so "run: []" gives the defaults,
    // while "search: [serper]" is rejected below.
    const bool empty =
        (node.IsSequence() && node.size() == 0) || (node.IsScalar() && node.Scalar().empty());
    if (empty) return YAML::Node();
    throw ConfigError(std::string("config.yaml の '") + name +
                      "' はマッピング形式で記述してください");
}

// Decides whether a required company value counts as missing. Null, an empty string and an empty
// list or object do; a number or boolean does not, so 0 and false pass as given.
bool is_blank(const nlohmann::ordered_json& value) {
    if (value.is_null()) return true;
    if (value.is_string()) return value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object()) return value.empty();
    return false;
}

// Keeps the section whole as JSON, unlike the other readers, so extra keys such as sender are
// carried along without a warning. Missing keys are collected before throwing, so one error names
// them all: a blank name and an empty strengths list give ['name', 'strengths'].
MyCompanyConfig read_my_company(const YAML::Node& node) {
    MyCompanyConfig company;
    if (node.IsMap()) company.raw = yaml_to_json(node);
    std::string missing;
    for (auto key : kRequiredCompanyKeys) {
        auto it = company.raw.find(std::string(key));
        if (it != company.raw.end() && !is_blank(*it)) continue;
        missing += (missing.empty() ? "'" : ", '") + std::string(key) + "'";
    }
    if (!missing.empty()) {
        throw ConfigError("my_company に必須項目がありません: [" + missing + "]");
    }
    // strengths is one of the required keys, so it is present by now and this index does not add a
    // null entry.
    if (!company.raw["strengths"].is_array()) {
        throw ConfigError("my_company.strengths はリスト形式で記述してください");
    }
    return company;
}

// Pads a code to two characters, because a bare YAML 1 arrives here as the text "1". So "1"
// becomes "01", "301" stays as it is, and an empty string becomes "00".
std::string zero_padded(std::string code) {
    if (code.size() < 2) code.insert(0, 2 - code.size(), '0');
    return code;
}

LeadSourceConfig read_lead_source(const YAML::Node& node) {
    LeadSourceConfig config;
    // The fields must be read before warn_unknown_keys, which reports the keys that no field call
    // has asked for. A new setting therefore needs its own field line here, or its key is ignored
    // with a warning.
    SectionReader in("lead_source", "LeadSourceConfig", node);
    in.field("sources", config.sources);
    in.field("days_back", config.days_back);
    in.field("area_code", config.area_code);
    in.field("process_codes", config.process_codes);
    in.field("include_kinds", config.include_kinds);
    in.field("timeout_seconds", config.timeout_seconds);
    in.field("max_retries", config.max_retries);
    in.warn_unknown_keys();
    // Normalising happens after reading, so it covers the struct defaults as well as values from
    // the file. Sources are lower-cased, which lets the file say NTA or Places.
    for (auto& source : config.sources) source = utf8_to_lower(source);
    config.area_code = zero_padded(config.area_code);
    for (auto& code : config.process_codes) code = zero_padded(code);
    for (auto& kind : config.include_kinds) kind = zero_padded(kind);
    return config;
}

SearchConfig read_search(const YAML::Node& node) {
    SearchConfig config;
    SectionReader in("search", "SearchConfig", node);
    // The type of each member picks the field overload, and with it the check and the error text.
    // Changing a member's type in the struct changes what the file may hold.
    in.field("enabled", config.enabled);
    in.field("provider", config.provider);
    in.field("results_per_query", config.results_per_query);
    in.field("min_score", config.min_score);
    in.field("request_interval_seconds", config.request_interval_seconds);
    in.field("excluded_domains", config.excluded_domains);
    in.warn_unknown_keys();
    return config;
}

ScraperConfig read_scraper(const YAML::Node& node) {
    ScraperConfig config;
    SectionReader in("scraper", "ScraperConfig", node);
    in.field("user_agent", config.user_agent);
    in.field("timeout_seconds", config.timeout_seconds);
    in.field("sleep_seconds", config.sleep_seconds);
    in.field("max_pages_per_site", config.max_pages_per_site);
    in.field("max_response_bytes", config.max_response_bytes);
    in.field("respect_robots_txt", config.respect_robots_txt);
    in.field("excerpt_chars", config.excerpt_chars);
    in.warn_unknown_keys();
    return config;
}

GenerationConfig read_generation(const YAML::Node& node) {
    GenerationConfig config;
    SectionReader in("generation", "GenerationConfig", node);
    in.field("enabled", config.enabled);
    in.field("model", config.model);
    in.field("fallback_models", config.fallback_models);
    // An optional: an absent key leaves it without a value, which stays distinct from an explicit
    // 0.
    in.field("thinking_budget", config.thinking_budget);
    in.field("temperature_analysis", config.temperature_analysis);
    in.field("temperature_writing", config.temperature_writing);
    in.field("timeout_seconds", config.timeout_seconds);
    in.field("max_retries", config.max_retries);
    in.field("generate_without_url", config.generate_without_url);
    in.field("skip_messages_if_sales_refusal", config.skip_messages_if_sales_refusal);
    in.field("email_body_chars", config.email_body_chars);
    in.field("form_body_max_chars", config.form_body_max_chars);
    in.warn_unknown_keys();
    return config;
}

OutputConfig read_output(const YAML::Node& node) {
    OutputConfig config;
    SectionReader in("output", "OutputConfig", node);
    // Paths are stored as written. AppConfig::resolve_path later joins the relative ones to
    // base_dir.
    in.field("dir", config.dir);
    in.field("filename_prefix", config.filename_prefix);
    in.field("state_file", config.state_file);
    in.field("skip_already_processed", config.skip_already_processed);
    in.warn_unknown_keys();
    return config;
}

RunConfig read_run(const YAML::Node& node) {
    RunConfig config;
    SectionReader in("run", "RunConfig", node);
    in.field("max_leads_per_run", config.max_leads_per_run);
    in.field("log_dir", config.log_dir);
    in.field("log_level", config.log_level);
    in.warn_unknown_keys();
    return config;
}

PricingConfig read_pricing(const YAML::Node& node) {
    PricingConfig config;
    SectionReader in("pricing", "PricingConfig", node);
    in.field("usd_jpy", config.usd_jpy);
    in.field("nta_usd_per_request", config.nta_usd_per_request);
    in.field("serper_usd_per_credit", config.serper_usd_per_credit);
    in.field("brave_usd_per_request", config.brave_usd_per_request);
    in.field("google_cse_usd_per_query", config.google_cse_usd_per_query);
    in.field("gemini_usd_per_million_input", config.gemini_usd_per_million_input);
    in.field("gemini_usd_per_million_output", config.gemini_usd_per_million_output);
    // A table in the file replaces the one in the struct as a whole; models it leaves out are not
    // merged in from the defaults.
    in.field("gemini_models", config.gemini_models);
    in.warn_unknown_keys();
    return config;
}

PlacesConfig read_places(const YAML::Node& node) {
    PlacesConfig config;
    SectionReader in("places", "PlacesConfig", node);
    in.field("keywords", config.keywords);
    in.field("areas", config.areas);
    in.field("pages_per_query", config.pages_per_query);
    in.field("exclude_branches", config.exclude_branches);
    // A given list replaces the default words instead of adding to them, so a file that names one
    // word ends up with just that one.
    in.field("branch_words", config.branch_words);
    in.field("request_interval_seconds", config.request_interval_seconds);
    in.warn_unknown_keys();
    return config;
}

// The variables of the environment file; a name given twice keeps its last value.
std::map<std::string, std::string> env_file_values(
    const std::optional<std::filesystem::path>& env_path) {
    // There are three cases: an empty path switches the environment file off, a non-empty path is
    // read, and no path at all starts a search with find_env_file. A file that does not exist
    // gives an empty map and no error.
    std::optional<EnvFile> file;
    if (env_path && env_path->empty()) {
        // the caller wants no environment file at all
    } else if (env_path) {
        file = read_env_file(*env_path);
    } else if (auto found = find_env_file()) {
        file = read_env_file(*found);
    }
    std::map<std::string, std::string> values;
    if (file) {
        for (const auto& [name, value] : file->entries) values[name] = value;
    }
    return values;
}

// Does the work shared by both load_config overloads. env must already include the environment
// file's values, since CONFIG_PATH is looked up before anything else.
AppConfig load_with(const std::optional<std::filesystem::path>& config_path, const EnvLookup& env) {
    const auto path = config_file_path(config_path, env);
    const YAML::Node root = read_yaml(path);
    std::map<std::string, YAML::Node> sections;
    // The shape of every listed section is checked before any is read, so "places: 5" is reported
    // ahead of a missing company key.
    for (const char* name : kSections) sections[name] = section_of(root, name);

    AppConfig config;
    // The folder of the configuration file, not the working directory, is the base for relative
    // paths in the settings.
    config.base_dir = path.parent_path();
    config.my_company = read_my_company(sections["my_company"]);
    config.lead_source = read_lead_source(sections["lead_source"]);
    config.search = read_search(sections["search"]);
    config.scraper = read_scraper(sections["scraper"]);
    config.generation = read_generation(sections["generation"]);
    config.output = read_output(sections["output"]);
    config.run = read_run(sections["run"]);
    config.pricing = read_pricing(sections["pricing"]);
    config.places = read_places(sections["places"]);
    config.secrets = read_secrets(env);
    return config;
}

}  // namespace

Secrets read_secrets(const EnvLookup& env) {
    // An unset variable and a blank one both end up as an empty string, so callers test for
    // emptiness only.
    auto get = [&env](const char* name) { return std::string(trim_ascii(env(name).value_or(""))); };
    std::string gemini = get("GEMINI_API_KEY");
    // Keys pasted with their quotes from a shell line or a .env sample still work.
    const auto first = gemini.find_first_not_of("\"'");
    const auto last = gemini.find_last_not_of("\"'");
    // A run of either quote is cut from both ends, so "'abc'" with both kinds around it becomes
    // abc. A value of quotes alone finds no first character, and substr would throw on npos, so
    // that case is turned into an empty string.
    gemini = first == std::string::npos ? "" : gemini.substr(first, last - first + 1);
    return Secrets{
        .nta_app_id = get("NTA_APP_ID"),
        .serper_api_key = get("SERPER_API_KEY"),
        .brave_api_key = get("BRAVE_API_KEY"),
        .google_api_key = get("GOOGLE_API_KEY"),
        .google_cse_id = get("GOOGLE_CSE_ID"),
        .gemini_api_key = gemini,
    };
}

// Writes the environment file's values into the process environment, where they stay after the
// call. This must come before load_with, so that its lookups, CONFIG_PATH included, can see them.
// A variable the process already has is left alone.
AppConfig load_config(const std::optional<std::filesystem::path>& config_path,
                      const std::optional<std::filesystem::path>& env_path) {
    for (const auto& [name, value] : env_file_values(env_path)) {
        if (!platform::get_env(name)) platform::set_env(name, value);
    }
    return load_with(config_path, platform::get_env);
}

// Leaves the process environment untouched: the file's values stay in a local map for the length
// of the call. The lambda captures that map and env by reference, which works because load_with
// uses the lookup only while it runs and does not store it.
AppConfig load_config(const std::optional<std::filesystem::path>& config_path,
                      const std::optional<std::filesystem::path>& env_path, const EnvLookup& env) {
    const auto from_file = env_file_values(env_path);
    return load_with(config_path, [&](const std::string& name) -> std::optional<std::string> {
        // A variable that env knows as an empty string still counts as found, so it hides the
        // value from the file.
        if (auto value = env(name)) return value;
        auto it = from_file.find(name);
        if (it == from_file.end()) return std::nullopt;
        return it->second;
    });
}

}  // namespace leadgen
