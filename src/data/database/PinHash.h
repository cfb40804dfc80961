#pragma once

// Salted, iterated hashes of profile PINs: "pbkdf2$50000$<16 hex salt>$<64 hex key>"
// (PBKDF2-HMAC-SHA-256, one 32-byte block). Hashes of the older "salt:digest" form still verify;
// nothing writes that form any more. The PIN itself is never stored.

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

namespace tarvo {

class PinHash {
public:
    static constexpr int kIterations = 50000;

    // Trims the PIN, makes a new salt and derives the key. Runs on the calling thread (~50,000
    // HMAC rounds): use hashAsync from the main thread.
    [[nodiscard]] static QString hash(const QString& pin);
    // Whether the PIN (trimmed) matches the stored hash; malformed hashes give false.
    [[nodiscard]] static bool verify(const std::optional<QString>& stored, const QString& pin);

    // The same two on a short-lived worker thread; the awaiting coroutine resumes on its own thread.
    [[nodiscard]] static QCoro::Task<QString> hashAsync(QString pin);
    [[nodiscard]] static QCoro::Task<bool> verifyAsync(std::optional<QString> stored, QString pin);

    // Building blocks, public for tests.
    [[nodiscard]] static QString pbkdf2Hex(const QString& password, const QString& salt, int iterations);
    [[nodiscard]] static QString generateSalt();
    [[nodiscard]] static QString legacyFnv1a(const QString& text);
    [[nodiscard]] static QString toHex(const QByteArray& bytes);
};

// Worker entry of a PIN check: {"stored": hash, "pin": entered PIN (empty when missing)}.
[[nodiscard]] bool verifyPinIsolate(const QVariantMap& message);

} // namespace tarvo
