// The hub's focus memory over a page made of plain objects, its frames run one by one: a focused
// card that leaves gives the focus to the card in its place, else the nearest rail's first card,
// else the fallback; a card that leaves while a sheet covers the page is re-seated once the page
// is in front again, and the wait gives up after 1,200 frames; a reordered rail moves nothing;
// a user's own move to the chips is respected; the card last opened gets the focus back, and a
// restore gives up after 30 frames; after dispose nothing happens.
#include "features/favourites/hub/HubFocusMemory.h"

#include <QObject>
#include <QSet>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

using namespace tarvo::features::favourites;
using namespace Qt::StringLiterals;

namespace {

// A page of plain objects: cards under the body, a chip, a sheet item and a scope.
struct FakePage : HubFocusHost {
    QObject root;
    QObject scope{&root};
    QObject body{&scope};
    QObject chip{&root};
    QObject sheetItem{&root};
    QObject* focus{nullptr};
    bool front{true};
    QSet<QObject*> refusing; // nodes that do not take the focus (not laid out yet)
    std::deque<std::function<void()>> steps;
    int revealed{0};
    std::vector<std::unique_ptr<QObject>> cards;

    [[nodiscard]] bool isFront() const override { return front; }
    bool focusNode(QObject* node) override {
        if (!node || refusing.contains(node)) return false;
        focus = node;
        return true;
    }
    [[nodiscard]] QObject* primaryFocus() const override { return focus; }
    [[nodiscard]] QObject* parentOf(QObject* object) const override { return object ? object->parent() : nullptr; }
    [[nodiscard]] bool isScope(QObject* object) const override { return object == &scope; }
    [[nodiscard]] bool inTree(QObject* node) const override { return node && node->parent(); }
    [[nodiscard]] QObject* fallback() const override { return const_cast<QObject*>(&chip); }
    void afterFrame(std::function<void()> step, bool) override { steps.push_back(std::move(step)); }
    void reveal(QObject*) override { ++revealed; }

    // Draws one frame: the steps queued before it run, theirs wait for the next.
    void frame() {
        std::deque<std::function<void()>> due;
        due.swap(steps);
        for (auto& step : due) step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    QObject* card() {
        cards.push_back(std::make_unique<QObject>(&body));
        return cards.back().get();
    }
};

struct HubMemory : ::testing::Test {
    FakePage page;
    HubFocusMemory memory;
    std::map<QString, QObject*> nodes; // "rail:key" -> card

