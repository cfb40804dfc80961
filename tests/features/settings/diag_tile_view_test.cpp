// The hidden diagnostics switch as the About page will place it: under a version line wrapped in
// the tap area. Clicks on the line, timed on the fake clock, reveal the switch; until then it
// takes no space, and the line itself never takes the focus.
#include "features/settings/DiagReveal.h"

#include "state/StateTestUtil.h"
#include "state/app/UiContext.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kAboutRows = R"(import QtQuick
import TarvoTV
import TarvoTV.Settings
Rectangle {
    width: 1280; height: 400
    color: TarvoColors.bgPrimary
    PlaybackDiagTileState { id: diag; objectName: "diagState" }
    Column {
        width: parent.width
        DiagTapArea {
            objectName: "versionLine"
            diag: diag
            Text { width: 400; height: 48; text: "Version 1.0.0" }
        }
        PlaybackDiagTile { diag: diag }
        Rectangle { objectName: "nextRow"; width: 200; height: 40 }
    }
}
)";

} // namespace

TEST(DiagTileView, FiveClicksOnTheVersionLineWithinThreeSecondsBringTheSwitchBetweenItAndTheNextRow) {
    ScopedFakeClock clock;
    StateFixture fx;
    ui::ScopedAppContainer scope{&fx.container};
    QmlHarness h{QSize(1280, 400)};
    ASSERT_TRUE(h.loadData(kAboutRows)) << h.errors().toStdString();
    h.settle(50);
    QQuickItem* line = h.item(u"versionLine"_s);
    QQuickItem* next = h.item(u"nextRow"_s);
    ASSERT_TRUE(line && next);
    const double below = line->y() + line->height();
    EXPECT_DOUBLE_EQ(next->y(), below) << "nothing between the version line and the next row";

    // Four clicks, then a pause past the window: the fifth starts over.
    for (int i = 0; i < 4; ++i) {
        h.click(line);
        clock->advance(500);
    }
    clock->advance(3'000);
    h.click(line);
    h.settle(30);
    EXPECT_DOUBLE_EQ(next->y(), below);
    EXPECT_FALSE(h.focusIsIn(u"versionLine"_s)) << "the line takes no focus";

    for (int i = 0; i < 4; ++i) {
        clock->advance(600);
        h.click(line);
    }
    h.settle(50);
    QQuickItem* tile = h.item(u"playbackDiagTile"_s);
    ASSERT_TRUE(tile) << "revealed";
    EXPECT_GT(next->y(), below + 40);
    EXPECT_EQ(tile->property("subtitle").toString(), u"Off"_s);
    h.shot(u"settings_diag_revealed"_s);
}
