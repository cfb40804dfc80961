#pragma once

#include "core/SecureStorage.h"

#include <QProcessEnvironment>

namespace tarvo::app {

// Whether the desktop's keyring can be reached as it is. On Linux the keyring (Secret Service)
// lives on the session bus; without one, the keychain library starts a bus and a keyring of its
// own, whose first-use prompt opens on a display nobody may be looking at (a virtual screen),
// and every secure-store call then waits on that prompt for good.
[[nodiscard]] bool keyringReachable(const QProcessEnvironment& env);

// The store of a desktop without a reachable keyring: every call fails at once as "no keyring",
// so callers take their no-keyring paths instead of waiting.
class NoKeyringBackend final : public SecureBackend {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<QMap<QString, QString>> readAll() override;
    QCoro::Task<> deleteAll() override;
};

// Makes the no-keyring store the process default when the keyring cannot be reached; logs the
// choice. Returns whether the keyring is used.
bool chooseSecureBackend(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

} // namespace tarvo::app
