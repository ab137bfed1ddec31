/*
 * Parses, resolves and cleans web addresses on top of libcurl's URL handles. A resolver parses its
 * base once, and libcurl then resolves references on a copy of that handle, so the base stays
 * unchanged. resolve_clean first tries to append a plain path to a precomputed site root and falls
 * back to libcurl for other references. The clean form carries neither user information nor
 * fragment. The resolver refuses results that are not http or https, whereas parse_url does not
 * check the scheme.
 */
#include "leadgen/scrape/url.hpp"

#include <curl/curl.h>
#include <unicode/utf8.h>

#include "leadgen/net/charset.hpp"
#include "leadgen/text/utf8.hpp"
#include "unicode_text.hpp"

namespace leadgen {
namespace {

struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

// A part that is missing and one that is empty both come back as an empty string, so callers test
// with empty().
std::string part(CURLU* url, CURLUPart which) {
    CurlText out;
    if (curl_url_get(url, which, &out.text, 0) != CURLUE_OK || out.text == nullptr) return {};
    return out.text;
}

// A scheme libcurl cannot transfer is no parse error here; resolved() turns it away afterwards.
// Characters such as blanks are percent-encoded instead of failing the call.
constexpr unsigned kParseFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE;

// On a fresh handle `url` must be absolute; on one that already holds a URL, libcurl resolves it
// against that URL. The copy supplies the terminating null that a string_view lacks.
bool set_url(CURLU* handle, std::string_view url) {
    const std::string text(url);
    return curl_url_set(handle, CURLUPART_URL, text.c_str(), kParseFlags) == CURLUE_OK;
}

bool is_web_scheme(CURLU* url) {
    const std::string scheme = utf8_to_lower(part(url, CURLUPART_SCHEME));
    return scheme == "http" || scheme == "https";
}

std::optional<UrlParts> parts_of(CURLU* handle) {
    UrlParts parts;
    parts.scheme = utf8_to_lower(part(handle, CURLUPART_SCHEME));
    parts.host = part(handle, CURLUPART_HOST);
    if (parts.host.empty()) return std::nullopt;
    parts.port = part(handle, CURLUPART_PORT);
    parts.path = part(handle, CURLUPART_PATH);
    if (parts.path.empty()) parts.path = std::string(1, '/');
    parts.query = part(handle, CURLUPART_QUERY);
    return parts;
}

// A path of unreserved characters and slashes with no "." or ".." segment, optionally followed
// by a fragment: libcurl would neither encode nor rewrite any of it.
std::optional<std::string_view> plain_absolute_path(std::string_view ref) {
    const auto end = ref.find('#');
    const std::string_view path = ref.substr(0, end);
    // Two leading slashes name another host, as in "//other.jp/x", and "/" alone is left to the
    // full resolution, which builds the root itself.
    if (path.size() < 2 || path[0] != '/' || path[1] == '/') return std::nullopt;
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (!plain) return std::nullopt;
    }
    // "/a/../b" yields the segment "a" and then "..", which is refused; "/a/..b/" passes, because
    // only whole segments count.
    for (std::size_t slash = 0; slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        const auto next = path.find('/', slash + 1);
        const auto segment = path.substr(
            slash + 1, next == std::string_view::npos ? std::string_view::npos : next - slash - 1);
        if (segment == "." || segment == "..") return std::nullopt;
    }
    return path;
}

}  // namespace

void UrlResolver::Deleter::operator()(Curl_URL* url) const { curl_url_cleanup(url); }

UrlResolver::UrlResolver(std::string_view base) : base_(curl_url()) {
    if (base_ && !set_url(base_.get(), base)) base_.reset();
    root_ = resolve_clean("/");
    if (root_ && !root_->url.ends_with('/')) root_.reset();
}

UrlResolver::~UrlResolver() = default;

std::unique_ptr<Curl_URL, UrlResolver::Deleter> UrlResolver::resolved(std::string_view ref) const {
    if (!base_) return nullptr;
    std::unique_ptr<Curl_URL, Deleter> handle(curl_url_dup(base_.get()));
    if (!handle) return nullptr;
    // libcurl resolves an empty or fragment-only reference to the base's folder; RFC 3986 keeps
    // the base document.
    if (ref.empty() || ref.front() == '#') {
        curl_url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0);
        if (!ref.empty()) {
            const std::string fragment(ref.substr(1));
            curl_url_set(handle.get(), CURLUPART_FRAGMENT, fragment.c_str(), CURLU_URLENCODE);
        }
    } else if (!set_url(handle.get(), ref)) {
        return nullptr;
    }
    // This has to follow the resolution, since an absolute reference brings its own scheme.
    if (!is_web_scheme(handle.get())) return nullptr;
    return handle;
}

std::optional<std::string> UrlResolver::resolve(std::string_view ref) const {
    const auto handle = resolved(ref);
    if (!handle) return std::nullopt;
    std::string out = part(handle.get(), CURLUPART_URL);
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<UrlResolver::Clean> UrlResolver::resolve_clean(std::string_view ref) const {
    if (root_) {
        if (const auto path = plain_absolute_path(ref)) {
            Clean clean{root_->url, root_->host, std::string(*path)};
            // The root ends in a slash and the path starts with one, so one of the two has to go.
            clean.url.pop_back();
            clean.url.append(*path);
            return clean;
        }
    }
    const auto handle = resolved(ref);
    if (!handle) return std::nullopt;
    curl_url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0);
    Clean clean{part(handle.get(), CURLUPART_URL), part(handle.get(), CURLUPART_HOST),
                part(handle.get(), CURLUPART_PATH)};
    if (clean.url.empty() || clean.host.empty()) return std::nullopt;
    if (clean.path.empty()) clean.path = std::string(1, '/');
    // libcurl's form is the clean one unless the link carries user information.
    CurlText user;
    if (curl_url_get(handle.get(), CURLUPART_USER, &user.text, 0) == CURLUE_OK) {
        const auto parts = parts_of(handle.get());
        if (!parts) return std::nullopt;
        clean.url = clean_url(*parts);
    }
    return clean;
}

std::optional<UrlParts> parse_url(std::string_view url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || !set_url(handle.get(), url)) return std::nullopt;
    return parts_of(handle.get());
}

// Parses the base on each call; for many references to one base, a UrlResolver that is kept saves
// that work.
std::optional<std::string> resolve_url(std::string_view base, std::string_view ref) {
    return UrlResolver(base).resolve(ref);
}

std::string origin_of(const UrlParts& url) {
    std::string out = url.scheme;
    out.append("://").append(url.host);
    if (!url.port.empty()) out.append(":").append(url.port);
    return out;
}

std::string clean_url(const UrlParts& url) {
    std::string out = origin_of(url);
    out.append(url.path);
    if (!url.query.empty()) out.append("?").append(url.query);
    return out;
}

std::string host_key(std::string_view host) {
    std::string key = detail::lower_case(host);
    if (key.starts_with("www.")) key.erase(0, 4);
    return key;
}

std::string percent_decode(std::string_view text) {
    if (text.find('%') == std::string_view::npos) return std::string(text);
    int length = 0;
    // A length of 0 would make libcurl measure the text itself, but text without '%' has already
    // returned. The length reported back keeps the bytes that follow a decoded "%00".
    char* bytes = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
    if (bytes == nullptr) return std::string(text);
    std::string decoded(bytes, static_cast<std::size_t>(length));
    curl_free(bytes);
    return is_valid_utf8(decoded) ? decoded : decode_to_utf8(decoded, "UTF-8");
}

}  // namespace leadgen
