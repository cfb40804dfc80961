/*
 * Translates heights, widths and Qt key codes into calls on the plain grid functions and keeps no
 * state between calls. The available height fixes the tile width, which fixes the column count; a
 * key press comes back as a step and a target for the caller to apply.
 */
#include "widgets/cards/PosterGridRules.h"

#include "widgets/cards/PosterGridLayout.h"

#include <algorithm>
#include <cmath>

namespace tarvo::ui {

double catalogTileWidth(double extent) {
    if (!std::isfinite(extent) || !(extent > 0)) return 200;
    // A height of 340 gives 300 x 0.554 = 166.2. Heights below about 257 end at 120, those above
    // about 401 at 200.
    return std::clamp((extent - 40) * kPosterCellAspect, 120.0, 200.0);
}

double PosterGridRules::tileWidthFor(double availableHeight) const { return catalogTileWidth(availableHeight); }

int PosterGridRules::columnsFor(double availableWidth, double availableHeight) const {
    return posterGridColumns(availableWidth, catalogTileWidth(availableHeight));
}

double PosterGridRules::cellWidth(double availableWidth, int columns) const {
    return posterGridCellWidth(availableWidth, columns);
}

double PosterGridRules::cellHeight(double cellWidth) const { return posterGridCellHeight(cellWidth); }

QVariantMap PosterGridRules::move(int focused, int columns, int itemCount, int qtKey, int pageRows) const {
    GridKey key = GridKey::Other;
    switch (qtKey) {
    case Qt::Key_Left: key = GridKey::Left; break;
    case Qt::Key_Right: key = GridKey::Right; break;
    case Qt::Key_Up: key = GridKey::Up; break;
    case Qt::Key_Down: key = GridKey::Down; break;
    case Qt::Key_PageUp: key = GridKey::PageUp; break;
    case Qt::Key_PageDown: key = GridKey::PageDown; break;
    default: break;
    }
    const GridMove m = key == GridKey::Other ? GridMove{} : posterGridMove(focused, columns, itemCount, key, pageRows);
    // The step crosses as a plain number, so GridStep and the Step enum QML sees must keep the
    // same order.
    return {{QStringLiteral("step"), static_cast<int>(m.step)}, {QStringLiteral("target"), m.target}};
}

} // namespace tarvo::ui
