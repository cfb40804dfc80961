#pragma once

#include <QObject>
#include <QString>

namespace tarvo {
class Preferences;
}

namespace tarvo::i18n {

// The interface language the user chose, kept under the "app_locale" preference as a bare
// language code (absent when nothing was chosen). With no choice the interface is English: the
// system language is never consulted.
class LocaleController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString chosenCode READ chosenCode NOTIFY localeChanged)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY localeChanged)
    Q_PROPERTY(bool isRightToLeft READ isRightToLeft NOTIFY localeChanged)
public:
    static constexpr const char* kPreferenceKey = "app_locale";

    // Reads the stored choice at once; a stored empty code counts as no choice.
    explicit LocaleController(Preferences& prefs, QObject* parent = nullptr);

    // The process-wide controller over Preferences::instance(), created on first use.
    [[nodiscard]] static LocaleController& instance();

    // The stored choice as given ("" when none).
    [[nodiscard]] QString chosenCode() const { return m_chosen; }
    // The language texts are shown in: the chosen one resolved to a supported language, else "en".
    [[nodiscard]] QString languageCode() const { return m_language; }
    [[nodiscard]] bool isRightToLeft() const;

    [[nodiscard]] QString tr(const QString& key) const;
    [[nodiscard]] QString trDevice(const QString& key) const;

    // Non-empty: that language becomes the state, then is stored. Empty: back to no choice and
    // the preference is removed. A failed write is ignored: the state keeps the new value.
    Q_INVOKABLE void setLanguage(const QString& code);

Q_SIGNALS:
    void localeChanged();

private:
    void apply(const QString& chosen);

    Preferences& m_prefs;
    QString m_chosen;
    QString m_language{QStringLiteral("en")};
};

// The key's text in the interface language: LocaleController::instance().tr, for C++ outside
// the controller (inside a QObject class a bare tr would be QObject's own).
[[nodiscard]] QString trKey(const QString& key);

} // namespace tarvo::i18n
