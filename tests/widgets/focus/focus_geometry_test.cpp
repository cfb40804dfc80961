#include "widgets/focus/FocusGeometry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarvo::ui;
using namespace tarvo::ui::geometry;

namespace {
const QSizeF kWindow(1280, 720);
// The focused control: 200 px wide, centred at x = 300.
const QRectF kFrom(200, 100, 200, 50);
} // namespace

TEST(DirectionalScore, NearSideStepLosesToFartherAlignedOne) {
    // 10 px below, centre 300 px to the right, no horizontal overlap: 10 + 300 * 4.
    const QRectF beside(550, 160, 100, 40);
    // 100 px below, overlapping, centre 50 px off: 100 + 50 * 0.5.
    const QRectF below(250, 250, 200, 40);
    EXPECT_DOUBLE_EQ(*directionalScore(kFrom, beside, FocusDirection::Down), 1210.0);
    EXPECT_DOUBLE_EQ(*directionalScore(kFrom, below, FocusDirection::Down), 125.0);
    const std::vector<QRectF> candidates{beside, below};
    EXPECT_EQ(pickDirectional(kFrom, candidates, kWindow, FocusDirection::Down), 1);
}

struct ScoreCase {
    const char* name;
    QRectF candidate;
    FocusDirection dir;
    std::optional<double> score;
};

class DirectionalScoreTable : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(DirectionalScoreTable, Scores) {
    const ScoreCase& c = GetParam();
    const auto score = directionalScore(kFrom, c.candidate, c.dir);
    ASSERT_EQ(score.has_value(), c.score.has_value()) << c.name;
    if (score) {
        EXPECT_DOUBLE_EQ(*score, *c.score) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectionalScoreTable,
    ::testing::Values(
        // Overlap along the movement: 2 px is tolerated, 2.5 px is not.
        ScoreCase{"down, top 2 px above our bottom", QRectF(200, 148, 200, 40), FocusDirection::Down, -2.0},
        ScoreCase{"down, top 2.5 px above our bottom", QRectF(200, 147.5, 200, 40), FocusDirection::Down, std::nullopt},
        ScoreCase{"up, directly above", QRectF(200, 20, 200, 40), FocusDirection::Up, 40.0},
        ScoreCase{"up, but it lies below", QRectF(200, 200, 200, 40), FocusDirection::Up, std::nullopt},
        // Right: gap 20, vertical centres 10 apart, overlapping rows weigh 0.5.
        ScoreCase{"right, same row", QRectF(420, 110, 100, 50), FocusDirection::Right, 25.0},
        // Left: gap 30, centres 60 apart, no vertical overlap -> weight 4.
        ScoreCase{"left, row above", QRectF(70, 0, 100, 65), FocusDirection::Left, 30.0 + 92.5 * 4},
        // Edges that only touch across the movement do not count as overlapping.
        ScoreCase{"down, touching the right edge", QRectF(400, 170, 100, 40), FocusDirection::Down, 20.0 + 150 * 4}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(PickDirectional, EqualScoresKeepWalkOrder) {
    // Mirror images left and right of straight down score the same.
    const std::vector<QRectF> candidates{QRectF(150, 200, 200, 40), QRectF(250, 200, 200, 40)};
    EXPECT_EQ(pickDirectional(kFrom, candidates, kWindow, FocusDirection::Down), 0);
    const std::vector<QRectF> swapped{candidates[1], candidates[0]};
    EXPECT_EQ(pickDirectional(kFrom, swapped, kWindow, FocusDirection::Down), 0);
}

TEST(PickDirectional, SkipsWhatIsOffTheWindowButTakesWhatTheEdgeCuts) {
    const std::vector<QRectF> offWindow{QRectF(200, 720, 200, 40), QRectF(200, -80, 200, 40)};
    EXPECT_EQ(pickDirectional(kFrom, offWindow, kWindow, FocusDirection::Down), -1);
    EXPECT_EQ(pickDirectional(kFrom, offWindow, kWindow, FocusDirection::Up), -1);
    const std::vector<QRectF> cut{QRectF(200, 700, 200, 40)};
    EXPECT_EQ(pickDirectional(kFrom, cut, kWindow, FocusDirection::Down), 0);
    const std::vector<QRectF> rightOfWindow{QRectF(1280, 100, 100, 50)};
    EXPECT_EQ(pickDirectional(kFrom, rightOfWindow, kWindow, FocusDirection::Right), -1);
}

TEST(PickDirectional, IgnoresEmptyRectanglesAndReportsNothingToPick) {
    const std::vector<QRectF> degenerate{QRectF(200, 200, 0, 40), QRectF(200, 200, 200, 0)};
    EXPECT_EQ(pickDirectional(kFrom, degenerate, kWindow, FocusDirection::Down), -1);
    EXPECT_EQ(pickDirectional(kFrom, {}, kWindow, FocusDirection::Down), -1);
}

struct TopLeftCase {
    const char* name;
    std::vector<QRectF> rects;
    int expected;
};

class PickTopLeftTable : public ::testing::TestWithParam<TopLeftCase> {};

TEST_P(PickTopLeftTable, Picks) { EXPECT_EQ(pickTopLeft(GetParam().rects), GetParam().expected) << GetParam().name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, PickTopLeftTable,
    ::testing::Values(
        // A row whose tops differ by 3 px is one row: the left one wins.
        TopLeftCase{"3 px apart", {QRectF(300, 100, 50, 50), QRectF(100, 103, 50, 50)}, 1},
        // 5 px apart is two rows: the higher one wins although it is further right.
        TopLeftCase{"5 px apart", {QRectF(300, 100, 50, 50), QRectF(100, 105, 50, 50)}, 0},
        TopLeftCase{"a higher one later in the walk", {QRectF(0, 300, 50, 50), QRectF(500, 10, 50, 50)}, 1},
        TopLeftCase{"identical rectangles keep the first", {QRectF(10, 10, 50, 50), QRectF(10, 10, 50, 50)}, 0},
        TopLeftCase{"nothing", {}, -1}),
    [](const auto& info) { return std::to_string(info.index); });
