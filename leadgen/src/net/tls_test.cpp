// HTTPS against a loopback server whose certificate comes from a throw-away CA: trusted only
// through SSL_CERT_FILE, never silently.
#include <gtest/gtest.h>

#include <string>

#include "fakes/fakes_process.hpp"
#include "fakes/test_ca.hpp"
#include "leadgen/log/logger.hpp"
#include "leadgen/net/request_with_retry.hpp"
#include "testing/log_capture.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_folder.hpp"

namespace leadgen {
namespace {

using kovanta::testing::ScopedEnv;

// The same server is called twice, first with its own CA trusted and then with a different one, so
// the certificate check alone decides the result.
TEST(Tls, ServerIsTrustedOnlyThroughSslCertFile) {
    kovanta::testing::TempFolder dir;
    const auto certs = fakes::make_test_certificates(dir / "ca");
    // A valid CA that did not sign the server's certificate.
    const auto stranger = fakes::make_test_certificates(dir / "other-ca");
    fakes::FakesProcess server(
        {.tls_cert = certs.server_cert, .tls_key = certs.server_key, .ca_file = certs.ca_cert});
    ASSERT_EQ(server.base_url().rfind("https://127.0.0.1:", 0), 0u);
    const std::string url = server.base_url() + "/test/echo";
    auto session = create_session(kApiUserAgent);
    // No retries, so a refused certificate shows after a single attempt and without a back-off.
    const RetrySettings once{.max_retries = 0, .timeout = 5};

    {
        ScopedEnv trust("SSL_CERT_FILE", certs.ca_cert.string());
        const auto response = request_with_retry(session, "GET", url, once);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 200);
    }
    {
        ScopedEnv trust("SSL_CERT_FILE", stranger.ca_cert.string());
        // Keeps certificates from a default folder out of the check.
        ScopedEnv no_dir("SSL_CERT_DIR", (dir / "empty").string());
        kovanta::testing::LogCapture log(get_logger("http"));
        // A new session has no open connection left from the first call, which could be reused
        // without a new handshake.
        auto fresh = create_session(kApiUserAgent);
        EXPECT_FALSE(request_with_retry(fresh, "GET", url, once));
        // The warning for the attempt and the closing give-up error. A failed certificate check
        // counts as a connection error, and 1/1 shows the single attempt.
        ASSERT_EQ(log.messages().size(), 2u);
        EXPECT_EQ(log.messages()[0],
                  "接続エラー (1/1): " + url + " - CURLE_PEER_FAILED_VERIFICATION");
    }
}

}  // namespace
}  // namespace leadgen
