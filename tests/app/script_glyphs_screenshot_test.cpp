#include "core/Preferences.h"
#include "core/i18n/LocaleController.h"
#include "core/theme/ThemeChoice.h"

#include "MainWindowSuite.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QTextLayout>

using namespace tarvo;
using namespace tarvo::test;

namespace {


struct GlyphReport {
    int glyphs{0};
    int missing{0};  // glyph 0 of the font that was picked: drawn as an empty box
    QStringList families;
};

// Lays the text out the way the window's text items do and counts the glyphs no font could supply.
GlyphReport shapeLine(const QString& text, const QFont& font) {
    GlyphReport report;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString family = run.rawFont().familyName();
        if (!report.families.contains(family)) report.families.append(family);
        for (quint32 index : run.glyphIndexes()) {
            ++report.glyphs;
            if (index == 0) ++report.missing;
        }
    }
    return report;
}


struct ScriptLine {
    const char* script;
    const char* text;
};
constexpr ScriptLine kLines[] = {
    {"Arabic", "جارٍ تحميل مكتبتك… القنوات والأفلام والمسلسلات"},
    {"Hindi", "आपकी लाइब्रेरी लोड हो रही है… चैनल, फ़िल्में और सीरीज़"},
    {"Thai", "กำลังโหลดคลังของคุณ… ช่อง ภาพยนตร์ และซีรีส์"},
    {"Chinese", "正在加载你的片库… 频道、电影和剧集"},
    {"Japanese", "ライブラリを読み込んでいます… チャンネル、映画、シリーズ"},
    {"Korean", "라이브러리를 불러오는 중… 채널, 영화, 시리즈"},
};

class ScriptGlyphs : public MainWindowSuite {
protected:

    // One more line in the window's own column of text, in the body style the interface uses.
    static QQuickItem* addLine(const QString& text) {
        QQuickItem* body = window->findChild<QQuickItem*>(QStringLiteral("bodyLine"));
        if (!body) return nullptr;
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport TarvoTV\n"
                          "StyledText { width: parent ? parent.width : 0; textStyle: TarvoType.bodyLarge }",
                          QUrl(QStringLiteral("qrc:/script_line.qml")));
        auto* line = qobject_cast<QQuickItem*>(component.create());
        if (!line) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        QQmlEngine::setObjectOwnership(line, QQmlEngine::CppOwnership);
        line->setParent(body->parentItem());
        line->setParentItem(body->parentItem());
        line->setProperty("text", text);
        return line;
    }

};

TEST_F(ScriptGlyphs, EveryScriptOfTheInterfaceLanguagesDrawsWithoutMissingGlyphs) {
    ASSERT_NE(window, nullptr) << "Main.qml did not load";
    std::vector<std::pair<const ScriptLine*, QQuickItem*>> items;
    for (const ScriptLine& l : kLines) {
        QQuickItem* item = addLine(QString::fromUtf8(l.text));
        ASSERT_NE(item, nullptr) << l.script;
        items.emplace_back(&l, item);
    }
    waitUntil([] { return window->isExposed(); }, 5000);
    QCoreApplication::processEvents();
    const QImage shot = window->grabWindow();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(screenshotDir() + QStringLiteral("/window_scripts.png")));

    const QColor bg = window->color();
    for (const auto& [line, item] : items) {
        const QString text = item->property("text").toString();
        const GlyphReport report = shapeLine(text, item->property("font").value<QFont>());
        EXPECT_GT(report.glyphs, 10) << line->script;
        EXPECT_EQ(report.missing, 0) << line->script << " has " << report.missing << " missing glyphs (fonts: "
                                     << report.families.join(u", ").toStdString() << ")";
        EXPECT_GT(inkPixels(shot, item, bg), 200) << line->script << " drew nothing";
    }
}

// Without this the check above could pass on a layout that never reports a missing glyph.
TEST_F(ScriptGlyphs, ACharacterNoFontHasCountsAsMissing) {
    ASSERT_NE(window, nullptr);
    QQuickItem* body = window->findChild<QQuickItem*>(QStringLiteral("bodyLine"));
    ASSERT_NE(body, nullptr);
    const QFont font = body->property("font").value<QFont>();
    // U+0378 is unassigned: no font can give it a glyph.
    EXPECT_GE(shapeLine(QStringLiteral("ok \u0378 ok"), font).missing, 1);
    EXPECT_EQ(shapeLine(QStringLiteral("Loading"), font).missing, 0);
}

// The Arabic line in an Arabic interface: the window turns right to left.
TEST_F(ScriptGlyphs, ARightToLeftLanguageTurnsTheApplicationAndTheLayout) {
    ASSERT_NE(window, nullptr);
    QQuickItem* body = window->findChild<QQuickItem*>(QStringLiteral("bodyLine"));
    ASSERT_NE(body, nullptr);
    auto& locale = i18n::LocaleController::instance();
    const struct {
        const char* code;
        bool rtl;
    } cases[] = {{"ar", true}, {"fa", true}, {"he", true}, {"ur", true}, {"hi", false}, {"ja", false}, {"", false}};
    for (const auto& c : cases) {
        locale.setLanguage(QString::fromLatin1(c.code));
        QCoreApplication::processEvents();
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.rtl ? Qt::RightToLeft : Qt::LeftToRight) << c.code;
        EXPECT_EQ(body->property("effectiveHorizontalAlignment").toInt(),
                  int(c.rtl ? Qt::AlignRight : Qt::AlignLeft))
            << c.code;
    }
    locale.setLanguage(QStringLiteral("ar"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grabWindow().save(screenshotDir() + QStringLiteral("/window_arabic.png")));
    locale.setLanguage(QString());
}

} // namespace
