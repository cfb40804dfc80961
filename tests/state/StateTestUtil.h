#pragma once

// A container whose database-backed lists come from settable test cells instead of the database.

#include "state/app/AppCells.h"
#include "state/prefs/PrefHolders.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace tarvo::test {

inline const state::StateProvider<std::vector<db::Playlist>> testPlaylistRows{
    "testPlaylistRows", [](state::Ref&) { return std::vector<db::Playlist>{}; }};

inline db::Playlist playlistRow(QString id, bool active = false, QString server = {}) {
    db::Playlist p;
    p.id = id;
    p.name = QStringLiteral("Playlist ") + id;
    p.type = QStringLiteral("xtream");
    if (!server.isEmpty()) p.serverUrl = server;
    p.isActive = active;
    return p;
}

struct StateFixture {
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    state::Container container;

    StateFixture() {
        container.overrideValue(state::preferencesProvider, prefs.get());
        container.overrideWith(state::playlistsProvider,
                               [](state::Ref& ref, state::StreamSink<std::vector<db::Playlist>> sink) {
                                   // Delivered later, like the database's watch queries.
                                   QTimer::singleShot(0, qApp, [sink, rows = ref.watch(testPlaylistRows)] {
                                       sink.push(rows);
                                   });
                               });
    }
    // Sets the rows and lets the list deliver them.
    void setPlaylists(std::vector<db::Playlist> rows) {
        container.set(testPlaylistRows, std::move(rows));
        (void)container.read(state::playlistsProvider);
        QCoreApplication::processEvents();
    }
};

} // namespace tarvo::test
