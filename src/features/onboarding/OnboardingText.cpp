#include "features/onboarding/OnboardingText.h"

#include "core/i18n/LocaleController.h"

using namespace Qt::StringLiterals;

namespace tarvo::ui::onboarding {

QString trKey(const QString& key) { return i18n::LocaleController::instance().tr(key); }

QString describeFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown failure"_s;
    }
}

} // namespace tarvo::ui::onboarding
