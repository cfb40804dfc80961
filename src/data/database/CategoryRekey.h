#pragma once

// The one-time re-key of the category ids an M3U playlist's rows were stored under, at connection
// level. M3U category ids are made from the group titles; the rule that made them changed (titles
// in other scripts than Latin used to fold into one id, "日本" and "Новости" both into "_"), so the
// ids already stored are derived again once per playlist from its current titles.
//
// Which playlists still wait for it is kept in the table m3u_category_rekey (the schema's v15 step
// fills it with every M3U playlist of the file it upgrades; playlists added later never need it).

#include "data/database/Connection.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarvo::db {

// What the playlist's current list says about its ids.
struct CategoryRekey {
    using ItemCategories = std::function<QHash<QString, QStringList>(const QSet<QString>& itemIds)>;

    // Each id the old rule made of the list's titles that now stands for other ids: old id -> the
    // new ids of the titles it was made of, in list order (it may be among them). An old id that
    // every title of it still makes unchanged (every ASCII title) is absent.
    QHash<QString, QStringList> newIds;
    // The new category ids of the entries of each given item (stream id), in list order; items the
    // list does not hold are absent. Runs on the database worker.
    ItemCategories categoriesOf;
};

struct CategoryRekeyReport {
    bool ran{false}; // the playlist was still waiting
    int rows{0};     // favourites, history, group members and search rows given a new id
    int orders{0};   // channel-order rows written under new ids
};

namespace q {

[[nodiscard]] bool categoryRekeyPending(Connection& c, const QString& playlistId);

// Re-keys the playlist's stored rows and marks it done, in one transaction; nothing at all when
// it is not waiting. A row of an item the list holds takes that item's new category id (the one of
// its entries that its old id stands for, else its first); a row of an item it does not hold
// moves only when its old id stands for exactly one new id. A channel order of an old id goes to
// each new id it stands for (each item to the groups that hold it, an item of none to all), with
// its positions. Ids that are new already, unknown, or unchanged are left as they are.
// Throws on failure, leaving everything as it was.
CategoryRekeyReport rekeyCategories(Connection& c, const QString& playlistId, const CategoryRekey& rekey);

} // namespace q

} // namespace tarvo::db
