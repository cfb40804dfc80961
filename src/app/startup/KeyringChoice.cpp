/*
 * Decides from the process environment whether the desktop keyring can be used and, when it
 * cannot, installs a store whose operations all throw. chooseSecureBackend asks keyringReachable,
 * swaps the default backend only on a negative answer, and logs the result either way.
 */
#include "KeyringChoice.h"

#include "core/utils/Log.h"

#include <QFileInfo>

namespace tarvo::app {

namespace {
// Called inside coroutine bodies, so the exception is held in the returned task and surfaces where
// that task is awaited.
[[noreturn]] void noKeyring() { throw SecureStoreUnavailable("no session bus, so no keyring can be reached"); }
} // namespace

bool keyringReachable(const QProcessEnvironment& env) {
#if defined(Q_OS_LINUX)
    if (!env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty()) return true;
    // Without the variable the bus library still finds a per-user bus at $XDG_RUNTIME_DIR/bus.
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
#else
    Q_UNUSED(env);
    return true;
#endif
}

QCoro::Task<std::optional<QString>> NoKeyringBackend::read(QString) {
    noKeyring();
    // Not reached, but the co_return makes this function a coroutine; without it the throw would
    // leave the call itself.
    co_return std::nullopt;
}
QCoro::Task<> NoKeyringBackend::write(QString, QString) {
    noKeyring();
    co_return;
}
QCoro::Task<> NoKeyringBackend::remove(QString) {
    noKeyring();
    co_return;
}
QCoro::Task<QMap<QString, QString>> NoKeyringBackend::readAll() {
    noKeyring();
    co_return QMap<QString, QString>{};
}
QCoro::Task<> NoKeyringBackend::deleteAll() {
    noKeyring();
    co_return;
}

bool chooseSecureBackend(const QProcessEnvironment& env) {
    const bool reachable = keyringReachable(env);
    if (!reachable) SerialSecureStorage::setDefaultBackend(std::make_shared<NoKeyringBackend>());
    log::line(u"APP", {{u"keyring", reachable ? QStringLiteral("system") : QStringLiteral("none")}});
    return reachable;
}

} // namespace tarvo::app
