#pragma once

#include "data/database/Tables.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace tarvo {
class ProfileRepository;
}

namespace tarvo::app {

// The profile the app starts on: "default" unless it is a kid profile, else the oldest grown-up
// profile, else "default" after all, else the oldest one. None for no profiles.
[[nodiscard]] std::optional<db::Profile> mainProfileOf(std::vector<db::Profile> profiles);

// Makes the main profile the current one; its id when that changed anything, else none.
// Repository failures reach the caller.
QCoro::Task<std::optional<QString>> ensureMainProfileActive(ProfileRepository& profiles);

} // namespace tarvo::app
