#pragma once

#include "core/AsyncWait.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tarvo {

// A failure of the platform's credential store, handed unchanged to the one caller.
class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No credential store answers (no keyring on this desktop). Secrets are then not kept at all:
// never in a plain file.
class SecureStoreUnavailable : public SecureStoreError {
public:
    using SecureStoreError::SecureStoreError;
};

// Where secrets really live. Every call may throw SecureStoreError.
class SecureBackend {
public:
    virtual ~SecureBackend() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    virtual QCoro::Task<QMap<QString, QString>> readAll() = 0;
    virtual QCoro::Task<> deleteAll() = 0;
};

// The desktop's keyring through QtKeychain (Secret Service, KWallet, Windows Credential
// Manager, macOS Keychain). Without one every call throws SecureStoreUnavailable; QtKeychain's
// plain-text fallback stays off.
class KeychainSecureBackend final : public SecureBackend {
public:
    explicit KeychainSecureBackend(QString service = QStringLiteral("TarvoTV"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<QMap<QString, QString>> readAll() override;
    QCoro::Task<> deleteAll() override;

    // Keyrings cannot list their entries, so the names of ours are kept (in the keyring too)
    // under this key.
    static inline const QString kIndexKey = QStringLiteral("tarvotv_key_index");

private:
    QCoro::Task<QStringList> keys();
    QCoro::Task<> setKeys(QStringList keys);
    QString m_service;
};

// Secrets in memory only (tests, and tools that must not touch the keyring).
class MemorySecureBackend final : public SecureBackend {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<QMap<QString, QString>> readAll() override;
    QCoro::Task<> deleteAll() override;

    [[nodiscard]] const QMap<QString, QString>& values() const { return m_values; }

private:
    QMap<QString, QString> m_values;
};

// The secure store of the app. Calls never overlap: a read that runs while a write of the
// same key is still out, or two racing writes, would lose data. Every call of every instance
// goes through one queue, in the order the calls were made; an error reaches only its caller.
class SerialSecureStorage {
public:
    // nullptr: the process-wide backend (see setDefaultBackend).
    explicit SerialSecureStorage(std::shared_ptr<SecureBackend> backend = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key) const;
    QCoro::Task<> write(QString key, QString value) const;
    QCoro::Task<> remove(QString key) const;
    QCoro::Task<QMap<QString, QString>> readAll() const;
    QCoro::Task<> deleteAll() const;

    // Answers whether a credential store takes secrets at all (a queued probe write and
    // delete). Callers that get false keep secrets nowhere and take their failure paths.
    QCoro::Task<bool> isAvailable() const;

    // The backend of instances made without one (default: the keyring).
    static void setDefaultBackend(std::shared_ptr<SecureBackend> backend);
    [[nodiscard]] static SerialQueue& queue();

private:
    [[nodiscard]] std::shared_ptr<SecureBackend> backend() const;
    std::shared_ptr<SecureBackend> m_backend;
};

// The process-wide store; code outside the state cells uses it directly.
extern const SerialSecureStorage appSecureStorage;

} // namespace tarvo
