#pragma once
// Lead: one prospective company on its way through collection, enrichment and generation.
// A plain mutable value; whoever holds it owns its lists and its analysis. Not thread-safe.
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace leadgen {

// Values of `Lead::source`.
inline constexpr const char* kSourceNta = "国税庁API";
inline constexpr const char* kSourcePlaces = "Googleマップ検索";
inline constexpr const char* kSourceNews = "ニュース";
inline constexpr const char* kSourceCsv = "CSV取込";

// One CSV row: column header and value, in column order.
using LeadRow = std::vector<std::pair<std::string, std::string>>;

struct Lead {
    // Set by every source at construction; empty text where the source has no value.
    std::string corporate_number{};  // 13 digits, registry leads only
    std::string name{};
    std::string process_code{};  // registry change kind, two digits
    std::string process_label{};
    std::string event_label{};  // "新規設立", "本店移転", a news event; empty when none
    std::string change_date{};  // YYYY-MM-DD
    std::string update_date{};  // YYYY-MM-DD
    std::string kind_code{};    // registry corporation kind, three digits
    std::string kind_label{};
    std::string prefecture{};
    std::string city{};
    std::string street{};     // rest of the address, or all of it when it cannot be split
    std::string post_code{};  // seven digits, no hyphen

    std::string source = kSourceNta;
    std::string source_detail{};
    std::string category{};
    std::string place_id{};
    std::string official_url{};
    std::string search_title{};
    long long search_score = 0;
    std::string site_title{};
    std::string site_description{};
    std::string site_excerpt{};
    std::vector<std::string> phone_numbers{};  // the source's number first
    std::vector<std::string> fax_numbers{};
    std::vector<std::string> emails{};       // lower case
    std::vector<std::string> email_pages{};  // for each of `emails`, the site page it was read on
    std::vector<std::string> contact_form_urls{};
    std::string sales_refusal{};
    std::string enrichment_status = "pending";
    nlohmann::json analysis = nlohmann::json::object();  // keys of the message writer's analysis
    std::string email_subject{};
    std::string email_body{};
    std::string form_subject{};
    std::string form_body{};
    std::string call_memo{};
    std::string generation_status = "pending";
    double api_cost_jpy = 0.0;
    std::vector<std::string> errors{};

    // prefecture + city + street, no separator.
    std::string address() const;
    // prefecture + city: searches stay at city level.
    std::string area_hint() const;
    // The identity across runs and sources: the corporate number, else "place:" + place id,
    // else "name:" + name + "|" + address.
    std::string lead_key() const;

    void add_error(std::string message);

    // The 32 columns of the lead CSV, headers in Japanese (see lead.cpp for the order).
    LeadRow to_row() const;
};

}  // namespace leadgen
