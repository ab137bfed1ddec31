/*
 * Cleans and reads loosely formed input without throwing on bad shapes: missing or unusable values
 * become empty text, or 1 for credits. Trimming walks whole code points inward from both ends, and
 * the host lookup runs it first so stray white space does not reach the URL parser. No state
 * outlives a call.
 */
#include "source_text.hpp"

#include <curl/curl.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <memory>

#include "leadgen/text/utf8.hpp"

namespace leadgen::sources_detail {
namespace {

// Moves `i` over one code point, forward or back, even when the answer is false, so callers keep
// their own last good position. Ill-formed UTF-8 yields a negative `c` and counts as not white,
// which ends the trim there.
bool white_at(std::string_view text, int32_t& i, bool forward) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    UChar32 c = 0;
    if (forward) {
        U8_NEXT(s, i, length, c);
    } else {
        U8_PREV(s, 0, i, c);
    }
    return c >= 0 && u_isUWhiteSpace(c);
}

}  // namespace

std::string trim_text(std::string_view text) {
    int32_t begin = 0;
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length && white_at(text, i, true);) begin = i;
    int32_t end = length;
    for (int32_t i = length; i > begin && white_at(text, i, false);) end = i;
    return std::string(text.substr(begin, end - begin));
}

std::string json_text(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

std::string url_host(std::string_view url) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle) return {};
    const std::string text = trim_text(url);
    // CURLU_NON_SUPPORT_SCHEME lets an address parse even if this libcurl cannot transfer its
    // scheme, since only the host is wanted.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(),
                     CURLU_DEFAULT_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return {};
    }
    char* host = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host) return {};
    // The host is copied before curl_free, as libcurl hands over a buffer the caller must release.
    std::string out = utf8_to_lower(host);
    curl_free(host);
    return out;
}

double serper_credits(const nlohmann::json& body) {
    if (!body.is_object()) return 1;
    const auto it = body.find("credits");
    if (it == body.end() || !it->is_number()) return 1;
    const double credits = it->get<double>();
    return credits > 0 ? credits : 1;
}

}  // namespace leadgen::sources_detail
