/*
 * Offers the hero's layout arithmetic as methods with plain arguments and string or map results,
 * and adds image decode widths that depend on the device. The layout methods hand their arguments
 * to the functions of HeroLayout and hold no numbers of their own. Scrolling the page to its top
 * is the one method that acts on an item.
 */
#include "widgets/hero/HeroRules.h"

#include "core/DeviceFacts.h"
#include "widgets/badges/Rating.h"
#include "widgets/focus/FocusTree.h"
#include "widgets/focus/ScrollReveal.h"
#include "widgets/hero/HeroLayout.h"

#include <QQuickItem>

namespace tarvo::ui {

QString HeroRules::shapeFor(double windowWidth, double windowHeight) const {
    switch (heroShapeFor(QSizeF(windowWidth, windowHeight))) {
    case HeroShape::Wide: return QStringLiteral("wide");
    case HeroShape::Landscape: return QStringLiteral("landscape");
    case HeroShape::Portrait: break;
    }
    return QStringLiteral("portrait");
}

QVariantMap HeroRules::slotHeights(bool isShort, bool hasSubtitle, bool hasProgress) const {
    const HeroSlots s = heroSlotHeights(isShort, hasSubtitle, hasProgress);
    // The line count goes out under the key "lines", not under its field name.
    return {{QStringLiteral("subtitle"), s.subtitle},
            {QStringLiteral("lines"), s.descriptionLines},
            {QStringLiteral("progress"), s.progress},
            {QStringLiteral("description"), s.description}};
}

double HeroRules::blockScale(double available, double needed) const { return heroBlockScale(available, needed); }

double HeroRules::textBudget(double posterWidth, double scale, double width, double leftInset, double maxWidth) const {
    return heroTextBudget(posterWidth, scale, width, leftInset, maxWidth);
}

double HeroRules::blockHeight(bool isShort, bool hasSubtitle, bool hasProgress) const {
    // The slots are worked out again from the same flags, so the height agrees with what
    // slotHeights returns for them.
    return heroOverlayBlockHeight(isShort, heroSlotHeights(isShort, hasSubtitle, hasProgress));
}

double HeroRules::blockWidth(bool isShort, double overlayWidth) const {
    return heroOverlayBlockWidth(isShort, overlayWidth);
}

double HeroRules::leftInset(bool isShort) const { return heroOverlayLeftInset(isShort); }

double HeroRules::liveActionMinWidth(bool isShort, double blockWidth, int count) const {
    return heroLiveActionMinWidth(isShort, blockWidth, count);
}

bool HeroRules::hasRealRating(const QString& rating) const {
    // The qualified name is needed because the method hides the free function of the same name. An
    // empty string is passed on as no rating.
    return tarvo::ui::hasRealRating(rating.isEmpty() ? std::nullopt : std::optional<QString>(rating));
}

int HeroRules::backdropDecodeWidth(bool wide) const {
    // The narrow case comes first, so the device does not matter there; a wide backdrop on a
    // low-memory device is decoded at 360, smaller than the narrow one.
    if (!wide) return 540;
    if (DeviceTier::isLowRam()) return 360;
    return DeviceTier::holdsFewerImages() ? 640 : 1100;
}

int HeroRules::posterDecodeWidth() const { return DeviceTier::holdsFewerImages() ? 220 : 400; }

int HeroRules::assetDecodeWidth() const { return DeviceTier::holdsFewerImages() ? 960 : 1100; }

void HeroRules::scrollPageToTop(QQuickItem* item) const {
    QQuickItem* page = focus::verticalScrollerAround(item);
    if (!page) return;
    // The top is the lower end of the scroller's extent, which need not be 0. A page already at or
    // above it is left alone, and an item with no vertical scroller around it does nothing.
    const double top = reveal::verticalExtent(page).min;
    if (page->property("contentY").toReal() > top) reveal::animateTo(page, Qt::Vertical, top, 250);
}

} // namespace tarvo::ui
