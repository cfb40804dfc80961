#include "core/WindowBridge.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// A view takes a hold and gives exactly that one back.
TEST(PlayerFullscreenQml, AViewTakesAndGivesBackItsHold) {
    PlayerFullscreen* holds = PlayerFullscreen::instance();
    holds->reset();
    // An older hold of another player: giving back the view's one must leave it.
    const PlayerFullscreen::Hold other = holds->enter();
    test::QmlHarness h{QSize(200, 200)};
    ASSERT_TRUE(h.loadData(R"(
import QtQuick
import TarvoTV
Item {
    property var hold: PlayerFullscreen.enter()
    property int seen: PlayerFullscreen.holds
    function giveBack() { PlayerFullscreen.leave(hold) }
}
)")) << h.errors().toStdString();
    EXPECT_EQ(h.root()->property("seen").toInt(), 2);
    QMetaObject::invokeMethod(h.root(), "giveBack");
    EXPECT_EQ(holds->holds(), 1);
    holds->leave(other);
    EXPECT_EQ(holds->holds(), 0);
    EXPECT_EQ(h.root()->property("seen").toInt(), 0);
    holds->reset();
}

} // namespace
