/*
 * Drives one run in a fixed order: create the search provider, collect, spread the collection
 * cost, filter, limit, process, write. The lead list is changed in place from step to step. One
 * usage tracker is handed to the provider, the collection and the writer, so its total at any
 * moment is the cost booked so far. An exception from processing is held back until the results
 * are written.
 */
#include "batch_run.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "collect_leads.hpp"
#include "leadgen/log/logger.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/search/create_provider.hpp"
#include "leadgen/search/official_url_finder.hpp"
#include "process_leads.hpp"
#include "processed_store.hpp"
#include "write_results.hpp"

namespace kovanta::batch {
namespace {

// Gives each lead an equal part: 30 yen over 4 leads is 7.5 each. It assigns rather than adds, so
// it has to run before any other cost is put on the leads. The empty check keeps the divisor above
// zero.
void share_collection_cost(std::vector<leadgen::Lead>& leads, double yen) {
    if (leads.empty()) return;
    const double share = yen / static_cast<double>(leads.size());
    for (auto& lead : leads) lead.api_cost_jpy = share;
}

void drop_processed(std::vector<leadgen::Lead>& leads, const ProcessedStore& store) {
    const std::size_t before = leads.size();
    std::erase_if(leads,
                  [&](const leadgen::Lead& lead) { return store.contains(lead.lead_key()); });
    leadgen::get_logger("batch")->info("処理済みを除外: {} → {} 件", before, leads.size());
}

void apply_limit(std::vector<leadgen::Lead>& leads, long long max_leads) {
    // Clamped before the cast, because -1 as a size_t would be a huge number and lift the limit.
    const auto limit = static_cast<std::size_t>(std::max(0LL, max_leads));
    if (leads.size() <= limit) return;
    leadgen::get_logger("batch")->info("処理件数を {} 件に制限します（残りは次回以降）", limit);
    // Keeps the front of the list. Registry leads are collected first, so with a limit of 5 and
    // five of them left, no map lead is processed.
    leads.resize(limit);
}

void log_search_state(const leadgen::OfficialUrlFinder& finder) {
    const auto log = leadgen::get_logger("batch");
    if (finder.available()) {
        log->info("検索API: {}", finder.provider_name());
    } else {
        log->warn("検索API({})が無効またはキー未設定のため、URL未取得の企業は検索をスキップします",
                  finder.provider_name());
    }
}

// The figures overlap: a lead with both a URL and a phone number counts in each, so they need not
// add up to the total.
void log_closing_summary(const std::vector<leadgen::Lead>& leads) {
    const auto count = [&](auto predicate) {
        return std::count_if(leads.begin(), leads.end(), predicate);
    };
    leadgen::get_logger("batch")->info(
        "完了: 対象 {} 件 / URL {} / 電話 {} / メール {} / フォーム {} / AI生成 {}", leads.size(),
        count([](const auto& l) { return !l.official_url.empty(); }),
        count([](const auto& l) { return !l.phone_numbers.empty(); }),
        count([](const auto& l) { return !l.emails.empty(); }),
        count([](const auto& l) { return !l.contact_form_urls.empty(); }), count([](const auto& l) {
            return l.generation_status == "success" || l.generation_status == "call_memo_only";
        }));
}

}  // namespace

int run_batch(const leadgen::AppConfig& config, const StopSignal& stop) {
    // Declared before the provider and the writer, which are handed it, so that it is destroyed
    // after them.
    leadgen::UsageTracker tracker(config.pricing);

    // The provider name is checked before collecting, so a typo costs no paid calls.
    std::unique_ptr<leadgen::SearchProvider> provider;
    try {
        provider =
            leadgen::create_provider(config.search, config.secrets,
                                     leadgen::create_session(leadgen::kBatchUserAgent), &tracker);
    } catch (const leadgen::ConfigError& e) {
        leadgen::get_logger("batch")->critical("{}", e.what());
        return kExitConfigError;
    }

    std::vector<leadgen::Lead> leads = collect_leads(config, tracker);
    // Shared out before filtering, so dropped leads take their part with them: 20 yen over 10
    // leads is 2 each, and if 4 are dropped the remaining 6 carry 12.
    share_collection_cost(leads, tracker.total_jpy());

    // Needed even when processed leads are not skipped, since processing and writing use the store
    // too.
    ProcessedStore store(config.resolve_path(config.output.state_file));
    if (config.output.skip_already_processed) drop_processed(leads, store);
    // Comes after the filter; otherwise leads already processed would use up the limit and new
    // ones behind them would never get a turn.
    apply_limit(leads, config.run.max_leads_per_run);

    // Empties `provider`; from here on it is reached through finder.provider().
    leadgen::OfficialUrlFinder finder(std::move(provider), config.search);
    log_search_state(finder);
    leadgen::WebScraper scraper(config.scraper);
    Writer writer = make_writer(config, tracker);

    LeadTools tools{finder, scraper, writer, config.generation, tracker, store};
    std::exception_ptr failure;
    try {
        process_leads(leads, tools, stop);
    } catch (...) {
        failure = std::current_exception();
    }
    write_results(leads, config, store, finder.provider(), tracker);
    // Thrown again before the summary, so that a failed run does not log that it finished.
    if (failure) std::rethrow_exception(failure);

    log_closing_summary(leads);
    return kExitOk;
}

}  // namespace kovanta::batch
