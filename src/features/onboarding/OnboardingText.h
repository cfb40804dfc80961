#pragma once

// Texts the onboarding controllers show or log.

#include <QString>

#include <exception>

namespace tarvo::ui::onboarding {

// The text of a translation key in the current language.
[[nodiscard]] QString trKey(const QString& key);
// A failure's own text, "unknown failure" for one that is not a std::exception.
[[nodiscard]] QString describeFailure(const std::exception_ptr& failure);

} // namespace tarvo::ui::onboarding
