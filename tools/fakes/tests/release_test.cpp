/*
 * Checks the update offer and the download of the release routes. The offer answers 200 with
 * details, 204 when there is nothing to offer and 400 for a version it cannot read. Both routes
 * depend on the release section passed to set_config, so each test first makes a request without
 * it.
 */
#include <string>

#include "double_test.hpp"

namespace fakes::testing {
namespace {

using ReleaseTest = DoubleTest;

TEST_F(ReleaseTest, OffersOnlyANewerReleaseForAListedPlatform) {
    EXPECT_EQ(get("/api/updates/windows/x86_64/1.0.0").status, 204) << "nothing configured";

    fakes_.set_config({{"release",
                        {{"version", "1.1.0"},
                         {"notes", "不具合の修正"},
                         {"pub_date", "2026-02-01T09:00:00Z"},
                         {"platforms",
                          {{"windows-x86_64",
                            {{"url", "http://127.0.0.1:1/kovanta_1.1.0_x64-setup.exe"},
                             {"signature", "c2ln"}}}}}}}});
    // The offer is 1.1.0. A leading v is accepted, a beta of 1.1.0 counts as older than 1.1.0, and
    // 1.10.0 is newer because 10 is above 1. Linux gets 204 because the config lists
    // windows-x86_64 alone.
    struct Case {
        const char* target;
        int status;
    } const cases[] = {
        {"/api/updates/windows/x86_64/1.0.0", 200},
        {"/api/updates/windows/x86_64/v1.0.9", 200},
        {"/api/updates/windows/x86_64/1.1.0-beta.2", 200},
        {"/api/updates/windows/x86_64/1.1.0", 204},
        {"/api/updates/windows/x86_64/1.10.0", 204},
        {"/api/updates/linux/x86_64/1.0.0", 204},
        {"/api/updates/windows/x86_64/latest", 400},
    };
    for (const auto& c : cases) EXPECT_EQ(get(c.target).status, c.status) << c.target;

    // The platform's url and signature move to the top level of the answer, and the platforms map
    // is not sent.
    EXPECT_EQ(get("/api/updates/windows/x86_64/1.0.0").json(),
              nlohmann::json({{"version", "1.1.0"},
                              {"notes", "不具合の修正"},
                              {"pub_date", "2026-02-01T09:00:00Z"},
                              {"url", "http://127.0.0.1:1/kovanta_1.1.0_x64-setup.exe"},
                              {"signature", "c2ln"}}));
}

TEST_F(ReleaseTest, ServesTheUpdateFileWholeOrCutShort) {
    EXPECT_EQ(get("/releases/u.tar.gz").status, 404) << "nothing configured";
    const std::string payload(5000, 'p');
    fakes_.set_config({{"release", {{"payload", payload}}}});
    const auto whole = get("/releases/u.tar.gz");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, payload);
    EXPECT_EQ(whole.header("Content-Length"), "5000");

    fakes_.set_config({{"release", {{"truncate_after", 1000}}}});
    // Status 0 stands for no usable response, so a file cut short cannot pass for a whole one.
    EXPECT_EQ(get("/releases/u.tar.gz").status, 0) << "the client sees a broken answer";
}

}  // namespace
}  // namespace fakes::testing
