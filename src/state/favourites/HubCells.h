#pragma once

// The favourites hub's view of media groups: one group's members as the hub shows them, and the
// groups worth showing (a group whose members have loaded as none is left out), kind by kind.

#include "data/database/Tables.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <tuple>
#include <variant>
#include <vector>

namespace tarvo::state {

// One member of a media group as the hub shows it.
struct HubGroupItem {
    QString contentId;
    std::optional<QString> playlistId;
    QString title;
    std::optional<QString> imageUrl;
    std::optional<QString> year;
    std::optional<QString> categoryId;
    bool isAdult{false};
    std::variant<LiveChannel, Movie, Series> source;
};

[[nodiscard]] HubGroupItem hubGroupItemOf(const LiveChannel& channel);
[[nodiscard]] HubGroupItem hubGroupItemOf(const Movie& movie);
[[nodiscard]] HubGroupItem hubGroupItemOf(const Series& series);

// The members left once adult ones are taken out: adult by their own flag, by their title, or by a
// category among `adultIds`.
[[nodiscard]] QList<HubGroupItem> withoutAdultItems(const QList<HubGroupItem>& items, const QSet<QString>& adultIds);

// A group as the hub's cells key it.
struct HubGroupKey {
    QString contentType; // "channel", "movie", "series"; any other has no members
    QString id;
    friend bool operator==(const HubGroupKey&, const HubGroupKey&) = default;
    friend bool operator<(const HubGroupKey& a, const HubGroupKey& b) {
        return std::tie(a.contentType, a.id) < std::tie(b.contentType, b.id);
    }
};

// The group's members in their saved order; none while they load (or, while adult content is
// hidden, while the adult category ids load). A failed list of adult categories counts as empty.
extern const Family<HubGroupKey, Provider<std::optional<QList<HubGroupItem>>>> hubGroupItemsProvider;

// What is known of one kind's groups when the lists are gathered.
struct HubKindGroups {
    // None while the kind's groups have not loaded.
    std::optional<std::vector<db::MediaGroup>> groups;
};
// Whether a group's members are known and empty.
using KnownEmpty = std::function<bool(const db::MediaGroup&)>;

// The groups kind by kind in the order given, each kind in its saved order, skipping kinds not
// loaded and groups known to be empty, stopping once `limit` (when above 0) are gathered; none
// while no kind has loaded.
[[nodiscard]] std::optional<std::vector<db::MediaGroup>> collectHubGroups(const std::vector<HubKindGroups>& kinds,
                                                                          const KnownEmpty& knownEmpty, int limit);

// The groups of the kinds "channel", "movie", "series" that are worth showing, at most `limit`
// (0: no limit); none while no kind has loaded.
extern const Family<int, Provider<std::optional<std::vector<db::MediaGroup>>>> hubGroupsProvider;

} // namespace tarvo::state
