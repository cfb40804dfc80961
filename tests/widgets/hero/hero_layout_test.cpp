/*
 * Pins the hero's geometry numbers. Slot heights feed a block height, the block height against the
 * room available gives a scale, and that scale together with the poster width bounds the text
 * width. One overlay test runs this chain end to end, while the others check single steps, mostly
 * at their limits.
 */
#include "widgets/hero/HeroLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarvo::ui;

TEST(HeroSlotHeights, TallSlotsShare138Px) {
    struct Case {
        bool subtitle;
        bool progress;
        double desc;
        int lines;
    };
    const Case cases[] = {
        {false, false, 138, 5},
        {true, false, 106, 4},
        {false, true, 110, 4},
        {true, true, 78, 3},
    };
    for (const Case& c : cases) {
        const HeroSlots s = heroSlotHeights(false, c.subtitle, c.progress);
        EXPECT_DOUBLE_EQ(s.description, c.desc) << c.subtitle << c.progress;
        EXPECT_EQ(s.descriptionLines, c.lines) << c.subtitle << c.progress;
        // A shown slot takes its height from the description, so the total stays put: with both
        // flags 32 + 28 + 78 = 138.
        EXPECT_DOUBLE_EQ(s.subtitle + s.progress + s.description, 138.0);
    }
}

TEST(HeroSlotHeights, ShortWindowHasNoDescriptionWhateverTheFlags) {
    for (bool sub : {false, true}) {
        // The first argument marks a short window. Its slots keep 24 and 22 even in the pass where
        // their flag is false.
        const HeroSlots s = heroSlotHeights(true, sub, !sub);
        EXPECT_DOUBLE_EQ(s.subtitle, 24);
        EXPECT_DOUBLE_EQ(s.progress, 22);
        EXPECT_EQ(s.descriptionLines, 0);
        EXPECT_DOUBLE_EQ(s.description, 0);
    }
}

TEST(HeroBlockScale, ClampedBetweenAFifthAndOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ(heroBlockScale(300, 600), 0.5);
    EXPECT_DOUBLE_EQ(heroBlockScale(900, 600), 1.0); // never scaled up
    EXPECT_DOUBLE_EQ(heroBlockScale(10, 600), 0.2);
    EXPECT_DOUBLE_EQ(heroBlockScale(300, 0), 1.0);
    EXPECT_DOUBLE_EQ(heroBlockScale(300, -5), 1.0);
    // NaN fails every ordered comparison, so a plain "zero or less" check would let it through to
    // the division.
    EXPECT_DOUBLE_EQ(heroBlockScale(300, nan), 1.0);
}

TEST(HeroOverlay, TallWindowWithPosterKeepsTextsLeftOfThePoster) {
    // 1200 × 700 carousel, overlay as wide as the window.
    const double h = 700, W = 1200;
    const double D = heroOverlayBlockWidth(false, W);
    EXPECT_DOUBLE_EQ(D, 1136);
    const HeroSlots s = heroSlotHeights(false, true, true);
    const double G = heroOverlayBlockHeight(false, s);
    EXPECT_DOUBLE_EQ(G, 32 + 80 + 6 + 28 + 6 + 34 + 10 + 78 + 14 + 40);
    // G adds up to 328, so 650 / 328 is about 1.98 and is cut to 1.
    const double scale = heroBlockScale(h - 50, G);
    EXPECT_DOUBLE_EQ(scale, 1.0);
    const double poster = (h - 56) * 2 / 3;
    const double T = heroTextBudget(poster, scale, W, heroOverlayLeftInset(false), D);
    // Texts end 20 px before the poster, which sits 48 px from the right edge.
    EXPECT_DOUBLE_EQ(heroOverlayLeftInset(false) + T, W - 48 - poster - 20);
}

TEST(HeroOverlay, TextBudgetUndoesTheBlockScaleAndStaysWithinBounds) {
    // The room is 696 px on screen, or 1392 before the 0.5 scale. Below, a 900 px block caps it,
    // and a room of 96 is raised to 240.
    EXPECT_DOUBLE_EQ(heroTextBudget(200, 0.5, 1000, 36, 2000), (1000 - 48 - 200 - 20 - 36) / 0.5);
    EXPECT_DOUBLE_EQ(heroTextBudget(200, 0.5, 1000, 36, 900), 900);
    EXPECT_DOUBLE_EQ(heroTextBudget(400, 1.0, 600, 36, 900), 240);
}

TEST(HeroOverlay, LiveActionButtonsShareTheRow) {
    // Four actions in a 1136 px block: 278 each, clamped to 160.
    EXPECT_DOUBLE_EQ(heroLiveActionMinWidth(false, 1136, 4), 160);
    // (500 - 24) / 4 = 119 is raised to 132. The short layout has 18 px of gaps and a floor of 96.
    EXPECT_DOUBLE_EQ(heroLiveActionMinWidth(false, 500, 4), 132);
    EXPECT_DOUBLE_EQ(heroLiveActionMinWidth(true, 450, 4), (450 - 18) / 4.0);
    EXPECT_DOUBLE_EQ(heroLiveActionMinWidth(true, 200, 4), 96);
}

TEST(HeroShape, WideFrom820ThenLandscapeOrPortrait) {
    // From 820 up the width alone decides, even for a taller window; below that a square counts as
    // portrait.
    EXPECT_EQ(heroShapeFor({820, 900}), HeroShape::Wide);
    EXPECT_EQ(heroShapeFor({1200, 480}), HeroShape::Wide);
    EXPECT_EQ(heroShapeFor({819, 400}), HeroShape::Landscape);
    EXPECT_EQ(heroShapeFor({600, 600}), HeroShape::Portrait);
    EXPECT_EQ(heroShapeFor({400, 800}), HeroShape::Portrait);
}
