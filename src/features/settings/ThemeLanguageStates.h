#pragma once

// The theme page (the 40 palettes in three parts, the active one marked and focused, the list
// started near it) and the language page (the 26 languages, the current one marked). A choice
// takes effect at once everywhere and is stored by its owner.

#include "state/lists/RowListModel.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::settings {

// One row of the theme list. Roles: "rowKey", "heading" (bool), "headingKey", "paletteId",
// "name", "bgPrimary", "bgTertiary", "accent" (colours), "picture" (url, empty for none),
// "selected", "autofocus" (bool).
struct ThemeRow {
    QString rowKey;
    bool heading{false};
    QString headingKey;
    QString paletteId;
    QString name;
    QColor bgPrimary;
    QColor bgTertiary;
    QColor accent;
    QUrl picture;
    bool selected{false};
    bool autofocus{false};
    bool operator==(const ThemeRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    static std::vector<state::RowRole<ThemeRow>> roles();
};

class ThemeSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    // Where the list starts, taken when the page opens.
    Q_PROPERTY(double initialScrollOffset READ initialScrollOffset CONSTANT)

public:
    explicit ThemeSectionState(QObject* parent = nullptr);

    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] const std::vector<ThemeRow>& themeRows() const { return m_rows.rows(); }
    [[nodiscard]] double initialScrollOffset() const { return m_offset; }

    // Choosing the active palette changes nothing.
    Q_INVOKABLE void choose(const QString& paletteId);

private:
    void refresh();

    state::RowListModel<ThemeRow> m_rows;
    double m_offset{0};
};

// One row of the language list. Roles: "code", "nativeName", "englishName", "rtl", "selected".
struct LanguageRow {
    QString code;
    QString nativeName;
    QString englishName;
    bool rtl{false};
    bool selected{false};
    bool operator==(const LanguageRow&) const = default;
    [[nodiscard]] const QString& key() const { return code; }
    static std::vector<state::RowRole<LanguageRow>> roles();
};

// The rows for the stored choice: "" (no choice) marks English; a code outside the 26 marks none.
[[nodiscard]] std::vector<LanguageRow> languageRows(const QString& chosenCode);

class LanguageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)

public:
    explicit LanguageState(QObject* parent = nullptr);

    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] const std::vector<LanguageRow>& languageRows() const { return m_rows.rows(); }

    Q_INVOKABLE void choose(const QString& code);

private:
    void refresh();

    state::RowListModel<LanguageRow> m_rows;
};

} // namespace tarvo::features::settings
