/*
 * Drives small QML scenes with key presses and compares scroll offsets and the focused item's name
 * afterwards. The scenes cover an article scrolled by keys on a TV, rows that scroll whole into
 * view when focus enters them, and section chips that take focus when Up is pressed at the top of
 * the content below them. Each test loads its own scene, lets it settle, acts, and waits again
 * where a scroll needs time to finish. The expected offsets follow from the sizes in the QML
 * strings, so changing a size there means working the numbers out again.
 */
#include "support/QmlHarness.h"

#include "widgets/focus/FocusKit.h"
#include "widgets/focus/FocusTree.h"

#include <gtest/gtest.h>

using tarvo::test::QmlHarness;
using tarvo::ui::FocusKit;

namespace {

// Time given to a key's scroll before contentY is compared; a shorter wait could catch a position
// on the way.
constexpr int kScrollSettleMs = 260;

// Goes through the property system because the tests hold plain QQuickItem pointers. An item
// without a contentY would read as 0, not fail.
qreal contentY(QQuickItem* f) { return f->property("contentY").toReal(); }

// An article of 3,000 px in a 400 px view, with a button below it.
constexpr auto kArticle = R"(import QtQuick
import TarvoTV
Item {
    DpadRescue {
        anchors.fill: parent
        focus: true
        DpadScrollView {
            id: article
            objectName: "article"
            x: 100; y: 0; width: 600; height: 400
            tvDevice: true
            Rectangle { width: 568; height: 2968; color: "#1c2638" }
        }
        TarvoFocusable { objectName: "below"; x: 100; y: 450; width: 200; height: 50 }
    }
})";

} // namespace

// Arrow keys belong to the article only while it can still move in their direction; otherwise the
// key passes on and may move focus. One arrow step is 260 px in this 400 px view.
TEST(DpadScrollView, StepsThroughTheArticleAndLetsFocusLeaveAtTheEnd) {
    QmlHarness h;
    ASSERT_TRUE(h.loadData(kArticle)) << h.errors().toStdString();
    h.settle(50);
    QQuickItem* article = h.item(QStringLiteral("article"));
    ASSERT_EQ(h.focusedName(), QStringLiteral("article")) << "on a TV the article takes focus";
    // At the top Up is not the article's: the rescue keeps focus (nothing lies above).
    h.press(Qt::Key_Up);
    EXPECT_EQ(contentY(article), 0);
    h.press(Qt::Key_Down);
    h.settle(kScrollSettleMs);
    EXPECT_NEAR(contentY(article), 260, 0.5);

    // Within 1 px of the end (max 3000 - 400 = 2600): Down is not handled, focus moves on.
    article->setProperty("contentY", 2599.5);
    // Half a pixel remains (2600 - 2599.5), which counts as being at the end, so this press must
    // change focus and leave the offset as it is.
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusedName(), QStringLiteral("below"));
    EXPECT_NEAR(contentY(article), 2599.5, 0.01);
    // Focus now sits on the button below, so it is put back by hand; the next Up has to start from
    // the article to test its scrolling.
    tarvo::ui::focus::moveFocus(article);
    h.press(Qt::Key_Up);
    h.settle(kScrollSettleMs);
    // One step back from where it stood: 2599.5 - 260 = 2339.5.
    EXPECT_NEAR(contentY(article), 2339.5, 0.5);
}

// Page keys differ from the arrows at the end: Page Down is consumed even when nothing can move,
// so focus does not drop to the button below.
TEST(DpadScrollView, PageKeysClampAtTheEndAndStillCount) {
    QmlHarness h;
    ASSERT_TRUE(h.loadData(kArticle)) << h.errors().toStdString();
    h.settle(50);
    QQuickItem* article = h.item(QStringLiteral("article"));
    // Leaves 300 px to the end, less than one page step of 780 px, so the next press has to be cut
    // short: 2300 + 780 = 3080 becomes 2600.
    article->setProperty("contentY", 2300);
    h.press(Qt::Key_PageDown);
    h.settle(kScrollSettleMs);
    EXPECT_NEAR(contentY(article), 2600, 0.5);
    h.press(Qt::Key_PageDown);
    h.settle(kScrollSettleMs);
    EXPECT_NEAR(contentY(article), 2600, 0.5);
    EXPECT_EQ(h.focusedName(), QStringLiteral("article")) << "Page Down at the end is still handled";
    h.press(Qt::Key_PageUp);
    h.settle(kScrollSettleMs);
    // A full page step from the end: 2600 - 780 = 1820, which equals three arrow steps.
    EXPECT_NEAR(contentY(article), 1820, 0.5);
}

