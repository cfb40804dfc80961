/*
 * Registers the icon font with Qt's font database and turns a code point list into a table from
 * icon name to character. C++ and QML share one object, which loads both files before anyone
 * receives it. The icons count as available only when the font family and the table are both
 * filled.
 */
#include "IconFont.h"

#include "core/utils/Log.h"

#include <QFile>
#include <QFontDatabase>
#include <QQmlEngine>
#include <QRegularExpression>

namespace tarvo::ui {

IconFont::IconFont(QObject* parent) : QObject(parent) {}

IconFont& IconFont::instance() {
    // Created on first use so the font database exists (a GUI application is running).
    static IconFont* font = [] {
        auto* f = new IconFont(nullptr);
        // Loading comes before the pointer is handed out because `family` and `available` are
        // CONSTANT for QML, so a binding would not notice a later change.
        f->load(defaultFontPath(), defaultCodepointsPath());
        return f;
    }();
    return *font;
}

IconFont* IconFont::create(QQmlEngine* /*qml*/, QJSEngine* /*js*/) {
    auto* font = &instance();
    // The engine must not delete the shared instance when it goes away.
    QQmlEngine::setObjectOwnership(font, QQmlEngine::CppOwnership);
    return font;
}

QString IconFont::defaultFontPath() {
    return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

QString IconFont::defaultCodepointsPath() {
    return QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss");
}

QHash<QString, char32_t> IconFont::parseCodepoints(const QByteArray& text) {
    // `"name": e639,` gives "name" and 0xE639. Six hex digits can exceed 0x10FFFF, hence the range
    // check below. A repeated name keeps its last value.
    static const QRegularExpression line(QStringLiteral(R"re("([a-z0-9_]+)"\s*:\s*([0-9a-fA-F]{4,6})\b)re"));
    QHash<QString, char32_t> out;
    auto it = line.globalMatch(QString::fromUtf8(text));
    while (it.hasNext()) {
        const auto m = it.next();
        bool ok = false;
        const uint cp = m.captured(2).toUInt(&ok, 16);
        // Only code points that can be one character; the font uses the private-use area.
        if (ok && cp > 0 && cp <= 0x10FFFF) out.insert(m.captured(1), static_cast<char32_t>(cp));
    }
    return out;
}

bool IconFont::load(const QString& fontPath, const QString& codepointsPath) {
    // Cleared first so that a failed reload cannot leave the old family or glyphs in use.
    m_family.clear();
    m_codepoints.clear();
    const int id = QFontDatabase::addApplicationFont(fontPath);
    if (id >= 0) {
        const auto families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) m_family = families.first();
    }
    QFile map(codepointsPath);
    if (map.open(QIODevice::ReadOnly)) m_codepoints = parseCodepoints(map.readAll());
    // A glyph count above 0 in this log entry means the list was read and the font is what failed.
    if (!available()) {
        log::line(u"ICONS", {{u"event", QStringLiteral("missing")},
                             {u"font", fontPath},
                             {u"glyphs", QString::number(m_codepoints.size())}});
    }
    return available();
}

QString IconFont::glyph(const QString& name) const {
    const auto it = m_codepoints.constFind(name);
    if (it == m_codepoints.constEnd()) return {};
    const char32_t cp = it.value();
    return QString::fromUcs4(&cp, 1);
}

} // namespace tarvo::ui
