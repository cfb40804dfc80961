#pragma once

// Row-and-column rules of the poster grid. The grid moves focus itself because a lazily
// built grid leaves the toolkit's traversal without the tiles it would need; these functions
// hold every decision so the view only applies them.

namespace tarvo::ui {

enum class GridKey { Left, Right, Up, Down, PageUp, PageDown, Other };

enum class GridStep {
    Ignore,    // pass the key on
    Stay,      // consume it, focus stays (row ends, partial last row)
    MoveTo,    // move focus to `target`; consumed only when the tile took it
    UpFromTop, // ask the screen; consumed only when it moved focus
    LeaveDown, // directional search downwards; consumed whatever it found
};

struct GridMove {
    GridStep step{GridStep::Ignore};
    int target{-1};
};

inline constexpr double kGridPadding = 16.0;
inline constexpr double kGridGap = 16.0;
inline constexpr double kPosterCellAspect = 0.554;

// Columns for the offered width with tiles of `tileWidth`: never fewer than one.
[[nodiscard]] int posterGridColumns(double availableWidth, double tileWidth);
[[nodiscard]] double posterGridCellWidth(double availableWidth, int columns);
[[nodiscard]] double posterGridCellHeight(double cellWidth);

// What a key-down or key-repeat does on tile `focused` (-1: no tile has focus). Page Up and Page
// Down move `pageRows` rows (what the view shows) in the same column, and stop at the first and
// the last row.
[[nodiscard]] GridMove posterGridMove(int focused, int columns, int itemCount, GridKey key, int pageRows = 1);

} // namespace tarvo::ui
