#pragma once

#include <QByteArray>

// OpenSSL types, kept out of test headers.
typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace tarvo::test {

// A self-signed certificate for 127.0.0.1 and localhost, made once per test process.
struct TestCertificate {
    X509* cert{nullptr};
    EVP_PKEY* key{nullptr};
    QByteArray certPem;
    QByteArray keyPem;

    static const TestCertificate& get();
};

} // namespace tarvo::test
