/*
 * Builds a two-level certificate chain in memory with OpenSSL and writes it out as PEM files. The
 * CA comes first, because the server certificate takes its issuer name, its key identifier and its
 * signature from it. Each certificate is filled in, given its extensions and signed last. Smart
 * pointers own the OpenSSL objects, so a failed check can throw from any step without leaking
 * them.
 */
#include "fakes/test_ca.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace fakes {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what + " failed");
}

KeyPtr new_key() {
    KeyPtr key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "key generation");
    return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context tells the extension parser where to look: "hash" is computed from the subject's
    // public key, and "keyid" is copied from the issuer. The key must therefore be set on the
    // certificate before extensions are added.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    check(ext != nullptr, "certificate extension");
    // X509_add_ext stores a copy, so the extension is still owned here; it is freed before the
    // check, which may throw.
    const int added = X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    check(added == 1, "adding an extension");
}

// A certificate for `key` named `common_name`; self-signed when `issuer` is null.
CertPtr new_cert(EVP_PKEY* key, const char* common_name, long serial, X509* issuer) {
    CertPtr cert(X509_new(), X509_free);
    check(cert != nullptr, "X509_new");
    // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Kovanta tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    // A verifier links a certificate to its CA by this name, so it has to equal the issuer's
    // subject.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    return cert;
}

// Either pointer may be null and is then skipped, so one helper writes both certificate and key
// files.
void write_pem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    BioPtr bio(BIO_new_file(path.string().c_str(), "w"), BIO_free);
    check(bio != nullptr, "opening an output file");
    if (cert) check(PEM_write_bio_X509(bio.get(), cert) == 1, "writing a certificate");
    if (key) {
        check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
              "writing a key");
    }
}

}  // namespace

TestCertificates make_test_certificates(const std::filesystem::path& dir,
                                        const std::vector<std::string>& dns_names) {
    std::filesystem::create_directories(dir);

    KeyPtr ca_key = new_key();
    CertPtr ca = new_cert(ca_key.get(), "Kovanta Test CA", 1, nullptr);
    add_extension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    add_extension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Has to be in place before the server certificate is made, whose authority key identifier is
    // read from it.
    add_extension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    // The signature covers the extensions, so nothing may be added after it. X509_sign returns the
    // signature length, hence the test for more than zero instead of for 1.
    check(X509_sign(ca.get(), ca_key.get(), EVP_sha256()) > 0, "signing the CA");

    KeyPtr server_key = new_key();
    // With an empty list the common name is "localhost", while the alternative names hold only the
    // IP address.
    const std::string first_name = dns_names.empty() ? "localhost" : dns_names.front();
    CertPtr server = new_cert(server_key.get(), first_name.c_str(), 2, ca.get());
    std::string alt_names = "IP:127.0.0.1";
    for (const auto& name : dns_names) alt_names += ",DNS:" + name;
    add_extension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    add_extension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
    add_extension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    add_extension(server.get(), ca.get(), NID_subject_alt_name, alt_names);
    // "always" turns a CA without a key identifier into an error instead of leaving the field out.
    add_extension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    check(X509_sign(server.get(), ca_key.get(), EVP_sha256()) > 0, "signing the server cert");

    TestCertificates out{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
    // The CA's private key is not written; it is gone on return, so no further certificate can be
    // issued under this CA.
    write_pem(out.ca_cert, ca.get(), nullptr);
    write_pem(out.server_cert, server.get(), nullptr);
    write_pem(out.server_key, nullptr, server_key.get());
    return out;
}

}  // namespace fakes
