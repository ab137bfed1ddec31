#include "app/pipelines/collect_leads.hpp"

#include <memory>
#include <stdexcept>

#include "app/jobs/json_fields.hpp"
#include "leadgen/llm/gemini_client.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/sources/houjin_bangou_client.hpp"
#include "leadgen/sources/serper_news_client.hpp"
#include "leadgen/sources/serper_places_client.hpp"

namespace kovanta {

namespace {

using nlohmann::json;
using json_fields::flag;
using json_fields::text;
using json_fields::texts;
using json_fields::whole;


std::vector<leadgen::Lead> places(const json& params, const leadgen::AppConfig& config,
                                  leadgen::UsageTracker& tracker) {
    if (config.secrets.serper_api_key.empty()) {
        throw std::runtime_error("Serper のAPIキーが未登録です（設定 → 外部サービス）");
    }
    leadgen::PlacesConfig places;
    places.keywords = texts(params, "keywords");
    places.areas = texts(params, "areas");
    places.pages_per_query = whole(params, "pages", 1);
    places.exclude_branches = flag(params, "excludeBranches", true);
    places.request_interval_seconds = 1.0;
    leadgen::SerperPlacesClient client(leadgen::create_session(leadgen::kApiUserAgent),
                                       config.secrets.serper_api_key, places, &tracker);
    return client.fetch_leads();
}

std::vector<leadgen::Lead> news(const json& params, const leadgen::AppConfig& config,
                                leadgen::UsageTracker& tracker) {
    if (config.secrets.serper_api_key.empty() || config.secrets.gemini_api_key.empty()) {
        throw std::runtime_error(
            "ニュース起点の収集には Serper と Gemini のAPIキーが必要です（設定 → 外部サービス）");
    }
    leadgen::NewsConfig news;
    news.areas = texts(params, "areas");
    if (auto events = texts(params, "events"); !events.empty()) news.events = std::move(events);
    news.period = text(params, "period", "week");
    leadgen::GeminiClient model(
        std::make_shared<leadgen::HttpSession>(leadgen::create_session(leadgen::kApiUserAgent)),
        config.secrets.gemini_api_key, config.generation.model,
        leadgen::gemini_options(config.generation, &tracker));
    leadgen::SerperNewsClient client(leadgen::create_session(leadgen::kApiUserAgent),
                                     config.secrets.serper_api_key, news, &model, &tracker);
    return client.fetch_leads();
}

std::vector<leadgen::Lead> registry(const json& params, const leadgen::AppConfig& config,
                                    leadgen::UsageTracker& tracker) {
    leadgen::LeadSourceConfig source = config.lead_source;
    source.days_back = whole(params, "days", 7);
    source.area_code = text(params, "areaCode", "28");
    if (params.contains("processCodes")) {
        source.process_codes = texts(params, "processCodes");
    } else {
        source.process_codes = {"01", "12"};
    }
    leadgen::HoujinBangouClient client(leadgen::create_session(leadgen::kApiUserAgent),
                                       config.secrets.nta_app_id, source, &tracker);
    return client.fetch_leads();
}

std::vector<leadgen::Lead> csv_rows(const json& params) {
    std::vector<leadgen::Lead> leads;
    const auto rows = params.find("rows");
    if (rows == params.end() || !rows->is_array()) return leads;
    const std::string filename = text(params, "filename");
    for (const auto& row : *rows) {
        if (!row.is_object() || text(row, "name").empty()) continue;
        leadgen::Lead lead;
        lead.name = text(row, "name");
        lead.street = text(row, "address");
        lead.official_url = text(row, "url");
        if (const auto phone = text(row, "phone"); !phone.empty()) lead.phone_numbers = {phone};
        lead.category = text(row, "industry");
        lead.source = "CSV取込";
        lead.source_detail = filename;
        leads.push_back(std::move(lead));
    }
    return leads;
}

}  // namespace

std::vector<leadgen::Lead> collect_leads(const db::Job& job, const leadgen::AppConfig& config,
                                         leadgen::UsageTracker& tracker) {
    if (job.source == "マップ検索") return places(job.params, config, tracker);
    if (job.source == "ニュース") return news(job.params, config, tracker);
    if (job.source == "国税庁API") return registry(job.params, config, tracker);
    if (job.source == "CSV取込") return csv_rows(job.params);
    throw std::runtime_error("未対応の取得元です: " + job.source);
}

}  // namespace kovanta
