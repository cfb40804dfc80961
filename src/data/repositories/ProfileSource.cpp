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

} // namespace tarvo
