#include "app/pipelines/collect_leads.hpp"

#include <memory>
#include <stdexcept>

#include "leadgen/llm/gemini_client.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/sources/houjin_bangou_client.hpp"
#include "leadgen/sources/serper_news_client.hpp"
#include "leadgen/sources/serper_places_client.hpp"

namespace kovanta {

namespace {

using nlohmann::json;

std::vector<std::string> texts(const json& params, const char* key) {
    std::vector<std::string> out;
    const auto it = params.find(key);
    if (it == params.end() || !it->is_array()) return out;
    for (const auto& item : *it) {
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}

std::string text(const json& object, const char* key, const std::string& fallback = "") {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

long long whole(const json& params, const char* key, long long fallback) {
    const auto it = params.find(key);
    return it != params.end() && it->is_number_integer() ? it->get<long long>() : fallback;
}

bool flag(const json& params, const char* key, bool fallback) {
    const auto it = params.find(key);
    return it != params.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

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
