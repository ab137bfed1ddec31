#pragma once
// The HTTP application: settings, database pool, secret protection, worker and routes, assembled
// once. Start-up order: schema, account, worker; then bind and serve on 127.0.0.1 only.
#include <httplib.h>

#include <atomic>
#include <memory>

#include "app/config/env_settings.hpp"
#include "app/context/app_context.hpp"
#include "app/crypto/secrets.hpp"
#include "app/db/connection_pool.hpp"
#include "app/jobs/worker.hpp"

namespace kovanta {

class Application {
  public:
    // Request threads: a browser opens six connections at once; the rest is headroom.
    static constexpr size_t kRequestThreads = 12;
    // Every body but the file upload's: the longest is an e-mail of some tens of thousands of
    // characters.
    static constexpr size_t kBodyMaxBytes = 1024 * 1024;

    explicit Application(Settings settings);
    ~Application();

    // Loads config.yaml of the resource folder (throws leadgen::ConfigError), prepares the pool.
    // Creates and widens the schema, loads demonstration data when asked, makes sure the account
    // exists, warns about dry-run mode and starts the worker. Throws when any step fails.
    void startup();

    // Binds 127.0.0.1:port and admits only requests addressed to it. False when the port cannot
    // be bound.
    bool bind(int port);

    // Serves until stop() is called, then tells the worker to stop. Returns at once when stop()
    // came first.
    void serve();

    // Ends serve() and tells a running job to end; safe from any thread. A stop that comes while
    // serve() is about to begin listening may be missed: call it again until finished_serving().
    void stop();
    bool finished_serving() const { return finished_serving_; }

    const Settings& settings() const { return settings_; }
    db::ConnectionPool& pool() { return pool_; }

  private:
    void mount_routes();

    Settings settings_;
    leadgen::AppConfig base_config_;
    SecretBox secrets_;
    db::ConnectionPool pool_;
    AppContext context_;
    httplib::Server http_;
    httplib::Server::HandlerWithResponse preflight_;
    std::atomic<bool> stop_requested_{false};
    std::atomic<bool> finished_serving_{false};
    // Last member: destroyed first, so its thread never outlives the pool it uses.
    Worker worker_;
};

}  // namespace kovanta
