/*
 * Runs HeroCarouselState without a view. Slides go in through setSlides or setModel, then keys,
 * pauses and steps of the fake clock act on the state, and signal spies record what it asks of a
 * pager. The clock is created before the state, so the carousel's timers fire when a test advances
 * it and at exact milliseconds. A pageRequested signal carries the target index and a second
 * number: 600 for an automatic advance, 350 for a key page, 0 for a jump after the list changed.
 * The re-anchoring rule behind those jumps is also checked alone, as a table of cases.
 */
#include "support/FakeClock.h"

#include "state/lists/RowListModel.h"
#include "widgets/hero/HeroCarouselState.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace tarvo::ui;
using tarvo::test::ScopedFakeClock;

namespace {

QList<HeroSlideKey> slides(std::initializer_list<std::pair<const char*, const char*>> items) {
    QList<HeroSlideKey> out;
    for (const auto& [id, title] : items) out.append({QString::fromUtf8(id), QString::fromUtf8(title)});
    return out;
}

// The key is the id alone while == compares all three members, so a row with a new title keeps its
// key yet counts as changed. Leaving out the third value gives a row that does not hold the
// advance.
struct SlideRow {
    QString id;
    QString title;
    bool holds{false};
    bool operator==(const SlideRow&) const = default;
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: "id", "title" (strings), "holdsAutoplay" (bool).
    static std::vector<tarvo::state::RowRole<SlideRow>> roles() {
        return {{"id", &SlideRow::id}, {"title", &SlideRow::title}, {"holdsAutoplay", &SlideRow::holds}};
    }
};

} // namespace

