#pragma once

// The rows the Free Hub's pages show, and the fixed look they share: the hub's accent colour and
// the shelf's and grids' column rules.

#include "state/cams/CityCams.h"
#include "state/hub/HubFeed.h"
#include "state/lists/RowListModel.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <vector>

namespace tarvo::features::free_hub {

// The hub's own accent (its hero's border, button glow and dots).
inline const QColor kHubAccent{0x3E, 0xD8, 0xF0};

// Roles: "slug", "title", "body", "action", "image".
struct HubHeroRow {
    QString slug;
    QString title;
    QString body;
    QString action;
    QString image;
    bool operator==(const HubHeroRow&) const = default;
    [[nodiscard]] QString key() const { return slug; }
    static std::vector<state::RowRole<HubHeroRow>> roles();
};
[[nodiscard]] const std::vector<HubHeroRow>& hubHeroSlides();

// One card of the shelf: a category, or one of the free features' launchers.
// Roles: "cardId" (slug or feature id), "feature" (bool), "title", "line" (the count or blurb),
// "icon", "tint" (colour), "art" (the card's picture).
struct HubShelfCardRow {
    QString cardId;
    bool feature{false};
    QString title;
    QString line;
    QString icon;
    QColor tint;
    QString art;
    bool operator==(const HubShelfCardRow&) const = default;
    [[nodiscard]] QString key() const {
        return QString(feature ? QStringLiteral("f:") : QStringLiteral("c:")) + cardId;
    }
    static std::vector<state::RowRole<HubShelfCardRow>> roles();
};

// One heading of the shelf with its cards. Roles: "heading", "cards" (a model of HubShelfCardRow).
struct HubShelfSectionRow {
    QString heading;
    QObject* cards{nullptr};
    bool operator==(const HubShelfSectionRow&) const = default;
    [[nodiscard]] QString key() const { return heading; }
    static std::vector<state::RowRole<HubShelfSectionRow>> roles();
};

// A featured channel. Roles: "source" (its place), "title", "logo".
struct HubFeaturedRow {
    QString rowKey;
    int source{0};
    QString title;
    QString logo;
    bool operator==(const HubFeaturedRow&) const = default;
    [[nodiscard]] QString key() const { return rowKey; }
    static std::vector<state::RowRole<HubFeaturedRow>> roles();
};

// A video card. Roles: "source" (its place in its list), "title", "thumb", "duration".
struct HubVideoRow {
    QString rowKey;
    int source{0};
    QString title;
    QString thumb;
    QString duration;
    bool operator==(const HubVideoRow&) const = default;
    [[nodiscard]] QString key() const { return rowKey; }
    static std::vector<state::RowRole<HubVideoRow>> roles();
};
[[nodiscard]] std::vector<HubVideoRow> hubVideoRows(const QList<state::HubItem>& items, int limit = -1);

// The cameras of a list that play as live streams (still-picture cameras are left out), in list
// order.
[[nodiscard]] QList<state::CityCam> hubPlayableCams(const QList<state::CityCam>& cams);

// A live camera's card. Roles: "source" (its place in its list), "title" (the camera's name),
// "thumb" (its picture).
struct HubCamRow {
    QString rowKey;
    int source{0};
    QString title;
    QString thumb;
    bool operator==(const HubCamRow&) const = default;
    [[nodiscard]] QString key() const { return rowKey; }
    static std::vector<state::RowRole<HubCamRow>> roles();
};
[[nodiscard]] std::vector<HubCamRow> hubCamRows(const QList<state::CityCam>& cams, int limit = -1);

// A free feature's launcher.
struct HubFeature {
    QString id;
    QString title;
    QString blurb;
    QString icon;
    QColor tint;
};
[[nodiscard]] const QList<HubFeature>& hubFeatures();

// The shelf's sections: categories grouped by their group ("More" without one) in the fixed
// group order, then the others by first appearance; "Free Features" right after "Featured Hubs",
// or first when no group has that name.
struct HubShelfSection {
    QString heading;
    std::vector<HubShelfCardRow> cards;
};
[[nodiscard]] std::vector<HubShelfSection> hubShelf(const QList<state::HubCat>& categories);
// "12,345 videos" from 1 on, else the blurb.
[[nodiscard]] QString hubCardLine(const state::HubCat& category);
// A picture the program ships ("assets/hub/…") as an address, or empty when it is not shipped, so
// a page draws its fallback without asking for a missing file.
[[nodiscard]] QString hubAsset(const QString& path);
// Columns of the category page's grids by page width: 2 below 500 px, 5 from 800 px, else 3.
[[nodiscard]] int hubColumnsFor(double width);

} // namespace tarvo::features::free_hub
