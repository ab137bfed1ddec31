// A build without test hooks, whatever the environment says: no page script, the built-in update
// key and release server, no plain http for the outside services, and one line in the log.
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "app/entry/test_hooks_notice.hpp"
#include "leadgen/net/service_urls.hpp"
#include "platform/test_hooks.hpp"
#include "services/updates/update_settings.hpp"
#include "testing/log_capture.hpp"
#include "testing/scoped_env.hpp"

namespace {

using kovanta::testing::LogCapture;
using kovanta::testing::ScopedEnv;

// The variables hold usable values, so a lookup that still honoured one would change a result
// checked below.
TEST(TestHooksAbsent, EveryTestOnlyVariableIsIgnoredAndNamedOnce) {
    ScopedEnv env;
    env.set("KOVANTA_SHELL_TEST_SCRIPT", "return document.cookie;");
    env.set("KOVANTA_UPDATE_PUBLIC_KEY", "c29tZW9uZSBlbHNlJ3Mga2V5");
    env.set("KOVANTA_RELEASE_URL", "http://attacker.example");
    env.set("KOVANTA_GEMINI_URL", "http://127.0.0.1:9/");
    // The scheme is in capitals so that a check for plain http that minds letter case would let
    // this address through; the built-in OAuth address is expected all the same.
    env.set("KOVANTA_GOOGLE_OAUTH_URL", "HTTP://collector.example");
    env.set("KOVANTA_MS_GRAPH_URL", "https://graph.example.jp");  // https stays allowed

    EXPECT_FALSE(platform::test_hooks_built());
    EXPECT_EQ(platform::test_hook("KOVANTA_SHELL_TEST_SCRIPT"), std::nullopt);
    const auto settings = shell::update_settings_from_environment("1.0.0");
    // These literals have to match the key and release address the test build is configured with.
    EXPECT_EQ(settings.public_key, "built-in key");
    EXPECT_EQ(settings.release_url, "https://releases.example.jp");
    EXPECT_FALSE(settings.plain_http_allowed);
    EXPECT_EQ(leadgen::gemini_base_url(), "https://generativelanguage.googleapis.com");
    EXPECT_EQ(leadgen::google_oauth_base_url(), "https://oauth2.googleapis.com");
    EXPECT_EQ(leadgen::ms_graph_base_url(), "https://graph.example.jp");

    // Capturing starts after the lookups above, which leaves the notice alone to be compared. The
    // expected vector has one element, so a second message fails, as does a changed order of names
    // or a mention of the accepted https variable.
    const LogCapture log(spdlog::default_logger());
    kovanta::log_ignored_test_hooks();
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{
                  "テスト用の環境変数はこのビルドでは使われません: KOVANTA_SHELL_TEST_SCRIPT, "
                  "KOVANTA_UPDATE_PUBLIC_KEY, KOVANTA_RELEASE_URL, KOVANTA_GEMINI_URL, "
                  "KOVANTA_GOOGLE_OAUTH_URL"});
}

TEST(TestHooksAbsent, EmptyVariablesLogNothing) {
    ScopedEnv env;
    // Looping over the platform's own list brings a newly added variable into this test without an
    // edit here. Set but empty has to count as not set.
    for (const auto& name : platform::kTestHookVariables) env.set(name, "");
    const LogCapture log(spdlog::default_logger());
    kovanta::log_ignored_test_hooks();
    EXPECT_TRUE(log.messages().empty());
}

}  // namespace
