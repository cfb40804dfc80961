/*
 * Checks the selection bar on two levels: the rules of its state object called directly, and the
 * QML bar driven by real keys and clicks. The rule tests set the count, the busy flag and the list
 * of given actions, then read back tones, labels, status text and whether an action may run. The
 * view tests load a small page whose actions append their names to a `runs` list, so a test sees
 * what ran and in which order. Both levels number the actions alike: 0 remove, 1 favourite, 2 my
 * list, 3 done.
 */
#include "features/films/PosterSelectBarState.h"

#include "core/i18n/LocaleController.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>

using tarvo::features::films::PosterSelectBarState;
using tarvo::test::QmlHarness;
using Tone = PosterSelectBarState::Tone;
using namespace Qt::StringLiterals;

namespace {

// Expected texts go through the same translation lookup, so the tests do not depend on the wording
// of one language.
QString selectBarText(const char* key) {
    return tarvo::i18n::LocaleController::instance().tr(QString::fromLatin1(key));
}

// The bar over a stand-in list: every action given records its run in `runs`; `above` stands for
// the posters the Up key goes back to.
const QByteArray kBarPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Films
Rectangle {
    id: page
    width: 1280; height: 400
    color: TarvoColors.bgPrimary
    property int count: 0
    property bool working: false
    property var runs: []
    property real barWidth: 1200
    DpadRescue {
        anchors.fill: parent
        TarvoDialogButton { objectName: "above"; x: 40; y: 40; label: "Posters" }
        PosterSelectBar {
            objectName: "bar"
            x: 40; y: 140
            width: page.barWidth
            selectedCount: page.count
            busy: page.working
            removeAction: function() { page.runs = page.runs.concat(["remove"]) }
            favouriteAction: function() { page.runs = page.runs.concat(["favourite"]) }
            myListAction: function() { page.runs = page.runs.concat(["mylist"]) }
            doneAction: function() { page.runs = page.runs.concat(["done"]) }
        }
    }
}
)";

// GoogleTest builds a new fixture for each test, so every test starts with count 0, not busy and
// an empty `runs` list.
class PosterSelectBarView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadData(kBarPage)) << h.errors().toStdString();
        h.settle(50);
    }
    QQuickItem* action(int i) { return h.item(QStringLiteral("selectBar_%1").arg(i)); }
    QStringList runs() { return h.root()->property("runs").toStringList(); }
    // Enter goes to the item with focus, so focus is confirmed before a key is sent. A failed
    // ASSERT here marks the test as failed but returns only from this helper; the caller goes on.
    void focusAction(int i) {
        action(i)->forceActiveFocus();
        h.settle(30);
        ASSERT_EQ(h.focusedName(), QStringLiteral("selectBar_%1").arg(i));
    }
    // Enter on each action in turn, then a click on each.
    void selectEach() {
        // With all actions enabled this leaves eight entries in `runs`: 0 to 3 from the keys, then
        // 0 to 3 again from the clicks.
        for (int i = 0; i < 4; ++i) {
            focusAction(i);
            h.press(Qt::Key_Return);
        }
        for (int i = 0; i < 4; ++i) h.click(action(i));
        h.settle(30);
    }

    QmlHarness h{QSize(1280, 400)};
};

} // namespace

