// Start-up time to the first /api/meta answer and idle resident memory of kovanta-server, beside
// the same figures for a minimal cpp-httplib server. Usage: bench_server_start [runs]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/server_process.hpp"
#include "testing/free_port.hpp"
#include "testing/temp_folder.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Starts each server as a child process, polls it over HTTP until it answers, lets it idle and
// reads its memory from /proc, which ties the bench to Linux. The main loop measures
// kovanta-server and the baseline in turn within each run, so drift in the machine's load touches
// both alike. Medians of the collected samples are printed side by side.
struct Sample {
    double start_ms;
    double rss_mb;
};

// The line looks like "VmRSS:   51200 kB": substr(6) drops the label, stod skips the blanks and
// stops at the unit, and 51200 / 1024 gives 50.0. The result is 0 when the file or the line is
// absent, for example once the process is gone.
double resident_mb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

Sample measure(const std::vector<std::string>& args, int port) {
    itest::ChildOptions options{args,
                                {{"KOVANTA_LOCAL_TOKEN", "bench"}, {"WORKER_ENABLED", "false"}}};
    // Taken before the child is created, so the cost of launching the process counts as start-up
    // time.
    const auto started = Clock::now();
    itest::ChildProcess child(options);
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(std::chrono::milliseconds(50));
    // A refused connection or a status other than 200 just means another try. The check on the
    // child keeps a server that died early from being polled forever, and its output goes into the
    // error.
    while (true) {
        if (auto res = client.Get("/api/meta"); res && res->status == 200) break;
        if (!child.running()) throw std::runtime_error("server ended: " + child.output());
        // The short pause bounds the polling error to roughly half a millisecond without keeping a
        // core busy beside the starting server.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double start_ms =
        std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // idle
    // Memory is read while `child` is still in scope.
    return {start_ms, resident_mb(child.pid())};
}

// Takes its own copy, so sorting leaves the caller's samples in run order.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::stoi(argv[1]) : 9;
    kovanta::testing::TempFolder folder;
    std::vector<double> server_ms, server_mb, base_ms, base_mb;
    for (int i = 0; i < runs; ++i) {
        const int port = kovanta::testing::free_port();
        // The data folder persists across runs, as it does for a user; the first run creates it.
        const auto s = measure({itest::kServerBinary, "--port", std::to_string(port), "--data-dir",
                                folder.path().string()},
                               port);
        const int base_port = kovanta::testing::free_port();
        const auto b = measure({KOVANTA_MINIMAL_SERVER, std::to_string(base_port)}, base_port);
        // Skipped only after both servers have run, so each gets its warm-up. The default 9 runs
        // therefore leave 8 samples, and the median is the fifth smallest.
        if (i == 0) continue;  // warm-up
        server_ms.push_back(s.start_ms);
        server_mb.push_back(s.rss_mb);
        base_ms.push_back(b.start_ms);
        base_mb.push_back(b.rss_mb);
    }
    std::printf("runs counted: %zu (one warm-up)\n", server_ms.size());
    std::printf("%-34s %12s %12s %8s\n", "figure (median)", "kovanta", "baseline", "ratio");
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "start to first /api/meta (ms)", median(server_ms),
                median(base_ms), median(server_ms) / median(base_ms));
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "idle resident memory (MB)", median(server_mb),
                median(base_mb), median(server_mb) / median(base_mb));
    return 0;
}
