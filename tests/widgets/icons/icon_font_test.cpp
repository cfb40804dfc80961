/*
 * Follows an icon name from the codepoint map to pixels on screen. The parser turns map text into
 * name and codepoint pairs, the shared font answers lookups with a one-character string, and the
 * QML item draws that glyph. At each stage a bad entry, a missing file or an unknown name must
 * give nothing rather than a wrong glyph.
 */
#include "widgets/icons/IconFont.h"

#include "support/QmlHarness.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using tarvo::test::QmlHarness;
using tarvo::ui::IconFont;

TEST(IconFont, ReadsNameToCodepointLinesAndSkipsTheRest) {
    const auto map = IconFont::parseCodepoints("$material-icons-codepoints: () !default;\n"
                                               "$material-icons-codepoints: map-merge((\n"
                                               "\t\"live_tv\": e639,\n"
                                               "\t\"10k\": e951,\n"
                                               "\t\"broken\": zz12,\n"
                                               "), $material-icons-codepoints);\n");
    // Two of the three quoted entries survive: zz12 is not hexadecimal, so "broken" is dropped
    // without stopping the parse.
    ASSERT_EQ(map.size(), 2);
    EXPECT_EQ(map.value(QStringLiteral("live_tv")), 0xE639u);
    EXPECT_EQ(map.value(QStringLiteral("10k")), 0xE951u);
}

TEST(IconFont, ThePackagedFontKnowsTheKitsIconNames) {
    auto& font = IconFont::instance();
    ASSERT_TRUE(font.available()) << "fonts-material-design-icons-iconfont is not installed";
    EXPECT_EQ(font.family(), QStringLiteral("Material Icons"));
    // Names the tiles, empty states and selector draw.
    for (const char* name : {"live_tv", "swap_horiz", "report_gmailerrorred", "sports_mma", "play_arrow",
                             "all_inclusive", "expand_more", "edit", "star", "refresh", "radio_button_checked"}) {
        EXPECT_TRUE(font.has(QString::fromLatin1(name))) << name;
    }
    EXPECT_EQ(font.glyph(QStringLiteral("live_tv")), QString(QChar(0xE639)));
    EXPECT_TRUE(font.glyph(QStringLiteral("no_such_icon")).isEmpty());
}

TEST(IconFont, MissingFilesLeaveTheFontUnavailable) {
    // A separate object takes the failing load, so the shared instance used by the other tests
    // keeps its state.
    IconFont font(nullptr);
    EXPECT_FALSE(font.load(QStringLiteral("/nonexistent/icons.ttf"), QStringLiteral("/nonexistent/map.scss")));
    EXPECT_FALSE(font.available());
    EXPECT_TRUE(font.glyph(QStringLiteral("live_tv")).isEmpty());
}

TEST(TarvoIcon, DrawsTheGlyphInItsColourAndAnUnknownNameDrawsNothing) {
    QmlHarness h({200, 100});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
Rectangle {
    color: "black"
    TarvoIcon { objectName: "known"; x: 10; y: 10; name: "live_tv"; size: 48; color: "#ff0000" }
    TarvoIcon { objectName: "unknown"; x: 110; y: 10; name: "no_such_icon"; size: 48; color: "#ff0000" }
})")) << h.errors().toStdString();
    h.settle(50);
    EXPECT_EQ(h.item(QStringLiteral("known"))->width(), 48);
    // An unknown name still takes up its full box, so a missing glyph does not shift the layout
    // around it.
    EXPECT_EQ(h.item(QStringLiteral("unknown"))->width(), 48);
    const QImage img = h.grab();
    h.shot(QStringLiteral("icon_live_tv"));
    // Counts strongly red pixels in the 48 x 48 box at (x0, 10). The loose thresholds also accept
    // edge pixels slightly blended with the black background.
    auto redPixels = [&](int x0) {
        int n = 0;
        for (int y = 10; y < 58; ++y)
            for (int x = x0; x < x0 + 48; ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60) ++n;
            }
        return n;
    };
    // A television outline covers a good share of its box; a missing glyph covers none.
    EXPECT_GT(redPixels(10), 200);
    EXPECT_EQ(redPixels(110), 0);
}
