/*
 * Collects company leads from Serper's map search, one query per keyword and area. fetch_leads
 * drives the work: it asks search for one page at a time, converts each listing with
 * place_to_lead, drops those already met and, if configured, branches. The result of search steers
 * the loops: no value ends the whole run with the leads collected so far, while a short or empty
 * list ends only the current query. The set of known listings lives for a single fetch_leads call,
 * so a second call starts afresh.
 */
#include "leadgen/sources/serper_places_client.hpp"

#include <unordered_set>

#include "leadgen/log/logger.hpp"
#include "leadgen/net/request_with_retry.hpp"
#include "leadgen/net/sleep.hpp"
#include "leadgen/sources/address.hpp"
#include "leadgen/text/utf8.hpp"
#include "source_text.hpp"

namespace leadgen {

using sources_detail::json_text;
using sources_detail::trim_text;

namespace {

// A page with fewer listings than this is taken to be the last one of its query.
constexpr std::size_t kPlacesPerPage = 10;

// Keeps ASCII digits only, so "(078)111-1111" and "078-111-1111" both become "0781111111".
std::string digits_of(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c >= '0' && c <= '9') out += c;
    }
    return out;
}

// The identities by which a listing is recognised again within one run.
std::vector<std::string> seen_keys(const Lead& lead) {
    std::vector<std::string> keys;
    // The prefixes keep the kinds apart, so a map id can never match a telephone number with the
    // same digits.
    if (!lead.place_id.empty()) keys.push_back("cid:" + lead.place_id);
    if (!lead.official_url.empty()) {
        std::string host = sources_detail::url_host(lead.official_url);
        if (host.rfind("www.", 0) == 0) host.erase(0, 4);
        if (!host.empty()) keys.push_back("domain:" + host);
    }
    if (!lead.phone_numbers.empty()) {
        // A number without digits ("非公開") would make every such listing one and the same.
        const std::string digits = digits_of(lead.phone_numbers.front());
        if (!digits.empty()) keys.push_back("tel:" + digits);
    }
    return keys;
}

}  // namespace

// The name may come out empty; fetch_leads drops such leads. A numeric cid is turned into text, so
// 111 and "111" name the same listing.
Lead place_to_lead(const nlohmann::json& place, std::string_view detail) {
    const AddressParts address = split_address(json_text(place, "address"));
    Lead lead;
    lead.name = trim_text(json_text(place, "title"));
    lead.post_code = address.post_code;
    lead.prefecture = address.prefecture;
    lead.city = address.city;
    lead.street = address.rest;
    lead.official_url = trim_text(json_text(place, "website"));
    // An empty number is not stored, so phone_numbers is either empty or starts with real text,
    // which seen_keys relies on when it takes the first entry.
    if (std::string phone = trim_text(json_text(place, "phoneNumber")); !phone.empty()) {
        lead.phone_numbers.push_back(std::move(phone));
    }
    lead.category = json_text(place, "category");
    lead.place_id = json_text(place, "cid");
    lead.source = kSourcePlaces;
    lead.source_detail = std::string(detail);
    return lead;
}

// The tracker may be null, in which case no usage is booked.
SerperPlacesClient::SerperPlacesClient(HttpSession session, std::string api_key,
                                       PlacesConfig config, UsageTracker* tracker,
                                       std::string base_url)
    : session_(std::move(session)),
      api_key_(std::move(api_key)),
      config_(std::move(config)),
      tracker_(tracker),
      base_url_(std::move(base_url)) {}

bool SerperPlacesClient::is_branch(std::string_view name) const {
    for (const auto& word : config_.branch_words) {
        // An empty word is skipped because find would report it at position 0 of every name. The
        // match is an exact, case-sensitive substring: "DC" hits "ABC DC" but not "dc運輸".
        if (!word.empty() && name.find(word) != std::string_view::npos) return true;
    }
    return false;
}

