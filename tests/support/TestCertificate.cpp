/*
 * Builds a self-signed P-256 certificate with OpenSSL on the first call of get(); later calls
 * return the same object. make() fills in the fields, adds the extensions, signs, and then encodes
 * certificate and key as PEM next to the raw handles. Failed key generation, extension parsing or
 * signing throws.
 */
#include "support/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace tarvo::test {

namespace {
QByteArray toPem(auto writer) {
    BIO* bio = BIO_new(BIO_s_mem());
    writer(bio);
    char* data = nullptr;
    // The pointer leads into memory the BIO owns, so the bytes are copied into `out` before the
    // BIO is freed.
    const long len = BIO_get_mem_data(bio, &data);
    QByteArray out(data, int(len));
    BIO_free(bio);
    return out;
}

void addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are the same certificate here, as it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("test certificate: bad extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

TestCertificate make() {
    TestCertificate tc;
    tc.key = EVP_EC_gen("P-256");
    if (!tc.key) throw std::runtime_error("test certificate: key generation failed");
    tc.cert = X509_new();
    // X.509 counts versions from zero: 2 means v3, the version that carries extensions.
    X509_set_version(tc.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(tc.cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(tc.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(tc.cert), 7L * 24 * 3600);
    X509_set_pubkey(tc.cert, tc.key);
    X509_NAME* name = X509_get_subject_name(tc.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(tc.cert, name);
    addExtension(tc.cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(tc.cert, NID_basic_constraints, "critical,CA:TRUE");
    // The signature covers the fields and extensions set above, so it comes after them.
    if (X509_sign(tc.cert, tc.key, EVP_sha256()) == 0) throw std::runtime_error("test certificate: signing failed");
    tc.certPem = toPem([&](BIO* b) { PEM_write_bio_X509(b, tc.cert); });
    tc.keyPem = toPem([&](BIO* b) { PEM_write_bio_PrivateKey(b, tc.key, nullptr, nullptr, 0, nullptr, nullptr); });
    return tc;
}
} // namespace

const TestCertificate& TestCertificate::get() {
    static const TestCertificate instance = make();
    return instance;
}

} // namespace tarvo::test
