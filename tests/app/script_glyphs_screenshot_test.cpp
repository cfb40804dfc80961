/*
 * Checks that the interface's text is really drawn, in two independent ways: each string is shaped
 * again with its item's font to count missing glyphs, and a grab of the window is searched for
 * pixels that differ from the background. The engine, window and preferences are built once for
 * the suite and shared by its tests, so a line added or a language set by one test is still there
 * for the next unless it is undone. The last test turns the window right to left, then clears the
 * language again.
 */
#include "app/TestProfile.h"
#include "core/Preferences.h"
#include "core/i18n/LocaleController.h"
#include "core/theme/ThemeChoice.h"

#include "MainWindowSuite.h"
#include "core/theme/TarvoPalette.h"
#include "support/Async.h"
#include "support/ImageChecks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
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

// The result of shaping one string. `missing` is the part of `glyphs` that came out as index 0,
// and `families` lists the fonts used, without repeats, in the order they were met; a failure
// message prints them to show which fallback was picked.
struct GlyphReport {
    int glyphs{0};
    int missing{0}; // glyph 0 of the font that was picked: drawn as an empty box
    QStringList families;
};

// Lays the text out the way the window's text items do and counts the glyphs no font could supply.
GlyphReport shapeLine(const QString& text, const QFont& font) {
    GlyphReport report;
    // Lines must be created between beginLayout and endLayout, and createLine returns an invalid
    // line once the text is used up, which ends the empty loop. Glyph runs are collected from
    // those lines, so without them the report would stay at zero and look like a string with
    // nothing missing.
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    // A run holds glyphs of one font. Where the asked-for font lacks a script, the fallback's
    // glyphs arrive in a run of their own, and the family is therefore read from the run and not
    // from `font`.
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString family = run.rawFont().familyName();
        if (!report.families.contains(family)) report.families.append(family);
        for (quint32 index : run.glyphIndexes()) {
            // This counts glyphs, not characters: shaping can join several characters into one
            // glyph or split one into several, so the total need not match the text's length.
            ++report.glyphs;
            if (index == 0) ++report.missing;
        }
    }
    return report;
}

// `script` is a label for failure messages; `text` holds UTF-8 bytes and has to be read with
// fromUtf8.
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

// A window of its own with the three typefaces of the interface, one line each, laid out and
// mirrored the way the app window does it; the script lines are added below them.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Window
import TarvoTV
import TarvoTV.App
Window {
    width: 1280; height: 720; visible: true
    color: TarvoColors.bgPrimary
    AppLayoutDirection { rightToLeft: Strings.isRightToLeft }
    PaletteBackdrop { anchors.fill: parent }
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true
        Column {
            objectName: "lines"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            anchors.margins: 48
            spacing: 12
            StyledText {
                objectName: "displayLine"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.displayLarge
                text: "TarvoTV"
            }
            StyledText {
                objectName: "bodyLine"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.bodyLarge
                text: Strings.tr("loading_your_library", Strings.revision)
            }
            StyledText {
                objectName: "monoLine"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: TarvoType.mono
                text: "v" + Qt.application.version + " · " + TarvoColors.paletteId
            }
        }
    }
}
)";

// Keeps the scene in static members from the first test to the last. `prefs` and `engine` are
// owned here and deleted by hand; `window` belongs to the engine and is just borrowed.
class ScriptGlyphs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The monospaced line shows the application version, so it is fixed before the scene loads
        // to make the expected text "v1.0.0 · crimson".
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        // The language controller lives for the whole process: it must not keep this suite's
        // store, which goes at the suite's end.
        tarvo::test::pinLanguageStore();
        prefs = Preferences::inMemory().release();
        // The order counts: the theme id is stored first, loadThemeChoice then reads it from the
        // store, and the scene that shows the palette is loaded last.
        prefs->setValue(QStringLiteral("tarvo_theme_id"), QStringLiteral("crimson"));
        Preferences::setInstance(prefs);
        theme::loadThemeChoice(*prefs);
        engine = new QQmlApplicationEngine;
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->loadData(kScene, QUrl(QStringLiteral("qrc:/script_scene.qml")));
        // If the QML fails to load there are no root objects and `window` stays null, which is why
        // the tests begin by asserting on it.
        if (!engine->rootObjects().isEmpty()) window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    }
    static void TearDownTestSuite() {
        // Deleting the engine also destroys the window, so that pointer is only cleared. The store
        // goes last, after it has been taken out as the global instance, so neither the scene nor
        // the global pointer outlives what it refers to.
        delete engine;
        engine = nullptr;
        window = nullptr;
        Preferences::setInstance(nullptr);
        delete prefs;
        prefs = nullptr;
    }
    // Uses `window` without a check, so call it after asserting that the scene loaded. The result
    // is null for an unknown name.
    static QQuickItem* item(const char* name) { return window->findChild<QQuickItem*>(QString::fromLatin1(name)); }

    // One more line in the window's column of text, in the body style the interface uses.
    static QQuickItem* addLine(const QString& text) {
        QQuickItem* lines = item("lines");
        if (!lines) return nullptr;
        QQmlComponent component(engine);
        // The item is created before it has a parent, so the width binding falls back to 0 until
        // setParentItem below gives it the column's width.
        component.setData("import QtQuick\nimport TarvoTV\n"
                          "StyledText { width: parent ? parent.width : 0; textStyle: TarvoType.bodyLarge }",
                          QUrl(QStringLiteral("qrc:/script_line.qml")));
        auto* line = qobject_cast<QQuickItem*>(component.create());
        if (!line) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        // Two parents are needed: the QObject parent deletes the line together with the column,
        // and the parent item is what places and draws it there. C++ ownership keeps the QML
        // engine's garbage collector from taking it.
        QQmlEngine::setObjectOwnership(line, QQmlEngine::CppOwnership);
        line->setParent(lines);
        line->setParentItem(lines);
        line->setProperty("text", text);
        return line;
    }
    static QImage grab() {
        // A window that is not yet exposed may have nothing rendered to grab. The wait can run out
        // after five seconds without failing here, so callers check the image for null.
        waitUntil([] { return window->isExposed(); }, 5000);
        QCoreApplication::processEvents();
        return window->grabWindow();
    }

    static inline Preferences* prefs = nullptr;
    static inline QQmlApplicationEngine* engine = nullptr;
    static inline QQuickWindow* window = nullptr;
};

