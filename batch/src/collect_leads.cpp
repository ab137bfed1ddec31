/*
 * Gathers the leads of the enabled sources into one list, registry leads before map leads. Each
 * source is asked for by name, so the order in the configuration has no effect. Both clients get a
 * session of their own and share the tracker. Leads found by both sources are not merged here.
 */
#include "collect_leads.hpp"

#include <algorithm>
#include <string>

#include "leadgen/log/logger.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/sources/houjin_bangou_client.hpp"
#include "leadgen/sources/serper_places_client.hpp"

namespace kovanta::batch {
namespace {

// An exact, case-sensitive comparison; a name listed twice still runs its source once.
bool wants(const leadgen::LeadSourceConfig& config, const std::string& source) {
    return std::find(config.sources.begin(), config.sources.end(), source) != config.sources.end();
}

// Takes `more` by value, so a returned list is moved in and its leads are then moved on instead of
// copied.
void append(std::vector<leadgen::Lead>& leads, std::vector<leadgen::Lead> more) {
    leads.insert(leads.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
}

}  // namespace

std::vector<leadgen::Lead> collect_leads(const leadgen::AppConfig& config,
                                         leadgen::UsageTracker& tracker) {
    const auto log = leadgen::get_logger("collect");
    std::vector<leadgen::Lead> leads;
    if (wants(config.lead_source, "nta")) {
        if (config.secrets.nta_app_id.empty()) {
            log->warn(
                "NTA_APP_ID 未設定のため国税庁APIをスキップします（マップ検索など他の方法は継続）");
        } else {
            try {
                leadgen::HoujinBangouClient registry(
                    leadgen::create_session(leadgen::kBatchUserAgent), config.secrets.nta_app_id,
                    config.lead_source, &tracker);
                // Appends only after fetch_leads has returned, so a TaxApiError adds no registry
                // leads and the map search below still runs.
                append(leads, registry.fetch_leads());
            } catch (const leadgen::TaxApiError& e) {
                log->error("国税庁APIを利用できません: {}", e.what());
            }
        }
    }
    if (wants(config.lead_source, "places")) {
        leadgen::SerperPlacesClient places(leadgen::create_session(leadgen::kBatchUserAgent),
                                           config.secrets.serper_api_key, config.places, &tracker);
        append(leads, places.fetch_leads());
    }
    if (config.lead_source.sources.empty()) {
        log->warn("lead_source.sources が空です（nta / places を指定してください）");
    }
    return leads;
}

}  // namespace kovanta::batch
