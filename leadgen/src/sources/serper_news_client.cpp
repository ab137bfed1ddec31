/*
 * Finds companies in the news: it searches for each pair of area and event, has the language model
 * name the company behind each article, and turns the answers into leads. fetch_articles gathers
 * the search results and drops repeated links. fetch_leads sends them to the model in batches and
 * maps each answer back to its article by number. A failed search or an answer without a list is
 * logged and skipped, so the rest still counts.
 */
#include "leadgen/sources/serper_news_client.hpp"

#include <algorithm>
#include <span>
#include <unordered_set>

#include "leadgen/log/logger.hpp"
#include "leadgen/net/request_with_retry.hpp"
#include "leadgen/net/sleep.hpp"
#include "leadgen/sources/address.hpp"
#include "leadgen/sources/calendar.hpp"
#include "leadgen/sources/news_date.hpp"
#include "leadgen/sources/news_extraction.hpp"
#include "leadgen/text/utf8.hpp"
#include "source_text.hpp"

namespace leadgen {

using sources_detail::json_text;
using sources_detail::trim_text;

namespace {

// The item's article number; -1 when it is not a whole number.
long long item_index(const nlohmann::ordered_json& item) {
    const auto it = item.find("index");
    if (it == item.end()) return -1;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_unsigned()) {
        const auto value = it->get<unsigned long long>();
        return value > 1'000'000 ? -1 : static_cast<long long>(value);
    }
    if (it->is_number_float()) {
        const double value = it->get<double>();
        // A whole number written as a float is accepted, so 2.0 gives 2, while 2.5 gives -1.
        return value == static_cast<double>(static_cast<long long>(value)) && value >= 0 &&
                       value < 1e6
                   ? static_cast<long long>(value)
                   : -1;
    }
    if (it->is_string()) {
        const std::string text = trim_text(it->get<std::string>());
        // At most six ASCII digits reach stoll, so it can neither fail to parse nor overflow.
        if (text.empty() || text.size() > 6 ||
            text.find_first_not_of("0123456789") != std::string::npos) {
            return -1;
        }
        return std::stoll(text);
    }
    return -1;
}

// A missing key or a value that is not a string gives empty text, which the callers treat as not
// stated.
std::string item_text(const nlohmann::ordered_json& item, const char* key) {
    const auto it = item.find(key);
    return it != item.end() && it->is_string() ? trim_text(it->get<std::string>()) : std::string();
}

}  // namespace

Lead article_to_lead(const Article& article, std::string_view company, std::string_view event,
                     std::string_view location, std::chrono::year_month_day today) {
    const AddressParts parts = split_address(location);
    Lead lead;
    lead.name = std::string(company);
    lead.event_label = event.empty() ? std::string(kSourceNews) : std::string(event);
    // Empty when the article's date cannot be read; the lead is still made.
    lead.change_date = normalize_date(article.date, today);
    lead.post_code = parts.post_code;
    lead.prefecture = parts.prefecture;
    lead.city = parts.city;
    lead.street = parts.rest;
    // A place in which neither prefecture nor city was recognised is kept whole in the city field,
    // so it still shows.
    if (parts.prefecture.empty() && parts.city.empty()) lead.city = trim_text(location);
    lead.source = kSourceNews;
    lead.source_detail = utf8_prefix(article.source + "「" + article.title + "」", 200);
    return lead;
}

// A missing key or model is accepted here and reported by fetch_leads. model and tracker are plain
// pointers and must outlive the client.
SerperNewsClient::SerperNewsClient(HttpSession session, std::string api_key, NewsConfig config,
                                   GeminiClient* model, UsageTracker* tracker, std::string base_url)
    : session_(std::move(session)),
      api_key_(std::move(api_key)),
      config_(std::move(config)),
      model_(model),
      tracker_(tracker),
      base_url_(std::move(base_url)) {}

