// The account's playlists reconciled into local copies: echoes of this device's own playlists and
// the ones the user deleted here stay out, logins go to the secure store (a wrongly split one
// never replaces a working one), copies the account no longer lists leave the list without taking
// the user's favourites with them, one copy is made active, and this device's playlists go up.
#include "data/repositories/TarvonetRepository.h"

#include "fakes/FakeTarvonetService.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tarvo;
using namespace tarvo::tarvonet;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

tarvonet::Playlist servicePlaylist(const QString& id, const QString& name, std::optional<QString> deviceLocalId = {}) {
    tarvonet::Playlist p;
    p.id = id;
    p.name = name;
    p.serverUrl = u"panel.example:8080/"_s;
    p.username = u"viewer"_s;
    p.password = u"pw-"_s + id;
    p.epgUrl = u"http://guide.example/xmltv.xml"_s;
    p.deviceLocalId = std::move(deviceLocalId);
    return p;
}

class PlaylistSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        repo = std::make_unique<TarvonetRepository>(std::make_shared<TarvonetApi>(fake.baseUrl()), devices, database,
                                                    store);
        repo->setMayActivate([this] { return !watching; });
    }

    std::optional<db::Playlist> row(const QString& id) { return await(database->playlistById(id)); }
    QStringList ids() {
        QStringList out;
        for (const db::Playlist& p : await(database->allPlaylists())) out << p.id;
        return out;
    }
    QJsonObject secretOf(const QString& id) {
        return QJsonDocument::fromJson(backend->values().value(PlaylistRepository::secretKey(id)).toUtf8()).object();
    }
    void addOwn(const QString& id, bool active = false) {
        await(database->upsertPlaylist(
            db::PlaylistsCompanion::insert(id, u"Mine"_s, u"xtream"_s, 10, u"http://mine.example"_s, {}, {}, active)));
        await(store.write(PlaylistRepository::secretKey(id), uR"({"username":"me","password":"mine"})"_s));
    }
    void tombstone(QStringList deleted) {
        await(store.write(
            kDeletedPlaylistsKey,
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(deleted)).toJson(QJsonDocument::Compact))));
    }

    FakeTarvonetService fake;
    std::shared_ptr<MemorySecureBackend> backend = std::make_shared<MemorySecureBackend>();
    SerialSecureStorage store{backend};
    std::shared_ptr<DeviceRepository> devices = std::make_shared<DeviceRepository>(
        store, [] { return std::optional(u"11111111111111111111111111111111"_s); });
    std::shared_ptr<db::AppDatabase> database = std::make_shared<db::AppDatabase>(
        db::AppDatabase::Options{u":memory:"_s});
    std::unique_ptr<TarvonetRepository> repo;
    bool watching{false};
};

} // namespace

TEST_F(PlaylistSyncTest, TheAccountsPlaylistsBecomeCopiesButNeitherEchoesNorTombstones) {
    addOwn(u"p1"_s);
    // A copy the account no longer lists, with a favourite the user made of it.
    await(database->upsertPlaylist(db::PlaylistsCompanion::insert(u"tarvonet-9"_s, u"Old"_s, u"xtream"_s, 5)));
    await(store.write(PlaylistRepository::secretKey(u"tarvonet-9"_s), uR"({"username":"u","password":"p"})"_s));
    await(database->addFavourite(
        db::FavouritesCompanion::insert(u"default"_s, u"channel"_s, u"42"_s, u"tarvonet-9"_s, 7)));
    tombstone({u"30"_s});

    await(repo->reconcileServerPlaylists({servicePlaylist(u"10"_s, u"Living room"_s),
                                          servicePlaylist(u"20"_s, u"Mine, pushed"_s, u"p1"_s),
                                          servicePlaylist(u"30"_s, u"Deleted here"_s)}));

    EXPECT_EQ(ids(), (QStringList{u"p1"_s, u"tarvonet-10"_s}));
    const std::optional<db::Playlist> copy = row(u"tarvonet-10"_s);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, u"Living room"_s);
    EXPECT_EQ(copy->type, u"xtream"_s);
    EXPECT_EQ(copy->serverUrl, std::optional(u"http://panel.example:8080"_s));
    EXPECT_EQ(copy->epgUrl, std::optional(u"http://guide.example/xmltv.xml"_s));
    EXPECT_TRUE(copy->isActive) << "no playlist was active: the first copy becomes the active one";
    EXPECT_FALSE(row(u"p1"_s)->isActive);
    EXPECT_EQ(secretOf(u"tarvonet-10"_s), (QJsonObject{{u"username"_s, u"viewer"_s}, {u"password"_s, u"pw-10"_s}}));
    EXPECT_FALSE(backend->values().contains(PlaylistRepository::secretKey(u"tarvonet-20"_s)));
    EXPECT_FALSE(backend->values().contains(PlaylistRepository::secretKey(u"tarvonet-9"_s)));
    // The unlisted copy went; what the user made of it did not.
    EXPECT_FALSE(row(u"tarvonet-9"_s));
    EXPECT_TRUE(await(database->isFavourite(u"default"_s, u"channel"_s, u"42"_s, u"tarvonet-9"_s)));
}

