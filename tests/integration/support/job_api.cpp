/*
 * Drives jobs through the server's HTTP API while the services and sites they need are played by
 * the fakes process. worker_options() points the server at the fakes, prepare_generation() stores
 * the settings, and slow_csv_job() scripts the site answers before it uploads the list. The id it
 * returns goes to finished_job(), which polls the snapshot. JSON requests pass through call(),
 * which records a wrong status as a test failure and still returns the body.
 */
#include "support/job_api.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/api_requests.hpp"

namespace itest {

using nlohmann::json;

std::filesystem::path job_fixture_sites() {
    return std::filesystem::path(KOVANTA_SOURCE_DIR) / "tests" / "fixtures" / "sites";
}

// These entries are applied after ServerProcess's own defaults, so WORKER_ENABLED "true" replaces
// the "false" set there.
ServerOptions worker_options(const std::filesystem::path& data, const fakes::FakesProcess& fakes) {
    return {data,
            {},
            {{"WORKER_ENABLED", "true"},
             {"WORKER_INTERVAL", "0.2"},
             {"KOVANTA_SERPER_URL", fakes.base_url()},
             {"KOVANTA_GEMINI_URL", fakes.base_url()},
             {"KOVANTA_NTA_URL", fakes.base_url()},
             {"KOVANTA_ALLOW_INTERNAL_SITES", "1"}},
            true};
}

json call(httplib::Client& client, const std::string& method, const std::string& path,
          const json& body, int expected) {
    const auto res = request(client, method, path, body);
    EXPECT_TRUE(res) << method << " " << path;
    if (!res) return json();
    // The raw body goes into the failure message, which is why this uses request() and not send(),
    // whose Answer keeps only the parsed form.
    EXPECT_EQ(res->status, expected) << method << " " << path << ": " << res->body;
    return json::parse(res->body, nullptr, false);
}

json finished_job(httplib::Client& client, const std::string& id, std::chrono::seconds wait) {
    // Starts as an object because value() below throws on a null; an id that is never listed
    // returns as {}.
    json job = json::object();
    // Ten passes per second of `wait`: 60 s gives 600 passes of 100 ms. The time the requests take
    // comes on top, so the real limit is somewhat longer.
    for (int i = 0; i < wait.count() * 10; ++i) {
        const auto snapshot = call(client, "GET", "/api/bootstrap");
        for (const auto& j : snapshot["jobs"]) {
            if (j["id"] == id) job = j;
        }
        // A missing finishedAt reads as empty, so a job not listed yet keeps the loop going.
        if (!job.value("finishedAt", "").empty()) return job;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return job;
}

void prepare_generation(httplib::Client& client) {
    call(client, "PUT", "/api/settings/company",
         {{"name", "株式会社サンプル会計"},
          {"address", "兵庫県神戸市中央区"},
          {"phone", "078-000-0000"},
          {"email", "info@sample-kaikei.example"},
          {"userName", "山田"},
          {"setupDone", true}});
    // The reply carries the result of the key check, so a server whose Gemini URL is not at the
    // fakes would fail here and not later in a job.
    EXPECT_EQ(
        call(client, "PUT", "/api/credentials/gemini", {{"value", "test-gemini-key"}})["status"],
        "接続OK");
    call(client, "POST", "/api/profiles",
         {{"name", "記帳代行"}, {"serviceName", "クラウド記帳代行"}, {"target", "中小企業"}});
}

std::string slow_csv_job(const fakes::FakesProcess& fakes, httplib::Client& client,
                         const SlowSites& sites) {
    json answers = json::array();
    std::string csv = "企業名,ホームページ\n";
    for (int i = 0; i < sites.count; ++i) {
        const std::string host = "slow" + std::to_string(i) + ".localhost";
        // Two entries per site, so the default 6 sites script 12 answers, each with its own delay.
        for (const char* path : {"/", "/robots.txt"}) {
            answers.push_back({{"path", path},
                               {"host", host},
                               {"delay_ms", sites.delay_ms},
                               {"repeat", sites.repeat},
                               {"headers", {{"Content-Type", "text/html; charset=utf-8"}}},
                               {"body", "<html><body>会社 " + std::to_string(i) + " info@slow" +
                                            std::to_string(i) + ".example.jp</body></html>"}});
        }
        csv += "遅いサイトの会社" + std::to_string(i) + ",http://" + host + ":" +
               std::to_string(fakes.port()) + "/\n";
    }
    // Scripted before the upload, because a worker pass may fetch the sites as soon as the job
    // exists.
    fakes.script(answers);
    // The empty file name and content type make "ai" a plain form field beside the uploaded file.
    httplib::MultipartFormDataItems form = {{"file", csv, "slow.csv", "text/csv"},
                                            {"ai", sites.ai ? "true" : "false", "", ""}};
    const auto res = client.Post("/api/jobs/csv", form);
    EXPECT_TRUE(res && res->status == 200);
    return res ? json::parse(res->body, nullptr, false).value("id", "") : "";
}

}  // namespace itest
