// The M3U list is downloaded once and kept: the next repository of the playlist reads the stored
// copy, a copy past its lifetime is shown at once and replaced in the background, a host that is
// down shows the stored copy, and the list the add-playlist check downloaded is not fetched again.
// Its catch-up: channels with an archive are flagged and past addresses built from the entry.
#include "data/domain/Schedules.h"
#include "data/repositories/M3uContentRepository.h"
#include "data/repositories/PlaylistRepository.h"
#include "data/sources/XmltvDatabaseStore.h"

#include "../sources/ProviderDriver.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <memory>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const std::string kFirst = "#EXTM3U\n"
                           "#EXTINF:-1 tvg-id=\"one\" group-title=\"News\",One\n"
                           "http://127.0.0.1/one.ts\n"
                           "#EXTINF:-1 group-title=\"Sport\",Two\n"
                           "http://127.0.0.1/two.ts\n";
const std::string kSecond = kFirst + "#EXTINF:-1,Three\nhttp://127.0.0.1/three.ts\n";

constexpr qint64 kTtlMs = 6 * 3'600'000;

class M3uListCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::AppDatabase::Options o;
        o.path = u":memory:"_s;
        m_db = std::make_unique<db::AppDatabase>(std::move(o));
        m_url = m_server.url(u"/list.m3u"_s).toString();
    }
    std::unique_ptr<M3uContentRepository> repo() {
        return std::make_unique<M3uContentRepository>(m_db.get(), m_url, u"m3u:p1"_s, kTtlMs);
    }
    template <typename T>
    std::shared_ptr<Outcome<T>> finish(QCoro::Task<T>&& task) {
        auto out = start(std::move(task));
        EXPECT_TRUE(waitUntil([&] { return out->done; }, 20'000));
        return out;
    }
    // The list file stored for the playlist, waited for (it is written in the background).
    bool stored(qsizetype entries) {
        const QString key = u"m3u:p1::v4::"_s + M3uContentRepository::fileKeyFor(m_url);
        return waitUntil(
            [&] {
                const auto row = finish(m_db->getCacheUtf8WithAge(key, std::chrono::hours(24 * 3650)));
                return row->value && *row->value && M3uParser::countEntriesUtf8((*row->value)->utf8) == entries;
            },
            20'000);
    }
    qsizetype channelCount(M3uContentRepository& r) {
        const auto out = finish(r.liveStreams());
        return out->value ? out->value->size() : -1;
    }

    ScopedFakeClock m_clock;
    FakeHttpServer m_server;
    std::unique_ptr<db::AppDatabase> m_db;
    QString m_url;
};

TEST_F(M3uListCacheTest, TheNextRepositoryReadsTheStoredListUntilItsLifetimeEndsThenRefreshesInTheBackground) {
    m_server.route("/list.m3u", FakeResponse::text(kFirst));
    {
        auto first = repo();
        EXPECT_EQ(channelCount(*first), 2);
        ASSERT_TRUE(stored(2));
    }
    EXPECT_EQ(m_server.hits("/list.m3u"), 1);

    // A start within the lifetime: the stored list, nothing asked.
    m_server.route("/list.m3u", FakeResponse::text(kSecond));
    m_clock->advance(kTtlMs - 1);
    {
        auto next = repo();
        EXPECT_EQ(channelCount(*next), 2);
        settle(50);
        EXPECT_EQ(m_server.hits("/list.m3u"), 1);
    }

    // Past it: the stored list at once, the new one once it has arrived, and stored.
    m_clock->advance(1);
    const int revalidated = ContentRepository::revalidated().value();
    auto later = repo();
    EXPECT_EQ(channelCount(*later), 2);
    ASSERT_TRUE(waitUntil([&] { return ContentRepository::revalidated().value() > revalidated; }, 20'000));
    EXPECT_EQ(m_server.hits("/list.m3u"), 2);
    EXPECT_EQ(channelCount(*later), 3);
    EXPECT_EQ(finish(later->liveCategories())->value->size(), 3);
    EXPECT_TRUE(stored(3));
}

TEST_F(M3uListCacheTest, AHostThatIsDownShowsTheStoredListOfAnyAge) {
    m_server.route("/list.m3u", FakeResponse::text(kFirst));
    {
        auto first = repo();
        EXPECT_EQ(channelCount(*first), 2);
        ASSERT_TRUE(stored(2));
    }
    m_server.route("/list.m3u", FakeResponse::text("down", 503));
    m_clock->advance(30LL * 24 * 3'600'000);
    auto afterMonth = repo();
    EXPECT_EQ(channelCount(*afterMonth), 2);
    // The background download failed quietly; the list stays.
    ASSERT_TRUE(waitUntil([&] { return m_server.hits("/list.m3u") == 2; }, 20'000));
    settle(50);
    EXPECT_EQ(channelCount(*afterMonth), 2);

    // Without a stored copy the failure is reported.
    m_url = m_server.url(u"/list.m3u?other"_s).toString();
    auto never = repo();
    const auto out = finish(never->liveStreams());
    EXPECT_TRUE(out->error);
}

TEST_F(M3uListCacheTest, TheListTheAddCheckDownloadedIsTakenOverAndStored) {
    m_server.route("/list.m3u", FakeResponse::text(kFirst));
    const auto count = finish(PlaylistRepository::probeM3uChannelCount(m_url));
    ASSERT_EQ(count->value, std::optional<int>(2));
    auto r = repo();
    // Two repositories of the address (the active playlist's and a live screen's) share it.
    auto other = std::make_unique<M3uContentRepository>(m_db.get(), m_url, u"m3u:p1"_s, kTtlMs);
    EXPECT_EQ(channelCount(*r), 2);
    EXPECT_EQ(channelCount(*other), 2);
    EXPECT_TRUE(stored(2));
    EXPECT_EQ(m_server.hits("/list.m3u"), 1);
}

TEST_F(M3uListCacheTest, ArchivedChannelsAreFlaggedAndTheirPastPlaysFromTheAddressTheEntryDeclares) {
    m_server.route("/list.m3u", FakeResponse::text("#EXTM3U\n"
                                                   "#EXTINF:-1 tvg-id=\"One\" catchup=\"append\" catchup-days=\"1\" "
                                                   "catchup-source=\"?utc={utc}&lutc={lutc}\",One\n"
                                                   "http://127.0.0.1/one.m3u8\n"
                                                   "#EXTINF:-1 tvg-id=\"two\",Two\n"
                                                   "http://127.0.0.1/two.ts\n"));
    const qint64 now = m_clock->nowMs() / 1000;
    std::vector<db::EpgEntriesCompanion> rows;
    for (const QString& channel : {u"one"_s, u"two"_s}) {
        rows.push_back(db::EpgEntriesCompanion::insert(channel, now - 2 * 86'400, now - 2 * 86'400 + 1800, u"Old"_s));
        rows.push_back(db::EpgEntriesCompanion::insert(channel, now - 5'400, now - 1'800, u"Past"_s));
        rows.push_back(db::EpgEntriesCompanion::insert(channel, now - 1'800, now + 1'800, u"Now"_s));
    }
    ASSERT_FALSE(finish(m_db->upsertEpg(std::move(rows)))->error);
    auto r = repo();
    const QString one = M3uContentRepository::streamIdFor(u"http://127.0.0.1/one.m3u8"_s);
    const QString two = M3uContentRepository::streamIdFor(u"http://127.0.0.1/two.ts"_s);
    const auto channels = finish(r->liveStreams());
    ASSERT_EQ(channels->value->size(), 2);
    EXPECT_TRUE(channels->value->at(0).tvArchive());
    EXPECT_FALSE(channels->value->at(1).tvArchive());

    const auto address = finish(r->catchupAddress(one, now - 5'400, now - 1'800));
    EXPECT_EQ(*address->value,
              std::optional<QString>(u"http://127.0.0.1/one.m3u8?utc=%1&lutc=%2"_s.arg(now - 5'400).arg(now)));
    EXPECT_EQ(*finish(r->catchupAddress(one, now - 2 * 86'400, now - 2 * 86'400 + 1800))->value, std::nullopt)
        << "older than its one day";
    EXPECT_EQ(*finish(r->catchupAddress(two, now - 5'400, now - 1'800))->value, std::nullopt) << "no archive";

    // The guide marks what the archive holds: the ended programme of the archived channel, with
    // the start the archive screens read, and nothing on air or of the channel without one.
    const auto archivedOf = [&](const QString& streamId) {
        QStringList titles;
        const auto guide = finish(r->catchupEpg(streamId));
        for (const EpgProgramme& p : catchupProgrammesFrom(*guide->value, m_clock->nowMs()))
            titles << p.title() + u' ' + p.archiveStartParam().value_or(QString());
        return titles;
    };
    const QString pastStart =
        QDateTime::fromSecsSinceEpoch(now - 5'400, QTimeZone::utc()).toString(u"yyyy-MM-dd:HH-mm"_s);
    EXPECT_EQ(archivedOf(one), QStringList{u"Past "_s + pastStart});
    EXPECT_EQ(archivedOf(two), QStringList{});
}

TEST_F(M3uListCacheTest, ThePlaylistsGuideAddressIsOneOfItsGuideSourcesOnce) {
    const QString guide = u"http://127.0.0.1:9/xmltv.php?u=a"_s;
    ASSERT_FALSE(finish(m_db->upsertPlaylist(db::PlaylistsCompanion::insert(u"p1"_s, u"List"_s, u"m3u"_s, 1, {}, {},
                                                                            db::Field<QString>(guide))))
                     ->error);
    ASSERT_FALSE(finish(m_db->upsertPlaylist(db::PlaylistsCompanion::insert(u"p2"_s, u"Plain"_s, u"m3u"_s, 2)))->error);
    XmltvDatabaseStore store(*m_db);
    for (int read = 0; read < 2; ++read) {
        const auto sources = finish(store.epgSourcesFor(u"p1"_s));
        ASSERT_EQ(sources->value->size(), 1u) << "read " << read;
        const EpgIngestSource& source = sources->value->front();
        EXPECT_EQ(source.id, epgSourceIdFor(u"p1"_s, guide));
        EXPECT_TRUE(source.id.startsWith(u"epg:p1:"_s));
        EXPECT_EQ(source.url, guide);
        EXPECT_EQ(source.label, u"127.0.0.1"_s);
        EXPECT_TRUE(source.enabled);
        EXPECT_FALSE(source.lastFetchedAt.has_value());
    }
    EXPECT_TRUE(finish(store.epgSourcesFor(u"p2"_s))->value->empty()) << "no guide address, no source";
    EXPECT_EQ(epgSourceIdFor(u"p1"_s, guide), epgSourceIdFor(u"p1"_s, guide));
    EXPECT_NE(epgSourceIdFor(u"p1"_s, guide), epgSourceIdFor(u"p1"_s, guide + u"x"_s));
}

} // namespace

// Channels come with their playlist's id by every road (the add check's list, a download, the
// stored copy), so the lists made from them need no stamped copy; a second playlist of the same
// address gets channels of its own id, never the first one's.
TEST_F(M3uListCacheTest, ChannelsCarryTheirPlaylistsIdByEveryRoad) {
    m_server.route("/list.m3u", FakeResponse::text(kFirst));
    const auto idsOf = [&](M3uContentRepository& r, std::optional<QString> category = std::nullopt) {
        ListOptions options;
        options.categoryId = std::move(category);
        const auto out = finish(r.liveStreams(options));
        QStringList ids;
        if (out->value)
            for (const LiveChannel& c : *out->value) ids << c.playlistId().value_or(u"(none)"_s);
        return ids;
    };
    ASSERT_EQ(finish(PlaylistRepository::probeM3uChannelCount(m_url))->value, std::optional<int>(2));
    {
        auto handedOver = repo();
        EXPECT_EQ(idsOf(*handedOver), (QStringList{u"p1"_s, u"p1"_s}));
        EXPECT_EQ(idsOf(*handedOver, M3uContentRepository::categoryIdFor(u"Sport"_s)), (QStringList{u"p1"_s}));
        ASSERT_TRUE(stored(2));
        auto otherPlaylist = std::make_unique<M3uContentRepository>(m_db.get(), m_url, u"m3u: p2 "_s, kTtlMs);
        EXPECT_EQ(idsOf(*otherPlaylist), (QStringList{u"p2"_s, u"p2"_s}));
    }
    auto fromStore = repo();
    EXPECT_EQ(idsOf(*fromStore), (QStringList{u"p1"_s, u"p1"_s}));
    EXPECT_EQ(m_server.hits("/list.m3u"), 2);
}
