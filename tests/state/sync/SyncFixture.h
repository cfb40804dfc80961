/*
 * Builds one simulated device for sync tests and drives its passes: the member initialisers wire
 * preferences, device storage, database, repository and sync object together, and runSync blocks
 * until one pass has ended. A test seeds local rows with addFavourite and remote rows with favRow,
 * runs a pass, then compares the stored favourites or the two text snapshots. The clock instance
 * and SyncSignal are reached through static calls, so SetUp and TearDown both reset them to keep
 * one test's state out of the next.
 */
#pragma once

// One device's sync against the whole-service fake: an in-memory database with two playlists,
// preferences in memory, the real service gateway and the container-free sync object.

#include "core/Preferences.h"
#include "data/database/AppDatabase.h"
#include "data/database/SyncSignal.h"
#include "data/repositories/TarvonetRepository.h"
#include "state/sync/CrossDeviceHistory.h"
#include "state/sync/CrossDeviceSync.h"

#include "fakes/FakeTarvonetService.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace tarvo::test {

using namespace Qt::StringLiterals;

class SyncFixture : public ::testing::Test {
protected:
    // Runs after the member initialisers, so the sync object already exists when the fake clock is
    // installed.
    void SetUp() override {
        Clock::setInstance(&clock);
        SyncSignal::resetForTests();
        clock.setNowMs(1'700'000'000'000);
        // Tests treat p1 and p9 as playlists this device has; ids such as p7 or gone stay unknown
        // here unless a test inserts them.
        for (const char* id : {"p1", "p9"})
            await(database->upsertPlaylist(
                db::PlaylistsCompanion::insert(QString::fromLatin1(id), u"List"_s, u"m3u"_s, 1)));
    }
    // The sync object goes first because it holds the repository and a raw pointer to the
    // preferences. The fake clock is uninstalled last, while the member it points to is still
    // alive.
    void TearDown() override {
        sync.reset();
        history.reset();
        repo.reset();
        SyncSignal::resetForTests();
        Clock::setInstance(nullptr);
    }

    // The hardware id is the same text that the devices member reports, so both describe one
    // machine.
    std::shared_ptr<tarvonet::TarvonetRepository> makeRepo() {
        tarvonet::ServiceEnvironment env;
        env.appVersion = [] { return u"1.0"_s; };
        env.connectionKinds = [] { return QStringList{u"ethernet"_s}; };
        env.hardwareId = [] { return std::optional(u"sync-test-machine"_s); };
        return std::make_shared<tarvonet::TarvonetRepository>(std::make_shared<tarvonet::TarvonetApi>(fake.baseUrl()),
                                                              devices, database, store, nullptr, env);
    }
    // A test may call this again to get fresh counters over the same database, preferences and
    // tombstones. The callback captures the fixture and prefs is passed as a raw pointer, so the
    // object must not outlive the fixture.
    std::unique_ptr<state::CrossDeviceSync> makeSync() {
        state::CrossDeviceSync::Services services;
        services.database = database;
        services.repository = repo;
        services.prefs = prefs.get();
        services.tombstones = tombstones;
        services.hiddenChanged = [this] { ++hiddenChanges; };
        return std::make_unique<state::CrossDeviceSync>(std::move(services));
    }

    state::SyncOutcome runSync(bool automatic = false) { return await(sync->run(automatic)); }

    void addFavourite(const QString& type, const QString& id, const QString& playlist, qint64 addedAt,
                      qint64 position = 0) {
        await(database->addFavourite(db::FavouritesCompanion::insert(u"default"_s, type, id, playlist, addedAt, false,
                                                                     {}, {}, {}, {}, {}, position)));
    }
    std::vector<db::Favourite> favourites(const QString& type = u"channel"_s) {
        return await(database->favouritesFor(u"default"_s, type));
    }
    // Every user row of the database as text, to tell two states apart.
    QString snapshot() {
        return await(database->run([](db::Connection& c) {
            QStringList lines;
            // Each query has a fixed ORDER BY, so two snapshots differ by content and not by the
            // order in which rows were written.
            for (const char* sql : {"SELECT profile_id, content_type, content_id, playlist_id, added_at, position, "
                                    "title FROM favourites ORDER BY 1, 2, 3, 4",
                                    "SELECT id, content_type, name, position FROM media_groups ORDER BY id",
                                    "SELECT group_id, content_id, playlist_id, added_at, position FROM "
                                    "media_group_members ORDER BY 1, 2, 3",
                                    "SELECT id, name, position FROM playlists ORDER BY id"}) {
                c.query(QString::fromLatin1(sql), {}, [&](SQLite::Statement& st) {
                    QStringList cells;
                    // NULL gets its own mark because getText gives an empty string for it, which
                    // would hide a change from NULL to empty text.
                    for (int i = 0; i < st.getColumnCount(); ++i)
                        cells << QString::fromUtf8(st.getColumn(i).isNull() ? "∅" : st.getColumn(i).getText());
                    lines << cells.join(u'|');
                });
                lines << u"--"_s;
            }
            return lines.join(u'\n');
        }));
    }
    QString prefsSnapshot() const {
        QStringList out;
        // A JSON document holds an array or object at its top level, so each value is wrapped in a
        // one-element array; plain strings and numbers then serialise too. Sorting below makes the
        // text independent of key order.
        for (const QString& key : prefs->keys())
            out << key + u'=' + QJsonDocument(QJsonArray{*prefs->value(key)}).toJson(QJsonDocument::Compact);
        out.sort();
        return out.join(u'\n');
    }

    // Declaration order is construction order: devices needs store, tombstones needs prefs,
    // makeRepo reads fake, devices, database and store, and makeSync reads repo and tombstones.
    // Moving a member above one it uses would read an object not yet built.
    FakeClock clock;
    FakeTarvonetService fake;
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    std::shared_ptr<MemorySecureBackend> backend = std::make_shared<MemorySecureBackend>();
    SerialSecureStorage store{backend};
    std::shared_ptr<DeviceRepository> devices = std::make_shared<DeviceRepository>(
        store, [] { return std::optional(u"sync-test-machine"_s); });
    std::shared_ptr<db::AppDatabase> database = std::make_shared<db::AppDatabase>(
        db::AppDatabase::Options{u":memory:"_s});
    std::shared_ptr<state::PendingDeletions> tombstones = std::make_shared<state::PendingDeletions>(*prefs);
    std::shared_ptr<tarvonet::TarvonetRepository> repo = makeRepo();
    std::unique_ptr<state::CrossDeviceSync> sync = makeSync();
    std::unique_ptr<state::CrossDeviceHistory> history;
    int hiddenChanges{0};
};

// A left-out added_at or position is sent as JSON null, because a default QJsonValue is null and
// not undefined. A key is dropped only when the caller passes QJsonValue::Undefined.
inline QJsonObject favRow(const QString& type, const QString& id, const QString& playlist, QJsonValue matched,
                          QJsonValue addedAt = {}, QJsonValue position = {}) {
    QJsonObject o{
        {u"content_type"_s, type}, {u"content_id"_s, id}, {u"playlist_id"_s, playlist}, {u"title"_s, id.toUpper()}};
    if (!matched.isUndefined()) o.insert(u"playlist_matched"_s, matched);
    if (!addedAt.isUndefined()) o.insert(u"added_at"_s, addedAt);
    if (!position.isUndefined()) o.insert(u"position"_s, position);
    return o;
}

} // namespace tarvo::test
