#pragma once

// The database half of a sync pull: everything the household's state adds to or rearranges in
// this device's database, done by one job on the database's worker inside one transaction, so a
// pull either lands whole or not at all (a program killed half-way leaves the file as it was,
// and a failure rolls back what the pull had written). What lives in preferences (hidden lists,
// playlist colours, category orders, pinned categories, order watermarks) is handed back for
// the caller to store once the transaction has committed; every one of those steps can be done
// twice without harm, so a pull that stopped between the two halves is finished by the next one.
//
// The merge only adds and rearranges: a local row goes only when its playlist has a canonical
// twin that already holds the same favourite.

#include "data/api/TarvonetRecords.h"
#include "data/database/Connection.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarvo::sync {

// The five favourite kinds, in the order the sync walks them.
[[nodiscard]] const QStringList& favouriteTypes();
// The group kinds.
[[nodiscard]] const QStringList& groupTypes();

// The preference that remembers the newest applied version of a shared order. The order's key
// is service text: it is escaped, so no key can name another preference.
[[nodiscard]] QString orderWatermarkKey(const QString& orderKey);

// A shared order whose target is a preference, left for the caller.
struct PrefOrder {
    enum class Kind { categories, pins };
    Kind kind{Kind::categories};
    QString key;
    qint64 updatedAt{0};
    QString catKind;            // "live", "movie" or "series" (categories)
    QStringList ids;            // category ids (categories)
    QList<QJsonObject> entries; // the order's map entries (pins)
};

struct MergeInput {
    tarvonet::RemoteSyncState state;
    // Keys of what the user removed since the last pass (SyncSignal's shapes).
    QSet<QString> userRemoved;
    // The stored watermark of each order key the state names (absent: 0).
    QHash<QString, qint64> watermarks;
    qint64 nowMs{0};
    qint64 nowMicros{0};
    // Called on the worker, inside the transaction, after each batch of rows the merge inserted
    // with the count so far (tests stop a pull half-way here).
    std::function<void(int written)> afterInsert;
};

struct MergeResult {
    QString profileId;
    int favouritesAdded{0};
    int groupsAdded{0};
    int membersAdded{0};
    int skipped{0};
    int canonicalised{0};
    // Local playlists whose name the household's style renamed.
    QSet<QString> renamedPlaylists;
    // Orders applied to database lists.
    int ordersApplied{0};
    QList<PrefOrder> prefOrders;
    // Watermarks of the database orders, stored by the caller after the commit.
    QHash<QString, qint64> watermarks;
    // The pulled hidden rows the user has not removed.
    QList<QJsonObject> hidden;
};

// The whole database side of one pull. A number field holding anything but a number, an order
// whose items are not a list, or a database failure throws, and the transaction rolls back.
[[nodiscard]] MergeResult mergeRemoteState(db::Connection& c, const MergeInput& input);

// Parts of the merge, each at connection level (the merge calls them inside its transaction).
int canonicalisePlaylists(db::Connection& c, const QString& profileId, const QHash<QString, QString>& canonical);
// Favourites of every kind re-sorted by added time (ties by content id + "|" + playlist id).
void applySharedFavouriteOrder(db::Connection& c, const QString& profileId);

} // namespace tarvo::sync
