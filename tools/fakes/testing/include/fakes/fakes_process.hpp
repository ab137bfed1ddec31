#pragma once
// Test support: runs kovanta-fakes as a child process on a free loopback port and scripts it over
// its control endpoints (see tools/fakes/src/control.hpp and scenario.hpp for the JSON).
//
// The child is killed and reaped by the destructor, and also dies with the test process (Linux
// parent-death signal, which fires when the creating thread ends: create it on a thread that
// outlives it), so a crashed test leaves nothing running. POSIX only.
// One object belongs to one test thread; the child itself serves any number of clients.
#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace fakes {

struct FakesOptions {
    std::filesystem::path sites{};     // --sites: folder of fixture web sites
    std::filesystem::path scenario{};  // --scenario: scripted answers loaded at start
    std::filesystem::path tls_cert{};  // with tls_key: serve HTTPS
    std::filesystem::path tls_key{};
    std::filesystem::path ca_file{};  // CA the control client trusts when serving HTTPS
};

class FakesProcess {
  public:
    // Starts the binary (KOVANTA_FAKES_BINARY from the environment, else the one built with this
    // tree) and waits up to 10 s for its "listening on" line. Throws std::runtime_error on failure.
    explicit FakesProcess(FakesOptions options = {});
    ~FakesProcess();
    FakesProcess(const FakesProcess&) = delete;
    FakesProcess& operator=(const FakesProcess&) = delete;

    // "http://127.0.0.1:<port>" ("https://..." under TLS), without a trailing slash.
    const std::string& base_url() const { return base_url_; }
    int port() const { return port_; }
    // The base URL of a fixture site reached by host: "http://<site>.localhost:<port>".
    std::string site_url(std::string_view site) const;

    // Queues scripted answers. Throws std::runtime_error when the server refuses them.
    void script(const nlohmann::json& answers) const;
    // The recorded requests (all, or only those for `path`), oldest first.
    nlohmann::json requests(std::string_view path = {}) const;
    // Drops answers, records and config of the doubles.
    void reset() const;
    // Merges a JSON patch into the settings the service doubles read.
    void set_config(const nlohmann::json& patch) const;

  private:
    void stop();
    std::string call(const std::string& method, const std::string& path,
                     const std::string& body) const;

    FakesOptions options_;
    pid_t pid_ = -1;
    int stdout_fd_ = -1;
    int port_ = 0;
    std::string scheme_;
    std::string base_url_;
};

}  // namespace fakes
