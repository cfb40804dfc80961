#include "widgets/icons/IconFont.h"

#include "support/QmlHarness.h"

#include <gtest/gtest.h>

using tarvo::test::QmlHarness;
using namespace Qt::StringLiterals;

namespace {

// The shared narrow body over a stand-in list that records what it was handed; a side chosen
// on the toggle switches the page the way the screen does (received mode, that side).
const QByteArray kSharedPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Live
Rectangle {
    id: page
    color: TarvoColors.bgPrimary
    property bool byMe: false
    property bool tv: false
    property bool sentView: false
    property var sides: []
    DpadRescue {
        anchors.fill: parent
        LiveSharedNarrow {
            objectName: "shared"
            anchors.fill: parent
            sharedByMe: page.byMe
            tvDevice: page.tv
            sentView: page.sentView
            senders: ({ "p|1": ["Ann", "Bo"] })
            recipients: ({ "p|2": ["Cy"] })
            listBody: Component {
                Rectangle {
                    objectName: "list"
                    property string selection: ""
                    property string titleKey: ""
                    property var attributions: ({})
                    color: TarvoColors.bgSecondary
                    StyledText { anchors.centerIn: parent; color: "white"; text: parent.selection }
                }
            }
            onSideChosen: (sent) => { page.sides = page.sides.concat([sent]); page.sentView = sent; page.byMe = false }
        }
    }
})";

} // namespace

TEST(LiveNarrowBodiesView, SharedListsAndTheirToggleByKeysAndMouse) {
    tarvo::ui::IconFont::instance();
    QmlHarness h({599, 720});
    ASSERT_TRUE(h.loadData(kSharedPage)) << h.errors().toStdString();
    h.settle(100);
    auto* list = h.item(u"list"_s);
    auto* received = h.item(u"sharedWithMeHalf"_s);
    auto* sent = h.item(u"sharedByMeHalf"_s);
    ASSERT_TRUE(list && received && sent);
    EXPECT_EQ(list->property("selection").toString(), u"__shared_with_me__"_s);
    EXPECT_EQ(list->property("attributions").toMap().value(u"p|1"_s).toString(), u"From Ann, Bo"_s);
    EXPECT_TRUE(received->property("selected").toBool());

    // Keys: Right to the sent half, Enter: the sent list, attributed with its recipients.
    received->forceActiveFocus();
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusedName(), u"sharedByMeHalf"_s);
    h.press(Qt::Key_Return);
    h.settle(50);
    EXPECT_EQ(list->property("selection").toString(), u"__shared_by_me__"_s);
    EXPECT_EQ(list->property("titleKey").toString(), u"shared_by_me"_s);
    EXPECT_EQ(list->property("attributions").toMap(), (QVariantMap{{u"p|2"_s, u"To Cy"_s}}));
    EXPECT_TRUE(sent->property("selected").toBool());
    h.snap(u"live_shared_sent_599"_s);

    // Mouse: back to the received side; choosing the side already shown is sent again.
    h.click(received);
    h.click(received);
    h.settle(50);
    EXPECT_EQ(list->property("selection").toString(), u"__shared_with_me__"_s);
    EXPECT_EQ(h.root()->property("sides").toList(), (QVariantList{true, false, false}));

    // A TV device: the sent mode's list stands alone, with the list at the top.
    h.root()->setProperty("tv", true);
    h.root()->setProperty("byMe", true);
    h.settle(50);
    EXPECT_FALSE(h.item(u"sharedWithMeHalf"_s)->parentItem()->isVisible());
    EXPECT_EQ(QmlHarness::sceneRect(h.item(u"list"_s)).top(), 0);
    EXPECT_EQ(h.item(u"list"_s)->property("selection").toString(), u"__shared_by_me__"_s);
}

TEST(LiveNarrowBodiesView, MessageFillsTheTab) {
    QmlHarness h({599, 400});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV.Live
Item {
    LiveMessage {
        anchors.fill: parent
        Rectangle { objectName: "panel"; anchors.fill: parent; color: "black" }
    }
})")) << h.errors().toStdString();
    h.settle(50);
    EXPECT_EQ(QmlHarness::sceneRect(h.item(u"panel"_s)), QRectF(0, 0, 599, 400));
}