TEST(DpadScrollView, OnTheDesktopItHasNoKeysOfItsOwn) {
    QmlHarness h;
    QByteArray page(kArticle);
    // Edits a copy, so the shared scene stays in TV mode for the other tests. The text must match
    // the scene exactly: if nothing were replaced, the article would take focus and the check
    // below would fail.
    page.replace("tvDevice: true", "tvDevice: false");
    ASSERT_TRUE(h.loadData(page)) << h.errors().toStdString();
    h.settle(50);
    EXPECT_NE(h.focusedName(), QStringLiteral("article"));
    EXPECT_FALSE(h.item(QStringLiteral("article"))->activeFocusOnTab());
}

namespace {

// Result rows of three cards inside a 300 px list; each row is 140 px high.
constexpr auto kResults = R"(import QtQuick
import TarvoTV
Item {
    DpadRescue {
        anchors.fill: parent
        focus: true
        Flickable {
            id: results
            objectName: "results"
            x: 0; y: 100; width: 800; height: 300
            clip: true
            contentHeight: column.height
            Column {
                id: column
                spacing: 10
                Repeater {
                    model: 6
                    KeepFocusedInView {
                        id: group
                        required property int index
                        objectName: "group_" + index
                        Row {
                            spacing: 10
                            Repeater {
                                model: 3
                                TarvoFocusable {
                                    required property int index
                                    objectName: "card_" + group.index + "_" + index
                                    width: 150; height: 100
                                    y: 20
                                }
                            }
                            Item { width: 1; height: 140 }
                        }
                    }
                }
            }
        }
    }
})";

} // namespace

// Rows are 140 px high with 10 px between them, so row n starts at n * 150 in the content.
// Entering a row from outside scrolls just far enough to show all of it; moving within it does not
// scroll.
TEST(KeepFocusedInView, ScrollsAWholeRowIntoViewOncePerEntry) {
    QmlHarness h;
    ASSERT_TRUE(h.loadData(kResults)) << h.errors().toStdString();
    h.settle(50);
    QQuickItem* results = h.item(QStringLiteral("results"));
    // Scene coordinates let the row and the list be compared directly, whatever the current offset
    // is.
    const QRectF view = QmlHarness::sceneRect(results);
    // Row 2 spans 300..440 in the content: half below the 300 px view.
    // Focus its first card without the card's own reveal (which would move less).
    QQuickItem* card = h.item(QStringLiteral("card_2_0"));
    card->forceActiveFocus();
    h.settle(500);
    const QRectF group2 = QmlHarness::sceneRect(h.item(QStringLiteral("group_2")));
    // The row ends at 440 and the view is 300 px high, so the list has to stand at 140. Revealing
    // only the card, which ends at 420, would stop at 120 and fail here.
    EXPECT_NEAR(group2.bottom(), view.bottom(), 1.0) << "the row's bottom meets the view's bottom";

    // Moving inside the revealed row does not scroll again.
    const qreal before = contentY(results);
    // Goes to the second card of the same row, so focus stays inside the group and the offset must
    // hold.
    h.press(Qt::Key_Right);
    h.settle(400);
    EXPECT_EQ(h.focusedName(), QStringLiteral("card_2_1"));
    EXPECT_NEAR(contentY(results), before, 0.5);

    // A row half above the top edge scrolls until its top meets the view's top.
    results->setProperty("contentY", 220); // row 1 spans 150..290
    h.settle(30);
    // Coming from row 2, this is a new entry into row 1, whose upper 70 px are hidden (220 - 150).
    // The list must go back to 150.
    h.item(QStringLiteral("card_1_0"))->forceActiveFocus();
    h.settle(500);
    const QRectF group1 = QmlHarness::sceneRect(h.item(QStringLiteral("group_1")));
    EXPECT_NEAR(group1.top(), view.top(), 1.0);
    h.shot(QStringLiteral("keep_focused_in_view_row_1"));
}

