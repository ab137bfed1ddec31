#pragma once
// Scripted answers and the record of received requests, shared by every double of kovanta-fakes.
//
// A test (or a scenario file) queues canned answers per request path; the next request that
// matches takes the first matching answer off the queue, and only when none is left do the
// built-in doubles answer. Every request except the control ones is recorded so a test can
// assert what was sent.
//
// Thread-safe: httplib's handler threads call it concurrently; mutex_ guards every field.
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fakes {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One canned answer. JSON form (every field but "path" optional):
//   {"path": "/search", "method": "POST", "host": "acme.localhost",
//    "status": 429, "headers": {"X-A": "b"}, "retry_after": "5",
//    "body": "text" | "json": {...}, "delay_ms": 0, "repeat": 1}
// "method" and "host" empty match any; "host" is the Host header without its port.
// "json" sets the body and Content-Type application/json; "retry_after" (text or number) adds a
// Retry-After header; "repeat" queues that many copies; "delay_ms" waits before answering, which is
// how tests provoke client time-outs.
struct CannedAnswer {
    std::string method;
    std::string path;
    std::string host;
    int status = 200;
    HeaderList headers;
    std::string body;
    std::chrono::milliseconds delay{0};
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string target;  // path and query as sent
    HeaderList query;
    HeaderList headers;
    std::string body;
};

// httplib adds the socket addresses to the request headers; they were never sent.
bool is_pseudo_header(std::string_view name);

// The parameters of the request's query string only (httplib's req.params also holds the fields
// of a form body).
HeaderList query_of(const httplib::Request& req);

// The host name of a request (Host header without port, lower-cased).
std::string request_host(const httplib::Request& req);

class Scenario {
  public:
    // Queues the answers of a script: one answer object, an array of them, or an object with an
    // "answers" array (other keys of that object are merged into config()). All or nothing: throws
    // std::invalid_argument naming the fault when any entry is malformed.
    // Returns the number of answers queued.
    std::size_t add_script(const nlohmann::json& script);

    // Reads a scenario file (same JSON as add_script). Throws std::runtime_error when it cannot be
    // read or parsed, std::invalid_argument when an entry is malformed.
    void load_file(const std::filesystem::path& path);

    // Takes the first queued answer that matches the request's method, path and host and parks it
    // under a new id; returns that id, or nothing when no answer matches.
    std::optional<std::uint64_t> claim(const httplib::Request& req);
    // Hands out a parked answer once.
    std::optional<CannedAnswer> take_claimed(std::uint64_t id);

    // Records a request under `path` (the path the client asked for).
    void record(const httplib::Request& req, std::string_view path);
    // The recorded requests as JSON, oldest first; only those with this path when not empty.
    nlohmann::json recorded_json(std::string_view path_filter) const;
    std::vector<RecordedRequest> recorded() const;

    // Free-form settings for the service doubles (from the scenario file or /_control/config).
    nlohmann::json config() const;
    void merge_config(const nlohmann::json& patch);

    // Clears answers, parked answers, records and config, then runs every reset hook (service
    // doubles register one to clear their own state). Hooks run without the lock held.
    void reset();
    void on_reset(std::function<void()> hook);

  private:
    mutable std::mutex mutex_;
    std::deque<CannedAnswer> answers_;                  // guarded by mutex_
    std::map<std::uint64_t, CannedAnswer> claimed_;     // guarded by mutex_
    std::uint64_t next_claim_ = 1;                      // guarded by mutex_
    std::vector<RecordedRequest> recorded_;             // guarded by mutex_
    nlohmann::json config_ = nlohmann::json::object();  // guarded by mutex_
    std::vector<std::function<void()>> reset_hooks_;    // guarded by mutex_
};

}  // namespace fakes
