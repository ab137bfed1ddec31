#pragma once
// What a job was asked to do. The job row stores it as JSON; it is read into these records once,
// where the job starts, and written from them where a request is accepted, so the fields the
// request check fills and the fields the pipelines read are the same by construction.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kovanta {

struct PlacesParams {
    std::vector<std::string> keywords;
    std::vector<std::string> areas;
    long long pages = 1;
    bool exclude_branches = true;
    bool operator==(const PlacesParams&) const = default;
};

struct RegistryParams {
    std::string prefecture;
    std::vector<std::string> triggers;
    long long days = 7;
    std::string area_code = "28";
    // None: the registry's default events (new companies and moved head offices).
    std::optional<std::vector<std::string>> process_codes;
    bool operator==(const RegistryParams&) const = default;
};

struct NewsParams {
    std::vector<std::string> areas;
    std::vector<std::string> events;
    std::string period = "week";
    bool operator==(const NewsParams&) const = default;
};

// One row of an uploaded company list, under our own column names: the five that collection
// reads, and every column as uploaded (a memo and unknown columns are stored with the job too).
struct CsvRow {
    std::string name;
    std::string address;
    std::string url;
    std::string phone;
    std::string industry;
    nlohmann::json columns = nlohmann::json::object();
    bool operator==(const CsvRow&) const = default;
};

CsvRow csv_row_of(const nlohmann::json& columns);

struct CsvParams {
    std::string filename;
    std::vector<CsvRow> rows;
    bool operator==(const CsvParams&) const = default;
};

struct GenerationParams {
    std::vector<std::string> company_ids;  // checked when the job runs: unknown ones are skipped
    bool operator==(const GenerationParams&) const = default;
};

using SourceParams = std::variant<std::monostate, PlacesParams, RegistryParams, NewsParams,
                                  CsvParams, GenerationParams>;

struct JobParams {
    SourceParams source;     // monostate for a source this version does not know
    bool ai = false;         // analysis and drafts for each stored company
    std::string profile_id;  // empty: the first active profile
    std::string user_id;     // who registered the job; empty for none
    bool operator==(const JobParams&) const = default;
};

// `source` is the job's source label (マップ検索, 国税庁API, ニュース, CSV取込, AI生成). A field
// that is absent or of another type reads as its default, as rows written by earlier versions may
// be.
JobParams read_job_params(const std::string& source, const nlohmann::json& stored);
nlohmann::json job_params_json(const JobParams& params);

}  // namespace kovanta
