#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::i18n {
class LocaleController;
}

namespace tarvo::ui {

// QML face of the translation lookup. Views write `Strings.tr("key", Strings.revision)`: the
// revision argument makes every binding that calls it depend on the language, so the binding is
// evaluated again when the language changes, and the call stays typed for qmllint.
class QmlStrings : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Strings)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY languageChanged)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageChanged)
    Q_PROPERTY(bool isRightToLeft READ isRightToLeft NOTIFY languageChanged)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
public:
    explicit QmlStrings(i18n::LocaleController& locale, QObject* parent = nullptr);

    static QmlStrings* create(QQmlEngine* qml, QJSEngine* js);

    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] QString languageCode() const;
    [[nodiscard]] bool isRightToLeft() const;
    // {code, nativeName, englishName, rtl} per interface language, in the settings' order.
    [[nodiscard]] QVariantList languages() const;

    // The key's text in the interface language (the device wording with trDevice). `revision` goes
    // unused: reading Strings.revision to pass it is what ties the calling binding to the language.
    Q_INVOKABLE QString tr(const QString& key, int revision) const;
    Q_INVOKABLE QString trDevice(const QString& key, int revision) const;
    Q_INVOKABLE void setLanguage(const QString& code);
    // Fills one placeholder marker ("%s", "{n}", …) by the table's rules.
    Q_INVOKABLE QString fill(const QString& text, const QString& marker, const QString& value) const;
    // The letter spacing `px` for a translated text: none in a language whose letters join
    // (Arabic, Persian, Urdu, Hindi, Bengali), where spaced letters come apart.
    Q_INVOKABLE double letterSpacing(double px, int revision) const;

Q_SIGNALS:
    void languageChanged();

private:
    i18n::LocaleController& m_locale;
    int m_revision{0};
};

} // namespace tarvo::ui