TEST_F(ScriptGlyphs, EachTypefaceOfTheInterfaceDrawsItsLine) {
    ASSERT_NE(window, nullptr) << "the scene did not load";
    const QImage shot = grab();
    ASSERT_FALSE(shot.isNull());
    const QColor bg = theme::TarvoColors::byId(u"crimson").bgPrimary;
    // The point (4, 4) lies outside the column's margins of 48, so it shows the backdrop alone. A
    // match confirms that the stored theme took effect, and that `bg` is the right reference for
    // telling ink from background below.
    EXPECT_EQ(shot.pixelColor(4, 4).rgb(), bg.rgb());
    const struct {
        const char* name;
        const char* family;
    } lines[] = {{"displayLine", "Manrope"}, {"bodyLine", "Inter"}, {"monoLine", "JetBrains Mono"}};
    for (const auto& l : lines) {
        QQuickItem* text = item(l.name);
        ASSERT_NE(text, nullptr) << l.name;
        const QFont font = text->property("font").value<QFont>();
        // QFont::family returns the name that was asked for, while QFontInfo resolves the font
        // really in use, so a typeface that failed to load shows up here as its substitute.
        EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(l.family)) << l.name;
        EXPECT_GT(inkPixels(shot, text, bg), 20) << l.name << " drew nothing";
        const GlyphReport report = shapeLine(text->property("text").toString(), font);
        EXPECT_EQ(report.missing, 0) << l.name;
    }
    EXPECT_EQ(item("bodyLine")->property("text").toString(), QStringLiteral("Loading your library…"));
    EXPECT_EQ(item("monoLine")->property("text").toString(), QStringLiteral("v1.0.0 · crimson"));
}

TEST_F(ScriptGlyphs, EveryScriptOfTheInterfaceLanguagesDrawsWithoutMissingGlyphs) {
    ASSERT_NE(window, nullptr) << "the scene did not load";
    std::vector<std::pair<const ScriptLine*, QQuickItem*>> items;
    for (const ScriptLine& l : kLines) {
        // The new lines stay in the shared column after this test. The column is anchored at the
        // bottom, so they push the earlier lines upwards.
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
        // An empty layout would also report nothing missing, so a minimum number of glyphs is
        // asked for before the zero below means anything.
        EXPECT_GT(report.glyphs, 10) << line->script;
        EXPECT_EQ(report.missing, 0) << line->script << " has " << report.missing
                                     << " missing glyphs (fonts: " << report.families.join(u", ").toStdString() << ")";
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
    // The counterpart: plain Latin text in the same font must give 0, so the count above comes
    // from the unassigned character and not from the font as a whole.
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
    // The right-to-left codes come first and "hi" follows "ur", so the loop also checks that the
    // direction turns back. The body line asks for AlignLeft throughout; its effective alignment
    // becomes right through mirroring alone.
    for (const auto& c : cases) {
        locale.setLanguage(QString::fromLatin1(c.code));
        QCoreApplication::processEvents();
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.rtl ? Qt::RightToLeft : Qt::LeftToRight) << c.code;
        EXPECT_EQ(body->property("effectiveHorizontalAlignment").toInt(), int(c.rtl ? Qt::AlignRight : Qt::AlignLeft))
            << c.code;
    }
    locale.setLanguage(QStringLiteral("ar"));
    QCoreApplication::processEvents();
    const QImage shot = window->grabWindow();
    EXPECT_TRUE(shot.save(screenshotDir() + QStringLiteral("/window_arabic.png")));
    // Each line is drawn against its right end, the Latin ones too.
    for (const char* name : {"displayLine", "bodyLine", "monoLine"}) {
        QQuickItem* line = window->findChild<QQuickItem*>(QString::fromLatin1(name));
        ASSERT_NE(line, nullptr) << name;
        const QRectF rect = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
        const QRect ink = inkBounds(shot, rect, window->color());
        ASSERT_FALSE(ink.isEmpty()) << name << " drew nothing";
        // With margins of 48 in the 1280 wide scene a line spans 48 to 1232, so its ink must reach
        // at least 1226 and start to the right of the centre at 640. The second check rules out
        // text that merely fills the width.
        EXPECT_GE(ink.right(), rect.right() - 6) << name;
        EXPECT_GT(ink.left(), rect.center().x()) << name;
    }
    // The controller outlives this test, so the language is cleared to keep Arabic out of whatever
    // runs next.
    locale.setLanguage(QString());
}

} // namespace
