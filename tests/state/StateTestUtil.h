#pragma once

// A container whose database-backed lists come from settable test cells instead of the database.

#include "state/app/AppCells.h"
#include "state/prefs/PrefHolders.h"
#include "support/Async.h"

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
    // Last to go: once the container has closed the database its cells opened, waits for it to
    // finish closing, so no database worker runs on into the next test or the process's exit.
    struct DatabaseGone {
        std::shared_ptr<std::weak_ptr<db::AppDatabase>> opened = std::make_shared<std::weak_ptr<db::AppDatabase>>();
        DatabaseGone() = default;
        DatabaseGone(const DatabaseGone&) = delete;
        DatabaseGone& operator=(const DatabaseGone&) = delete;
        ~DatabaseGone() {
            (void)waitUntil([this] { return opened->expired(); }, 3000);
        }
    } gone;
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    state::Container container;

    StateFixture() {
        container.overrideValue(state::preferencesProvider, prefs.get());
        // A database of its own in memory: no test reaches the profile's file on disk.
        container.overrideWith(state::appDatabaseProvider, [opened = gone.opened](state::Ref& ref) {
            auto database = state::openAppDatabase(ref, {QStringLiteral(":memory:")});
            *opened = database;
            return database;
        });
        // Like the database's watch query: every change of the rows is pushed, later, into the
        // same subscription (the list never goes back to loading).
        container.overrideWith(state::playlistsProvider,
                               [](state::Ref& ref, state::StreamSink<std::vector<db::Playlist>> sink) {
                                   auto& rows = ref.container().cell(testPlaylistRows);
                                   auto push = [sink, cell = &rows] {
                                       QTimer::singleShot(0, qApp, [sink, v = cell->get()] { sink.push(v); });
                                   };
                                   push();
                                   auto c = QObject::connect(&rows, &state::CellBase::changed, &rows, push);
                                   ref.onDispose([c] { QObject::disconnect(c); });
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
