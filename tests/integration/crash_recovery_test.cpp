// The server killed with SIGKILL at random moments while a collection job with generation runs
// and the user keeps changing companies: after every restart the database is intact, no company
// is stored twice, no change the server confirmed is lost, and in the end the job finishes.
// KOVANTA_CRASH_ROUNDS sets the number of kills (100); the seed is printed so a failure repeats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "support/job_api.hpp"
#include "support/seed.hpp"
#include "testing/temp_folder.hpp"

namespace itest {
namespace {

using kovanta::testing::TempFolder;
using nlohmann::json;

int rounds() {
    const char* value = std::getenv("KOVANTA_CRASH_ROUNDS");
    return value != nullptr ? std::atoi(value) : 100;
}

// Changes one stored company as a user would; returns its id and the tags the server confirmed,
// or nothing when the server did not confirm (the kill may come at any moment).
std::optional<std::pair<std::string, std::string>> change_a_company(httplib::Client& client,
                                                                    std::mt19937& random,
                                                                    int round) {
    const auto snapshot = client.Get("/api/bootstrap");
    if (!snapshot || snapshot->status != 200) return std::nullopt;
    const auto companies = json::parse(snapshot->body)["companies"];
    if (companies.empty()) return std::nullopt;
    const std::string id = companies[random() % companies.size()]["id"];
    const std::string tag = "変更" + std::to_string(round);
    const auto res = client.Patch("/api/companies/" + id,
                                  json{{"tags", {tag}}, {"owner", tag}}.dump(), "application/json");
    if (!res || res->status != 200) return std::nullopt;
    return std::make_pair(id, tag);
}

TEST(CrashRecovery, RandomKillsLoseNothingTheServerConfirmed) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    constexpr int kSites = 30;  // about two and a half seconds each (a page, its pause, the model)
    fakes::FakesProcess fakes;
    fakes.set_config({{"gemini", {{"delay_ms", 150}}}});
    TempFolder folder;
    std::string job_id;
    std::map<std::string, std::string> confirmed;  // company id → tag the server confirmed last
    int kills = 0;
    int changes = 0;

    for (int round = 0; round < rounds(); ++round) {
        {
            ServerProcess server(worker_options(folder.path(), fakes));
            auto client = server.client();
            if (job_id.empty()) {
                prepare_generation(*client);
                job_id = slow_csv_job(fakes, *client,
                                      {.count = kSites, .delay_ms = 60, .repeat = 400, .ai = true});
            }
            // Most kills come within a lead; some rounds are long enough to finish one or two.
            const auto lifetime =
                random() % 10 < 7 ? 200 + random() % 1300 : 2500 + random() % 2500;
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetime);
            while (std::chrono::steady_clock::now() < until) {
                if (auto changed = change_a_company(*client, random, round)) {
                    confirmed[changed->first] = changed->second;
                    ++changes;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 150));
            }
            server.process().kill_now(SIGKILL);
            server.process().wait_exit(std::chrono::seconds(5));
            ++kills;
        }
        Seed seed_db(folder.path() / "kovanta.db");
        ASSERT_EQ(seed_db.text("PRAGMA integrity_check"), "ok") << "after kill " << kills;
        ASSERT_EQ(seed_db.count("SELECT count(*) - count(DISTINCT lead_key) FROM companies"), 0)
            << "after kill " << kills;
        for (const auto& [id, tag] : confirmed) {
            ASSERT_EQ(seed_db.text("SELECT owner FROM companies WHERE id = ?", id), tag)
                << "after kill " << kills;
        }
    }

    ServerProcess server(worker_options(folder.path(), fakes));
    auto client = server.client();
    const auto done = finished_job(*client, job_id, std::chrono::seconds(180));
    EXPECT_EQ(done["status"], "完了") << done;
    EXPECT_EQ(done["found"], kSites);
    Seed seed_db(folder.path() / "kovanta.db");
    EXPECT_EQ(seed_db.count("SELECT count(*) FROM companies"), kSites);
    EXPECT_EQ(seed_db.count("SELECT count(*) FROM companies WHERE analysis IS NULL"), 0);
    for (const auto& [id, tag] : confirmed) {
        EXPECT_EQ(seed_db.text("SELECT owner FROM companies WHERE id = ?", id), tag);
        EXPECT_EQ(seed_db.text("SELECT tags FROM companies WHERE id = ?", id),
                  json::array({tag}).dump());
    }
    std::cout << "crash test: seed " << seed << ", " << kills << " kills, " << changes
              << " confirmed changes, " << confirmed.size() << " companies changed, job "
              << done.value("status", "") << " with " << done.value("found", 0) << " found\n";
}

}  // namespace
}  // namespace itest
