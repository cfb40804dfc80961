#include "support/FakeClock.h"

#include "widgets/belts/BeltRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarvo::ui;
using tarvo::test::ScopedFakeClock;

TEST(BeltEdgeStop, StopsOnlyAtTheRowEnds) {
    // 5 items and a view-all tile: 6 slots, the sixth is the view-all tile.
    const int total = beltSlotCount(5, true);
    ASSERT_EQ(total, 6);
    EXPECT_TRUE(beltIsViewAllSlot(5, 5, true));
    EXPECT_FALSE(beltIsViewAllSlot(4, 5, true));
    EXPECT_FALSE(beltIsViewAllSlot(5, 5, false));

    struct Case {
        int index;
        BeltKey key;
        bool consumed;
    };
    const Case cases[] = {
        {0, BeltKey::Left, true},  {0, BeltKey::Right, false}, {3, BeltKey::Left, false},  {3, BeltKey::Right, false},
        {5, BeltKey::Right, true}, {5, BeltKey::Left, false},  {0, BeltKey::Other, false},
    };
    for (const Case& c : cases) EXPECT_EQ(beltEdgeStopConsumes(c.index, total, c.key), c.consumed) << c.index;
    // One item is both ends.
    EXPECT_TRUE(beltEdgeStopConsumes(0, 1, BeltKey::Left));
    EXPECT_TRUE(beltEdgeStopConsumes(0, 1, BeltKey::Right));
}

TEST(BeltStorageKey, TitleOrDiscover) {
    EXPECT_EQ(beltStorageKey(QStringLiteral("Trending")), QStringLiteral("belt-Trending"));
    EXPECT_EQ(beltStorageKey(std::nullopt), QStringLiteral("belt-discover"));
}

TEST(BeltLeftmost, SkipsItemsNotLaidOutAndPrefersTheFirstOnTies) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Scrolled row: item 0 is off to the left but still laid out, 1 has no size.
    const QList<QRectF> scrolled{{-200, 0, 120, 180}, {0, 0, 0, 180}, {-80, 0, 120, 180}};
    EXPECT_EQ(beltLeftmostIndex(scrolled), 0);
    const QList<QRectF> ties{{nan, 0, 10, 10}, {40, 0, 120, 180}, {40, 10, 120, 180}};
    EXPECT_EQ(beltLeftmostIndex(ties), 1);
    // Nothing laid out: the first item in traversal order.
    EXPECT_EQ(beltLeftmostIndex({{0, 0, 0, 0}, {5, 5, 0, 0}}), 0);
    EXPECT_EQ(beltLeftmostIndex({}), -1);
}

TEST(BeltReturnGuard, ReturningWithin700MsDoesNotRewind) {
    ScopedFakeClock clock;
    BeltReturnGuard guard;
    EXPECT_FALSE(guard.takeReturning()); // plain entry rewinds

    guard.markReturning();
    clock->advance(699);
    EXPECT_TRUE(guard.takeReturning());
    EXPECT_FALSE(guard.takeReturning()); // cleared by the entry that read it

    guard.markReturning();
    clock->advance(700);
    EXPECT_FALSE(guard.returning());
    EXPECT_FALSE(guard.takeReturning());
}
