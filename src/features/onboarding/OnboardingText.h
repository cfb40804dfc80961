#pragma once

// Texts the onboarding controllers show or log.

#include "features/common/Failure.h"

#include <QString>

#include <exception>

namespace tarvo::ui::onboarding {

// The text of a translation key in the current language.
[[nodiscard]] QString trKey(const QString& key);
using features::describeFailure;

} // namespace tarvo::ui::onboarding
