/*
 * Makes one request to a provider and prepares the answer for its callers. call_provider hands
 * back error statuses like any other, so callers check the status themselves. They then read the
 * body through json_object_of, and pass text meant for people through provider_text.
 */
#include "app/services/oauth/provider_http.hpp"

#include "app/services/credentials/connection_check.hpp"
#include "app/services/mail/mail_error.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta::oauth {

namespace {

// Token and profile answers are a few hundred bytes; an error page a few kilobytes.
constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;
constexpr std::size_t kMaxProviderTextChars = 500;

// A prefix is enough because parameters may follow: "Application/JSON; charset=utf-8" passes,
// "text/html" does not.
bool starts_with_no_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && leadgen::iequals(text.substr(0, prefix.size()), prefix);
}

}  // namespace

leadgen::HttpResponse call_provider(const Provider& provider, const std::string& method,
                                    const std::string& url, const std::string& purpose,
                                    const leadgen::RequestOptions& options) {
    auto session = leadgen::create_session(leadgen::kApiUserAgent);
    // The options are copied so that the size cap replaces whatever limit the caller set.
    auto limited = options;
    limited.max_body_bytes = kMaxAnswerBytes;
    // No retries, because repeating a POST could send a mail twice or redeem a code that is
    // already used.
    const auto response = leadgen::request_with_retry(
        session, method, url,
        {.max_retries = 0, .timeout = 30, .label = provider.label + " " + purpose}, limited);
    if (!response) {
        throw mail::MailError("ConnectionError",
                              provider.label + " に接続できませんでした（" + purpose + "）");
    }
    return *response;
}

nlohmann::json json_object_of(const leadgen::HttpResponse& response) {
    if (!starts_with_no_case(response.header("Content-Type").value_or(""), "application/json")) {
        return nlohmann::json::object();
    }
    // With exceptions off, a broken body gives a discarded value, which is not an object and so
    // ends as {}.
    auto value = nlohmann::json::parse(response.content, nullptr, false);
    return value.is_object() ? value : nlohmann::json::object();
}

std::string provider_text(std::string text, const std::vector<std::string>& secrets) {
    // Secrets go before the cut; cutting first could leave half a secret that no longer matches.
    for (const auto& secret : secrets) text = without_secret(std::move(text), secret);
    return leadgen::utf8_prefix(text, kMaxProviderTextChars);
}

}  // namespace kovanta::oauth