namespace {

// A chip bar over a vertical list of cards and, beside it, a plain content area.
constexpr auto kChips = R"(import QtQuick
import TarvoTV
Item {
    id: page
    property alias list: list
    SectionChip { id: chipA; objectName: "chipA"; x: 20; y: 20; title: "Movies"; selected: true }
    SectionChip { id: chipB; objectName: "chipB"; x: 200; y: 20; title: "Series" }
    ListView {
        id: list
        objectName: "list"
        x: 20; y: 100; width: 400; height: 500
        clip: true
        keyNavigationEnabled: false
        model: 10
        spacing: 20
        header: Item { width: 10; height: 20 }
        delegate: TarvoFocusable { required property int index; objectName: "card_" + index; width: 400; height: 80 }
        Keys.onPressed: (e) => { e.accepted = FocusKit.handleChipContentUp(list, e, chipA) }
    }
    Item {
        id: area
        objectName: "area"
        x: 600; y: 100; width: 400; height: 500
        TarvoFocusable { objectName: "areaTop"; x: 0; y: 0; width: 100; height: 40 }
        TarvoFocusable { objectName: "areaLow"; x: 0; y: 89; width: 100; height: 40 }
        Keys.onPressed: (e) => { e.accepted = FocusKit.handleChipContentUp(area, e, chipB) }
    }
})";

// Gives each test a freshly loaded chip page. A failed load ends SetUp with a fatal failure, and
// GoogleTest then skips the test body, so list is not used while null.
class ChipRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadData(kChips)) << h.errors().toStdString();
        h.settle(50);
        list = h.item(QStringLiteral("list"));
    }
    QmlHarness h;
    // Belongs to the scene loaded by h and is valid only as long as that scene.
    QQuickItem* list{nullptr};
};

} // namespace

// Up goes to the chip in two situations: the list is scrolled by no more than 4 px, or no card
// lies above the focused one. The offsets 3 and 5 sit on either side of that limit.
TEST_F(ChipRulesTest, UpFromTheTopOfAListGoesToTheSelectedChip) {
    struct Case {
        qreal scrolled;
        const char* focusedCard;
        const char* afterUp;
    };
    // Card 1 sits 120 px below the list's top, card 0 20 px below it (after the header).
    const Case cases[] = {{3, "card_0", "chipA"}, {5, "card_1", "card_0"}};
    // Scrolled by d: contentY d past its start (the header sits before the origin).
    auto scrollTo = [&](qreal d) {
        // The 20 px header puts the start of the content at -20, not 0, so d = 3 means a contentY
        // of -17.
        list->setProperty("contentY", list->property("originY").toReal() + d);
        h.settle(20);
    };
    for (const Case& c : cases) {
        h.item(QString::fromLatin1(c.focusedCard))->forceActiveFocus();
        // Has to come before scrollTo: a reveal still running would move the list away from the
        // offset under test.
        h.settle(260); // the card's own reveal
        scrollTo(c.scrolled);
        EXPECT_EQ(FocusKit::atChipContentTopOf(list), c.scrolled <= 4) << c.focusedCard;
        h.press(Qt::Key_Up);
        // At 3 px the chip gets focus from card 0. At 5 px the list does not count as at its top,
        // so Up from card 1 finds card 0 first.
        EXPECT_EQ(h.focusedName(), QString::fromLatin1(c.afterUp)) << "scrolled " << c.scrolled;
    }
    // Scrolled 5 px with nothing above inside the list: the chip after all.
    h.item(QStringLiteral("card_0"))->forceActiveFocus();
    h.settle(260);
    scrollTo(5);
    EXPECT_FALSE(FocusKit::atChipContentTopOf(list));
    h.press(Qt::Key_Up);
    // Reached although the top check above is false: with no card above card 0, the key falls
    // through to the chip.
    EXPECT_EQ(h.focusedName(), QStringLiteral("chipA"));
}

