#pragma once
// Test support: a throw-away certificate authority and one server certificate signed by it, for
// tests that serve TLS on loopback (kovanta-fakes --tls-cert/--tls-key, mail servers) and trust it
// through SSL_CERT_FILE. Keys are fresh EC P-256 keys; certificates are valid from an hour ago for
// 30 days. Never use outside tests.
#include <filesystem>
#include <string>
#include <vector>

namespace fakes {

struct TestCertificates {
    std::filesystem::path ca_cert;      // PEM, the CA to trust
    std::filesystem::path server_cert;  // PEM, issued to `dns_names` and IP 127.0.0.1
    std::filesystem::path server_key;   // PEM, unencrypted
};

// Writes ca.pem, server.pem and server.key into `dir` (created when missing).
// Throws std::runtime_error when OpenSSL fails or a file cannot be written.
TestCertificates make_test_certificates(const std::filesystem::path& dir,
                                        const std::vector<std::string>& dns_names = {"localhost"});

}  // namespace fakes
