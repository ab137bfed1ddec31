#pragma once
// The reusable HTTP client object that every component calling out holds for its lifetime.
//
// It keeps connections alive between calls, keeps one cookie store for every call made through
// it, and carries default headers. Not thread-safe: one thread at a time, and each component makes
// its own (one per search provider, source, scraper or connection test); never share one.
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

class HttpSession {
  public:
    struct Impl;  // the libcurl handle and cookie store; defined inside the library

    // Prefer create_session.
    explicit HttpSession(Headers default_headers);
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

// A new client object whose default headers are "User-Agent" = `user_agent`,
// "Accept-Language" = "ja,en;q=0.8", then `extra_headers` (an extra header of the same name
// replaces a default). Throws std::runtime_error only when libcurl cannot make a handle.
HttpSession create_session(std::string_view user_agent, const Headers& extra_headers = {});

}  // namespace leadgen