// A plain item has no scroll offset, so the focused child's distance from the area's top decides:
// below 90 px counts as the top.
TEST_F(ChipRulesTest, WithoutAListTheTop90PixelsCount) {
    QQuickItem* area = h.item(QStringLiteral("area"));
    QQuickItem* low = h.item(QStringLiteral("areaLow"));
    struct Case {
        qreal y;
        bool atTop;
        const char* afterUp;
    };
    const Case cases[] = {{89, true, "chipB"}, {90, false, "areaTop"}};
    for (const Case& c : cases) {
        // The item is a direct child of the area, so its y is the very distance that is tested.
        low->setY(c.y);
        low->forceActiveFocus();
        h.settle(20);
        EXPECT_EQ(FocusKit::atChipContentTopOf(area), c.atTop) << c.y;
        h.press(Qt::Key_Up);
        // areaTop lies above in both cases. At 89 the chip wins over it; at 90 the ordinary move
        // upwards does.
        EXPECT_EQ(h.focusedName(), QString::fromLatin1(c.afterUp)) << c.y;
    }
    // Other keys are left alone.
    low->forceActiveFocus();
    // Returning false tells the caller's key handler that the event is not accepted; focus must
    // not have moved either.
    EXPECT_FALSE(FocusKit::handleChipContentUp(area, int(Qt::Key_Down), h.item(QStringLiteral("chipB"))));
    EXPECT_EQ(h.focusedName(), QStringLiteral("areaLow"));
}

TEST(SectionChip, CountBadge) {
    QmlHarness h;
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
Item {
    Row {
        x: 20; y: 20; spacing: 16
        SectionChip { objectName: "nine"; title: "Favourites"; count: 9; selected: true; autofocus: true }
        SectionChip { objectName: "ten"; title: "Series"; count: 10 }
        SectionChip { objectName: "none"; title: "Movies"; count: 0 }
        SectionChip { objectName: "dense"; title: "A very long section title"; dense: true; width: 120 }
    }
})")) << h.errors().toStdString();
    h.settle(300);
    // Yields null when the chip has no such child, hence the fatal check before the results are
    // used.
    auto badgeOf = [&](const char* name) {
        return h.item(QString::fromLatin1(name))->findChild<QQuickItem*>(QStringLiteral("chipBadge"));
    };
    auto textOf = [&](const char* name) {
        return h.item(QString::fromLatin1(name))
            ->findChild<QQuickItem*>(QStringLiteral("chipBadgeText"))
            ->property("text")
            .toString();
    };
    ASSERT_TRUE(badgeOf("nine") && badgeOf("ten") && badgeOf("none"));
    EXPECT_TRUE(badgeOf("nine")->isVisible());
    EXPECT_EQ(textOf("nine"), QStringLiteral("9"));
    // A single digit keeps the badge at 24 px; the longer "9+" has to widen it.
    EXPECT_DOUBLE_EQ(badgeOf("nine")->width(), 24.0);
    EXPECT_EQ(textOf("ten"), QStringLiteral("9+"));
    EXPECT_GT(badgeOf("ten")->width(), 24.0);
    // With a count of 0 the badge item still exists, as checked above, but is hidden.
    EXPECT_FALSE(badgeOf("none")->isVisible());
    // A dense chip keeps its width and fits its text inside it.
    EXPECT_DOUBLE_EQ(h.item(QStringLiteral("dense"))->width(), 120.0);
    auto* title = h.item(QStringLiteral("dense"))->findChild<QQuickItem*>(QStringLiteral("chipTitle"));
    EXPECT_LE(title->width(), 120.0);
    h.shot(QStringLiteral("section_chips"));
}