TEST_F(PlaylistSyncTest, ARenameOnTheServiceKeepsTheCopysPlaceAndActiveFlag) {
    await(repo->reconcileServerPlaylists({servicePlaylist(u"10"_s, u"Before"_s)}));
    await(database->writePlaylistPositions({u"x"_s, u"y"_s, u"tarvonet-10"_s}));
    const qint64 created = row(u"tarvonet-10"_s)->createdAt;
    ASSERT_TRUE(row(u"tarvonet-10"_s)->isActive);

    await(repo->reconcileServerPlaylists({servicePlaylist(u"10"_s, u"After"_s)}));
    const db::Playlist copy = *row(u"tarvonet-10"_s);
    EXPECT_EQ(copy.name, u"After"_s);
    EXPECT_EQ(copy.position, 2);
    EXPECT_TRUE(copy.isActive);
    EXPECT_EQ(copy.createdAt, created);
}

TEST_F(PlaylistSyncTest, AnEmptyAnswerChangesNothingAndACopyIsNeverActivatedUnderAViewer) {
    await(repo->reconcileServerPlaylists({servicePlaylist(u"10"_s, u"Kept"_s)}));
    await(repo->reconcileServerPlaylists({}));
    EXPECT_EQ(ids(), (QStringList{u"tarvonet-10"_s}));

    // While something plays the new copy waits to be made active; the next reconcile does it.
    await(database->setActivePlaylist(u"none"_s));
    watching = true;
    await(repo->reconcileServerPlaylists({servicePlaylist(u"10"_s, u"Kept"_s), servicePlaylist(u"11"_s, u"New"_s)}));
    EXPECT_FALSE(row(u"tarvonet-10"_s)->isActive);
    EXPECT_FALSE(row(u"tarvonet-11"_s)->isActive);
    watching = false;
    await(repo->reconcileServerPlaylists({servicePlaylist(u"10"_s, u"Kept"_s), servicePlaylist(u"11"_s, u"New"_s)}));
    EXPECT_TRUE(row(u"tarvonet-10"_s)->isActive);
}

TEST_F(PlaylistSyncTest, APlaylistDeletedHereFirstInTheAnswerLeavesTheActiveFlagToACopyThatExists) {
    tombstone({u"30"_s});
    await(repo->reconcileServerPlaylists(
        {servicePlaylist(u"30"_s, u"Deleted here"_s), servicePlaylist(u"10"_s, u"Living room"_s)}));
    EXPECT_EQ(ids(), (QStringList{u"tarvonet-10"_s}));
    EXPECT_TRUE(row(u"tarvonet-10"_s)->isActive);
}

TEST_F(PlaylistSyncTest, AnOwnPlaylistIsNeverActivatedByTheReconcile) {
    addOwn(u"p1"_s);
    await(repo->reconcileServerPlaylists({servicePlaylist(u"20"_s, u"Mine, pushed"_s, u"p1"_s)}));
    EXPECT_EQ(ids(), (QStringList{u"p1"_s}));
    EXPECT_FALSE(row(u"p1"_s)->isActive);
}

