#pragma once

// The one-time repair of channel favourites that point at the wrong playlist: a favourite whose
// stream id its own playlist no longer lists, but exactly one other playlist lists under the same
// channel name, is moved there (or dropped when that playlist already holds it). It is marked
// done only after a pass in which the playlists could really be compared; a start without them
// (offline, providers down) leaves it for the next start.

#include "data/database/Tables.h"
#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tarvo::state {

class FavouritesRepair {
public:
    static inline const QString kDoneKey = QStringLiteral("fav_playlist_repair_v1_done");

    // What one playlist lists: all its stream ids, and the normalised names under each favourite id.
    struct Listing {
        QSet<QString> streamIds;
        QHash<QString, QSet<QString>> namesOf;
    };
    struct Step {
        db::Favourite row;
        QString target;
        bool remove{false}; // the target already holds this favourite: the row is dropped
    };
    struct Outcome {
        int corrected{0};
        // The playlists could be compared (or there was nothing to compare): no later start needs
        // to try again.
        bool settled{false};
    };
    // A playlist's channels, or none when they cannot be read.
    using ChannelsOf = std::function<QCoro::Task<std::optional<QList<LiveChannel>>>(QString playlistId)>;

    // Trimmed, lower case, every run of white space one space.
    [[nodiscard]] static QString normaliseName(const QString& name);
    [[nodiscard]] static Listing listingOf(const QList<LiveChannel>& channels, const QSet<QString>& favouriteIds);
    // The moves and removals, rows in position order; `listings` holds the playlists that answered.
    [[nodiscard]] static std::vector<Step> plan(const std::vector<db::Favourite>& rows,
                                                const QStringList& playlistOrder,
                                                const QHash<QString, Listing>& listings);

    // At most once per process, and once per installation (after a settled pass); the search-index
    // maintainer starts it some time after each start.
    static QCoro::Task<> runOnce(QPointer<Container> container);
    // One pass over the container's store, with the done mark; `channelsOf` defaults to each
    // playlist's catalogue.
    static QCoro::Task<Outcome> run(QPointer<Container> container, ChannelsOf channelsOf = {});
};

} // namespace tarvo::state
