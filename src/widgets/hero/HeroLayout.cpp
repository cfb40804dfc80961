/*
 * Pure arithmetic for the hero's shape, slot heights, scale and widths; no function keeps state.
 * The slot heights feed the overlay's block height, which can be set against the available room to
 * get the scale, and that scale in turn widens the text budget.
 */
#include "widgets/hero/HeroLayout.h"

#include <algorithm>
#include <cmath>

namespace tarvo::ui {

HeroShape heroShapeFor(QSizeF window) {
    if (window.width() >= kHeroWideFrom) return HeroShape::Wide;
    // A square window below the wide limit, such as 700 by 700, counts as portrait.
    return window.width() > window.height() ? HeroShape::Landscape : HeroShape::Portrait;
}

HeroSlots heroSlotHeights(bool isShort, bool hasSubtitle, bool hasProgress) {
    if (isShort) return {24, 0, 22, 0};
    HeroSlots s;
    s.subtitle = hasSubtitle ? 32 : 0;
    s.progress = hasProgress ? 28 : 0;
    // The three slots share 138 px: whatever the subtitle or progress leaves goes to the plot.
    s.description = (hasSubtitle ? 0 : 32) + (hasProgress ? 0 : 28) + 78;
    // The plot gets 78, 106, 110 or 138 px, which makes 3, 4, 4 or 5 lines.
    s.descriptionLines = std::clamp(static_cast<int>(std::floor(s.description / 24.7)), 1, 6);
    return s;
}

double heroBlockScale(double available, double needed) {
    if (needed > 0 || std::isnan(needed)) {
        const double ratio = available / needed;
        // A NaN factor would poison every width computed from it: keep the block unscaled.
        if (std::isnan(ratio)) return 1.0;
        return std::clamp(ratio, 0.2, 1.0);
    }
    return 1.0;
}

double heroTextBudget(double posterWidth, double scale, double width, double leftInset, double maxWidth) {
    const double s = scale > 0 ? scale : 1.0;
    const double raw = (width - 48 - posterWidth - 20 - leftInset) / s;
    // Width 800, poster 180, inset 36 and scale 0.8 give 516 / 0.8 = 645. The inner max keeps the
    // upper bound at 240 or more, as std::clamp requires.
    return std::clamp(raw, 240.0, std::max(240.0, maxWidth));
}

double heroOverlayBlockHeight(bool isShort, const HeroSlots& heights) {
    if (isShort) return heights.subtitle + 61 + 6 + heights.progress + 6 + 34 + 12 + 38;
    // With slots from heroSlotHeights the sum is 328 for every mix of subtitle and progress.
    return heights.subtitle + 80 + 6 + heights.progress + 6 + 34 + 10 + heights.description + 14 + 40;
}

double heroOverlayLeftInset(bool isShort) { return isShort ? 24 : 36; }

double heroOverlayBlockWidth(bool isShort, double overlayWidth) {
    const double right = isShort ? 20 : 28;
    return std::clamp(overlayWidth - heroOverlayLeftInset(isShort) - right, 240.0, 1600.0);
}

double heroLiveActionMinWidth(bool isShort, double blockWidth, int count) {
    const int n = std::max(1, count);
    const double gap = isShort ? 6 : 8;
    const double lo = isShort ? 96 : 132;
    const double hi = isShort ? 132 : 160;
    // Three buttons in 470 get (470 - 16) / 3, about 151; in 400 the lower bound of 132 applies
    // and the row needs 412.
    return std::clamp((blockWidth - gap * (n - 1)) / n, lo, hi);
}

} // namespace tarvo::ui
