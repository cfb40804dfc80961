/*
 * Reads and patches profile rows, keeps the current profile's id in the settings row, and manages
 * parental PINs, which are stored as hashes. A change goes out as a patch holding just the fields
 * it touches, and the int from patchProfile is handed back to the caller. Tasks are put in named
 * variables before they are awaited, so no temporary has to survive a suspension. The database is
 * held by reference and must outlive the repository and its running tasks.
 */
#include "data/repositories/ProfileRepository.h"

#include "core/Preferences.h"
#include "data/database/PinHash.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace tarvo {

QString configuredDefaultPin() {
    return Preferences::instance().stringValue(kDefaultPinPreference, kDefaultPinFallback);
}

ProfileRepository::ProfileRepository(db::AppDatabase& db, std::function<QString()> defaultPin)
    : m_db(db), m_defaultPin(std::move(defaultPin)) {
    // Calling an empty std::function throws std::bad_function_call, which would surface in
    // clearAutoSeededDefaultPins, so an empty argument falls back to the stored preference.
    if (!m_defaultPin) m_defaultPin = configuredDefaultPin;
}

db::AppDatabase::Watch<std::vector<db::Profile>> ProfileRepository::watch(
    db::AppDatabase::Listener<std::vector<db::Profile>> listener) {
    return m_db.watchProfiles(std::move(listener));
}

QCoro::Task<std::vector<db::Profile>> ProfileRepository::list() {
    auto read = m_db.allProfiles();
    co_return co_await std::move(read);
}

QCoro::Task<std::optional<db::Profile>> ProfileRepository::current() {
    auto settingsTask = m_db.getSettings();
    const db::AppSetting settings = co_await std::move(settingsTask);
    // No id is substituted here, unlike currentProfileId in ProfileSource.cpp, which answers
    // "default" in the same case.
    if (!settings.currentProfileId) co_return std::nullopt;
    auto read = m_db.profileById(*settings.currentProfileId);
    co_return co_await std::move(read);
}

QCoro::Task<> ProfileRepository::setCurrent(QString profileId) {
    db::AppSettingsCompanion patch;
    patch.currentProfileId = profileId;
    auto write = m_db.updateSettings(patch);
    co_await std::move(write);
}

QCoro::Task<int> ProfileRepository::update(QString profileId, QString name, QString avatar, bool isKid,
                                           bool adultContentVisible) {
    db::ProfilesCompanion patch;
    patch.name = name;
    patch.avatar = avatar;
    patch.isKid = isKid;
    patch.adultContentVisible = adultContentVisible;
    auto write = m_db.patchProfile(profileId, patch);
    co_return co_await std::move(write);
}

QCoro::Task<int> ProfileRepository::setPin(QString profileId, QString pin) {
    // The key derivation takes tens of milliseconds: off the main thread.
    auto hashing = PinHash::hashAsync(pin);
    db::ProfilesCompanion patch;
    // The row is patched after the hash is ready, so a derivation that throws leaves the old PIN
    // in place.
    patch.parentalPin = co_await std::move(hashing);
    auto write = m_db.patchProfile(profileId, patch);
    co_return co_await std::move(write);
}

QCoro::Task<int> ProfileRepository::clearPin(QString profileId) {
    db::ProfilesCompanion patch;
    // An explicit null sets the column to NULL; a field left out of the patch would keep the old
    // hash.
    patch.parentalPin = db::Field<QString>::null();
    auto write = m_db.patchProfile(profileId, patch);
    co_return co_await std::move(write);
}

QCoro::Task<bool> ProfileRepository::verifyPin(QString profileId, QString pin) {
    auto read = m_db.profileById(profileId);
    const auto profile = co_await std::move(read);
    if (profile && profile->parentalPin && !profile->parentalPin->isEmpty()) {
        // The worker gets its own copies in this map and shares nothing with the coroutine; the
        // two keys must match those that verifyPinIsolate looks up.
        const QVariantMap message{{QStringLiteral("stored"), *profile->parentalPin}, {QStringLiteral("pin"), pin}};
        // Named future: g++ 12 mishandles temporaries living across the suspension.
        QFuture<bool> check = QtConcurrent::run([message] { return verifyPinIsolate(message); });
        co_return co_await check;
    }
    // No built-in code opens a profile without a PIN of its own: such a profile is given one
    // first (the adult gate asks for a new PIN).
    co_return false;
}

QCoro::Task<> ProfileRepository::clearAutoSeededDefaultPins() {
    const QString defaultPin = m_defaultPin();
    auto read = m_db.allProfiles();
    const auto profiles = co_await std::move(read);
    for (const auto& p : profiles) {
        // The stored value is a hash, so it has to go through verify rather than a text
        // comparison. The loop walks the list read above; if one clearing throws, the remaining
        // profiles wait for the next run.
        if (!PinHash::verify(p.parentalPin, defaultPin)) continue;
        auto clear = clearPin(p.id);
        co_await std::move(clear);
    }
}

} // namespace tarvo
