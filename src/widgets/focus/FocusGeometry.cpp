/*
 * Chooses focus targets from rectangles alone. For an arrow key, each candidate that has an area
 * and shows in the window gets a score from its distance and sideways offset, and the lowest score
 * wins. A separate pick finds the top-left candidate without any starting box. Both picks return
 * an index into the caller's list, or -1 when nothing qualifies, so the list must keep its order
 * until the index is used.
 */
#include "FocusGeometry.h"

#include <algorithm>
#include <cmath>

namespace tarvo::ui::geometry {

// Going Right from a box spanning 0 to 100, a candidate of the same height and top starting at 116
// has gap 16 and offset 0, so it scores 16. A vertical shift adds its centre offset times the
// lane's weight.
std::optional<double> directionalScore(const QRectF& s, const QRectF& c, FocusDirection dir) {
    const double dx = std::abs(c.center().x() - s.center().x());
    const double dy = std::abs(c.center().y() - s.center().y());
    // Negative when the two boxes share no stretch on that axis.
    const double acrossH = std::min(s.right(), c.right()) - std::max(s.left(), c.left());
    const double acrossV = std::min(s.bottom(), c.bottom()) - std::max(s.top(), c.top());

    double gap = 0;
    double overlap = 0;
    double offset = 0;
    switch (dir) {
    case FocusDirection::Up:
        gap = s.top() - c.bottom();
        overlap = acrossH;
        offset = dx;
        break;
    case FocusDirection::Down:
        gap = c.top() - s.bottom();
        overlap = acrossH;
        offset = dx;
        break;
    case FocusDirection::Left:
        gap = s.left() - c.right();
        overlap = acrossV;
        offset = dy;
        break;
    case FocusDirection::Right:
        gap = c.left() - s.right();
        overlap = acrossV;
        offset = dy;
        break;
    }
    // A small overlap in the direction of travel is tolerated; anything further back is not ahead.
    if (gap < -kOverlapTolerancePx) return std::nullopt;
    // Touching edges (overlap exactly 0) are not the same lane.
    const double weight = overlap > 0 ? kAlignedOffsetWeight : kUnalignedOffsetWeight;
    return gap + offset * weight;
}

bool intersectsWindow(const QRectF& r, const QSizeF& window) {
    return r.right() > 0 && r.bottom() > 0 && r.left() < window.width() && r.top() < window.height();
}

int pickDirectional(const QRectF& from, std::span<const QRectF> candidates, const QSizeF& window, FocusDirection dir) {
    int best = -1;
    double bestScore = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const QRectF& c = candidates[i];
        // Written as negations so that a NaN size is rejected too.
        if (!(c.width() > 0) || !(c.height() > 0) || !intersectsWindow(c, window)) continue;
        const auto score = directionalScore(from, c, dir);
        if (!score) continue;
        // A score can be 0 or below, so `best` marks the first hit; on a tie the earlier candidate
        // stays.
        if (best < 0 || *score < bestScore) {
            best = int(i);
            bestScore = *score;
        }
    }
    return best;
}

int pickTopLeft(std::span<const QRectF> candidates) {
    int pick = -1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const QRectF& c = candidates[i];
        if (pick < 0) {
            pick = int(i);
            continue;
        }
        const QRectF& p = candidates[std::size_t(pick)];
        // Tops within kSameRowPx count as one row, where the left edge decides, so a slightly
        // raised box on the right does not win.
        const bool higher = c.top() < p.top() - kSameRowPx;
        const bool sameRowFurtherLeft = std::abs(c.top() - p.top()) <= kSameRowPx && c.left() < p.left();
        if (higher || sameRowFurtherLeft) pick = int(i);
    }
    return pick;
}

} // namespace tarvo::ui::geometry
