#pragma once

// A container for the search cells: the fake catalogue as the active playlist "p1", no index
// maintainer (nothing sweeps behind the test's back), and helpers that fill a playlist's index.

#include "data/search/SearchIndexBuilder.h"
#include "data/search/SearchSummary.h"
#include "state/CatalogueTestUtil.h"
#include "state/search/SearchIndexCells.h"

#include <QCoreApplication>

namespace tarvo::test {

struct SearchFixture : CatalogueFixture {
    SearchFixture() {
        fx.container.overrideValue(state::searchIndexMaintainerProvider,
                                   std::shared_ptr<state::SearchIndexMaintainer>{});
        fx.setPlaylists({playlistRow(QStringLiteral("p1"), true)});
    }

    db::AppDatabase& database() { return *fx.container.read(state::appDatabaseProvider); }

    // Writes the items as the playlist's index rows and marks the index complete.
    template <typename T>
    void index(const QString& playlistId, const QList<T>& items) {
        std::vector<db::SearchIndexRow> rows;
        for (const T& item : items)
            if (auto row = search::indexRowOf(playlistId, item)) rows.push_back(*row);
        await(database().searchIndexInsert(rows));
        markComplete(playlistId);
    }
    void markComplete(const QString& playlistId) {
        (void)await(database().putCache(search::verKey(playlistId), QStringLiteral("2")));
        (void)await(database().putCache(search::fullKey(playlistId), QStringLiteral("1")));
    }
};

inline Movie filmIn(const QString& id, const QString& name, const QString& categoryId = {}, double rating = 0) {
    Movie::Data d;
    d.streamId = id;
    d.name = name;
    if (!categoryId.isEmpty()) d.categoryId = categoryId;
    if (rating != 0) d.rating = rating;
    return Movie(d);
}

inline LiveChannel channelIn(const QString& id, const QString& name, const QString& categoryId = {},
                             const QString& playlistId = {}) {
    LiveChannel::Data d;
    d.streamId = id;
    d.name = name;
    if (!categoryId.isEmpty()) d.categoryId = categoryId;
    if (!playlistId.isEmpty()) d.playlistId = playlistId;
    return LiveChannel(d);
}

} // namespace tarvo::test
