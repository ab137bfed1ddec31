/*
 * Turns a job's parameters into leads by choosing one of four collectors according to the
 * parameter type held. Three of them copy the job's choices into a client configuration, build a
 * client on a new HTTP session and fetch through it with the shared usage tracker. The fourth maps
 * CSV rows that are already in the parameters, without any network call.
 */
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

std::vector<leadgen::Lead> places(const PlacesParams& params, const leadgen::AppConfig& config,
                                  leadgen::UsageTracker& tracker) {
    // Checked before the client is built, so a missing key fails with a message that points to the
    // settings page and no request is sent.
    if (config.secrets.serper_api_key.empty()) {
        throw std::runtime_error("Serper のAPIキーが未登録です（設定 → 外部サービス）");
    }
    leadgen::PlacesConfig places;
    places.keywords = params.keywords;
    places.areas = params.areas;
    places.pages_per_query = params.pages;
    places.exclude_branches = params.exclude_branches;
    places.request_interval_seconds = 1.0;
    leadgen::SerperPlacesClient client(leadgen::create_session(leadgen::kApiUserAgent),
                                       config.secrets.serper_api_key, places, &tracker);
    return client.fetch_leads();
}

std::vector<leadgen::Lead> news(const NewsParams& params, const leadgen::AppConfig& config,
                                leadgen::UsageTracker& tracker) {
    // Either key missing stops the job: one serves the news search, the other the language model
    // handed to the news client.
    if (config.secrets.serper_api_key.empty() || config.secrets.gemini_api_key.empty()) {
        throw std::runtime_error(
            "ニュース起点の収集には Serper と Gemini のAPIキーが必要です（設定 → 外部サービス）");
    }
    leadgen::NewsConfig news;
    news.areas = params.areas;
    // An empty list leaves the configuration's own events in place instead of searching for none.
    if (!params.events.empty()) news.events = params.events;
    news.period = params.period;
    // Declared before the news client, which receives its address, so it is still alive when that
    // client is destroyed.
    leadgen::GeminiClient model(
        std::make_shared<leadgen::HttpSession>(leadgen::create_session(leadgen::kApiUserAgent)),
        config.secrets.gemini_api_key, config.generation.model,
        leadgen::gemini_options(config.generation, &tracker));
    leadgen::SerperNewsClient client(leadgen::create_session(leadgen::kApiUserAgent),
                                     config.secrets.serper_api_key, news, &model, &tracker);
    return client.fetch_leads();
}

std::vector<leadgen::Lead> registry(const RegistryParams& params, const leadgen::AppConfig& config,
                                    leadgen::UsageTracker& tracker) {
    // Works on a copy, so the job's period, area and codes override the shared settings for this
    // run only.
    leadgen::LeadSourceConfig source = config.lead_source;
    source.days_back = params.days;
    source.area_code = params.area_code;
    // The two default codes apply only when the job has no list at all; a list that is present but
    // empty is passed on empty.
    source.process_codes = params.process_codes.value_or(std::vector<std::string>{"01", "12"});
    leadgen::HoujinBangouClient client(leadgen::create_session(leadgen::kApiUserAgent),
                                       config.secrets.nta_app_id, source, &tracker);
    return client.fetch_leads();
}

std::vector<leadgen::Lead> csv_rows(const CsvParams& params) {
    std::vector<leadgen::Lead> leads;
    for (const auto& row : params.rows) {
        // Rows without a name are dropped, so the result can be shorter than the file: three rows
        // with one unnamed give two leads.
        if (row.name.empty()) continue;
        leadgen::Lead lead;
        lead.name = row.name;
        lead.street = row.address;
        lead.official_url = row.url;
        // Without this check a blank phone cell would become a list holding one empty number
        // instead of an empty list.
        if (!row.phone.empty()) lead.phone_numbers = {row.phone};
        lead.category = row.industry;
        lead.source = "CSV取込";
        lead.source_detail = params.filename;
        leads.push_back(std::move(lead));
    }
    return leads;
}

}  // namespace

std::vector<leadgen::Lead> collect_leads(const std::string& source, const JobParams& params,
                                         const leadgen::AppConfig& config,
                                         leadgen::UsageTracker& tracker) {
    // The held type alone decides the collector; the source label is used only in the final error,
    // so a label that disagrees with the parameters has no effect here.
    if (const auto* p = std::get_if<PlacesParams>(&params.source))
        return places(*p, config, tracker);
    if (const auto* p = std::get_if<NewsParams>(&params.source)) return news(*p, config, tracker);
    if (const auto* p = std::get_if<RegistryParams>(&params.source)) {
        return registry(*p, config, tracker);
    }
    if (const auto* p = std::get_if<CsvParams>(&params.source)) return csv_rows(*p);
    throw std::runtime_error("未対応の取得元です: " + source);
}

}  // namespace kovanta
