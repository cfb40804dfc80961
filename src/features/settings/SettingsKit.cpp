#include "SettingsKit.h"

#include "SettingsRules.h"
#include "core/i18n/LocaleController.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

QString SettingsKit::badgeText(int count, bool hasAction) { return tileBadgeText(count, hasAction); }

QString SettingsKit::laterNotice(const QString& labelKey) {
    return i18n::trKey(u"available_in_later_version"_s).replace(u"%s"_s, i18n::trKey(labelKey));
}

bool SettingsKit::acceptablePin(const QString& pin) { return acceptableNewPin(pin); }

} // namespace tarvo::features::settings
