#include "core/i18n/LocaleController.h"

#include "core/Preferences.h"
#include "core/i18n/AppStrings.h"

#include <QGuiApplication>

#include <memory>

namespace tarvo::i18n {

LocaleController::LocaleController(Preferences& prefs, QObject* parent) : QObject(parent), m_prefs(prefs) {
    apply(m_prefs.stringValue(QString::fromLatin1(kPreferenceKey)).trimmed());
}

LocaleController& LocaleController::instance() {
    static std::unique_ptr<LocaleController> controller = std::make_unique<LocaleController>(Preferences::instance());
    return *controller;
}

bool LocaleController::isRightToLeft() const { return AppStrings::isRightToLeft(m_language); }

QString LocaleController::tr(const QString& key) const { return AppStrings::translate(m_language, key); }

QString LocaleController::trDevice(const QString& key) const { return AppStrings::translateDevice(m_language, key); }

void LocaleController::setLanguage(const QString& code) {
    const QString chosen = code.trimmed();
    const bool changed = chosen != m_chosen;
    apply(chosen);
    const QString key = QString::fromLatin1(kPreferenceKey);
    // The state moves first; a preference that cannot be written only costs the choice at restart.
    if (chosen.isEmpty()) {
        (void)m_prefs.remove(key);
    } else {
        (void)m_prefs.setValue(key, chosen);
    }
    if (changed) Q_EMIT localeChanged();
}

void LocaleController::apply(const QString& chosen) {
    m_chosen = chosen;
    m_language = AppStrings::resolveLanguage(chosen);
    // Qt Quick mirrors layouts from the application's direction, so right-to-left languages turn
    // the whole interface round.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setLayoutDirection(isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

QString trKey(const QString& key) { return LocaleController::instance().tr(key); }

} // namespace tarvo::i18n
