#include "transfer.hpp"

#include <curl/curl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

// The socket address types come from different headers on Windows; the code using them is the same.
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include "leadgen/net/abort.hpp"
#include "leadgen/net/trust_store.hpp"
#include "session_impl.hpp"

namespace leadgen::detail {
namespace {

using SlistPtr = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using UrlPtr = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// The body as libcurl hands it over: already inflated, so the limit counts what a compressed
// answer becomes, and a bomb is stopped after one delivery past the limit.
struct BodySink {
    std::string bytes;
    std::size_t limit = 0;
    bool over_limit = false;
};

size_t append_body(char* data, size_t size, size_t count, void* out) {
    auto& sink = *static_cast<BodySink*>(out);
    sink.bytes.append(data, size * count);
    if (sink.bytes.size() > sink.limit) {
        sink.over_limit = true;
        return 0;  // any count other than the one given stops the transfer
    }
    return size * count;
}

std::string escape(CURL* curl, const std::string& text) {
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(curl, text.c_str(), static_cast<int>(text.size())), curl_free);
    return escaped ? std::string(escaped.get()) : std::string();
}

std::string encode_pairs(CURL* curl, const NameValues& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out += '&';
        out += escape(curl, name) + "=" + escape(curl, value);
    }
    return out;
}

const char* connection_error_name(CURLcode code) {
    switch (code) {
#define KOVANTA_CURL_NAME(c) \
    case c:                  \
        return #c;
        KOVANTA_CURL_NAME(CURLE_COULDNT_CONNECT)
        KOVANTA_CURL_NAME(CURLE_COULDNT_RESOLVE_HOST)
        KOVANTA_CURL_NAME(CURLE_COULDNT_RESOLVE_PROXY)
        KOVANTA_CURL_NAME(CURLE_PROXY)
        KOVANTA_CURL_NAME(CURLE_SEND_ERROR)
        KOVANTA_CURL_NAME(CURLE_RECV_ERROR)
        KOVANTA_CURL_NAME(CURLE_GOT_NOTHING)
        KOVANTA_CURL_NAME(CURLE_SSL_CONNECT_ERROR)
        KOVANTA_CURL_NAME(CURLE_PEER_FAILED_VERIFICATION)
        KOVANTA_CURL_NAME(CURLE_SSL_CACERT_BADFILE)
        KOVANTA_CURL_NAME(CURLE_SSL_CIPHER)
        KOVANTA_CURL_NAME(CURLE_SSL_CERTPROBLEM)
        KOVANTA_CURL_NAME(CURLE_SSL_ISSUER_ERROR)
        KOVANTA_CURL_NAME(CURLE_SSL_CRL_BADFILE)
        KOVANTA_CURL_NAME(CURLE_SSL_PINNEDPUBKEYNOTMATCH)
        KOVANTA_CURL_NAME(CURLE_SSL_INVALIDCERTSTATUS)
        KOVANTA_CURL_NAME(CURLE_HTTP2)
        KOVANTA_CURL_NAME(CURLE_HTTP2_STREAM)
#undef KOVANTA_CURL_NAME
        default:
            return nullptr;
    }
}

Attempt failed(Outcome outcome, std::string kind, std::string text) {
    Attempt attempt;
    attempt.outcome = outcome;
    attempt.error_kind = std::move(kind);
    attempt.error_text = std::move(text);
    return attempt;
}

Attempt classify(CURLcode code, const char* error_buffer) {
    std::string text = *error_buffer ? error_buffer : curl_easy_strerror(code);
    if (code == CURLE_OPERATION_TIMEDOUT) return failed(Outcome::kTimeout, "", std::move(text));
    if (const char* name = connection_error_name(code)) {
        return failed(Outcome::kConnectionError, name, std::move(text));
    }
    return failed(Outcome::kFailure, "", std::move(text));
}

// The request's body and the Content-Type it implies (empty for a raw body).
struct Body {
    bool present = false;
    std::string bytes;
    std::string content_type;
};

