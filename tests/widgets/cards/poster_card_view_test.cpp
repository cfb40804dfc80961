#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "widgets/tickers/ScrollingTextDriver.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using tarvo::test::QmlHarness;
using tarvo::test::ScopedFakeClock;
using tarvo::ui::ScrollingTextDriver;

namespace {

// Two 160 px cards side by side: the first with a title far too long for it, the second with one
// that fits.
const char* kCardPage = R"(
import QtQuick
import TarvoTV
Item {
    width: 400; height: 400
    Row {
        spacing: 20
        PosterCard {
            objectName: "longCard"
            width: 160
            title: "The Extraordinarily Long Adventures Of A Film Title That Never Ends"
            subtitle: "2019"
        }
        PosterCard {
            objectName: "shortCard"
            width: 160
            title: "Up"
        }
    }
}
)";

class PosterCardViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadData(kCardPage)) << h.errors().toStdString();
        h.settle(50);
    }
    QQuickItem* card(const char* name) { return h.item(QString::fromLatin1(name)); }
    static QQuickItem* part(QQuickItem* card, const char* name) {
        return card->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    ScrollingTextDriver* driverOf(QQuickItem* c) {
        QQuickItem* scrolling = part(c, "posterScrollingTitle");
        return scrolling ? scrolling->property("driver").value<ScrollingTextDriver*>() : nullptr;
    }
    void focus(const char* name) {
        card(name)->forceActiveFocus();
        h.settle(50);
    }

    ScopedFakeClock clock;
    QmlHarness h{QSize(400, 400)};
};

} // namespace

TEST_F(PosterCardViewTest, FocusedLongTitleScrollsAndStopsWhenFocusLeaves) {
    QQuickItem* longCard = card("longCard");
    ASSERT_NE(longCard, nullptr);
    QQuickItem* plain = part(longCard, "posterTitle");
    ASSERT_NE(plain, nullptr);
    ScrollingTextDriver* driver = driverOf(longCard);
    ASSERT_NE(driver, nullptr);
    // Unfocused: one line cut with an ellipsis, nothing scrolling.
    EXPECT_TRUE(plain->isVisible());
    EXPECT_TRUE(plain->property("truncated").toBool());
    EXPECT_FALSE(part(longCard, "posterScrollingTitle")->isVisible());
    clock->advance(2 * ScrollingTextDriver::kRestMs);
    EXPECT_EQ(driver->phase(), QStringLiteral("idle"));

    focus("longCard");
    EXPECT_FALSE(plain->isVisible());
    EXPECT_EQ(driver->phase(), QStringLiteral("resting"));
    clock->advance(ScrollingTextDriver::kRestMs);
    EXPECT_EQ(driver->phase(), QStringLiteral("out"));
    h.settle(400);
    QQuickItem* line = part(part(longCard, "posterScrollingTitle"), "scrollingLine");
    ASSERT_NE(line, nullptr);
    EXPECT_LT(line->x(), 0.0); // the line is sliding towards its end

    // Focus moves on: the line stops and hides, and the cut title is back.
    focus("shortCard");
    EXPECT_EQ(driver->phase(), QStringLiteral("idle"));
    EXPECT_FALSE(part(longCard, "posterScrollingTitle")->isVisible());
    EXPECT_TRUE(plain->isVisible());

    // Focused again, it starts over from its rest at the start.
    focus("longCard");
    EXPECT_EQ(driver->phase(), QStringLiteral("resting"));
}

TEST_F(PosterCardViewTest, FocusedTitleThatFitsStaysStill) {
    focus("shortCard");
    ScrollingTextDriver* driver = driverOf(card("shortCard"));
    ASSERT_NE(driver, nullptr);
    clock->advance(10 * ScrollingTextDriver::kRestMs);
    EXPECT_EQ(driver->phase(), QStringLiteral("idle"));
    EXPECT_EQ(part(part(card("shortCard"), "posterScrollingTitle"), "scrollingLine")->x(), 0.0);
}
