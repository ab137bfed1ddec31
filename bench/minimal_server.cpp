// Baseline for the start-up benchmark: the smallest cpp-httplib server that answers /api/meta.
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
    return server.listen("127.0.0.1", port) ? 0 : 1;
}
