/*
 * Checks a two-part toggle that holds no selection of its own. Choosing a half calls onChange with
 * false for the first or true for the second, and the highlight moves when the owner changes byMe.
 * Up goes to the owner's callback if there is one; other arrow moves are left to the surrounding
 * screen, here a DpadRescue with buttons above and below.
 */
#include "core/i18n/LocaleController.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QQuickItem>

using tarvo::test::QmlHarness;
using namespace Qt::StringLiterals;

namespace {

// Two toggles: one with an Up callback (as the film tabs give), one without (as the live tab
// uses it); each reports in `reports` and follows `mine`.
const QByteArray kTogglePage = R"(import QtQuick
import TarvoTV
Rectangle {
    id: page
    width: 800; height: 400
    color: TarvoColors.bgPrimary
    property bool mine: false
    property var reports: []
    property int ups: 0
    DpadRescue {
        anchors.fill: parent
        TarvoDialogButton { objectName: "above"; x: 40; y: 20; label: "Above" }
        SharedDirectionToggle {
            objectName: "withUp"
            x: 40; y: 120
            byMe: page.mine
            onUp: function() { page.ups++ }
            onChange: (byMe) => page.reports = page.reports.concat([byMe])
        }
        SharedDirectionToggle { objectName: "withoutUp"; x: 40; y: 240; byMe: page.mine }
        TarvoDialogButton { objectName: "below"; x: 40; y: 340; label: "Below" }
    }
}
)";

class SharedDirectionToggleView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadData(kTogglePage)) << h.errors().toStdString();
        h.settle(50);
    }
    // The toggle exposes its halves as properties, so they are reached through the toggle; this
    // keeps the two toggles on the page apart.
    QQuickItem* half(const char* toggle, const char* which) {
        return h.item(QString::fromLatin1(toggle))->property(which).value<QQuickItem*>();
    }
    bool selected(const char* toggle, const char* which) { return half(toggle, which)->property("selected").toBool(); }
    QVariantList reports() { return h.root()->property("reports").toList(); }

    QmlHarness h{QSize(800, 400)};
};

} // namespace

TEST_F(SharedDirectionToggleView, ReportsTheChosenHalfEvenWhenAlreadySelected) {
    EXPECT_TRUE(selected("withUp", "firstHalf"));
    EXPECT_FALSE(selected("withUp", "secondHalf"));
    half("withUp", "firstHalf")->forceActiveFocus();
    h.press(Qt::Key_Return);
    h.settle(30);
    EXPECT_EQ(reports(), QVariantList({false})) << "the selected half still reports";
    // The page's onChange records the value without touching mine, so a highlight that moved here
    // would mean the toggle kept its own state.
    EXPECT_TRUE(selected("withUp", "firstHalf")) << "no state of its own";

    h.click(half("withUp", "secondHalf"));
    EXPECT_EQ(reports(), QVariantList({false, true}));
    EXPECT_TRUE(selected("withUp", "firstHalf")) << "the owner decides what shows";
    // Plays the owner's part: byMe is bound to mine, so this assignment moves the highlight.
    h.root()->setProperty("mine", true);
    EXPECT_TRUE(selected("withUp", "secondHalf"));
    EXPECT_FALSE(selected("withUp", "firstHalf"));
}

TEST_F(SharedDirectionToggleView, UpGoesToTheOwnerWhenGivenElseToTheScreen) {
    // Each case starts on one half, presses one key, then names the item that must contain the
    // focus and the expected count of Up callbacks.
    struct Case {
        const char* toggle;
        const char* which;
        int key;
        const char* focusIn;
        int ups;
    };
    // With a callback, Up leaves the focus in the toggle because this callback just counts.
    // Without one, the same key moves to the toggle above and the count stays 0.
    const Case cases[] = {
        {"withUp", "firstHalf", Qt::Key_Up, "withUp", 1},
        {"withUp", "secondHalf", Qt::Key_Up, "withUp", 1},
        {"withUp", "firstHalf", Qt::Key_Right, "sharedByMeHalf", 0}, // Left and Right are the screen's
        {"withUp", "secondHalf", Qt::Key_Down, "withoutUp", 0},
        {"withoutUp", "firstHalf", Qt::Key_Up, "withUp", 0},
    };
    for (const Case& c : cases) {
        // The cases share one page, so the counter and the focus are set again to keep them
        // independent of order.
        h.root()->setProperty("ups", 0);
        half(c.toggle, c.which)->forceActiveFocus();
        h.settle(30);
        h.press(c.key);
        h.settle(40);
        const std::string what = std::string(c.toggle) + " " + c.which + " key " + std::to_string(c.key);
        // Tests for focus anywhere inside the named item, so the half on which a vertical move
        // lands is left open.
        EXPECT_TRUE(h.focusIsIn(QString::fromLatin1(c.focusIn)))
            << what << ": focus on " << h.focusedName().toStdString();
        EXPECT_EQ(h.root()->property("ups").toInt(), c.ups) << what;
    }
    // Moving across the halves with the arrows must not count as choosing one.
    EXPECT_TRUE(reports().isEmpty());
}