Body make_body(CURL* curl, const RequestOptions& options) {
    Body body;
    if (options.json) {
        body = {true, options.json->dump(), "application/json"};
    } else if (options.form) {
        body = {true, encode_pairs(curl, *options.form), "application/x-www-form-urlencoded"};
    } else if (options.data) {
        body = {true, *options.data, ""};
    }
    return body;
}

void append_line(SlistPtr& list, const std::string& line) {
    // On failure libcurl leaves the list as it was.
    if (curl_slist* grown = curl_slist_append(list.get(), line.c_str())) {
        (void)list.release();  // the grown list still owns the old nodes
        list.reset(grown);
    }
}

SlistPtr header_list(const Headers& headers) {
    SlistPtr list(nullptr, curl_slist_free_all);
    for (const auto& [name, value] : headers) {
        // "Name;" is libcurl's way to send a header with an empty value.
        append_line(list, value.empty() ? name + ";" : name + ": " + value);
    }
    // "Expect:" removes libcurl's own "Expect: 100-continue", which holds larger bodies back for
    // a second.
    if (!find_header(headers, "Expect")) append_line(list, "Expect:");
    return list;
}

void set_method_and_body(CURL* curl, std::string_view method, const Body& body) {
    const std::string name(method);
    if (name == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (body.present || name == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(body.bytes.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.bytes.c_str());
        if (name != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, name.c_str());
    } else if (name == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, name.c_str());
    }
}

// No byte moving either way for `timeout` seconds ends the attempt: a stall, not a slow total, is
// what times out. libcurl's own low-speed check averages over several seconds, so an uploaded
// body would hide a silent server for that long. Besides, the whole attempt ends at its deadline,
// so a trickle of bytes that keeps the stall check quiet cannot hold the caller either. Both are
// checked here rather than with CURLOPT_TIMEOUT so that the outcome tells which one struck.
struct StallWatch {
    std::chrono::steady_clock::duration limit;
    std::chrono::steady_clock::time_point last_progress = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point deadline;
    curl_off_t downloaded = 0;
    curl_off_t uploaded = 0;
    bool stalled = false;
    bool overdue = false;
    bool aborted = false;
};

int watch_progress(void* data, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& watch = *static_cast<StallWatch*>(data);
    if (outbound_calls_aborted()) {
        watch.aborted = true;
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= watch.deadline) {
        watch.overdue = true;
        return 1;
    }
    if (downloaded != watch.downloaded || uploaded != watch.uploaded) {
        watch.downloaded = downloaded;
        watch.uploaded = uploaded;
        watch.last_progress = now;
        return 0;
    }
    watch.stalled = now - watch.last_progress >= watch.limit;
    return watch.stalled ? 1 : 0;
}

std::chrono::steady_clock::duration seconds(double value) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(value));
}

void set_timeouts(CURL* curl, double timeout, double deadline, StallWatch& watch) {
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     std::max(1L, static_cast<long>(std::lround(timeout * 1000))));
    watch.limit = seconds(timeout);
    watch.deadline = std::chrono::steady_clock::now() + seconds(deadline);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watch_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
}

// Site clients check the address every connection is about to open, after name resolution and
// for each redirect, so a host name that resolves inward is caught however it was reached.
struct ConnectionGuard {
    const std::function<bool(const std::string&, int)>* refuse = nullptr;
    std::string refused;  // the last address refused
};

std::pair<std::string, int> numeric_address(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {0};
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        return {text, ntohs(v4->sin_port)};
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        return {text, ntohs(v6->sin6_port)};
    }
    return {"", 0};  // not an IP address: is_internal_address refuses the empty text
}

curl_socket_t open_socket(void* data, curlsocktype purpose, curl_sockaddr* address) {
    auto& guard = *static_cast<ConnectionGuard*>(data);
    if (purpose == CURLSOCKTYPE_IPCXN) {
        auto [text, port] = numeric_address(&address->addr);
        if ((*guard.refuse)(text, port)) {
            guard.refused = text.empty() ? "?" : std::move(text);
            return CURL_SOCKET_BAD;
        }
    }
    return socket(address->family, address->socktype, address->protocol);
}

void set_connection_guard(CURL* curl, HttpSession::Impl& impl, ConnectionGuard& guard) {
    if (!impl.refuse_connection) return;
    guard.refuse = &impl.refuse_connection;
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, open_socket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &guard);
}

