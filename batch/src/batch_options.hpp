#pragma once
// The command line of kovanta-batch: one table of options with their help texts, and how the
// given ones override the configuration file.
#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "leadgen/config/app_config.hpp"

namespace kovanta::batch {

inline constexpr const char* kProgramDescription = "B2B リード獲得 & 営業メール生成パイプライン";

struct BatchOptions {
    std::optional<std::string> config_path;
    std::optional<std::string> env_path;
    std::vector<std::string> sources;  // empty: as configured
    std::optional<long long> days;
    std::optional<std::string> area;
    std::vector<std::string> keywords;
    std::vector<std::string> place_areas;
    std::optional<long long> limit;
    bool skip_ai = false;
    bool include_processed = false;
};

// Registers every option on `app`, writing into `options`, which must outlive the parse.
void add_batch_options(CLI::App& app, BatchOptions& options);

// Applies the options that were given; the area is taken as written (not zero-padded).
void apply_options(leadgen::AppConfig& config, const BatchOptions& options);

}  // namespace kovanta::batch
