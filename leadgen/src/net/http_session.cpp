#include "leadgen/net/http_session.hpp"

#include <mutex>
#include <stdexcept>

#include "session_impl.hpp"

namespace leadgen {
namespace {

void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpSession::HttpSession(Headers default_headers) : impl_(std::make_unique<Impl>()) {
    global_init_once();
    impl_->curl.reset(curl_easy_init());
    if (!impl_->curl) throw std::runtime_error("curl_easy_init failed");
    impl_->default_headers = std::move(default_headers);
}

HttpSession::~HttpSession() = default;
HttpSession::HttpSession(HttpSession&&) noexcept = default;
HttpSession& HttpSession::operator=(HttpSession&&) noexcept = default;

const Headers& HttpSession::default_headers() const { return impl_->default_headers; }

HttpSession create_session(std::string_view user_agent, const Headers& extra_headers) {
    Headers defaults = {{"User-Agent", std::string(user_agent)},
                        {"Accept-Language", "ja,en;q=0.8"}};
    return HttpSession(merge_headers(std::move(defaults), extra_headers));
}

}  // namespace leadgen
