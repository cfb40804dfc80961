#pragma once

// The Free Hub rails of a home page whose playlist holds no films and no series: five rails,
// each a mix of the first videos of one Free Hub category's collections.

#include "state/hub/HubFeed.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvo::state {

struct HomeHubRailSpec {
    QString slug;
    QString title; // the translation key of the rail's title
};

// "free_movies", "kids", "game_shows", "crime", "ufo", with the keys of their titles, in that order.
[[nodiscard]] const QList<HomeHubRailSpec>& homeHubRails();

inline constexpr int kHomeHubRailItems = 10;

// Item 0 of each collection in turn, then item 1 of each, … (four passes at most), up to 10
// videos with distinct, non-empty ids.
[[nodiscard]] QList<HubItem> mixHubCollections(const QList<HubCollection>& collections);

// The category a rail's "see all" opens: the server's (or merged) category of that slug, else the
// built-in one; none when neither knows it.
[[nodiscard]] std::optional<HubCat> hubRailCategory(const QString& slug, const QList<HubCat>& categories);

// A rail's videos by category slug (kept for the run).
extern const Family<QString, FutureProvider<QList<HubItem>>> homeHubRailProvider;

} // namespace tarvo::state
