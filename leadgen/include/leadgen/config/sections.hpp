#pragma once
// The sections of config.yaml, each a plain record with its defaults. The loader fills them key
// by key; the lead sources, search, scraper and generation code read them.
#include <optional>
#include <string>
#include <vector>

namespace leadgen {

// `lead_source`: the corporate-number registry, and which sources the batch run uses.
struct LeadSourceConfig {
    std::vector<std::string> sources{"nta", "places"};  // batch run only; lower case
    long long days_back = 7;
    std::string area_code = "28";  // prefecture (2 digits) or municipality (5 digits)
    std::vector<std::string> process_codes{"01", "12"};
    std::vector<std::string> include_kinds{};  // empty keeps every corporation kind
    double timeout_seconds = 30.0;
    long long max_retries = 3;
};

// `search`: web search for the official site.
struct SearchConfig {
    bool enabled = true;
    std::string provider = "serper";  // "serper", "brave" or "google_cse", any letter case
    long long results_per_query = 5;
    long long min_score = 2;
    double request_interval_seconds = 1.0;
    std::vector<std::string> excluded_domains{};
};

// `scraper`: reading company web sites.
struct ScraperConfig {
    std::string user_agent = "Mozilla/5.0 (compatible; Tarvix/1.0)";
    double timeout_seconds = 15.0;
    double sleep_seconds = 2.0;
    long long max_pages_per_site = 3;
    long long max_response_bytes = 2'000'000;
    bool respect_robots_txt = true;
    long long excerpt_chars = 2000;
};

// `generation`: the language model and the message writer.
struct GenerationConfig {
    bool enabled = true;  // batch run only
    std::string model = "gemini-3.5-flash-lite";
    std::vector<std::string> fallback_models{};
    std::optional<long long> thinking_budget{};
    double temperature_analysis = 0.2;
    double temperature_writing = 0.7;
    double timeout_seconds = 120.0;
    long long max_retries = 2;
    bool generate_without_url = false;
    bool skip_messages_if_sales_refusal = true;
    std::string email_body_chars = "300〜450";  // text put into the prompt unchanged
    long long form_body_max_chars = 500;
};

// `output`: files of the batch run; relative paths resolve against the config file's folder.
struct OutputConfig {
    std::string dir = "output";
    std::string filename_prefix = "leads";
    std::string state_file = "state/processed_ids.json";
    bool skip_already_processed = true;
};

// `run`: limits and logging of the batch run.
struct RunConfig {
    long long max_leads_per_run = 50;
    std::string log_dir = "logs";
    std::string log_level = "INFO";  // any letter case
};

inline const std::vector<std::string> kDefaultBranchWords{
    "支店", "営業所", "出張所", "事業所", "センター", "倉庫", "工場", "DC", "ＤＣ", "デポ", "店舗",
};

// `places`: the map-listing source.
struct PlacesConfig {
    std::vector<std::string> keywords{};
    std::vector<std::string> areas{};  // empty: one search per keyword without area
    long long pages_per_query = 2;
    bool exclude_branches = true;
    std::vector<std::string> branch_words = kDefaultBranchWords;
    double request_interval_seconds = 1.0;
};

}  // namespace leadgen
