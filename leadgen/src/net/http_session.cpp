/*
 * Sets up HTTP clients, each with its own curl handle and cookie store. The reach decides the
 * policy: a site client follows redirects and normally refuses internal addresses, while a service
 * client is given neither setting here. The two factory functions pick the reach and supply the
 * default headers.
 */
#include "leadgen/net/http_session.hpp"

#include <mutex>
#include <stdexcept>

#include "leadgen/net/address_policy.hpp"
#include "session_impl.hpp"

namespace leadgen {
namespace {

void global_init_once() {
    // The global setup must come before the first handle and is not thread-safe in every libcurl,
    // so it runs once under call_once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpSession::HttpSession(Headers default_headers, Reach reach) : impl_(std::make_unique<Impl>()) {
    global_init_once();
    impl_->curl.reset(curl_easy_init());
    if (!impl_->curl) throw std::runtime_error("curl_easy_init failed");
    impl_->cookies.reset(curl_share_init());
    if (!impl_->cookies) throw std::runtime_error("curl_share_init failed");
    // A share object shares nothing until told to; this selects cookies only.
    curl_share_setopt(impl_->cookies.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    impl_->default_headers = std::move(default_headers);
    if (reach == Reach::kSites) {
        impl_->follow_redirects = true;
        // Decided once per session: a later change of the setting leaves existing sessions as they
        // are.
        if (!internal_sites_allowed()) {
            impl_->refuse_connection = [](const std::string& address, int) {
                return is_internal_address(address);
            };
        }
    }
}

HttpSession::~HttpSession() = default;
HttpSession::HttpSession(HttpSession&&) noexcept = default;
HttpSession& HttpSession::operator=(HttpSession&&) noexcept = default;

const Headers& HttpSession::default_headers() const { return impl_->default_headers; }

namespace {

Headers default_headers(std::string_view user_agent) {
    return {{"User-Agent", std::string(user_agent)}, {"Accept-Language", "ja,en;q=0.8"}};
}

}  // namespace

HttpSession create_session(std::string_view user_agent, const Headers& extra_headers) {
    return HttpSession(merge_headers(default_headers(user_agent), extra_headers), Reach::kService);
}

HttpSession create_site_session(std::string_view user_agent) {
    return HttpSession(default_headers(user_agent), Reach::kSites);
}

}  // namespace leadgen
