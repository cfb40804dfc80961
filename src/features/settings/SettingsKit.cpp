/*
 * Answers small questions for the settings views and opens the settings page; apart from that
 * push, it only passes values on to shared rules and translations.
 */
#include "SettingsKit.h"

#include "SettingsRules.h"
#include "core/i18n/LocaleController.h"
#include "widgets/navigation/PagePush.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

QString SettingsKit::badgeText(int count, bool hasAction) { return tileBadgeText(count, hasAction); }

QString SettingsKit::laterNotice(const QString& labelKey) {
    // The label is translated first and then put in place of "%s", so each language decides where
    // it stands in the sentence.
    return i18n::trKey(u"available_in_later_version"_s).replace(u"%s"_s, i18n::trKey(labelKey));
}

bool SettingsKit::acceptablePin(const QString& pin) { return acceptableNewPin(pin); }

bool SettingsKit::openSettings() {
    const QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.Settings"_s,
                                                        u"SettingsScreen"_s,
                                                        u"qrc:/settings/SettingsRoute.qml"_s,
                                                        {{u"objectName"_s, u"settingsPage"_s}}},
                                                       u"SETTINGS"_s);
    // A null page means the push produced nothing, which the caller sees as false.
    return !page.isNull();
}

} // namespace tarvo::features::settings
