/*
 * Pins down the numbers behind the detail page's action bar and hero by calling plain functions,
 * with no QML page loaded. The tests are independent and mostly walk tables of inputs chosen
 * around a threshold. Widths and folding belong together: foldFor adds up the same boxes that
 * widthFor gives for single labels, so a change to margins or spacing shifts both sets of expected
 * numbers.
 */
#include "widgets/detail/DetailKit.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvo::ui;
using Id = tarvo::ui::DetailActionId;

namespace {

// A film's bar: boxes of 184 (play), 154, 144, 184 and 124 px with their margins; with the
// spacing the row needs 808 px.
QList<detail::FoldItem> filmBar() {
    // An item is an action, its label's width and its fold priority. A label gains 64 px, so
    // play's 120 becomes 184; the row is 790 of boxes plus 18 of spacing.
    return {{Id::play, 120, 0}, {Id::favourite, 90, 1}, {Id::myList, 80, 2}, {Id::group, 120, 3}, {Id::share, 60, 4}};
}

} // namespace

TEST(DetailKit, LayoutMeasuresSwitchAt820) {
    struct Case {
        double width;
        bool wide;
        double inset;
    };
    // 819.5 shows that the width is compared unrounded.
    for (const Case& c : {Case{800, false, 16}, Case{819.5, false, 16}, Case{820, true, 40}, Case{850, true, 40},
                          Case{1000, true, 40}}) {
        EXPECT_EQ(detail::isWide(c.width), c.wide) << c.width;
        EXPECT_EQ(detail::inset(c.width), c.inset) << c.width;
    }
}

TEST(DetailKit, ButtonWidthAddsChromeMarginAndMinimum) {
    struct Case {
        double label;
        bool iconOnly;
        std::optional<double> minWidth;
        double expected;
    };
    // An icon-only button is 50 px whatever its label or minimum. The minimum of 150 leaves out
    // the 6 px margin, so a 92 px label just reaches 156.
    for (const Case& c : {Case{0, true, {}, 50}, Case{300, true, 150, 50}, Case{100.2, false, {}, 165},
                          Case{60, false, 150, 156}, Case{100, false, 150, 164}, Case{92, false, 150, 156}}) {
        EXPECT_EQ(detail::widthFor(c.label, c.iconOnly, c.minWidth), c.expected) << c.label;
    }
}

TEST(DetailKit, FoldsTheHighestPriorityFirstAndOnlyOnTheWideLayout) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double screen;
        double maxWidth;
        QSet<Id> folded;
    };
    // At 1000 with 400 to fill, the folds save 74, 134, 94 and 104, taking 808 down to 402; play,
    // at priority 0, keeps its label although the row is still too wide.
    const QList<Case> cases{
        {800, 400, {}},                                                 // narrow: the row wraps instead
        {820, 808, {}},                                                 // exactly fits: nothing folds
        {820, 807, {Id::share}},                                        // one pixel short
        {850, 600, {Id::share, Id::group}},                             // 808 - 74 - 134 = 600
        {1000, 400, {Id::share, Id::group, Id::myList, Id::favourite}}, // still 402: the rest wraps
        {1000, inf, {}},
        {1000, std::numeric_limits<double>::quiet_NaN(), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detail::foldFor(filmBar(), c.maxWidth, c.screen), c.folded) << c.screen << " " << c.maxWidth;
    }
    EXPECT_TRUE(detail::foldFor({}, 10, 1000).isEmpty());
}

TEST(DetailKit, OnEqualPriorityTheLaterActionFoldsFirst) {
    const QList<detail::FoldItem> bar{{Id::play, 40, 0}, {Id::favourite, 80, 1}, {Id::share, 80, 1}};
    // 156 + 144 + 144 + 8 + 2 = 454; folding one saves 94.
    EXPECT_EQ(detail::foldFor(bar, 400, 1000), (QSet<Id>{Id::share}));
    // One fold leaves 360, still over 300, so the earlier of the two equals goes too and the row
    // ends at 266.
    EXPECT_EQ(detail::foldFor(bar, 300, 1000), (QSet<Id>{Id::share, Id::favourite}));
}

TEST(DetailKit, RightPassesOnlyWhenAControlLiesBeyond) {
    const QRectF focused(100, 0, 100, 44); // right edge at 200
    struct Case {
        QList<QRectF> others;
        bool passes;
    };
    // A centre at or beyond x = 200 decides, even when it lies on the line below.
    for (const Case& c : {Case{{}, false}, Case{{QRectF(0, 0, 90, 44)}, false}, // only to the left: last of the row
                          Case{{QRectF(160, 50, 60, 44)}, false},               // centre 190, on the next line below
                          Case{{QRectF(150, 50, 100, 44)}, true},               // centre exactly at the right edge
                          Case{{QRectF(0, 0, 90, 44), QRectF(204, 0, 80, 44)}, true}}) {
        EXPECT_EQ(detail::rightKeyPasses(focused, c.others), c.passes) << c.others.size();
    }
}

TEST(DetailKit, NarrowHeroHeightIsClampedAndPosterNeeds900) {
    EXPECT_EQ(detail::narrowHeroHeight(600), 420);
    EXPECT_EQ(detail::narrowHeroHeight(1000), 600);
    EXPECT_EQ(detail::narrowHeroHeight(1200), 680);
    EXPECT_FALSE(detail::showsWidePoster(899, QStringLiteral("p.jpg")));
    EXPECT_TRUE(detail::showsWidePoster(900, QStringLiteral("p.jpg")));
    EXPECT_FALSE(detail::showsWidePoster(1920, QStringLiteral("  ")));
}

TEST(DetailKit, ActionNamesRoundTrip) {
    // The loop ends at trailer, so an action added after it needs this bound moved.
    for (int i = 0; i <= static_cast<int>(Id::trailer); ++i) {
        const auto id = static_cast<Id>(i);
        EXPECT_EQ(detailActionFromName(detailActionName(id)), id);
    }
    EXPECT_EQ(detailActionName(Id::myList), QStringLiteral("myList"));
    EXPECT_FALSE(detailActionFromName(QStringLiteral("nope")));
}