std::vector<Lead> SerperPlacesClient::fetch_leads() {
    auto log = get_logger("places");
    if (api_key_.empty()) {
        log->error("SERPER_API_KEY が未設定のため、マップ検索を実行できません");
        return {};
    }
    if (config_.keywords.empty()) {
        log->warn("places.keywords（業種キーワード）が未設定です");
        return {};
    }
    // Without areas, a single empty one keeps the loop below running once per keyword; trim_text
    // then removes the leading blank from the query.
    const std::vector<std::string> areas =
        config_.areas.empty() ? std::vector<std::string>{""} : config_.areas;
    std::unordered_set<std::string> seen;
    std::vector<Lead> leads;
    long long branches = 0;
    // Captures by reference, so it logs the counts as they stand when it is called, on the early
    // exit as well as at the end.
    const auto summary = [&] {
        log->info("マップ検索: {} 件取得（支店等の除外 {} 件）", leads.size(), branches);
    };

    for (const auto& keyword : config_.keywords) {
        for (const auto& area : areas) {
            const std::string query = trim_text(area + " " + keyword);
            const std::string detail = area.empty() ? keyword : keyword + " / " + area;
            for (long long page = 1; page <= config_.pages_per_query; ++page) {
                const auto places = search(query, static_cast<int>(page));
                if (!places) {
                    summary();
                    return leads;
                }
                for (const auto& place : *places) {
                    Lead lead = place_to_lead(place, detail);
                    if (lead.name.empty()) continue;
                    const auto keys = seen_keys(lead);
                    bool known = false;
                    // One shared key is enough to make a listing known. A listing without keys is
                    // never known and is always kept.
                    for (const auto& key : keys) known = known || seen.count(key) > 0;
                    if (known) continue;
                    // Keys are stored before the branch check, so an excluded branch still blocks
                    // later listings that share its domain or number. A known listing has already
                    // been skipped, so its additional keys are not added.
                    seen.insert(keys.begin(), keys.end());
                    if (config_.exclude_branches && is_branch(lead.name)) {
                        ++branches;
                        continue;
                    }
                    leads.push_back(std::move(lead));
                }
                // Counts the raw listings, not the accepted ones, so a full page of repeats does
                // not stop the paging. With 25 listings the pages hold 10, 10 and 5, and the third
                // ends the query.
                if (places->size() < kPlacesPerPage) break;
            }
        }
    }
    summary();
    return leads;
}

std::optional<std::vector<nlohmann::json>> SerperPlacesClient::search(const std::string& query,
                                                                      int page) {
    auto log = get_logger("places");
    const auto response = request_with_retry(
        session_, "POST", base_url_ + "/places",
        {.max_retries = 2, .backoff_seconds = 2.0, .timeout = 30.0, .label = "Serperマップ"},
        {.json = nlohmann::json{{"q", query}, {"gl", "jp"}, {"hl", "ja"}, {"page", page}},
         .headers = {{"X-API-KEY", api_key_}, {"Content-Type", "application/json"}}});
    // Stands before the checks so that failed calls are followed by the pause too.
    sleep_seconds(config_.request_interval_seconds);
    if (!response) return std::nullopt;
    if (!response->ok()) {
        log->error("Serperマップ検索 HTTP {}: {}", response->status,
                   utf8_prefix(response->text(), 200));
        return std::nullopt;
    }
    // With exceptions switched off, invalid JSON comes back as a discarded value instead of being
    // thrown.
    const auto body = nlohmann::json::parse(response->content, nullptr, false);
    if (body.is_discarded()) {
        log->error("Serperマップ検索: JSON解析に失敗");
        return std::vector<nlohmann::json>{};
    }
    // Usage is booked for any reply that parses, even one without listings.
    if (tracker_) {
        tracker_->record("serper", sources_detail::serper_credits(body),
                         "マップ: " + query + " p" + std::to_string(page));
    }
    std::vector<nlohmann::json> places;
    // The order matters: looking up a key by name is only valid on an object, and on a const one
    // the key must exist.
    if (body.is_object() && body.contains("places") && body["places"].is_array()) {
        places = body["places"].get<std::vector<nlohmann::json>>();
    }
    log->info("マップ検索「{}」p{}: {} 件", query, page, places.size());
    return places;
}

}  // namespace leadgen
