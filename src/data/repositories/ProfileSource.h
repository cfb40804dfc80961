#pragma once

// The current profile as the per-profile repositories see it.

#include "data/database/AppDatabase.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo {

inline const QString kFallbackProfileId = QStringLiteral("default");

// Yields the current profile id when called.
using ProfileFn = std::function<QCoro::Task<QString>()>;

// The settings row's current profile, "default" when none is set; read afresh at each call.
[[nodiscard]] QCoro::Task<QString> currentProfileId(db::AppDatabase& db);
[[nodiscard]] ProfileFn settingsProfileFn(db::AppDatabase& db);
// `given` when there is one, else the profile `current` yields.
[[nodiscard]] QCoro::Task<QString> givenOrCurrentProfile(ProfileFn current, std::optional<QString> given);

} // namespace tarvo
