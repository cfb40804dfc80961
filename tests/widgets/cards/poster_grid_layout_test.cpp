#include "widgets/cards/PosterGridLayout.h"

#include <gtest/gtest.h>

using namespace tarvo::ui;

namespace {

struct MoveCase {
    int from;
    GridKey key;
    GridStep step;
    int target;
};

const char* name(GridKey k) {
    switch (k) {
    case GridKey::Left: return "Left";
    case GridKey::Right: return "Right";
    case GridKey::Up: return "Up";
    case GridKey::Down: return "Down";
    case GridKey::PageUp: return "PageUp";
    case GridKey::PageDown: return "PageDown";
    case GridKey::Other: return "Other";
    }
    return "?";
}

} // namespace

// 7 tiles in 3 columns:   0 1 2 / 3 4 5 / 6
TEST(PosterGridMove, SevenTilesInThreeColumns) {
    const MoveCase cases[] = {
        {3, GridKey::Down, GridStep::MoveTo, 6},
        {4, GridKey::Down, GridStep::MoveTo, 6}, // shorter row below: its last tile
        {5, GridKey::Down, GridStep::MoveTo, 6},
        {6, GridKey::Down, GridStep::LeaveDown, -1},
        {0, GridKey::Down, GridStep::MoveTo, 3},
        {6, GridKey::Right, GridStep::Stay, -1}, // end of the partial last row
        {2, GridKey::Right, GridStep::Stay, -1}, // last column never wraps
        {3, GridKey::Left, GridStep::Stay, -1},  // first column never wraps back
        {4, GridKey::Left, GridStep::MoveTo, 3},
        {4, GridKey::Right, GridStep::MoveTo, 5},
        {1, GridKey::Up, GridStep::UpFromTop, -1},
        {5, GridKey::Up, GridStep::MoveTo, 2},
        {6, GridKey::Up, GridStep::MoveTo, 3},
        {4, GridKey::Other, GridStep::Ignore, -1},
    };
    for (const MoveCase& c : cases) {
        const GridMove m = posterGridMove(c.from, 3, 7, c.key);
        EXPECT_EQ(m.step, c.step) << name(c.key) << " from " << c.from;
        if (c.step == GridStep::MoveTo) {
            EXPECT_EQ(m.target, c.target) << name(c.key) << " from " << c.from;
        }
    }
}

// 23 tiles in 4 columns, 2 rows in view:   0..3 / 4..7 / 8..11 / 12..15 / 16..19 / 20 21 22
TEST(PosterGridMove, PageKeysMoveARowsInViewInTheSameColumnAndStopAtTheEnds) {
    const MoveCase cases[] = {
        {1, GridKey::PageDown, GridStep::MoveTo, 9},
        {13, GridKey::PageDown, GridStep::MoveTo, 21},
        {15, GridKey::PageDown, GridStep::MoveTo, 22}, // the column ends above: the last tile
        {18, GridKey::PageDown, GridStep::MoveTo, 22}, // less than a page left
        {17, GridKey::PageDown, GridStep::MoveTo, 21}, // less than a page left, same column
        {21, GridKey::PageDown, GridStep::Stay, -1},   // on the last row
        {21, GridKey::PageUp, GridStep::MoveTo, 13},
        {6, GridKey::PageUp, GridStep::MoveTo, 2}, // less than a page left
        {2, GridKey::PageUp, GridStep::Stay, -1},  // on the first row
    };
    for (const MoveCase& c : cases) {
        const GridMove m = posterGridMove(c.from, 4, 23, c.key, 2);
        EXPECT_EQ(m.step, c.step) << name(c.key) << " from " << c.from;
        if (c.step == GridStep::MoveTo) {
            EXPECT_EQ(m.target, c.target) << name(c.key) << " from " << c.from;
        }
    }
}

TEST(PosterGridMove, NoFocusedTilePassesEveryKeyOn) {
    for (GridKey k : {GridKey::Left, GridKey::Right, GridKey::Up, GridKey::Down})
        EXPECT_EQ(posterGridMove(-1, 3, 7, k).step, GridStep::Ignore) << name(k);
}

TEST(PosterGridMove, SingleColumnMovesDownTheList) {
    EXPECT_EQ(posterGridMove(0, 1, 3, GridKey::Down).target, 1);
    EXPECT_EQ(posterGridMove(2, 1, 3, GridKey::Down).step, GridStep::LeaveDown);
    EXPECT_EQ(posterGridMove(0, 1, 3, GridKey::Right).step, GridStep::Stay);
    // A zero column count from a layout that has not run yet behaves as one column.
    EXPECT_EQ(posterGridMove(1, 0, 3, GridKey::Up).target, 0);
}

TEST(PosterGridLayout, ColumnRule) {
    struct Case {
        double width;
        double tile;
        int columns;
    };
    const Case cases[] = {
        {0, 120, 1},                    // nothing offered still lays out one column
        {40, 120, 1},   {1280, 150, 8}, // ceil(1248 / 166) = 8
        {1280, 140, 8},                 // 1248 / 156 is exactly 8: no ninth, partly shown column
        {1281, 140, 9}, {1032, 150, 7}, // ceil(1000 / 166) = 7
    };
    for (const Case& c : cases) {
        EXPECT_EQ(posterGridColumns(c.width, c.tile), c.columns) << c.width << " / " << c.tile;
    }
}

TEST(PosterGridLayout, CellSizeFillsTheRowWithPosterAspect) {
    // 3 columns in 600 px: (600 - 32 - 32) / 3.
    const double w = posterGridCellWidth(600, 3);
    EXPECT_NEAR(w, 178.6667, 1e-3);
    EXPECT_NEAR(posterGridCellHeight(w), w / 0.554, 1e-9);
    EXPECT_GE(posterGridCellWidth(10, 4), 0.0);
}
