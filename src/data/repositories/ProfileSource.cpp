/*
 * Resolves the profile id that per-profile work runs under: a given id wins, otherwise the
 * settings are asked at that moment. The function made by settingsProfileFn holds the database by
 * reference, so the database must outlive it.
 */
#include "data/repositories/ProfileSource.h"

namespace tarvo {

QCoro::Task<QString> currentProfileId(db::AppDatabase& db) {
    auto task = db.getSettings();
    const db::AppSetting settings = co_await std::move(task);
    co_return settings.currentProfileId.value_or(kFallbackProfileId);
}

ProfileFn settingsProfileFn(db::AppDatabase& db) {
    return [&db]() { return currentProfileId(db); };
}

QCoro::Task<QString> givenOrCurrentProfile(ProfileFn current, std::optional<QString> given) {
    if (given) co_return std::move(*given);
    auto task = current();
    co_return co_await std::move(task);
}

} // namespace tarvo
