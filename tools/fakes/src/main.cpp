// kovanta-fakes: local doubles of the outside services, for tests and demos. Listens on 127.0.0.1
// only, prints one line "listening on http://127.0.0.1:<port>" (https with --tls-cert) to stdout,
// then serves until killed.
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "control.hpp"
#include "scenario.hpp"
#include "services.hpp"
#include "sites.hpp"
#include "test_endpoints.hpp"

namespace {

constexpr const char* kHost = "127.0.0.1";

struct Options {
    int port = 0;
    std::string sites;
    std::string scenario;
    std::string tls_cert;
    std::string tls_key;
};

// Returns null after printing the reason when the certificate or key cannot be used, and main then
// exits with 2. SSLServer reports such a failure through is_valid, so it has to be asked before
// the server is used.
std::unique_ptr<httplib::Server> make_server(const Options& options) {
    if (options.tls_cert.empty()) return std::make_unique<httplib::Server>();
    auto server =
        std::make_unique<httplib::SSLServer>(options.tls_cert.c_str(), options.tls_key.c_str());
    if (!server->is_valid()) {
        std::cerr << "kovanta-fakes: cannot load TLS certificate or key\n";
        return nullptr;
    }
    return server;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{"kovanta-fakes: local doubles of the outside services"};
    app.add_option("--port", options.port, "port on 127.0.0.1 (0 picks a free one)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--sites", options.sites, "folder of fixture web sites")
        ->check(CLI::ExistingDirectory);
    app.add_option("--scenario", options.scenario, "JSON file of scripted answers")
        ->check(CLI::ExistingFile);
    auto* cert = app.add_option("--tls-cert", options.tls_cert, "serve HTTPS with this PEM chain")
                     ->check(CLI::ExistingFile);
    app.add_option("--tls-key", options.tls_key, "private key of --tls-cert")
        ->check(CLI::ExistingFile)
        ->needs(cert);
    // needs works in one direction, so it is set on both options: either one without the other is
    // a usage error.
    cert->needs(app.get_option("--tls-key"));
    CLI11_PARSE(app, argc, argv);

    // Otherwise, writing to a connection the client has closed could raise SIGPIPE and end the
    // whole process.
    std::signal(SIGPIPE, SIG_IGN);

    // Declared before the server because handlers keep references to it: locals are destroyed in
    // reverse order, so it outlives them.
    fakes::Scenario scenario;
    if (!options.scenario.empty()) {
        try {
            scenario.load_file(options.scenario);
        } catch (const std::exception& e) {
            std::cerr << "kovanta-fakes: " << e.what() << "\n";
            return 2;
        }
    }

    auto server = make_server(options);
    if (!server) return 2;
    server->set_tcp_nodelay(true);
    server->set_keep_alive_max_count(1000);
    // httplib takes ownership of the pool. Sixteen threads let other requests proceed while one
    // waits on a slow answer.
    server->new_task_queue = [] { return new httplib::ThreadPool(16); };

    const fakes::Sites sites(options.sites);
    fakes::install_scripting(
        *server, scenario, [&sites](const httplib::Request& req, httplib::Response& res) {
            return sites.serve_by_host(req, res) ? httplib::Server::HandlerResponse::Handled
                                                 : httplib::Server::HandlerResponse::Unhandled;
        });
    // httplib tries routes in the order they were registered, so for the same method and path an
    // earlier mount wins over a later one.
    fakes::mount_control(*server, scenario);
    fakes::mount_test_endpoints(*server);
    sites.mount(*server);
    fakes::mount_services(*server, scenario);

    int port = options.port;
    if (port == 0) {
        port = server->bind_to_any_port(kHost);
    } else if (!server->bind_to_port(kHost, port)) {
        // Brings both kinds of bind failure to one value, as bind_to_any_port returns -1 by
        // itself.
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "kovanta-fakes: cannot listen on " << kHost << ":" << options.port << "\n";
        return 1;
    }
    std::printf("listening on %s://%s:%d\n", options.tls_cert.empty() ? "http" : "https", kHost,
                port);
    // A piped stdout is buffered and the next call blocks, so without the flush a parent process
    // waiting for the port would not see it.
    std::fflush(stdout);
    return server->listen_after_bind() ? 0 : 1;
}
