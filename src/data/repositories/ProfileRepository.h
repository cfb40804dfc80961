#pragma once

// Profiles, the current profile and PINs.

#include "data/database/AppDatabase.h"

#include <functional>
#include <optional>

namespace tarvo {

// The PIN that earlier versions seeded into profiles: the preference "default_pin", or this value
// when none is stored. Start-up clears stored PINs that still equal it; nothing accepts it.
inline const QString kDefaultPinPreference = QStringLiteral("default_pin");
inline const QString kDefaultPinFallback = QStringLiteral("8529");
[[nodiscard]] QString configuredDefaultPin();

class ProfileRepository {
public:
    // `defaultPin` (tests) replaces the preference read of clearAutoSeededDefaultPins.
    explicit ProfileRepository(db::AppDatabase& db, std::function<QString()> defaultPin = configuredDefaultPin);

    [[nodiscard]] db::AppDatabase::Watch<std::vector<db::Profile>> watch(
        db::AppDatabase::Listener<std::vector<db::Profile>> listener = {});
    QCoro::Task<std::vector<db::Profile>> list();
    QCoro::Task<std::optional<db::Profile>> current();
    QCoro::Task<> setCurrent(QString profileId);
    QCoro::Task<int> update(QString profileId, QString name, QString avatar, bool isKid, bool adultContentVisible);
    QCoro::Task<int> setPin(QString profileId, QString pin);
    QCoro::Task<int> clearPin(QString profileId);
    // The hash check runs on a short-lived worker thread. A profile without a PIN, or none at all,
    // accepts nothing.
    QCoro::Task<bool> verifyPin(QString profileId, QString pin);
    QCoro::Task<> clearAutoSeededDefaultPins();

private:
    db::AppDatabase& m_db;
    std::function<QString()> m_defaultPin;
};

} // namespace tarvo
