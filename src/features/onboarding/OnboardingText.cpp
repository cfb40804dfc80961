/*
 * Looks a text key up through the shared locale controller and returns its text.
 */
#include "features/onboarding/OnboardingText.h"

#include "core/i18n/LocaleController.h"

using namespace Qt::StringLiterals;

namespace tarvo::ui::onboarding {

QString trKey(const QString& key) { return i18n::LocaleController::instance().tr(key); }

} // namespace tarvo::ui::onboarding
