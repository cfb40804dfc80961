// A styled text keeps its style's font when a use sets one part of it: a part set on the use
// replaces a binding of the whole font, and the text fell back to the system's family and size.
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QFont>

using tarvo::test::QmlHarness;

namespace {

TEST(StyledText, APartSetOnAUseKeepsTheRestOfTheStyle) {
    QmlHarness h({400, 200});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
Item {
    StyledText { objectName: "style"; text: "x"; textStyle: TarvoType.labelSmall }
    StyledText { objectName: "weight"; text: "x"; textStyle: TarvoType.labelSmall; font.weight: Font.Bold }
    StyledText { objectName: "shaping"; text: "x"; textStyle: TarvoType.labelSmall; font.preferShaping: false }
    StyledText { objectName: "size"; text: "x"; textStyle: TarvoType.labelSmall; font.pixelSize: 30 }
})")) << h.errors().toStdString();
    const auto font = [&](const char* name) {
        return h.item(QString::fromLatin1(name))->property("font").value<QFont>();
    };
    const QFont style = font("style");
    // The fixture's style differs from the default font in every part the cases read.
    ASSERT_NE(style.family(), QFont().family());
    ASSERT_NE(style.pixelSize(), QFont().pixelSize());
    ASSERT_NE(style.letterSpacing(), 0.0);
    for (const char* use : {"weight", "shaping", "size"}) {
        const QFont f = font(use);
        EXPECT_EQ(f.family(), style.family()) << use;
        EXPECT_EQ(f.letterSpacing(), style.letterSpacing()) << use;
        if (std::string_view(use) != "size") EXPECT_EQ(f.pixelSize(), style.pixelSize()) << use;
        if (std::string_view(use) != "weight") EXPECT_EQ(f.weight(), style.weight()) << use;
    }
    EXPECT_EQ(font("weight").weight(), QFont::Bold);
    EXPECT_TRUE(font("shaping").styleStrategy() & QFont::PreferNoShaping);
    EXPECT_EQ(font("size").pixelSize(), 30);
}

} // namespace
