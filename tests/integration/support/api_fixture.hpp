#pragma once
// Test support: the fixture the API tests share. It owns a fresh data folder, the real server on it
// and a seed on its database, for the whole suite or for each test.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/api_requests.hpp"
#include "support/seed.hpp"
#include "support/server_process.hpp"
#include "testing/temp_folder.hpp"

namespace itest {

enum class ServerLifetime { kPerSuite, kPerTest };

// A suite that needs the server started with its own environment declares its own
// SetUpTestSuite / TearDownTestSuite and calls start(env) / stop() from them; a per-test suite that
// overrides SetUp or TearDown calls the fixture's first.
template <ServerLifetime kLifetime = ServerLifetime::kPerSuite>
class ApiTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if constexpr (kLifetime == ServerLifetime::kPerSuite) start();
    }
    static void TearDownTestSuite() {
        if constexpr (kLifetime == ServerLifetime::kPerSuite) stop();
    }
    void SetUp() override {
        if constexpr (kLifetime == ServerLifetime::kPerTest) start();
    }
    void TearDown() override {
        if constexpr (kLifetime == ServerLifetime::kPerTest) stop();
    }

    // `env` goes on top of the server's test defaults (see ServerProcess).
    static void start(std::map<std::string, std::optional<std::string>> env = {}) {
        folder_ = std::make_unique<kovanta::testing::TempFolder>();
        server_ = std::make_unique<ServerProcess>(
            ServerOptions{folder_->path(), {}, std::move(env), true});
        seed_ = std::make_unique<Seed>(folder_->path() / "kovanta.db");
    }
    // The seed's connection closes before the server stops, and the folder goes last.
    static void stop() {
        seed_.reset();
        server_.reset();
        folder_.reset();
    }

    // send() on a fresh client with the token. The read waits up to a minute: saving a key checks
    // it against its service before the answer comes.
    static Answer send(const std::string& method, const std::string& path,
                       const nlohmann::json& body = nlohmann::json::object()) {
        auto client = server_->client();
        client->set_read_timeout(60, 0);
        return itest::send(*client, method, path, body);
    }

    static inline std::unique_ptr<kovanta::testing::TempFolder> folder_;
    static inline std::unique_ptr<ServerProcess> server_;
    static inline std::unique_ptr<Seed> seed_;
};

}  // namespace itest
