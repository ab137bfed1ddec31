/*
 * Parses JSON scripts into a queue of canned answers and keeps the log of requests and the
 * settings that the doubles read. An answer leaves in two steps: claim moves the first match from
 * the queue to a map under a new id, and take_claimed later removes it from there. Parsing and
 * copying of request data happen before the mutex is taken, so the lock covers just the changes to
 * shared state. The mutex is not recursive, so a method that holds it must not call another one
 * that locks.
 */
#include "scenario.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fakes {
namespace {

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A missing key gives an empty string, and a number becomes its JSON text, so "retry_after": 5
// yields "5". Null, booleans, arrays and objects throw.
std::string text_field(const nlohmann::json& entry, const char* key) {
    if (!entry.contains(key)) return "";
    const auto& value = entry.at(key);
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    throw std::invalid_argument(std::string("\"") + key + "\" must be text");
}

// Floating-point values are refused even when whole, so 200.0 throws while 200 passes.
int int_field(const nlohmann::json& entry, const char* key, int fallback) {
    if (!entry.contains(key)) return fallback;
    const auto& value = entry.at(key);
    if (!value.is_number_integer()) {
        throw std::invalid_argument(std::string("\"") + key + "\" must be a whole number");
    }
    return value.get<int>();
}

// Checks one script entry field by field, throwing at the first fault, and returns as many equal
// copies as "repeat" asks for. With "repeat": 3 the queue gains three separate answers, so three
// matching requests are served before the next entry gets its turn.
std::vector<CannedAnswer> parse_entry(const nlohmann::json& entry) {
    if (!entry.is_object()) throw std::invalid_argument("an answer must be an object");
    CannedAnswer answer;
    answer.path = text_field(entry, "path");
    if (answer.path.empty() || answer.path.front() != '/') {
        throw std::invalid_argument("\"path\" must start with /");
    }
    answer.method = text_field(entry, "method");
    // matches compares methods exactly, so "post" in a script has to become "POST" here.
    std::transform(answer.method.begin(), answer.method.end(), answer.method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    answer.host = lower(text_field(entry, "host"));
    answer.status = int_field(entry, "status", 200);
    if (answer.status < 100 || answer.status > 599) {
        throw std::invalid_argument("\"status\" must be between 100 and 599");
    }
    if (entry.contains("headers")) {
        const auto& headers = entry.at("headers");
        if (!headers.is_object()) throw std::invalid_argument("\"headers\" must be an object");
        for (const auto& [name, value] : headers.items()) {
            if (!value.is_string()) throw std::invalid_argument("header values must be text");
            answer.headers.emplace_back(name, value.get<std::string>());
        }
    }
    // This is appended to the list, not merged, so a Retry-After already given under "headers"
    // stays as well.
    if (entry.contains("retry_after")) {
        answer.headers.emplace_back("Retry-After", text_field(entry, "retry_after"));
    }
    // When both are present "json" wins and "body" is not even looked at.
    if (entry.contains("json")) {
        answer.body = entry.at("json").dump();
        answer.headers.emplace_back("Content-Type", "application/json");
    } else {
        answer.body = text_field(entry, "body");
    }
    const int delay_ms = int_field(entry, "delay_ms", 0);
    if (delay_ms < 0) throw std::invalid_argument("\"delay_ms\" must not be negative");
    answer.delay = std::chrono::milliseconds(delay_ms);
    const int repeat = int_field(entry, "repeat", 1);
    if (repeat < 1) throw std::invalid_argument("\"repeat\" must be at least 1");
    return std::vector<CannedAnswer>(static_cast<std::size_t>(repeat), answer);
}

// The path must be equal in full. req.path has no query string, so "/search?q=a" and "/search?q=b"
// both match an answer for "/search".
bool matches(const CannedAnswer& answer, const httplib::Request& req, const std::string& host) {
    if (answer.path != req.path) return false;
    if (!answer.method.empty() && answer.method != req.method) return false;
    return answer.host.empty() || answer.host == host;
}

// A JSON object holds one value per name, so for repeated names the last one is kept: a=1 and a=2
// come out as {"a": "2"}. The HeaderList itself keeps both.
nlohmann::json pairs_json(const HeaderList& pairs) {
    auto out = nlohmann::json::object();
    for (const auto& [name, value] : pairs) out[name] = value;
    return out;
}

}  // namespace

bool is_pseudo_header(std::string_view name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
           name == "LOCAL_PORT";
}

HeaderList query_of(const httplib::Request& req) {
    HeaderList out;
    const auto mark = req.target.find('?');
    if (mark == std::string::npos) return out;
    httplib::Params params;
    // The parser splits and percent-decodes the text. It belongs to httplib's internal detail
    // namespace, so check this call when upgrading the library.
    httplib::detail::parse_query_text(req.target.substr(mark + 1), params);
    for (const auto& [name, value] : params) out.emplace_back(name, value);
    return out;
}

std::string request_host(const httplib::Request& req) {
    std::string host = req.get_header_value("Host");
    // An IPv6 literal contains colons itself, so the cut is made after the bracket: "[::1]:8080"
    // gives "[::1]", while "Acme.localhost:8080" gives "acme.localhost" through the other branch.
    if (!host.empty() && host.front() == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else if (auto colon = host.find(':'); colon != std::string::npos) {
        host.resize(colon);
    }
    return lower(host);
}

std::size_t Scenario::add_script(const nlohmann::json& script) {
    // Points at whichever array is to be read, without copying the caller's. The wrapper for a
    // lone answer is declared out here because list still points to it in the loop below.
    const nlohmann::json* list = &script;
    nlohmann::json single;
    if (script.is_object() && script.contains("answers")) {
        list = &script.at("answers");
    } else if (script.is_object()) {
        single = nlohmann::json::array({script});
        list = &single;
    }
    if (!list->is_array()) throw std::invalid_argument("a script must be an object or an array");
    // Everything is parsed into a local vector first; an exception from a later entry therefore
    // leaves the queue and config as they were.
    std::vector<CannedAnswer> parsed;
    for (const auto& entry : *list) {
        auto answers = parse_entry(entry);
        parsed.insert(parsed.end(), answers.begin(), answers.end());
    }
    // One lock spans the queue and the config, so another thread cannot see the new answers with
    // the old settings.
    std::lock_guard lock(mutex_);
    answers_.insert(answers_.end(), parsed.begin(), parsed.end());
    if (script.is_object() && script.contains("answers")) {
        auto extra = script;
        extra.erase("answers");
        // Merge patch combines nested objects, replaces arrays whole and removes keys whose value
        // is null. A script with {"serper": {"balance": 5}} beside its answers changes that
        // balance and keeps the other serper settings.
        config_.merge_patch(extra);
    }
    return parsed.size();
}

void Scenario::load_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read scenario file " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json script;
    // Rethrown to put the file's path in front of the parser's message.
    try {
        script = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error("scenario file " + path.string() + ": " + e.what());
    }
    add_script(script);
}

// Search and removal share one lock, so two simultaneous requests cannot take the same answer.
// Queue order decides between several matches.
std::optional<std::uint64_t> Scenario::claim(const httplib::Request& req) {
    const std::string host = request_host(req);
    std::lock_guard lock(mutex_);
    auto it = std::find_if(answers_.begin(), answers_.end(),
                           [&](const CannedAnswer& a) { return matches(a, req, host); });
    if (it == answers_.end()) return std::nullopt;
    const std::uint64_t id = next_claim_++;
    claimed_.emplace(id, std::move(*it));
    answers_.erase(it);
    return id;
}

std::optional<CannedAnswer> Scenario::take_claimed(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = claimed_.find(id);
    if (it == claimed_.end()) return std::nullopt;
    // Moved out before the erase, which destroys the map's element. A second call with the same id
    // finds nothing.
    CannedAnswer answer = std::move(it->second);
    claimed_.erase(it);
    return answer;
}

// The given path may differ from req.path; target keeps the request line's own form, and the query
// is read from it.
void Scenario::record(const httplib::Request& req, std::string_view path) {
    RecordedRequest entry{req.method, std::string(path), req.target, query_of(req), {}, req.body};
    for (const auto& [name, value] : req.headers) {
        if (!is_pseudo_header(name)) entry.headers.emplace_back(name, value);
    }
    std::lock_guard lock(mutex_);
    recorded_.push_back(std::move(entry));
}

std::vector<RecordedRequest> Scenario::recorded() const {
    std::lock_guard lock(mutex_);
    return recorded_;
}

nlohmann::json Scenario::recorded_json(std::string_view path_filter) const {
    auto out = nlohmann::json::array();
    // Works on the copy that recorded() makes under its own lock, so building the JSON does not
    // hold up other threads.
    for (const auto& r : recorded()) {
        if (!path_filter.empty() && r.path != path_filter) continue;
        out.push_back({{"method", r.method},
                       {"path", r.path},
                       {"target", r.target},
                       {"query", pairs_json(r.query)},
                       {"headers", pairs_json(r.headers)},
                       {"body", r.body}});
    }
    return out;
}

nlohmann::json Scenario::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void Scenario::merge_config(const nlohmann::json& patch) {
    std::lock_guard lock(mutex_);
    config_.merge_patch(patch);
}

// The hooks are copied under the lock and run after its release, so a hook may call back into
// Scenario without deadlock. They stay registered for later resets. next_claim_ keeps counting, so
// an id from before the reset cannot pick up a newer answer.
void Scenario::reset() {
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(mutex_);
        answers_.clear();
        claimed_.clear();
        recorded_.clear();
        config_ = nlohmann::json::object();
        hooks = reset_hooks_;
    }
    for (const auto& hook : hooks) hook();
}

void Scenario::on_reset(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    reset_hooks_.push_back(std::move(hook));
}

}  // namespace fakes
