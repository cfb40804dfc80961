#include "QmlStrings.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QVariantMap>

namespace tarvo::ui {

QmlStrings::QmlStrings(i18n::LocaleController& locale, QJSEngine* js, QObject* parent)
    : QObject(parent), m_locale(locale) {
    connect(&m_locale, &i18n::LocaleController::localeChanged, this, [this] {
        ++m_revision;
        Q_EMIT languageChanged();
    });
    if (js) {
        // The functions close over this object; the engine owns both (see create()).
        const QJSValue self = js->newQObject(this);
        const QJSValue make = js->evaluate(
            QStringLiteral("(function (s) { return [function (key) { return s.lookup(key); },"
                           " function (key) { return s.lookupDevice(key); }]; })"));
        const QJSValue pair = make.call({self});
        m_tr = pair.property(0);
        m_trDevice = pair.property(1);
    }
}

QmlStrings* QmlStrings::create(QQmlEngine* qml, QJSEngine* js) {
    auto* strings = new QmlStrings(i18n::LocaleController::instance(), js ? js : qml);
    QJSEngine::setObjectOwnership(strings, QJSEngine::JavaScriptOwnership);
    return strings;
}

QString QmlStrings::languageCode() const { return m_locale.languageCode(); }

bool QmlStrings::isRightToLeft() const { return m_locale.isRightToLeft(); }

QVariantList QmlStrings::languages() const {
    QVariantList out;
    for (const auto& lang : i18n::AppStrings::languages()) {
        out.append(QVariantMap{{QStringLiteral("code"), lang.code},
                               {QStringLiteral("nativeName"), lang.nativeName},
                               {QStringLiteral("englishName"), lang.englishName},
                               {QStringLiteral("rtl"), lang.rtl}});
    }
    return out;
}

QString QmlStrings::lookup(const QString& key) const { return m_locale.tr(key); }

QString QmlStrings::lookupDevice(const QString& key) const { return m_locale.trDevice(key); }

void QmlStrings::setLanguage(const QString& code) { m_locale.setLanguage(code); }

QString QmlStrings::fill(const QString& text, const QString& marker, const QString& value) const {
    return i18n::fillPlaceholder(text, marker, value);
}

} // namespace tarvo::ui
