/*
 * Sizes a poster grid and decides where a key moves the focus in it. Tiles are numbered row by
 * row, so index / columns is the row and index % columns the column. The functions keep no state:
 * the caller passes the focus in and carries out the returned step.
 */
#include "widgets/cards/PosterGridLayout.h"

#include <algorithm>
#include <cmath>

namespace tarvo::ui {

int posterGridColumns(double availableWidth, double tileWidth) {
    const double per = tileWidth + kGridGap;
    if (!(per > 0.0) || !std::isfinite(availableWidth)) return 1;
    // Rounding up gives a partly fitting tile its own column; posterGridCellWidth then shares the
    // width among them.
    const double raw = std::ceil((availableWidth - 2 * kGridPadding) / per);
    if (!(raw >= 1.0)) return 1;
    // Capped before the cast, since converting a double beyond int's range is undefined.
    return static_cast<int>(std::min(raw, 10000.0));
}

double posterGridCellWidth(double availableWidth, int columns) {
    const int c = std::max(1, columns);
    // There is one gap fewer than there are columns.
    return std::max(0.0, (availableWidth - 2 * kGridPadding - kGridGap * (c - 1)) / c);
}

double posterGridCellHeight(double cellWidth) { return cellWidth / kPosterCellAspect; }

GridMove posterGridMove(int focused, int columns, int itemCount, GridKey key, int pageRows) {
    if (focused < 0 || focused >= itemCount) return {};
    const int c = std::max(1, columns);
    const int col = focused % c;
    switch (key) {
    case GridKey::Right:
        if (col == c - 1 || focused + 1 >= itemCount) return {GridStep::Stay};
        return {GridStep::MoveTo, focused + 1};
    case GridKey::Left:
        if (col == 0) return {GridStep::Stay};
        return {GridStep::MoveTo, focused - 1};
    case GridKey::Up:
        if (focused - c < 0) return {GridStep::UpFromTop};
        return {GridStep::MoveTo, focused - c};
    case GridKey::Down: {
        // With 5 columns and 12 items, Down from 8 would reach 13, which does not exist; row 1 is
        // above the last row 2, so focus lands on 11.
        if (focused + c < itemCount) return {GridStep::MoveTo, focused + c};
        const int last = itemCount - 1;
        if (focused / c >= last / c) return {GridStep::LeaveDown};
        // The row below is shorter: land on its last tile rather than doing nothing.
        return {GridStep::MoveTo, last};
    }
    case GridKey::PageUp: {
        if (focused < c) return {GridStep::Stay};
        // The column number is also the index of its top tile, so a long jump stops there.
        return {GridStep::MoveTo, std::max(col, focused - c * std::max(1, pageRows))};
    }
    case GridKey::PageDown: {
        const int last = itemCount - 1;
        if (focused / c >= last / c) return {GridStep::Stay};
        // On the last row: the same column, or the row's last tile when it is shorter.
        return {GridStep::MoveTo, std::min(focused + c * std::max(1, pageRows), std::min(last, (last / c) * c + col))};
    }
    case GridKey::Other: break;
    }
    return {};
}

} // namespace tarvo::ui
