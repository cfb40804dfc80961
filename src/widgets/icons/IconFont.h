#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// The Material icon font, loaded once for the whole app, and the table from an icon's name
// ("live_tv", "swap_horiz") to its glyph. The font and its codepoint list come from the
// system package (fonts-material-design-icons-iconfont), so the app ships no copy of its own.
class IconFont : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TarvoIcons)
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)
public:
    // No default argument on purpose: Qt 6.4 builds a QML singleton with its default
    // constructor when it has one and ignores create(), which left QML with an empty,
    // unloaded font (every icon drew nothing).
    explicit IconFont(QObject* parent);
    static IconFont* create(QQmlEngine* qml, QJSEngine* js);
    // The process-wide instance (C++ callers and the QML singleton share it).
    static IconFont& instance();

    // Where the package installs the font and its codepoints.
    static QString defaultFontPath();
    static QString defaultCodepointsPath();

    // Loads the font file and reads the codepoint list ("name": hex, as in the package's
    // scss map); false when either is missing, and the icons then draw nothing.
    bool load(const QString& fontPath, const QString& codepointsPath);

    [[nodiscard]] QString family() const { return m_family; }
    [[nodiscard]] bool available() const { return !m_family.isEmpty() && !m_codepoints.isEmpty(); }
    [[nodiscard]] int count() const { return static_cast<int>(m_codepoints.size()); }

    // The one-character text that draws the icon; empty for a name the font lacks.
    Q_INVOKABLE [[nodiscard]] QString glyph(const QString& name) const;
    Q_INVOKABLE [[nodiscard]] bool has(const QString& name) const { return m_codepoints.contains(name); }

    // Parses lines of the form `"name": e639,` into name → codepoint.
    [[nodiscard]] static QHash<QString, char32_t> parseCodepoints(const QByteArray& text);

private:
    QString m_family;
    QHash<QString, char32_t> m_codepoints;
};

} // namespace tarvo::ui
