#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::i18n {
class LocaleController;
}

namespace tarvo::ui {

// QML face of the translation lookup. Views write `Strings.tr("key")`: `tr` is a property holding
// a function, so every binding that calls it depends on the language and is evaluated again when
// the language changes (a plain invokable would not be).
class QmlStrings : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Strings)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY languageChanged)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageChanged)
    Q_PROPERTY(bool isRightToLeft READ isRightToLeft NOTIFY languageChanged)
    Q_PROPERTY(QJSValue tr READ trFunction NOTIFY languageChanged)
    Q_PROPERTY(QJSValue trDevice READ trDeviceFunction NOTIFY languageChanged)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
public:
    QmlStrings(i18n::LocaleController& locale, QJSEngine* js, QObject* parent = nullptr);

    static QmlStrings* create(QQmlEngine* qml, QJSEngine* js);

    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] QString languageCode() const;
    [[nodiscard]] bool isRightToLeft() const;
    [[nodiscard]] QJSValue trFunction() const { return m_tr; }
    [[nodiscard]] QJSValue trDeviceFunction() const { return m_trDevice; }
    // {code, nativeName, englishName, rtl} per interface language, in the settings' order.
    [[nodiscard]] QVariantList languages() const;

    Q_INVOKABLE QString lookup(const QString& key) const;
    Q_INVOKABLE QString lookupDevice(const QString& key) const;
    Q_INVOKABLE void setLanguage(const QString& code);
    // Fills one placeholder marker ("%s", "{n}", …) by the table's rules.
    Q_INVOKABLE QString fill(const QString& text, const QString& marker, const QString& value) const;

Q_SIGNALS:
    void languageChanged();

private:
    i18n::LocaleController& m_locale;
    int m_revision{0};
    QJSValue m_tr;
    QJSValue m_trDevice;
};

} // namespace tarvo::ui
