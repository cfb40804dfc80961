#pragma once

// Texts the onboarding controllers show or log.

#include "core/i18n/LocaleController.h"
#include "features/common/Failure.h"

#include <QString>

#include <exception>

namespace tarvo::ui::onboarding {

using features::describeFailure;
using i18n::trKey;

} // namespace tarvo::ui::onboarding
