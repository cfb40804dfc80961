/*
 * Turns a PIN into a self-describing text hash and checks an entered PIN against one. A new hash
 * carries its iteration count, salt and key, so a check repeats the derivation with the stored
 * count and not with the current constant. verify tells the two stored forms apart by their
 * prefix. The async variants run the same synchronous code on Qt's thread pool, with the arguments
 * captured by value.
 */
#include "data/database/PinHash.h"

#include "core/utils/Clock.h"

#include <QStringList>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdint>

namespace tarvo {

namespace {

// Whole-length comparison whose time does not depend on where the texts differ.
bool sameText(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // CRYPTO_memcmp reads the same number of bytes from both sides, so unequal lengths have to be
    // turned away first.
    if (x.size() != y.size() || a.size() != b.size()) return false;
    return CRYPTO_memcmp(x.constData(), y.constData(), static_cast<size_t>(x.size())) == 0;
}

} // namespace

QString PinHash::toHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

QString PinHash::pbkdf2Hex(const QString& password, const QString& salt, int iterations) {
    const QByteArray pass = password.toUtf8();
    const QByteArray saltBytes = salt.toUtf8();
    QByteArray out(32, '\0');
    // The salt's hex text itself is the PBKDF2 salt, not the bytes it spells; decoding it first
    // would change every derived key.
    const int ok = PKCS5_PBKDF2_HMAC(pass.constData(), static_cast<int>(pass.size()),
                                     reinterpret_cast<const unsigned char*>(saltBytes.constData()),
                                     static_cast<int>(saltBytes.size()), iterations, EVP_sha256(),
                                     static_cast<int>(out.size()), reinterpret_cast<unsigned char*>(out.data()));
    if (ok != 1) return {};
    return toHex(out);
}

QString PinHash::legacyFnv1a(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // All eight passes continue one running state and mix in the pass number, so this is not plain
    // FNV-1a. Stored "salt:digest" hashes verify only while this stays exactly as it is.
    for (std::uint64_t pass = 0; pass < 8; ++pass) {
        for (const char ch : bytes) {
            h ^= static_cast<std::uint8_t>(ch);
            h *= 0x100000001b3ULL;
        }
        h ^= pass;
    }
    return QStringLiteral("%1").arg(static_cast<qulonglong>(h), 16, 16, QLatin1Char('0'));
}

QString PinHash::generateSalt() {
    const qint64 micros = Clock::instance().nowMs() * 1000;
    const QString seed = QString::number(micros) + QLatin1Char('-') +
                         QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The digest already has 16 digits, so the padding and the cut leave it unchanged.
    return legacyFnv1a(seed).rightJustified(16, QLatin1Char('0')).left(16);
}

QString PinHash::hash(const QString& pin) {
    const QString trimmed = pin.trimmed();
    const QString salt = generateSalt();
    // Salt and key are hex and cannot contain "$", so verify gets exactly four parts when it
    // splits.
    return QStringLiteral("pbkdf2$%1$%2$%3").arg(kIterations).arg(salt, pbkdf2Hex(trimmed, salt, kIterations));
}

bool PinHash::verify(const std::optional<QString>& stored, const QString& pin) {
    if (!stored || stored->isEmpty()) return false;
    const QString entered = pin.trimmed();
    if (stored->startsWith(QStringLiteral("pbkdf2$"))) {
        const QStringList parts = stored->split(QLatin1Char('$'));
        if (parts.size() != 4) return false;
        bool ok = false;
        const int iterations = parts[1].toInt(&ok, 10);
        if (!ok || iterations <= 0) return false;
        const QString derived = pbkdf2Hex(entered, parts[2], iterations);
        if (derived.size() != parts[3].size()) return false;
        return sameText(derived, parts[3]);
    }
    const auto colon = stored->indexOf(QLatin1Char(':'));
    // Refuses a missing colon (-1) and an empty salt (0).
    if (colon <= 0) return false;
    const QString salt = stored->left(colon);
    const QString digest = stored->mid(colon + 1);
    // The digest covers salt and PIN joined by "|", although the stored form uses ":": salt "ab"
    // with PIN 1234 hashes "ab|1234".
    const QString expected = legacyFnv1a(salt + QLatin1Char('|') + entered);
    if (expected.size() != digest.size()) return false;
    return sameText(expected, digest);
}

// The futures are named locals: g++ 12 mishandles temporaries that live across a co_await.
QCoro::Task<QString> PinHash::hashAsync(QString pin) {
    QFuture<QString> future = QtConcurrent::run([pin] { return hash(pin); });
    co_return co_await future;
}

QCoro::Task<bool> PinHash::verifyAsync(std::optional<QString> stored, QString pin) {
    QVariantMap message;
    // A missing hash is left out of the map, which verifyPinIsolate turns back into nullopt, and
    // verify then gives false.
    if (stored) message.insert(QStringLiteral("stored"), *stored);
    message.insert(QStringLiteral("pin"), pin);
    QFuture<bool> future = QtConcurrent::run([message] { return verifyPinIsolate(message); });
    co_return co_await future;
}

bool verifyPinIsolate(const QVariantMap& message) {
    const QVariant stored = message.value(QStringLiteral("stored"));
    const std::optional<QString> hash = stored.isValid() && !stored.isNull() ? std::optional<QString>(stored.toString())
                                                                             : std::nullopt;
    return PinHash::verify(hash, message.value(QStringLiteral("pin")).toString());
}

} // namespace tarvo
