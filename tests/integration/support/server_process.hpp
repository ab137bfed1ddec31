#pragma once
// Test support: the real kovanta-server on a free loopback port with the data folder it is given
// (a testing::TempFolder in the tests).
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/child_process.hpp"

namespace itest {

inline constexpr const char* kServerBinary = KOVANTA_SERVER_BINARY;
inline constexpr const char* kTestToken = "test-token-0123456789abcdef";

struct ServerOptions {
    std::filesystem::path data_dir;  // required
    std::vector<std::string> extra_args;
    std::map<std::string, std::optional<std::string>> env;  // on top of the defaults below
    bool wait_until_ready = true;
};

// Starts kovanta-server with KOVANTA_LOCAL_TOKEN = kTestToken, WORKER_ENABLED false and the test
// switch KOVANTA_ALLOW_INTERNAL_SITES = 1 (unless the options say otherwise) and waits until
// /api/meta answers (up to 10 s; throws otherwise).
class ServerProcess {
  public:
    explicit ServerProcess(ServerOptions options);

    int port() const { return port_; }
    ChildProcess& process() { return *process_; }
    // A client for the server, keep-alive, with the token when `with_token`.
    std::unique_ptr<httplib::Client> client(bool with_token = true) const;
    bool wait_ready(std::chrono::milliseconds timeout);

  private:
    int port_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace itest
