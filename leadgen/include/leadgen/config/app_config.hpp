#pragma once
// AppConfig: config.yaml and the environment, read once by `load_config` (load_config.hpp).
// A plain value; copies may be adjusted (command-line options, tenant settings) without touching
// the original.
#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "leadgen/config/sections.hpp"
#include "leadgen/usage/pricing_config.hpp"

namespace leadgen {

// A missing or malformed configuration file. The message is Japanese and shown to the user.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::array<std::string_view, 4> kRequiredCompanyKeys{
    "name", "service_name", "strengths", "call_to_action"};

// `my_company`: the user's own company and service, kept whole for the message writer.
struct MyCompanyConfig {
    nlohmann::ordered_json raw = nlohmann::ordered_json::object();

    std::string name() const;          // empty when absent
    std::string service_name() const;  // empty when absent
    // The whole section as JSON, indented by 2, non-ASCII characters as they are.
    std::string to_json() const;
};

// Keys of the outside services, from the environment; trimmed, empty when unset.
struct Secrets {
    std::string nta_app_id;
    std::string serper_api_key;
    std::string brave_api_key;
    std::string google_api_key;
    std::string google_cse_id;
    std::string gemini_api_key;  // surrounding quotes removed as well
};

struct AppConfig {
    std::filesystem::path base_dir;  // folder of the configuration file
    MyCompanyConfig my_company;
    LeadSourceConfig lead_source;
    SearchConfig search;
    ScraperConfig scraper;
    GenerationConfig generation;
    OutputConfig output;
    RunConfig run;
    Secrets secrets;
    PricingConfig pricing;
    PlacesConfig places;

    // An absolute path stays; a relative one is taken from `base_dir`.
    std::filesystem::path resolve_path(const std::filesystem::path& path) const;
};

}  // namespace leadgen
