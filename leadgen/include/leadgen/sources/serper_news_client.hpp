#pragma once
// The news source: news searches on the Serper news endpoint for every area × event, the distinct
// articles sent to the language model in batches, and each company it names turned into a Lead
// with the event as its trigger. Only headlines and snippets are used.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "leadgen/lead/lead.hpp"
#include "leadgen/llm/gemini_client.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/net/service_urls.hpp"
#include "leadgen/sources/news_types.hpp"
#include "leadgen/usage/usage_tracker.hpp"

namespace leadgen {

// A missing key: the news source cannot run at all. The message is shown to the user.
class NewsSourceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The lead for `company` named in `article`: the location split into address parts (a location
// without prefecture and city goes whole into `city`, its remainder stays in `street`), the
// event or "ニュース" as event_label, the article's date read with normalize_date against
// `today`, source "ニュース" and "publisher「headline」" (200 characters at most) as detail.
Lead article_to_lead(const Article& article, std::string_view company, std::string_view event,
                     std::string_view location, std::chrono::year_month_day today);

class SerperNewsClient {
  public:
    // Owns `session`. `model` (may be null) and `tracker` (may be null) are not owned and must
    // outlive the client; the tracker books the credits of every answered search under "serper",
    // the model books its own tokens.
    SerperNewsClient(HttpSession session, std::string api_key, NewsConfig config,
                     GeminiClient* model, UsageTracker* tracker = nullptr,
                     std::string base_url = serper_base_url());

    // The companies named in the distinct articles, one lead per company name, in article order.
    // Throws NewsSourceError when the Serper key or the model is missing; LlmError and
    // LlmFatalError from the model pass through. Items naming no company or an article outside
    // the batch are ignored. `today` defaults to the local date.
    std::vector<Lead> fetch_leads(std::optional<std::chrono::year_month_day> today = {});

    // The articles of every area × event search, each link once, in the order found. A failed
    // search loses only its own articles. Every search is followed by the configured pause.
    std::vector<Article> fetch_articles();

  private:
    std::vector<Article> search(const std::string& query);

    HttpSession session_;
    const std::string api_key_;
    const NewsConfig config_;
    GeminiClient* const model_;
    UsageTracker* const tracker_;
    const std::string base_url_;
};

}  // namespace leadgen
