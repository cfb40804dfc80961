/*
 * Passes reads and watches of the settings row to the database, and writes each switch as a patch
 * with that one field set, so that changing one does not carry along a stale copy of the others.
 */
#include "data/repositories/SettingsRepository.h"

namespace tarvo {

db::AppDatabase::Watch<std::optional<db::AppSetting>> SettingsRepository::watch(
    db::AppDatabase::Listener<std::optional<db::AppSetting>> listener) {
    return m_db.watchSettings(std::move(listener));
}

QCoro::Task<db::AppSetting> SettingsRepository::get() {
    auto read = m_db.getSettings();
    co_return co_await std::move(read);
}

QCoro::Task<> SettingsRepository::setShowStreamStats(bool on) {
    db::AppSettingsCompanion patch;
    patch.showStreamStats = on;
    auto write = m_db.updateSettings(patch);
    co_await std::move(write);
}

QCoro::Task<> SettingsRepository::setSubtitlesEnabled(bool on) {
    db::AppSettingsCompanion patch;
    patch.subtitlesEnabled = on;
    auto write = m_db.updateSettings(patch);
    co_await std::move(write);
}

} // namespace tarvo