TEST(PosterSelectBarRules, TextsTonesAndEnabledFollowCountAndBusy) {
    struct Case {
        int count;
        bool busy;
        Tone removeTone;
        Tone otherTone;
        bool selectionActionsOn;
        bool doneOn;
    };
    // Read the third row as: three selected and busy, so nothing may run, yet remove stays red and
    // therefore undimmed, while done is dimmed.
    const Case cases[] = {
        {0, false, Tone::idle, Tone::idle, false, true},
        {3, false, Tone::danger, Tone::normal, true, true},
        {3, true, Tone::danger, Tone::normal, false, false}, // busy: tones still follow the count
        {0, true, Tone::idle, Tone::idle, false, false},
    };
    PosterSelectBarState bar;
    // All four must be given first, since an action that is not given does not run whatever the
    // count.
    bar.setGiven({true, true, true, true});
    for (const Case& c : cases) {
        bar.setSelectedCount(c.count);
        bar.setBusy(c.busy);
        const std::string what = std::to_string(c.count) + (c.busy ? " busy" : "");
        EXPECT_EQ(bar.action(0).tone, c.removeTone) << what;
        EXPECT_EQ(bar.action(1).tone, c.otherTone) << what;
        EXPECT_EQ(bar.action(2).tone, c.otherTone) << what;
        EXPECT_EQ(bar.action(3).tone, Tone::normal) << what;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(bar.runs(i), c.selectionActionsOn) << what << " action " << i;
        EXPECT_EQ(bar.runs(3), c.doneOn) << what;
        // A disabled action is dimmed unless it is drawn red.
        EXPECT_EQ(bar.action(0).dimmed(), !c.selectionActionsOn && c.removeTone != Tone::danger) << what;
        EXPECT_EQ(bar.action(3).dimmed(), !c.doneOn) << what;
    }

    // The last case left the bar busy, and a busy bar shows the waiting text instead of the count.
    bar.setBusy(false);
    bar.setSelectedCount(0);
    EXPECT_EQ(bar.statusText(), selectBarText("select_n").replace(u"{n}"_s, u"0"_s));
    bar.setSelectedCount(12);
    EXPECT_EQ(bar.statusText(), selectBarText("select_n").replace(u"{n}"_s, u"12"_s));
    // Guards the two checks above: if the translation had no {n}, replacing it would change
    // nothing and they would pass without showing a number.
    EXPECT_NE(bar.statusText(), selectBarText("select_n"));
    bar.setBusy(true);
    EXPECT_EQ(bar.statusText(), selectBarText("please_wait"));

    EXPECT_EQ(bar.action(0).label, selectBarText("select_remove"));
    // The label is set as a translation key, not as finished text.
    bar.setRemoveLabel(u"remove"_s);
    EXPECT_EQ(bar.action(0).label, selectBarText("remove"));
    EXPECT_EQ(bar.action(3).label, selectBarText("done"));
    // An index outside 0 to 3 is answered with false.
    EXPECT_FALSE(bar.runs(-1));
    EXPECT_FALSE(bar.runs(4));
}

TEST(PosterSelectBarRules, AnActionNotGivenNeverRuns) {
    PosterSelectBarState bar;
    bar.setSelectedCount(2);
    bar.setGiven({true, false, true}); // a short list leaves the rest out
    EXPECT_TRUE(bar.runs(0));
    EXPECT_FALSE(bar.runs(1));
    EXPECT_TRUE(bar.runs(2));
    EXPECT_FALSE(bar.runs(3));
    // Two are selected and the bar is not busy, so action 1 is dimmed only because it was not
    // given.
    EXPECT_TRUE(bar.action(1).dimmed());
}

// A step returns the next index, the same index at an end, or -1 for a key it does not handle or
// when no action is the start. Mirroring swaps the direction: Left from 0 gives 1, and Right from
// 0 stays at 0.
TEST(PosterSelectBarRules, LeftAndRightStopAtTheEnds) {
    struct Step {
        int from;
        int key;
        int to;
        bool mirrored{false};
    };
    const Step steps[] = {
        {0, Qt::Key_Left, 1, true},  {3, Qt::Key_Left, 3, true}, {2, Qt::Key_Right, 1, true},
        {0, Qt::Key_Right, 0, true}, {0, Qt::Key_Right, 1},      {2, Qt::Key_Right, 3},
        {3, Qt::Key_Right, 3},       {3, Qt::Key_Left, 2},       {0, Qt::Key_Left, 0},
        {1, Qt::Key_Up, -1},         {1, Qt::Key_Down, -1},      {-1, Qt::Key_Right, -1},
        {2, Qt::Key_Tab, -1},
    };
    for (const Step& s : steps)
        EXPECT_EQ(PosterSelectBarState::step(s.from, s.key, s.mirrored), s.to)
            << s.from << " " << s.key << (s.mirrored ? " mirrored" : "");
}