TEST_F(PlaylistSyncTest, AWronglySplitLoginNeverReplacesAStoredOne) {
    tarvonet::Playlist split = servicePlaylist(u"10"_s, u"Split"_s);
    split.username = u"viewer&password=pw"_s;
    // A first copy takes the values as they are: there is nothing better to keep.
    await(repo->reconcileServerPlaylists({split}));
    EXPECT_EQ(secretOf(u"tarvonet-10"_s).value(u"username").toString(), u"viewer&password=pw"_s);

    await(store.write(PlaylistRepository::secretKey(u"tarvonet-10"_s), uR"({"username":"viewer","password":"pw"})"_s));
    await(repo->reconcileServerPlaylists({split}));
    EXPECT_EQ(secretOf(u"tarvonet-10"_s), (QJsonObject{{u"username"_s, u"viewer"_s}, {u"password"_s, u"pw"_s}}));

    const std::pair<QString, bool> texts[] = {
        {u"a&b"_s, true},        {u"http://h/get.php"_s, true}, {u"GET.PHP"_s, true},   {u"Username=x"_s, true},
        {u"password=y"_s, true}, {u"plain.user"_s, false},      {u"p@ss:word"_s, false}};
    for (const auto& [text, looks] : texts)
        EXPECT_EQ(TarvonetRepository::looksMisSplitCred(text), looks) << text.toStdString();
}

TEST_F(PlaylistSyncTest, AnM3uCopyShowsTheHostOfItsAddressAndKeepsTheAddressAsItsLogin) {
    tarvonet::Playlist m3u;
    m3u.id = u"40"_s;
    m3u.name = u"Free"_s;
    m3u.type = u"m3u"_s;
    m3u.m3uUrl = u"https://lists.example:8443/tv.m3u8?token=t"_s;
    await(repo->reconcileServerPlaylists({m3u}));
    const db::Playlist copy = *row(u"tarvonet-40"_s);
    EXPECT_EQ(copy.type, u"m3u"_s);
    EXPECT_EQ(copy.serverUrl, std::optional(u"lists.example"_s));
    EXPECT_EQ(secretOf(u"tarvonet-40"_s),
              (QJsonObject{{u"username"_s, QString()},
                           {u"password"_s, QString()},
                           {u"m3uUrl"_s, u"https://lists.example:8443/tv.m3u8?token=t"_s}}));
}

TEST_F(PlaylistSyncTest, SyncNowBringsTheAccountsPlaylistsAndPushesOwnOnesOnlyWhenAsked) {
    // Another device of the account put its playlist up.
    const QString other = u"BBBBBBBBBBBB"_s;
    const LinkInfo otherLink{other, fake.registerDevice(other)};
    TarvonetApi api(fake.baseUrl());
    (void)await(api.pushPlaylists(otherLink, QJsonArray{QJsonObject{{u"local_id"_s, u"theirs"_s},
                                                                    {u"name"_s, u"Kitchen"_s},
                                                                    {u"type"_s, u"xtream"_s},
                                                                    {u"server_url"_s, u"http://k.example"_s},
                                                                    {u"username"_s, u"k"_s}}}));
    fake.clearLog();
    addOwn(u"p1"_s, true);

    const SyncResult quiet = await(repo->syncNow(false));
    ASSERT_EQ(quiet.playlists.size(), 1);
    EXPECT_EQ(quiet.deviceLimit, std::optional<qint64>(5)) << "the account's device limit comes along";
    const QString copyId = TarvonetRepository::localIdFor(quiet.playlists.front().id);
    EXPECT_EQ(row(copyId)->name, u"Kitchen"_s);
    EXPECT_FALSE(row(copyId)->isActive) << "an active playlist was there already";
    EXPECT_TRUE(fake.log("playlists").empty());

    (void)await(repo->syncNow());
    ASSERT_TRUE(waitUntil([&] { return !fake.log("playlists").empty(); }, 10'000));
    const auto push = fake.log("playlists").front();
    EXPECT_EQ(push.operation, "push");
    const QJsonArray sent = push.fields.value(u"playlists").toArray();
    ASSERT_EQ(sent.size(), 1) << "only this device's own playlist goes up";
    EXPECT_EQ(sent.at(0).toObject(), (QJsonObject{{u"local_id"_s, u"p1"_s},
                                                  {u"name"_s, u"Mine"_s},
                                                  {u"type"_s, u"xtream"_s},
                                                  {u"server_url"_s, u"http://mine.example"_s},
                                                  {u"username"_s, u"me"_s},
                                                  {u"password"_s, u"mine"_s}}));
}
