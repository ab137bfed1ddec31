#pragma once
// The few URL operations the scraper needs, over libcurl's URL parser. Never throw for bad
// input; safe from any thread (a UrlResolver from one thread at a time).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct Curl_URL;

namespace leadgen {

struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // as written
    std::string port;    // empty when the URL names none
    std::string path;    // "/" at least
    std::string query;   // without "?"; empty when none
};

// The parts of an absolute URL; nothing when it cannot be parsed or has no host.
std::optional<UrlParts> parse_url(std::string_view url);

// Resolves the links of one page against its URL, which is parsed once.
class UrlResolver {
  public:
    explicit UrlResolver(std::string_view base);
    ~UrlResolver();
    UrlResolver(const UrlResolver&) = delete;
    UrlResolver& operator=(const UrlResolver&) = delete;

    // `ref` (an href or src value) resolved, percent-encoding what needs it, with its fragment.
    // Nothing when the base or `ref` cannot be parsed or the result is not http or https.
    std::optional<std::string> resolve(std::string_view ref) const;
    // The same as its clean form (clean_url) with the host and path it names.
    struct Clean {
        std::string url;
        std::string host;
        std::string path;
    };
    std::optional<Clean> resolve_clean(std::string_view ref) const;

  private:
    struct Deleter {
        void operator()(Curl_URL* url) const;
    };
    std::unique_ptr<Curl_URL, Deleter> resolved(std::string_view ref) const;
    std::unique_ptr<Curl_URL, Deleter> base_;
    // The clean form of the base's root ("/"): a plain site-absolute path ("/company/") needs no
    // URL parser, only this origin in front of it.
    std::optional<Clean> root_;
};

// `ref` resolved against the absolute `base` (UrlResolver(base).resolve(ref)).
std::optional<std::string> resolve_url(std::string_view base, std::string_view ref);

// "scheme://host[:port]".
std::string origin_of(const UrlParts& url);

// scheme, host, port, path and query; no user information, no fragment.
std::string clean_url(const UrlParts& url);

// The host in lower case with a leading "www." removed, so that both name one site.
std::string host_key(std::string_view host);

// `text` with every %XX escape decoded as UTF-8; invalid sequences become U+FFFD.
std::string percent_decode(std::string_view text);

}  // namespace leadgen