TEST_F(PosterSelectBarView, NothingSelectedOnlyDoneRuns) {
    EXPECT_EQ(h.item(u"selectBarStatus"_s)->property("text").toString(),
              selectBarText("select_n").replace(u"{n}"_s, u"0"_s));
    selectEach();
    // Done appears twice, once for Enter and once for the click; the other three add nothing.
    EXPECT_EQ(runs(), QStringList({u"done"_s, u"done"_s}));

    h.root()->setProperty("count", 2);
    // Drops the two entries of the first pass so that the next comparison sees only the second.
    h.root()->setProperty("runs", QStringList());
    selectEach();
    const QStringList all{u"remove"_s, u"favourite"_s, u"mylist"_s, u"done"_s};
    EXPECT_EQ(runs(), all + all);
    h.snap(u"poster_select_bar_1280"_s);
}

TEST_F(PosterSelectBarView, BusyRunsNothingNotEvenDone) {
    h.root()->setProperty("count", 2);
    h.root()->setProperty("working", true);
    h.settle(30);
    EXPECT_EQ(h.item(u"selectBarStatus"_s)->property("text").toString(), selectBarText("please_wait"));
    selectEach();
    EXPECT_TRUE(runs().isEmpty());
}

TEST_F(PosterSelectBarView, ArrowsMoveBetweenActionsAndStopAtTheEnds) {
    focusAction(0);
    h.press(Qt::Key_Left);
    h.settle(30);
    EXPECT_EQ(h.focusedName(), u"selectBar_0"_s) << "no wrap at the remove action";
    for (int i = 1; i < 4; ++i) {
        h.press(Qt::Key_Right);
        h.settle(30);
        EXPECT_EQ(h.focusedName(), QStringLiteral("selectBar_%1").arg(i));
    }
    h.press(Qt::Key_Right);
    h.settle(30);
    EXPECT_EQ(h.focusedName(), u"selectBar_3"_s) << "no wrap at Done";
    // A disabled action still takes focus: with nothing selected Left walks through all of them.
    h.press(Qt::Key_Left);
    h.settle(30);
    EXPECT_EQ(h.focusedName(), u"selectBar_2"_s);
    // Up is the screen's: it leaves the bar for the posters above.
    h.press(Qt::Key_Up);
    h.settle(30);
    EXPECT_EQ(h.focusedName(), u"above"_s);
}

TEST_F(PosterSelectBarView, MirroredLayoutRunsFromTheRightAndLeftLeadsOn) {
    QQuickItem* bar = h.item(u"bar"_s);
    // LayoutMirroring is an attached property, so it is written through QQmlProperty with the
    // bar's QML context; a plain setProperty would not reach it. childrenInherit passes the
    // mirroring on to the items inside the bar.
    QQmlProperty(bar, u"LayoutMirroring.enabled"_s, qmlContext(bar)).write(true);
    QQmlProperty(bar, u"LayoutMirroring.childrenInherit"_s, qmlContext(bar)).write(true);
    h.root()->setProperty("count", 2);
    h.settle(60);
    EXPECT_GT(QmlHarness::sceneRect(action(0)).left(), QmlHarness::sceneRect(action(3)).left());
    focusAction(0);
    h.press(Qt::Key_Left);
    h.settle(30);
    EXPECT_EQ(h.focusedName(), u"selectBar_1"_s);
    h.snap(u"poster_select_bar_rtl"_s);
}

TEST_F(PosterSelectBarView, NarrowBarWrapsItsActionsOntoASecondLine) {
    h.root()->setProperty("count", 1);
    h.root()->setProperty("barWidth", 560);
    h.settle(60);
    const QRectF first = QmlHarness::sceneRect(action(0));
    const QRectF last = QmlHarness::sceneRect(action(3));
    EXPECT_GT(last.top(), first.bottom() - 1) << "Done moved to a line of its own";
    // The bar starts at x 40 and is 560 wide, so its right edge is 600; one pixel is allowed for
    // rounding.
    EXPECT_LE(last.right(), 40 + 560 + 1);
    h.snap(u"poster_select_bar_narrow"_s);
}
