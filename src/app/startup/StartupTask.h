#pragma once

// The start-up task the root gate waits for: the secure store checked, old logins moved out of
// the database, the auto-seeded PINs cleared once, the main profile made current and the
// settings row read (seeded when missing).

#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "data/database/AppDatabase.h"
#include "state/app/AppCells.h"
#include "state/cells/Cell.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

namespace tarvo {
class ProfileRepository;
}

namespace tarvo::app {

inline const QString kDefaultPinUnseedDoneKey = QStringLiteral("default_pin_unseed_done");

// The app's secure store; tests override it with a store on a fake backend.
extern const state::Provider<SerialSecureStorage> secureStorageProvider;

// The keyring is there but did not answer (locked, busy, refused): nothing is deleted and the
// start-up error screen offers Retry.
class SecureStoreNotAnswering : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Entries whose text cannot be what their key says (a playlist login that is not a login):
// the secure store's corrupt content. Other entries are not judged.
[[nodiscard]] QStringList undecodableSecureEntries(const QMap<QString, QString>& entries);

struct StartupDeps {
    db::AppDatabase& database;
    SerialSecureStorage store;
    Preferences& prefs;
    ProfileRepository& profiles;
    // True once the caller that owns the references above is gone: the task stops after the
    // wait it is in instead of touching them.
    std::function<bool()> cancelled{};
};

// Runs the task once; failures (other than the main-profile choice) reach the caller.
QCoro::Task<> runStartupTask(StartupDeps deps);

// Completes (true) or fails; runs again when invalidated (Retry) or when the database or the
// secure store cell changes.
extern const state::FutureProvider<bool> startupProvider;

// The failure comes from a database that another running copy of the app holds. Any other
// failure of the opening (a disk I/O error, an unreadable file) is shown with its own reason.
[[nodiscard]] bool pcDatabaseLockedError(const std::exception_ptr& failure);
// The start-up error screen's message for a failure and its text.
[[nodiscard]] QString startupErrorMessage(const std::exception_ptr& failure, const QString& errorText);

inline const QString kSplashSettingUp = QStringLiteral("Setting things up…");
inline const QString kDatabaseLockedMessage = QStringLiteral(
    "TarvoTV is already open, or an old copy did not close properly.\n\n"
    "Close the other TarvoTV window (or end the tarvotv process in your system monitor) or restart "
    "your computer, then choose Retry.");

} // namespace tarvo::app
