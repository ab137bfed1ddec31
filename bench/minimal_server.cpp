// Baseline server of the benchmarks: the smallest cpp-httplib server that answers /api/meta, and
// /bytes?n= with n bytes built for each request (the floor of sending a large answer).
#include <httplib.h>

#include <string>

int main(int argc, char** argv) {
    const int port = argc > 1 ? std::stoi(argv[1]) : 8766;
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.Get("/api/meta", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"app":"Kovanta","version":"1.0.0","unsubscribeMode":"reply"})",
                        "application/json");
    });
    server.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
        const auto n = static_cast<std::size_t>(std::stoull(req.get_param_value("n")));
        res.set_content(std::string(n, ' '), "application/json");
    });
    return server.listen("127.0.0.1", port) ? 0 : 1;
}
