#pragma once
// The reusable HTTP client object that every component calling out holds for its lifetime.
//
// It keeps connections alive between calls, keeps one cookie store for every call made through
// it, and carries default headers. Not thread-safe: one thread at a time, and each component makes
// its own (one per search provider, source, scraper or connection test); never share one.
//
// Two kinds exist, because the addresses they reach are trusted differently:
// - service clients (create_session) call a configured service (search, map listings, news, the
//   language model, the registry, connection tests). The address is the configuration's, so it is
//   not filtered; redirects are never followed, so the key a request carries reaches no other host.
// - site clients (create_site_session) read company web sites, whose addresses come from outside
//   input. Redirects are followed, and every connection (redirects included) is refused, before it
//   is opened, when the address the host name resolved to is internal (is_internal_address), unless
//   the test switch internal_sites_allowed() was on when the client was made.
#include <memory>
#include <string>
#include <string_view>

#include "leadgen/net/headers.hpp"

namespace leadgen {

// User agents of the system's outbound calls.
// API calls of the collection and generation jobs (search, map listings, news, language model).
inline constexpr const char* kApiUserAgent = "Kovanta/1.0 (+libcurl)";
// Connection tests of stored keys.
inline constexpr const char* kConnectionTestUserAgent = "Kovanta-server/1.0";
// API calls of the batch run.
inline constexpr const char* kBatchUserAgent = "Morvella/1.0 (+libcurl)";
// Company web pages and robots files, unless the scraper setting `user_agent` says otherwise.
inline constexpr const char* kDefaultScraperUserAgent = "Mozilla/5.0 (compatible; Tarvix/1.0)";

enum class Reach { kService, kSites };

class HttpSession {
  public:
    struct Impl;  // the libcurl handle and cookie store; defined inside the library

    // Prefer create_session or create_site_session.
    explicit HttpSession(Headers default_headers, Reach reach = Reach::kService);
    ~HttpSession();
    HttpSession(HttpSession&&) noexcept;
    HttpSession& operator=(HttpSession&&) noexcept;
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Sent with every request unless a request header of the same name replaces it.
    const Headers& default_headers() const;

    // For request_with_retry; callers have no use for it.
    Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

// A new service client whose default headers are "User-Agent" = `user_agent`,
// "Accept-Language" = "ja,en;q=0.8", then `extra_headers` (an extra header of the same name
// replaces a default). Throws std::runtime_error only when libcurl cannot make a handle.
HttpSession create_session(std::string_view user_agent, const Headers& extra_headers = {});

// A new site client with the same default headers (no extras); reads KOVANTA_ALLOW_INTERNAL_SITES
// now. Throws std::runtime_error only when libcurl cannot make a handle.
HttpSession create_site_session(std::string_view user_agent);

}  // namespace leadgen