Headers response_headers(CURL* curl) {
    Headers headers;
    curl_header* previous = nullptr;
    while (curl_header* h = curl_easy_nextheader(curl, CURLH_HEADER, -1, previous)) {
        headers.emplace_back(h->name, h->value);
        previous = h;
    }
    return headers;
}

Attempt read_response(CURL* curl, const std::string& url, std::string content) {
    Attempt attempt;
    attempt.outcome = Outcome::kResponse;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    attempt.response.status = static_cast<int>(status);
    char* final_url = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &final_url);
    attempt.response.url = final_url ? final_url : url;
    attempt.response.headers = response_headers(curl);
    attempt.response.content = std::move(content);
    return attempt;
}

Attempt outcome_of(CURLcode code, CURL* curl, const std::string& url, BodySink& sink,
                   const StallWatch& watch, const ConnectionGuard& guard,
                   const char* error_buffer) {
    if (code == CURLE_OK) return read_response(curl, url, std::move(sink.bytes));
    if (sink.over_limit) {
        Attempt attempt = read_response(curl, url, std::move(sink.bytes));
        attempt.outcome = Outcome::kTooLarge;
        attempt.response.truncated = true;
        return attempt;
    }
    if (watch.aborted) return failed(Outcome::kAborted, "", "the process is ending");
    if (watch.overdue) return failed(Outcome::kDeadline, "", "deadline of the attempt passed");
    if (watch.stalled) return failed(Outcome::kTimeout, "", "no data for the time-out");
    if (!guard.refused.empty() && code == CURLE_COULDNT_CONNECT) {
        return failed(Outcome::kFailure, "",
                      "内部アドレス " + guard.refused + " への接続を拒否しました");
    }
    return classify(code, error_buffer);
}

}  // namespace

Attempt perform_attempt(HttpSession& session, std::string_view method, const std::string& url,
                        const RequestOptions& options, double timeout, double deadline) {
    CURL* curl = session.impl().curl.get();
    // Reset drops the previous request's options but keeps live connections. It also switches the
    // cookie engine off, and switching it back on with CURLOPT_COOKIEFILE "" appends to a list
    // that this libcurl never frees on reset (17 bytes a request). So the cookies are kept in a
    // share, where clearing the list first (NULL) leaves them alone, and the engine is switched
    // on again afterwards.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, nullptr);
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_SHARE, session.impl().cookies.get());

    UrlPtr target(curl_url(), curl_url_cleanup);
    if (CURLUcode rc = curl_url_set(target.get(), CURLUPART_URL, url.c_str(), 0)) {
        return failed(Outcome::kFailure, "", curl_url_strerror(rc));
    }
    if (!options.params.empty()) {
        const std::string query = encode_pairs(curl, options.params);
        if (CURLUcode rc =
                curl_url_set(target.get(), CURLUPART_QUERY, query.c_str(), CURLU_APPENDQUERY)) {
            return failed(Outcome::kFailure, "", curl_url_strerror(rc));
        }
    }

    const Body body = make_body(curl, options);
    Headers headers = session.default_headers();
    if (!body.content_type.empty()) {
        headers = merge_headers(std::move(headers), {{"Content-Type", body.content_type}});
    }
    headers = merge_headers(std::move(headers), options.headers);
    const SlistPtr header_lines = header_list(headers);

    BodySink received;
    received.limit = options.max_body_bytes;
    char error_buffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_CURLU, target.get());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // the cookie engine, over the share
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    const bool follow = options.allow_redirects && session.impl().follow_redirects;
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 30L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_lines.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    set_method_and_body(curl, method, body);
    StallWatch watch;
    set_timeouts(curl, timeout, deadline, watch);
    set_trust_store(curl);
    ConnectionGuard guard;
    set_connection_guard(curl, session.impl(), guard);

    const CURLcode code = curl_easy_perform(curl);
    Attempt attempt = outcome_of(code, curl, url, received, watch, guard, error_buffer);
    // The handle outlives this call; it must not keep pointers into this frame.
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_CURLU, nullptr);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    return attempt;
}

}  // namespace leadgen::detail