std::vector<Lead> SerperNewsClient::fetch_leads(std::optional<std::chrono::year_month_day> today) {
    // Both checks come before the search, so no search is spent when the companies could not be
    // extracted anyway.
    if (api_key_.empty()) throw NewsSourceError("Serper のAPIキーが未登録です");
    if (!model_) {
        throw NewsSourceError(
            "Gemini のAPIキーが未登録です（記事から企業名を取り出すのに使います）");
    }
    const auto date = today.value_or(local_today());
    auto log = get_logger("news");
    const std::vector<Article> articles = fetch_articles();
    std::vector<Lead> leads;
    // Shared by the batches, so a company named in several articles gives one lead, from the first
    // of them. Names are compared exactly as written.
    std::unordered_set<std::string> named;
    for (std::size_t first = 0; first < articles.size(); first += kArticlesPerPrompt) {
        // The last batch may be shorter: at 10 per prompt, 25 articles would go out as 10, 10 and
        // 5.
        const std::span<const Article> batch(articles.begin() + static_cast<std::ptrdiff_t>(first),
                                             std::min(kArticlesPerPrompt, articles.size() - first));
        const LlmAnswer answer =
            model_->generate_json(kExtractSystem, extract_user_prompt(batch), extract_schema(), 0.1,
                                  "ニュースから企業抽出");
        const auto items = answer.object.find("items");
        if (items == answer.object.end() || !items->is_array()) {
            log->warn("ニュースから企業抽出: 応答に items の一覧がありません");
            continue;
        }
        for (const auto& item : *items) {
            if (!item.is_object()) continue;
            const long long index = item_index(item);
            const std::string name = item_text(item, "company");
            // The index counts within this batch, so anything outside it points to no article.
            if (index < 0 || index >= static_cast<long long>(batch.size()) || name.empty()) {
                continue;
            }
            // Comes after the checks above, so an item with a bad index does not block a later
            // good one with the same name.
            if (!named.insert(name).second) continue;
            leads.push_back(article_to_lead(batch[static_cast<std::size_t>(index)], name,
                                            item_text(item, "event"), item_text(item, "location"),
                                            date));
        }
    }
    log->info("ニュース起点: {} 社", leads.size());
    return leads;
}

std::vector<Article> SerperNewsClient::fetch_articles() {
    // With no areas, one blank area keeps the loop running, and trimming leaves just the event as
    // the query.
    const std::vector<std::string> areas =
        config_.areas.empty() ? std::vector<std::string>{""} : config_.areas;
    std::vector<Article> articles;
    std::unordered_set<std::string> links;
    for (const auto& area : areas) {
        for (const auto& event : config_.events) {
            for (auto& article : search(trim_text(area + " " + event))) {
                // The same article often turns up under several queries. insert copies the link,
                // so the article can be moved afterwards.
                if (links.insert(article.link).second) articles.push_back(std::move(article));
            }
        }
    }
    get_logger("news")->info("ニュース検索: {} 件の記事", articles.size());
    return articles;
}

std::vector<Article> SerperNewsClient::search(const std::string& query) {
    auto log = get_logger("news");
    const auto response = request_with_retry(
        session_, "POST", base_url_ + "/news",
        {.max_retries = 2, .backoff_seconds = 2.0, .timeout = 30.0, .label = "Serperニュース"},
        {.json = nlohmann::json{{"q", query},
                                {"gl", "jp"},
                                {"hl", "ja"},
                                {"tbs", period_code(config_.period)},
                                {"num", 20}},
         .headers = {{"X-API-KEY", api_key_}, {"Content-Type", "application/json"}}});
    // Waits before looking at the result, so failed searches are spaced out like successful ones.
    sleep_seconds(config_.request_interval_seconds);
    // An empty list instead of an exception lets the remaining queries run.
    if (!response || !response->ok()) {
        log->warn("Serperニュース検索に失敗: {}",
                  response ? std::to_string(response->status) : std::string("接続できません"));
        return {};
    }
    // With exceptions turned off, bad JSON comes back as a discarded value.
    const auto body = nlohmann::json::parse(response->content, nullptr, false);
    if (body.is_discarded()) {
        log->warn("Serperニュース検索: JSON解析に失敗");
        return {};
    }
    // The credits are read from the body, so this needs parsed JSON. It precedes the check for
    // news, so a search without results is recorded as well.
    if (tracker_)
        tracker_->record("serper", sources_detail::serper_credits(body), "ニュース: " + query);
    std::vector<Article> articles;
    if (!body.is_object() || !body.contains("news") || !body["news"].is_array()) return articles;
    for (const auto& item : body["news"]) {
        Article article{json_text(item, "title"), json_text(item, "snippet"),
                        json_text(item, "link"), json_text(item, "source"),
                        json_text(item, "date")};
        // The link is the key for dropping repeats. Articles without one would all look like the
        // same article.
        if (!article.link.empty()) articles.push_back(std::move(article));
    }
    return articles;
}

}  // namespace leadgen
