/*
 * Runs the start-up work in a fixed order: check the credential store, move logins if it exists,
 * clear auto-seeded PINs once, choose the main profile, then read the settings. startupProvider
 * collects the dependencies and awaits runStartupTask; startupErrorMessage words a failure for the
 * user. After each wait that is followed by more use of the dependencies, the task asks whether it
 * was cancelled and, if so, ends without an exception.
 */
#include "StartupTask.h"

#include "MainProfile.h"

#include "core/utils/Log.h"
#include "data/repositories/MigrationService.h"
#include "data/repositories/PlaylistRepository.h"
#include "data/repositories/ProfileRepository.h"
#include "state/app/RepositoryCells.h"
#include "state/prefs/PrefHolders.h"

namespace tarvo::app {

namespace {

const QString kSecretPrefix = QStringLiteral("playlist_secret_");

QString describe(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Reads the whole store. A store that answers with content it cannot decode loses only the
// entries that do not decode; a store that does not answer keeps everything and fails start-up
// so the user can retry once the keyring is unlocked. No keyring at all: nothing to check.
// Answers whether a credential store is there.
QCoro::Task<bool> checkSecureStore(const SerialSecureStorage& store) {
    QMap<QString, QString> entries;
    try {
        QCoro::Task<QMap<QString, QString>> reading = store.readAll();
        entries = co_await std::move(reading);
    } catch (const SecureStoreUnavailable& e) {
        // A missing store is an ordinary result here, so it yields false instead of an exception.
        // Handlers are tried in order, which is why the specific one stands before std::exception.
        log::line(u"STARTUP", {{u"secure_store", QStringLiteral("none")}, {u"reason", describe(e)}});
        co_return false;
    } catch (const std::exception& e) {
        log::line(u"STARTUP", {{u"secure_store", QStringLiteral("not_answering")}, {u"reason", describe(e)}});
        throw SecureStoreNotAnswering("The system keyring did not answer (" + std::string(e.what()) +
                                      "). Unlock it, then choose Retry.");
    }
    const QStringList corrupt = undecodableSecureEntries(entries);
    for (const QString& key : corrupt) {
        log::line(u"STARTUP", {{u"secure_store", QStringLiteral("corrupt_entry")}, {u"key", key}});
        // Each removal has its own try block, so one that fails does not keep the remaining
        // corrupt entries from their turn.
        try {
            QCoro::Task<> removing = store.remove(key);
            co_await std::move(removing);
        } catch (const std::exception&) {
            // Left for the next start; the entry is unusable either way.
        }
    }
    co_return true;
}

} // namespace

QStringList undecodableSecureEntries(const QMap<QString, QString>& entries) {
    QStringList out;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        // Only keys with the login prefix are parsed: a value under "playlist_secret_7" that
        // fromJson rejects is listed, while an entry under another key is passed over.
        if (it.key().startsWith(kSecretPrefix) && !XtreamCreds::fromJson(it.value())) out << it.key();
    }
    return out;
}

QCoro::Task<> runStartupTask(StartupDeps deps) {
    // Capturing `deps` by reference holds across the waits because a coroutine's parameters live
    // in its frame. An empty `cancelled` means the task is never stopped.
    const auto stopped = [&deps] { return deps.cancelled && deps.cancelled(); };
    QCoro::Task<bool> checking = checkSecureStore(deps.store);
    const bool haveStore = co_await std::move(checking);
    if (stopped()) co_return;

    if (haveStore) {
        MigrationService migration(deps.database, deps.store);
        QCoro::Task<int> moving = migration.runIfNeeded();
        const int moved = co_await std::move(moving);
        if (stopped()) co_return;
        if (moved > 0) log::line(u"STARTUP", {{u"moved_logins", QString::number(moved)}});
    } else {
        // Without a credential store the old logins stay where they are until one exists.
        log::line(u"STARTUP", {{u"login_move", QStringLiteral("skipped")}});
    }

    const auto done = deps.prefs.value(kDefaultPinUnseedDoneKey);
    // A missing value or one that is not a bool counts as not done. The flag is written only after
    // the clearing succeeded and the task was not stopped, so an interrupted run clears again next
    // time.
    if (!(done && done->isBool() && done->toBool())) {
        QCoro::Task<> clearing = deps.profiles.clearAutoSeededDefaultPins();
        co_await std::move(clearing);
        if (stopped()) co_return;
        deps.prefs.setValue(kDefaultPinUnseedDoneKey, true);
    }

    try {
        QCoro::Task<std::optional<QString>> choosing = ensureMainProfileActive(deps.profiles);
        co_await std::move(choosing);
    } catch (const std::exception& e) {
        log::line(u"PROFILES", QStringLiteral("off: could not select the main profile: ") + describe(e));
    }
    if (stopped()) co_return;

    // The row itself is dropped; waiting for it lets a failed read end start-up here.
    QCoro::Task<db::AppSetting> settings = deps.database.getSettings();
    co_await std::move(settings);
}

const state::FutureProvider<bool> startupProvider{
    "startupProvider", [](std::shared_ptr<state::Ref> ref) -> QCoro::Task<bool> {
        auto database = ref->watch(state::appDatabaseProvider);
        const SerialSecureStorage store = ref->watch(secureStorageProvider);
        Preferences* prefs = ref->read(state::preferencesProvider);
        auto profiles = ref->read(state::profileRepositoryProvider);
        // The callback holds its own share of `ref`, so the cancelled state can be asked for as
        // long as the task runs.
        QCoro::Task<> running = runStartupTask(
            StartupDeps{*database, store, *prefs, *profiles, [ref] { return ref->cancelled(); }});
        co_await std::move(running);
        co_return true;
    }};

bool pcDatabaseLockedError(const std::exception_ptr& failure) { return db::heldByAnotherProcess(failure); }

QString startupErrorMessage(const std::exception_ptr& failure, const QString& errorText) {
    // Tested first because the locked case has instructions of its own and leaves `errorText` out.
    if (pcDatabaseLockedError(failure)) return kDatabaseLockedMessage;
    return QStringLiteral("Could not start TarvoTV.\n") + errorText;
}

} // namespace tarvo::app

namespace tarvo::app {

// startupProvider, defined earlier, uses this one only inside its callback, so the order of the
// two definitions does not matter unless that callback runs during static initialisation.
const state::Provider<SerialSecureStorage> secureStorageProvider{"secureStorageProvider",
                                                                 [](state::Ref&) { return SerialSecureStorage{}; }};

} // namespace tarvo::app
