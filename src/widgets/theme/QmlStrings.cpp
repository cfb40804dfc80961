/*
 * Forwards QML's text lookups and language changes to the locale controller and turns the
 * controller's change signal into one QML can bind to. A language change comes back through
 * localeChanged, which raises the revision and emits languageChanged; bindings that passed the
 * revision then run their lookup again.
 */
#include "QmlStrings.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"

#include <QQmlEngine>
#include <QVariantMap>

namespace tarvo::ui {

QmlStrings::QmlStrings(i18n::LocaleController& locale, QObject* parent) : QObject(parent), m_locale(locale) {
    // Passing `this` as context ends the connection together with this object, so the lambda
    // cannot run on a destroyed instance.
    connect(&m_locale, &i18n::LocaleController::localeChanged, this, [this] {
        // Raised before the signal goes out, because bindings read the new revision while
        // languageChanged is being delivered.
        ++m_revision;
        Q_EMIT languageChanged();
    });
}

QmlStrings* QmlStrings::create(QQmlEngine* /*qml*/, QJSEngine* /*js*/) {
    auto* strings = new QmlStrings(i18n::LocaleController::instance());
    QJSEngine::setObjectOwnership(strings, QJSEngine::JavaScriptOwnership);
    return strings;
}

QString QmlStrings::languageCode() const { return m_locale.languageCode(); }

bool QmlStrings::isRightToLeft() const { return m_locale.isRightToLeft(); }

QVariantList QmlStrings::languages() const {
    QVariantList out;
    for (const auto& lang : i18n::AppStrings::languages()) {
        // QML reads these entries by key, so renaming a key breaks the views that use it.
        out.append(QVariantMap{{QStringLiteral("code"), lang.code},
                               {QStringLiteral("nativeName"), lang.nativeName},
                               {QStringLiteral("englishName"), lang.englishName},
                               {QStringLiteral("rtl"), lang.rtl}});
    }
    return out;
}

QString QmlStrings::tr(const QString& key, int /*revision*/) const { return m_locale.tr(key); }

double QmlStrings::letterSpacing(double px, int /*revision*/) const {
    return i18n::AppStrings::joinsLetters(m_locale.languageCode()) ? 0 : px;
}

QString QmlStrings::trDevice(const QString& key, int /*revision*/) const { return m_locale.trDevice(key); }

void QmlStrings::setLanguage(const QString& code) { m_locale.setLanguage(code); }

QString QmlStrings::fill(const QString& text, const QString& marker, const QString& value) const {
    return i18n::fillPlaceholder(text, marker, value);
}

} // namespace tarvo::ui
