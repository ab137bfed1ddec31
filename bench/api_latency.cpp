// Latency of a write request (PATCH /api/companies/{id}) while the worker runs a job that reads
// slowly answering sites, beside the same requests with the worker idle.
//
//   bench_api_latency [requests]   (default 300 per phase; prints p50 and p99 of each phase)
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fakes_process.hpp"
#include "support/seed.hpp"
#include "support/server_process.hpp"
#include "testing/temp_folder.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Together with the delay this sets how long the job lasts: 40 sites with two answers of 250 ms
// each come to 20 s if they are read one after another.
constexpr int kSlowSites = 40;
constexpr int kSiteDelayMs = 250;

// Sorts its own copy, so the caller's order stays. The position is rounded down: for 300 values, p
// 0.99 gives 0.99 * 299 = 296.01 and so index 296. `values` must not be empty, because `size() -
// 1` would wrap around.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// Sends the requests strictly one after another, so each figure is the time of a single request
// with no queue of its own behind it. A failed request ends the benchmark by an exception and does
// not count as a fast answer.
std::vector<double> patch_latencies(httplib::Client& client, const std::vector<std::string>& ids,
                                    int requests) {
    std::vector<double> out;
    for (int i = 0; i < requests; ++i) {
        const json body = {{"owner", "担当" + std::to_string(i % 5)}};
        const auto start = Clock::now();
        const auto res =
            client.Patch("/api/companies/" + ids[i % ids.size()], body.dump(), "application/json");
        // Taken before the answer is checked, so the check is not part of the time.
        out.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!res || res->status != 200) throw std::runtime_error("PATCH failed");
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int requests = argc > 1 ? std::stoi(argv[1]) : 300;
    fakes::FakesProcess fakes;
    json answers = json::array();
    std::string csv = "企業名,ホームページ\n";
    for (int i = 0; i < kSlowSites; ++i) {
        // Each site gets a host name of its own while one fake server answers for them all on a
        // single port.
        const std::string host = "slow" + std::to_string(i) + ".localhost";
        // The robots.txt answer is as slow as the page, so a reader that asks for it first waits
        // twice per site.
        for (const char* path : {"/", "/robots.txt"}) {
            answers.push_back(
                {{"path", path},
                 {"host", host},
                 {"delay_ms", kSiteDelayMs},
                 {"headers", {{"Content-Type", "text/html; charset=utf-8"}}},
                 {"body", std::string(path) == "/" ? "<html><title>会社</title>"
                                                     "<body>TEL 078-000-0000</body></html>"
                                                   : ""}});
        }
        // The address needs the port of the running fake server, which is why the CSV is built
        // here and is not a constant.
        csv += "遅いサイトの会社" + std::to_string(i) + ",http://" + host + ":" +
               std::to_string(fakes.port()) + "/\n";
    }
    fakes.script(answers);

    kovanta::testing::TempFolder folder;
    itest::ServerProcess server(
        {folder.path(), {}, {{"WORKER_ENABLED", "true"}, {"WORKER_INTERVAL", "0.2"}}, true});
    std::vector<std::string> ids;
    {
        // The inner block destroys the seeder before the first request is timed. The 20 companies
        // are the ones the PATCH requests take in turn.
        itest::Seed seed(folder.path() / "kovanta.db");
        for (int i = 0; i < 20; ++i) ids.push_back(seed.company("既存の会社" + std::to_string(i)));
    }
    auto client = server.client();
    client->set_tcp_nodelay(true);      // else the body waits for the delayed acknowledgement
    patch_latencies(*client, ids, 20);  // warm-up
    // Has to run before the job is posted, since this phase is the baseline without work for the
    // worker.
    const auto idle = patch_latencies(*client, ids, requests);

    httplib::MultipartFormDataItems form = {{"file", csv, "slow.csv", "text/csv"},
                                            {"ai", "false", "", ""}};
    const auto job = client->Post("/api/jobs/csv", form);
    if (!job || job->status != 200) {
        std::fprintf(stderr, "job not registered\n");
        return 1;
    }
    const std::string job_id = json::parse(job->body)["id"];
    // Watches the job through a separate read-only connection, so polling adds no HTTP requests to
    // the server being measured.
    SQLite::Database db((folder.path() / "kovanta.db").string(), SQLite::OPEN_READONLY);
    const auto status = [&] {
        // A new statement for each call reads the current row, and its destruction ends the read,
        // so none stays open during the timed phase.
        SQLite::Statement query(db, "SELECT status FROM jobs WHERE id = ?");
        query.bind(1, job_id);
        query.executeStep();
        return query.getColumn(0).getString();
    };
    while (status() == "待機中") std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Starts only once the job has left the waiting state; earlier requests would still measure an
    // idle worker.
    const auto busy = patch_latencies(*client, ids, requests);
    // Shows whether the job outlasted the phase. If it had already ended, part of the busy figures
    // were taken with the worker idle.
    const std::string after = status();

    std::printf("PATCH /api/companies/{id}, %d requests per phase (ms)\n", requests);
    std::printf("worker idle         p50 %6.2f   p99 %6.2f\n", percentile(idle, 0.5),
                percentile(idle, 0.99));
    // The ratio compares the slow ends of both phases: 6 ms busy against 4 ms idle prints 1.50.
    std::printf("job reading sites   p50 %6.2f   p99 %6.2f   ratio p99 %.2f (job %s at the end)\n",
                percentile(busy, 0.5), percentile(busy, 0.99),
                percentile(busy, 0.99) / percentile(idle, 0.99), after.c_str());
    return 0;
}
