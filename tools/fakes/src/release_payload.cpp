/*
 * Serves a configured update file over HTTP and can cut or stall the transfer on purpose. Each
 * request reads the config afresh, picks the bytes, and hands httplib a content provider that
 * announces the full size but stops writing at a computed limit. Reaching that limit early
 * optionally holds the connection open, then fails the transfer.
 */
#include "release_payload.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "double_support.hpp"

namespace fakes {
namespace {

// "payload_file" wins over "payload": when the named file cannot be opened the result is empty,
// even if "payload" is set.
std::optional<std::string> payload_of(const nlohmann::json& config) {
    const std::string file = text_setting(config, "payload_file", "");
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    if (config.contains("payload") && config["payload"].is_string()) {
        return config["payload"].get<std::string>();
    }
    return std::nullopt;
}

// A negative, fractional or text value counts as not set.
std::optional<std::size_t> count_setting(const nlohmann::json& config, const char* key) {
    const auto it = config.find(key);
    if (it == config.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<std::size_t>();
}

void serve_payload(Scenario& scenario, httplib::Response& res) {
    const auto config = service_config(scenario, "release");
    const auto payload = payload_of(config);
    if (!payload) {
        res.status = 404;
        res.set_content("no payload configured", "text/plain");
        return;
    }
    // The provider runs after this function has returned, so the bytes are shared with the lambda
    // instead of living on this stack.
    auto bytes = std::make_shared<const std::string>(*payload);
    const auto truncate = count_setting(config, "truncate_after");
    const auto stall = count_setting(config, "stall_after");
    const auto stall_for =
        std::chrono::milliseconds(count_setting(config, "stall_ms").value_or(60'000));
    // The smallest value wins: with 1000 bytes, truncate_after 400 and stall_after 600, sending
    // stops at 400. A setting beyond the size has no effect.
    const std::size_t limit =
        std::min({bytes->size(), truncate.value_or(bytes->size()), stall.value_or(bytes->size())});
    res.set_content_provider(
        bytes->size(), "application/gzip",
        [bytes, limit, stall, stall_for](std::size_t offset, std::size_t length,
                                         httplib::DataSink& sink) {
            if (offset < limit) {
                return sink.write(bytes->data() + offset, std::min(length, limit - offset));
            }
            // Waiting in 50 ms steps lets the handler notice a client that has gone away before
            // stall_ms runs out.
            if (stall) {
                const auto until = std::chrono::steady_clock::now() + stall_for;
                while (std::chrono::steady_clock::now() < until && sink.is_writable()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            }
            return false;  // closes the connection short of the announced length
        });
}

}  // namespace

void mount_release_payload(httplib::Server& server, Scenario& scenario) {
    server.Get(R"(/releases/([^/]+))",
               [&scenario](const httplib::Request&, httplib::Response& res) {
                   serve_payload(scenario, res);
               });
}

}  // namespace fakes
