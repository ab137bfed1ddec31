/*
 * Closes a run in a fixed order: lead CSV, processed set, provider balance, then costs.
 * `CsvOutcome` links the steps: `written` decides whether the processed set may be saved, and
 * `folder` tells the usage log where to go, so that it lands beside the CSV. Failures are caught
 * and logged step by step, so a failed CSV does not keep the costs from being recorded.
 */
#include "write_results.hpp"

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "lead_csv_export.hpp"
#include "leadgen/log/logger.hpp"

namespace kovanta::batch {
namespace {

struct CsvOutcome {
    bool written = false;          // also true when there was nothing to write
    std::filesystem::path folder;  // where the CSV went (the output folder without leads)
};

// Turns a failure into an empty result, so that the caller can go on to the next folder.
std::optional<std::filesystem::path> try_export(const std::vector<leadgen::Lead>& leads,
                                                const std::filesystem::path& dir,
                                                const std::string& prefix) {
    try {
        return export_leads_csv(leads, dir, prefix);
    } catch (const std::exception& e) {
        leadgen::get_logger("export")->error("CSV の出力に失敗: {} - {}", dir.string(), e.what());
        return std::nullopt;
    }
}

CsvOutcome write_csv(const std::vector<leadgen::Lead>& leads, const leadgen::AppConfig& config) {
    const auto output_dir = config.resolve_path(config.output.dir);
    // Without leads nothing can be lost, so no other folder is tried; an exception here goes to
    // the handler in `write_results`.
    if (leads.empty()) {
        export_leads_csv(leads, output_dir, config.output.filename_prefix);
        return {true, output_dir};
    }
    std::vector<std::filesystem::path> candidates{output_dir,
                                                  config.resolve_path(config.run.log_dir)};
    std::error_code ec;
    // The `error_code` form does not throw for a missing temporary folder; the list just ends up
    // one candidate shorter.
    const auto temp = std::filesystem::temp_directory_path(ec);
    if (!ec) candidates.push_back(temp / "kovanta-batch");
    for (const auto& dir : candidates) {
        if (const auto file = try_export(leads, dir, config.output.filename_prefix)) {
            if (dir != output_dir) {
                leadgen::get_logger("export")->warn("出力先に書けないため CSV を {} に保存しました",
                                                    file->string());
            }
            return {true, dir};
        }
    }
    return {false, output_dir};
}

void record_balance(leadgen::SearchProvider& provider, leadgen::UsageTracker& tracker) {
    if (!provider.configured()) return;  // a call without a key can only be refused
    try {
        // An empty result means no balance was given, and the tracker is left as it is.
        if (auto balance = provider.get_balance()) tracker.set_balance(provider.name(), *balance);
    } catch (const std::exception& e) {
        leadgen::get_logger("batch")->warn("残高を取得できませんでした: {}", e.what());
    }
}

}  // namespace

void write_results(const std::vector<leadgen::Lead>& leads, const leadgen::AppConfig& config,
                   ProcessedStore& store, leadgen::SearchProvider& provider,
                   leadgen::UsageTracker& tracker) {
    const auto log = leadgen::get_logger("batch");
    // These values stand if `write_csv` throws: not written, with the output folder still known
    // for the usage log.
    CsvOutcome csv{false, config.resolve_path(config.output.dir)};
    try {
        csv = write_csv(leads, config);
    } catch (const std::exception& e) {
        log->error("CSV の出力に失敗: {}", e.what());
    }
    if (csv.written) {
        // The result can be ignored because `save` logs its own failure.
        store.save();
    } else {
        log->error(
            "CSV を保存できなかったため処理済みの記録を更新しません（次回あらためて処理します）");
    }
    // Comes before the summary so that the balance is already in the tracker by then.
    record_balance(provider, tracker);
    try {
        tracker.log_summary();
        if (tracker.size() > 0) {
            std::error_code ec;
            // The folder may not exist yet, for example when the CSV could not be written.
            std::filesystem::create_directories(csv.folder, ec);
            tracker.append_csv(csv.folder / kUsageLogFileName);
        }
    } catch (const std::exception& e) {
        log->error("利用料金の記録に失敗: {}", e.what());
    }
}

}  // namespace kovanta::batch