TEST(HeroCarousel, OneSlideHasNoDotsNoAutoplayAndPassesArrowsOn) {
    ScopedFakeClock clock;
    HeroCarouselState state;
    QSignalSpy pages(&state, &HeroCarouselState::pageRequested);
    state.setSlides(slides({{"a", "Alpha"}}));
    EXPECT_FALSE(state.showsDots());
    EXPECT_FALSE(state.autoplayActive());
    // 60 s is longer than three periods of 18 s, so a running advance would have shown itself.
    clock->advance(60'000);
    EXPECT_EQ(pages.count(), 0);
    // False hands the key back to the caller, so a lone slide does not trap Left and Right.
    EXPECT_FALSE(state.handleBillboardKey(Qt::Key_Right, false));
    EXPECT_FALSE(state.handleBillboardKey(Qt::Key_Left, false));
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST(HeroCarousel, AdvancesEvery18sWrappingAround) {
    ScopedFakeClock clock;
    HeroCarouselState state;
    QSignalSpy pages(&state, &HeroCarouselState::pageRequested);
    state.setSlides(slides({{"a", "A"}, {"b", "B"}, {"c", "C"}}));
    EXPECT_TRUE(state.showsDots());
    clock->advance(17'999);
    EXPECT_EQ(pages.count(), 0);
    clock->advance(1);
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.at(0).at(0).toInt(), 1);
    EXPECT_EQ(pages.at(0).at(1).toInt(), 600);
    // Two more periods end at 36 s and 54 s, taking the index 1 -> 2 -> 0. The 600 of each page is
    // not added to the period, or the third page would come too late for this count.
    clock->advance(36'000);
    ASSERT_EQ(pages.count(), 3);
    EXPECT_EQ(pages.at(2).at(0).toInt(), 0); // after the last slide comes the first
}

TEST(HeroCarousel, FocusPausesAndResumes18sLater) {
    ScopedFakeClock clock;
    HeroCarouselState state;
    QSignalSpy pages(&state, &HeroCarouselState::pageRequested);
    state.setSlides(slides({{"a", "A"}, {"b", "B"}}));
    // Uses up 10 s of the 18 s. Had the pause kept the remainder, the page would come 8 s after
    // resuming and fail the check at 17,999 ms.
    clock->advance(10'000);
    state.setPaused(true);
    clock->advance(60'000);
    EXPECT_EQ(pages.count(), 0);
    state.setPaused(false);
    clock->advance(17'999);
    EXPECT_EQ(pages.count(), 0); // a fresh count, not what was left of the old one
    clock->advance(1);
    EXPECT_EQ(pages.count(), 1);
}

TEST(HeroCarousel, SlideThatHoldsAutoplayStopsTheAdvance) {
    ScopedFakeClock clock;
    HeroCarouselState state;
    QSignalSpy pages(&state, &HeroCarouselState::pageRequested);
    state.setSlides(slides({{"a", "A"}, {"b", "B"}}));
    state.setHoldsAutoplay(true);
    EXPECT_FALSE(state.autoplayActive());
    // 40 s spans the ticks due at 18 s and 36 s.
    clock->advance(40'000);
    EXPECT_EQ(pages.count(), 0);
}

TEST(HeroCarousel, CoveredPageSkipsTicksWithoutStoppingTheCount) {
    ScopedFakeClock clock;
    HeroCarouselState state;
    QSignalSpy pages(&state, &HeroCarouselState::pageRequested);
    state.setSlides(slides({{"a", "A"}, {"b", "B"}}));
    state.setCovered(true);
    // This tick falls due while covered and is dropped, not postponed. The total of one at 36 s
    // shows that uncovering does not make up for it.
    clock->advance(18'000);
    EXPECT_EQ(pages.count(), 0);
    state.setCovered(false);
    clock->advance(18'000);
    EXPECT_EQ(pages.count(), 1);
}

TEST(HeroCarousel, HeldRightPagesAtMostOncePer350Ms) {
    ScopedFakeClock clock;
    HeroCarouselState state;
    QSignalSpy pages(&state, &HeroCarouselState::pageRequested);
    state.setSlides(slides({{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}}));
    EXPECT_TRUE(state.handleBillboardKey(Qt::Key_Right, false));
    // Key repeats every 50 ms for 1 s: pages at 350 and 700 ms only.
    for (int t = 50; t <= 1000; t += 50) {
        // The first press paged at 0 ms, so the next page after 700 ms would be due at 1050 ms,
        // past the end of the loop. That makes three pages, 0 -> 1 -> 2 -> 3, and four slides are
        // enough to avoid a wrap.
        clock->advance(50);
        EXPECT_TRUE(state.handleBillboardKey(Qt::Key_Right, true)); // consumed even when held back
    }
    ASSERT_EQ(pages.count(), 3);
    EXPECT_EQ(state.currentIndex(), 3);
    EXPECT_EQ(pages.at(0).at(1).toInt(), 350);
}

TEST(HeroCarousel, SinglePressesPageEveryTime) {
    ScopedFakeClock clock;
    HeroCarouselState state;
    QSignalSpy pages(&state, &HeroCarouselState::pageRequested);
    state.setSlides(slides({{"a", "A"}, {"b", "B"}, {"c", "C"}}));
    state.handleBillboardKey(Qt::Key_Left, false);
    clock->advance(10);
    // Only 10 ms after the first press, well inside the 350 ms limit. It still pages because the
    // second argument says it is not a key repeat.
    state.handleBillboardKey(Qt::Key_Left, false);
    ASSERT_EQ(pages.count(), 2);
    EXPECT_EQ(pages.at(0).at(0).toInt(), 2); // backwards wraps to the last
    EXPECT_EQ(pages.at(1).at(0).toInt(), 1);
}

TEST(HeroCarousel, NextAutoAdvanceComes18sAfterAKeyPage) {
    ScopedFakeClock clock;
    HeroCarouselState state;
    QSignalSpy pages(&state, &HeroCarouselState::pageRequested);
    state.setSlides(slides({{"a", "A"}, {"b", "B"}, {"c", "C"}}));
    clock->advance(17'000);
    state.page(true, false);
    ASSERT_EQ(pages.count(), 1);
    // The key page came at 17 s, so the old tick due at 18 s must be gone. The new count starts
    // after the 350 ms of the page: 17,000 + 350 + 18,000 = 35,350 ms.
    clock->advance(350 + 17'999);
    EXPECT_EQ(pages.count(), 1);
    clock->advance(1);
    ASSERT_EQ(pages.count(), 2);
    EXPECT_EQ(pages.at(1).at(1).toInt(), 600);
}

TEST(HeroCarousel, HeldSelectStartsTheActionOnceAndUpGoesToThePage) {
    ScopedFakeClock clock;
    HeroCarouselState state;
    QSignalSpy watch(&state, &HeroCarouselState::watchRequested);
    QSignalSpy up(&state, &HeroCarouselState::upRequested);
    state.setSlides(slides({{"a", "A"}, {"b", "B"}}));
    EXPECT_TRUE(state.handleBillboardKey(Qt::Key_Return, false));
    // Repeats are consumed, so they go no further, but they raise no second request.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(state.handleBillboardKey(Qt::Key_Return, true));
    EXPECT_EQ(watch.count(), 1);
    EXPECT_TRUE(state.handleBillboardKey(Qt::Key_Up, false));
    EXPECT_EQ(up.count(), 1);
    EXPECT_FALSE(state.handleBillboardKey(Qt::Key_Down, false)); // the view tries the watch button
}

TEST(HeroReanchor, KeepsTheCurrentSlideAcrossListChanges) {
    const auto old = slides({{"m1", "Dune"}, {"m2", "Alien"}, {"m3", "Heat"}});
    // `index` is the current slide in the old list. `expected` is the index to jump to, or no
    // value when the slide is still at the same place.
    struct Case {
        const char* what;
        QList<HeroSlideKey> next;
        int index;
        std::optional<int> expected;
    };
    // In the third case the current slide is m3 "Heat": "Heat" at 0 matches by title, but m3 at 1
    // matches by id and is chosen. In the first case no id survives, and the title is found at the
    // old index 2, so no jump is needed.
    const Case cases[] = {
        {"same titles, other ids", slides({{"x", "Dune"}, {"y", "Alien"}, {"z", "Heat"}}), 2, std::nullopt},
        {"one fewer: matched by id", slides({{"m2", "Alien"}, {"m3", "Heat"}}), 2, 1},
        {"id wins over title", slides({{"m9", "Heat"}, {"m3", "Heat (2024)"}}), 2, 1},
        {"matched by title", slides({{"", "Heat"}, {"", "Dune"}}), 0, 1},
        {"gone: back to the first", slides({{"q", "Up"}, {"r", "Cars"}}), 1, 0},
        {"already there", slides({{"m1", "Dune"}}), 0, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(heroReanchor(old, c.index, c.next), c.expected) << c.what;
}

TEST(HeroCarousel, ListChangeJumpsThePagerAfterTheFrame) {
    ScopedFakeClock clock;
    HeroCarouselState state;
    state.setSlides(slides({{"m1", "Dune"}, {"m2", "Alien"}, {"m3", "Heat"}}));
    state.setCurrentIndex(2);
    // Created after the set-up, so it counts nothing but what the list change causes.
    QSignalSpy pages(&state, &HeroCarouselState::pageRequested);
    state.setSlides(slides({{"m2", "Alien"}, {"m3", "Heat"}}));
    EXPECT_EQ(state.currentIndex(), 1);
    EXPECT_EQ(pages.count(), 0);
    // Stepping by 0 ms runs what is already due. The index is right at once, but the request waits
    // for this step.
    clock->advance(0);
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.at(0).at(0).toInt(), 1);
    EXPECT_EQ(pages.at(0).at(1).toInt(), 0);
}

TEST(HeroCarousel, FollowsAModelOfSlides) {
    ScopedFakeClock clock;
    tarvo::state::RowListModel<SlideRow> model;
    std::vector<SlideRow> rows{{"a", "A"}, {"b", "B", true}, {"c", "C"}};
    model.setRows(rows);
    HeroCarouselState state;
    // The pager moves its own index while an insertion is applied, before the state hears of it.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &state, [&](const QModelIndex&, int first, int last) {
        // Stands in for the pager. With "b" current at 1 and one row inserted at 0, it sets 1 + 0
        // - 0 + 1 = 2.
        if (first <= state.currentIndex()) state.setCurrentIndex(state.currentIndex() + last - first + 1);
    });
    state.setModel(&model);
    EXPECT_EQ(state.count(), 3);
    EXPECT_EQ(state.currentRow().value(QStringLiteral("title")).toString(), QStringLiteral("A"));
    EXPECT_TRUE(state.autoplayActive());

    // The current row's own role holds the advance.
    state.page(true, false);
    EXPECT_EQ(state.currentIndex(), 1);
    EXPECT_TRUE(state.holdsAutoplay());
    EXPECT_FALSE(state.autoplayActive());
    EXPECT_EQ(state.valueAt(1, "title").toString(), QStringLiteral("B"));
    // An unknown role and a row past the end both give an invalid value instead of an error.
    EXPECT_FALSE(state.valueAt(1, "nothing").isValid());
    EXPECT_FALSE(state.valueAt(3, "title").isValid());

    // A row inserted before keeps "b" current: one place on, not two.
    rows.insert(rows.begin(), {"x", "X"});
    model.setRows(rows);
    EXPECT_EQ(state.count(), 4);
    EXPECT_EQ(state.currentIndex(), 2);
    EXPECT_EQ(state.currentRow().value(QStringLiteral("id")).toString(), QStringLiteral("b"));

    // "b" removed: back to the first slide, which does not hold the advance.
    rows.erase(rows.begin() + 2);
    model.setRows(rows);
    // The rows are now x, a, c. Neither the id nor the title of "b" is left, so the index falls
    // back to 0 and does not stay at 2 on "c".
    EXPECT_EQ(state.currentIndex(), 0);
    EXPECT_EQ(state.currentRow().value(QStringLiteral("title")).toString(), QStringLiteral("X"));
    EXPECT_FALSE(state.holdsAutoplay());
}
