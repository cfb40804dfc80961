#pragma once

// The single settings row.

#include "data/database/AppDatabase.h"

namespace tarvo {

class SettingsRepository {
public:
    explicit SettingsRepository(db::AppDatabase& db) : m_db(db) {}

    [[nodiscard]] db::AppDatabase::Watch<std::optional<db::AppSetting>> watch(
        db::AppDatabase::Listener<std::optional<db::AppSetting>> listener = {});
    // Seeds the row again when it is missing.
    QCoro::Task<db::AppSetting> get();
    QCoro::Task<> setShowStreamStats(bool on);
    QCoro::Task<> setSubtitlesEnabled(bool on);

private:
    db::AppDatabase& m_db;
};

} // namespace tarvo
