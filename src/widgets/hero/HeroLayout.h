#pragma once

// Size budget of the hero overlay and the window-shape choice of the carousel. The overlay's
// block is scaled down as a whole when it does not fit, so the text width has to be widened by
// the same factor beforehand or the texts would wrap earlier than the room allows.

#include <QSizeF>

namespace tarvo::ui {

struct HeroSlots {
    double subtitle{0};
    int descriptionLines{0};
    double progress{0};
    double description{0};
};

enum class HeroShape { Wide, Landscape, Portrait };

inline constexpr double kHeroWideFrom = 820.0;
inline constexpr double kHeroShortBelow = 500.0;

[[nodiscard]] HeroShape heroShapeFor(QSizeF window);
[[nodiscard]] HeroSlots heroSlotHeights(bool isShort, bool hasSubtitle, bool hasProgress);
[[nodiscard]] double heroBlockScale(double available, double needed);
[[nodiscard]] double heroTextBudget(double posterWidth, double scale, double width, double leftInset, double maxWidth);
// Height of the overlay's column of badges, title, subtitle, progress, tagline, description
// and buttons before any scaling.
[[nodiscard]] double heroOverlayBlockHeight(bool isShort, const HeroSlots& heights);
// Width D of that column for an overlay `overlayWidth` wide.
[[nodiscard]] double heroOverlayBlockWidth(bool isShort, double overlayWidth);
[[nodiscard]] double heroOverlayLeftInset(bool isShort);
// Every live action button's minimum width in a row of `count` buttons.
[[nodiscard]] double heroLiveActionMinWidth(bool isShort, double blockWidth, int count);

} // namespace tarvo::ui
