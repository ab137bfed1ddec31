/*
 * Fetches corporation changes from the tax agency's registry for a window of days ending today and
 * turns them into leads. fetch_leads splits the window with date_chunks, and fetch_range walks the
 * numbered pages of one range. The results are filtered by change and corporation kind, reduced to
 * one lead per corporate number and sorted newest first. A failed request or unreadable page ends
 * only its own range, while a rejected application id throws TaxApiError out of the whole fetch.
 */
#include "leadgen/sources/houjin_bangou_client.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <tuple>
#include <unordered_map>

#include "leadgen/log/logger.hpp"
#include "leadgen/net/request_with_retry.hpp"
#include "leadgen/sources/calendar.hpp"
#include "leadgen/sources/corporation_xml.hpp"
#include "leadgen/text/joined.hpp"
#include "leadgen/text/utf8.hpp"

namespace leadgen {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Bytes as a Python-style literal (b'...'), so a garbled reply shows what was really sent.
std::string bytes_literal(std::string_view bytes) {
    // Double quotes are chosen only when the bytes hold a single quote and no double quote, so
    // it's becomes b"it's" with nothing to escape.
    const bool double_quote =
        bytes.find('\'') != std::string_view::npos && bytes.find('"') == std::string_view::npos;
    const char quote = double_quote ? '"' : '\'';
    std::string out = "b";
    out += quote;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == static_cast<unsigned char>(quote)) {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7f) {
            // c is unsigned, so byte 0xE3 prints as \xe3. A negative char would be widened to int
            // and print extra f digits.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    out += quote;
    return out;
}

// A registry error page may echo the request; the id must not reach the log through it.
std::string without_secret(std::string text, const std::string& secret) {
    // An empty secret would match at each position and make the text grow without end.
    if (secret.empty()) return text;
    // The search resumes after the three stars, so the replacement itself is not scanned again.
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + 3)) {
        text.replace(at, secret.size(), "***");
    }
    return text;
}

bool contains(const std::vector<std::string>& items, const std::string& value) {
    return std::find(items.begin(), items.end(), value) != items.end();
}

}  // namespace

std::vector<DateRange> date_chunks(std::chrono::year_month_day start,
                                   std::chrono::year_month_day end, int max_days) {
    // With 0 days, to would fall one day before from, and the loop would return to the same day
    // for ever.
    if (max_days < 1) throw std::invalid_argument("date_chunks: max_days must be at least 1");
    std::vector<DateRange> chunks;
    const sys_days last{end};
    // A start after the end gives an empty list, as with a negative days_back.
    for (sys_days from{start}; from <= last;) {
        // Both ends belong to the range, hence max_days - 1. With 50 days, 2026-01-19 to
        // 2026-03-10 splits into 01-19 to 03-09 and then 03-10 alone.
        const sys_days to = std::min(from + days(max_days - 1), last);
        chunks.push_back({std::chrono::year_month_day{from}, std::chrono::year_month_day{to}});
        from = to + days(1);
    }
    return chunks;
}

HoujinBangouClient::HoujinBangouClient(HttpSession session, std::string app_id,
                                       LeadSourceConfig config, UsageTracker* tracker,
                                       std::string base_url)
    : session_(std::move(session)),
      app_id_(std::move(app_id)),
      config_(std::move(config)),
      tracker_(tracker),
      base_url_(std::move(base_url)) {
    // The member is tested, not the parameter, which has already been moved from.
    if (app_id_.empty()) {
        throw TaxApiError("NTA_APP_ID が設定されていません（.env を確認してください）");
    }
}

