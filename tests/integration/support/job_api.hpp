#pragma once
// Test support for jobs over HTTP: a server with its worker running against kovanta-fakes, JSON
// calls with their expected status, and the steps most job tests share.
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "fakes/fakes_process.hpp"
#include "support/server_process.hpp"

namespace itest {

// The fixture web sites that kovanta-fakes serves.
std::filesystem::path job_fixture_sites();

// The worker on (a pass every 0.2 s), the paid services at `fakes`, loopback sites allowed.
ServerOptions worker_options(const std::filesystem::path& data, const fakes::FakesProcess& fakes);

// Sends `body` as JSON (GET sends none), expects `expected` and returns the parsed answer
// (discarded JSON when it is not JSON, null when nothing came back).
nlohmann::json call(httplib::Client& client, const std::string& method, const std::string& path,
                    const nlohmann::json& body = nlohmann::json::object(), int expected = 200);

// The job from the snapshot once its run has ended (a stop request marks it stopped at once; the
// run ends at its next check), or the last seen state after `wait`.
nlohmann::json finished_job(httplib::Client& client, const std::string& id,
                            std::chrono::seconds wait = std::chrono::seconds(60));

// Company information, a Gemini key tested against the double and one proposal profile: what a
// job needs to have drafts written.
void prepare_generation(httplib::Client& client);

struct SlowSites {
    int count = 6;
    int delay_ms = 400;  // for the page and its robots.txt each
    int repeat = 5;      // answers scripted per page
    bool ai = false;
};

// Registers a CSV job over `sites.count` companies whose sites (one host each) answer slowly;
// returns the job's id.
std::string slow_csv_job(const fakes::FakesProcess& fakes, httplib::Client& client,
                         const SlowSites& sites);

}  // namespace itest