    HubMemory() {
        memory.setHost(&page);
        memory.setRailOrder({u"groups"_s, u"live"_s, u"movies"_s, u"series"_s, u"recordings"_s});
    }
    // A rail shows `keys`, each card attached as its view makes it.
    void show(const QString& rail, const QStringList& keys) {
        memory.sync(rail, keys);
        for (const QString& key : keys) {
            QObject*& node = nodes[rail + u':' + key];
            if (!node) node = page.card();
            memory.attach(rail, key, node);
        }
    }
    QObject* node(const QString& rail, const QString& key) { return nodes[rail + u':' + key]; }
    void focus(QObject* node) {
        page.focus = node;
        memory.onPrimaryFocus(node);
    }
};

const QStringList kFive{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};

TEST_F(HubMemory, TheFocusedCardThatLeavesHandsTheFocusToTheOneInItsPlace) {
    show(u"live"_s, kFive);
    focus(node(u"live"_s, u"c"_s));
    show(u"live"_s, {u"a"_s, u"b"_s, u"d"_s, u"e"_s});
    EXPECT_EQ(page.focus, node(u"live"_s, u"d"_s)) << "the former fourth is the new third";

    focus(node(u"live"_s, u"e"_s));
    show(u"live"_s, {u"a"_s, u"b"_s, u"d"_s});
    EXPECT_EQ(page.focus, node(u"live"_s, u"d"_s)) << "the new last card";
    // The card is held: a rebuild that drops the focus onto the scope gets it back.
    page.focus = &page.scope;
    page.frames(2);
    EXPECT_EQ(page.focus, node(u"live"_s, u"d"_s));
}

TEST_F(HubMemory, AnEmptiedRailHandsTheFocusToTheNearestRailWithCards) {
    show(u"groups"_s, {u"|g1"_s});
    show(u"live"_s, {u"p|1"_s});
    show(u"movies"_s, {u"p|m1"_s, u"p|m2"_s});

    focus(node(u"live"_s, u"p|1"_s));
    show(u"live"_s, {});
    EXPECT_EQ(page.focus, node(u"movies"_s, u"p|m1"_s)) << "later rails first";

    show(u"live"_s, {u"p|1"_s});
    focus(node(u"live"_s, u"p|1"_s));
    show(u"movies"_s, {});
    show(u"live"_s, {});
    EXPECT_EQ(page.focus, node(u"groups"_s, u"|g1"_s)) << "then earlier ones";

    show(u"live"_s, {u"p|1"_s});
    focus(node(u"live"_s, u"p|1"_s));
    show(u"groups"_s, {});
    show(u"live"_s, {});
    EXPECT_EQ(page.focus, &page.chip) << "with every rail empty, the fallback";
}

TEST_F(HubMemory, ATabsOnlyCardLeavingGoesToTheChipSinceTabRailsHaveNoNeighbours) {
    show(u"movies"_s, {u"p|m1"_s});
    show(u"tab-movies"_s, {u"p|m1"_s});
    focus(node(u"tab-movies"_s, u"p|m1"_s));
    show(u"tab-movies"_s, {});
    EXPECT_EQ(page.focus, &page.chip);
}

TEST_F(HubMemory, ACardRemovedUnderASheetIsReseatedOnceThePageIsInFront) {
    show(u"live"_s, kFive);
    focus(node(u"live"_s, u"b"_s));
    page.front = false; // the options sheet is up and has the focus
    focus(&page.sheetItem);
    ASSERT_TRUE(memory.lastFocused()) << "focus in a sheet over the hub leaves the memory as it was";
    show(u"live"_s, {u"a"_s, u"c"_s, u"d"_s, u"e"_s});
    page.frames(50);
    EXPECT_EQ(page.focus, &page.sheetItem) << "nothing moves while the sheet covers the page";
    page.front = true;
    page.focus = &page.scope; // the sheet closed
    page.frame();
    EXPECT_EQ(page.focus, node(u"live"_s, u"c"_s));
}

TEST_F(HubMemory, TheWaitForThePageGivesUpAfterTwelveHundredFrames) {
    show(u"live"_s, kFive);
    focus(node(u"live"_s, u"b"_s));
    page.front = false;
    focus(&page.sheetItem);
    show(u"live"_s, {u"a"_s, u"c"_s});
    page.frames(1201);
    page.front = true;
    page.focus = nullptr;
    page.frames(5);
    EXPECT_EQ(page.focus, nullptr);
}

TEST_F(HubMemory, AReseatRetriesACardNotLaidOutYetThenFallsBack) {
    show(u"live"_s, kFive);
    QObject* late = node(u"live"_s, u"a"_s);
    page.refusing.insert(late);
    memory.reseat(u"live"_s, 0);
    page.frames(5);
    EXPECT_EQ(page.focus, nullptr);
    page.refusing.clear();
    page.frame();
    EXPECT_EQ(page.focus, late) << "it takes the focus once it can";

    page.focus = nullptr;
    page.refusing.insert(late);
    memory.reseat(u"live"_s, 0);
    page.frames(13);
    EXPECT_EQ(page.focus, &page.chip) << "after twelve retries the fallback";
}

TEST_F(HubMemory, AReorderedRailKeepsItsCardsAndMovesNoFocus) {
    show(u"live"_s, kFive);
    QObject* c = node(u"live"_s, u"c"_s);
    focus(c);
    show(u"live"_s, {u"e"_s, u"d"_s, u"c"_s, u"b"_s, u"a"_s});
    page.frames(30);
    EXPECT_EQ(page.focus, c);
    EXPECT_EQ(memory.nodeOf(u"live"_s, u"c"_s), c);
    EXPECT_EQ(memory.lastFocused(), (HubFocusMemory::Place{u"live"_s, u"c"_s}));
}

TEST_F(HubMemory, TheUsersMoveToTheChipsMeansALaterRemovalMovesNothing) {
    show(u"live"_s, kFive);
    focus(node(u"live"_s, u"c"_s));
    focus(&page.chip);
    EXPECT_FALSE(memory.lastFocused());
    show(u"live"_s, {u"a"_s, u"b"_s});
    page.frames(30);
    EXPECT_EQ(page.focus, &page.chip);
}

TEST_F(HubMemory, AHeldCardLetsTheUserTakeTheFocusElsewhere) {
    show(u"live"_s, kFive);
    focus(node(u"live"_s, u"c"_s));
    show(u"live"_s, {u"a"_s, u"b"_s, u"d"_s, u"e"_s});
    ASSERT_EQ(page.focus, node(u"live"_s, u"d"_s));
    page.focus = &page.chip; // a real control, not a scope nor a card
    page.frames(25);
    EXPECT_EQ(page.focus, &page.chip);
}

TEST_F(HubMemory, RestoreBringsTheFocusBackToTheOpenedCardOrTheOneInItsPlace) {
    show(u"movies"_s, kFive);
    memory.rememberTap(u"movies"_s, u"c"_s);
    focus(nullptr);
    memory.restore();
    page.frames(5);
    EXPECT_EQ(page.focus, node(u"movies"_s, u"c"_s));
    EXPECT_EQ(page.revealed, 1) << "scrolled into view once";
    EXPECT_FALSE(memory.lastTap()) << "the tap is used up";

    // The opened film was removed on its page: the card now at its place.
    memory.rememberTap(u"movies"_s, u"e"_s);
    show(u"movies"_s, {u"a"_s, u"b"_s});
    page.focus = nullptr;
    memory.restore();
    page.frames(5);
    EXPECT_EQ(page.focus, node(u"movies"_s, u"b"_s)) << "the last, the rail being shorter now";

    // A dismissed sheet's tap is forgotten, so closing it restores nothing.
    memory.rememberTap(u"movies"_s, u"a"_s);
    memory.forgetTap(u"movies"_s, u"a"_s);
    page.focus = &page.chip;
    memory.restore();
    page.frames(5);
    EXPECT_EQ(page.focus, &page.chip);
}

TEST_F(HubMemory, ARestoreThatKeepsLosingTheFocusStopsAfterThirtyFrames) {
    show(u"movies"_s, kFive);
    memory.rememberTap(u"movies"_s, u"c"_s);
    memory.restore();
    int steals = 0;
    for (int i = 0; i < 40; ++i) {
        page.frame();
        if (page.focus == node(u"movies"_s, u"c"_s)) {
            page.focus = &page.scope;
            ++steals;
        }
    }
    EXPECT_EQ(steals, 31) << "the first try and thirty more";
    EXPECT_TRUE(page.steps.empty());
}

TEST_F(HubMemory, AfterDisposeNothingHappensAndDisposeMayRunTwice) {
    show(u"live"_s, kFive);
    focus(node(u"live"_s, u"c"_s));
    memory.rememberTap(u"live"_s, u"c"_s);
    memory.dispose();
    memory.dispose();
    EXPECT_TRUE(memory.disposed());
    memory.sync(u"live"_s, {});
    memory.reseat(u"live"_s, 0);
    memory.restore();
    page.frames(5);
    EXPECT_EQ(page.focus, node(u"live"_s, u"c"_s));
    EXPECT_TRUE(memory.keysOf(u"live"_s).isEmpty());
    EXPECT_EQ(memory.nodeOf(u"live"_s, u"c"_s), nullptr) << "the memory let go of every card";
}

TEST_F(HubMemory, ACardThatGoesIsForgotten) {
    show(u"live"_s, kFive);
    nodes.erase(u"live:a"_s);
    page.cards.erase(page.cards.begin()); // the view destroyed the first card
    EXPECT_EQ(memory.nodeOf(u"live"_s, u"a"_s), nullptr);
}

} // namespace