std::vector<Lead> HoujinBangouClient::fetch_leads(
    std::optional<std::chrono::year_month_day> today) {
    const sys_days end{today.value_or(local_today())};
    const sys_days start = end - days(config_.days_back);
    std::vector<Lead> kept;
    // Corporate number to position in kept. The positions hold because kept only grows or is
    // overwritten in place until the sort below.
    std::unordered_map<std::string, std::size_t> by_number;
    for (const DateRange& range :
         date_chunks(std::chrono::year_month_day{start}, std::chrono::year_month_day{end})) {
        for (Lead& lead : fetch_range(range)) {
            // An empty process_codes lets nothing through, whereas an empty include_kinds means no
            // filter on the kind.
            if (!contains(config_.process_codes, lead.process_code)) continue;
            if (!config_.include_kinds.empty() &&
                !contains(config_.include_kinds, lead.kind_code)) {
                continue;
            }
            const auto [it, fresh] = by_number.try_emplace(lead.corporate_number, kept.size());
            if (fresh) {
                kept.push_back(std::move(lead));
            } else if (lead.update_date >= kept[it->second].update_date) {
                kept[it->second] = std::move(lead);
            }
        }
    }
    // Ordered by change date and then update date, both descending. The stable sort leaves leads
    // equal in both dates in the order they were found.
    std::stable_sort(kept.begin(), kept.end(), [](const Lead& a, const Lead& b) {
        return std::tie(a.change_date, a.update_date) > std::tie(b.change_date, b.update_date);
    });
    get_logger("nta")->info("国税庁API: {}〜{} / エリア={} / 区分={} → 対象 {} 件",
                            iso_date(std::chrono::year_month_day{start}),
                            iso_date(std::chrono::year_month_day{end}), config_.area_code,
                            joined(config_.process_codes, ","), kept.size());
    return kept;
}

std::vector<Lead> HoujinBangouClient::fetch_range(const DateRange& range) {
    auto log = get_logger("nta");
    const std::string from = iso_date(range.from);
    const std::string to = iso_date(range.to);
    const RetrySettings retry{
        .max_retries = static_cast<int>(std::clamp<long long>(config_.max_retries, 0, 100)),
        .backoff_seconds = 2.0,
        .timeout = config_.timeout_seconds,
        .label = "国税庁API"};
    std::vector<Lead> leads;
    long long pages = 1;
    // The number of pages is known only from a reply, so the loop starts at 1 and takes its bound
    // from the latest page. A divide size of 2 brings one more request, with divide=2.
    for (long long d = 1; d <= pages; ++d) {
        const auto response = request_with_retry(session_, "GET", base_url_ + "/4/diff", retry,
                                                 {.params = {{"id", app_id_},
                                                             {"from", from},
                                                             {"to", to},
                                                             {"address", config_.area_code},
                                                             {"type", "12"},
                                                             {"divide", std::to_string(d)}}});
        if (!response) {
            log->warn("国税庁API: {}〜{} (分割{}) の取得に失敗。この期間をスキップします", from, to,
                      d);
            break;
        }
        // Recorded once per page that got a reply, before the status is checked, so error replies
        // count and failed connections do not.
        if (tracker_) tracker_->record("nta", 1, from + "〜" + to + " 分割" + std::to_string(d));
        const int status = response->status;
        // The other ranges would send the same id, so this throws instead of moving on, and leads
        // already gathered are dropped.
        if (status == 401 || status == 403 || status == 404) {
            throw TaxApiError("国税庁API エラー (HTTP " + std::to_string(status) +
                              "): アプリケーションIDが無効の可能性があります（.env の NTA_APP_ID "
                              "を確認）");
        }
        if (!response->ok()) {
            // The id is masked before the text is cut. Cutting first could leave part of the id at
            // the end, which the search would no longer match.
            log->error("国税庁API: HTTP {} - {}", status,
                       utf8_prefix(without_secret(response->text(), app_id_), 300));
            break;
        }
        try {
            // Parsing throws before anything is appended, so a bad page adds no leads and the
            // pages before it are kept.
            CorporationPage page = parse_corporations(response->content);
            std::move(page.leads.begin(), page.leads.end(), std::back_inserter(leads));
            pages = page.divide_size;
        } catch (const XmlParseError& e) {
            log->error("国税庁API: XML解析エラー {} - 先頭: {}", e.what(),
                       bytes_literal(without_secret(response->content, app_id_).substr(0, 200)));
            break;
        }
    }
    return leads;
}

}  // namespace leadgen
