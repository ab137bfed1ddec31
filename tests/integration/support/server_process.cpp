/*
 * Launches the server binary on a port chosen beforehand and polls /api/meta until it answers 200.
 * The child's environment is built in layers: the inherited variables, the test defaults, the
 * removals, then the caller's entries. client() makes the connections for that port, and the
 * readiness probe uses one without the token.
 */
#include "support/server_process.hpp"

#include <stdexcept>
#include <thread>

#include "testing/free_port.hpp"

namespace itest {

ServerProcess::ServerProcess(ServerOptions options) : port_(kovanta::testing::free_port()) {
    ChildOptions child;
    child.args = {kServerBinary, "--port", std::to_string(port_), "--data-dir",
                  options.data_dir.string()};
    child.args.insert(child.args.end(), options.extra_args.begin(), options.extra_args.end());
    // Fixture sites are served on loopback, which the scraper refuses without the test switch.
    child.env = {{"KOVANTA_LOCAL_TOKEN", kTestToken},
                 {"WORKER_ENABLED", "false"},
                 {"KOVANTA_ALLOW_INTERNAL_SITES", "1"}};
    // Leave nothing of the developer's own environment in: the entry must fill these.
    for (const char* name : {"DATABASE_URL", "SECRET_KEY", "ENCRYPTION_KEY", "KOVANTA_LOCAL_URL",
                             "MAIL_DRY_RUN", "SEED_DEMO", "CORS_ORIGINS", "LOCALAPPDATA"}) {
        // An empty optional makes ChildProcess drop the inherited variable, which differs from
        // setting it to "".
        child.env[name] = std::nullopt;
    }
    // Applied last, so a test can replace a default, bring back a name removed above, or remove
    // one with nullopt.
    for (const auto& [name, value] : options.env) child.env[name] = value;
    process_ = std::make_unique<ChildProcess>(child);
    if (options.wait_until_ready && !wait_ready(std::chrono::seconds(10))) {
        // process_ is already a complete member, so unwinding destroys it and ends the server; its
        // output is copied into the message first.
        throw std::runtime_error("kovanta-server did not answer: " + process_->output());
    }
}

bool ServerProcess::wait_ready(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto c = client(false);
    c->set_connection_timeout(std::chrono::milliseconds(200));
    while (std::chrono::steady_clock::now() < deadline) {
        // Refused connections are expected while the server starts; they give an empty result and
        // lead to another try.
        if (auto res = c->Get("/api/meta"); res && res->status == 200) return true;
        // A server that has exited will not answer, so startup errors surface at once and not
        // after the full timeout.
        if (!process_->running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::unique_ptr<httplib::Client> ServerProcess::client(bool with_token) const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
    c->set_keep_alive(true);
    c->set_read_timeout(std::chrono::seconds(10));
    if (with_token) {
        c->set_default_headers({{"Authorization", std::string("Bearer ") + kTestToken}});
    }
    return c;
}

}  // namespace itest
