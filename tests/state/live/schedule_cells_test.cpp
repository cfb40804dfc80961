/*
 * Checks the full and the catch-up schedule of a channel, with a fake pooled guide that tops up
 * schedules that are too short. Reading a schedule may start a top-up behind the answer; once that
 * has filled the channel, the schedule runs again and includes the new programme. Tests therefore
 * invalidate or bump a cell, read it again, and look at what the pooled service was asked. Most
 * set times against a fake clock, which has to exist before the fixture is built.
 */
#include "state/live/ScheduleCells.h"

#include "state/CatalogueTestUtil.h"
#include "state/OtherPlaylistPanel.h"
#include "support/FakeClock.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

constexpr qint64 kHourMs = 3'600'000;
const ScheduleKey kSeven{u"p1"_s, u"7"_s};

// The maker's pooled guide: answers one programme per asked channel and, like the stored pooled
// guide, makes it part of that channel's full guide.
struct FakePooledGuide : PooledGuideService {
    test::FakeContentRepository* repo{nullptr};
    QList<int> hoursAsked;
    QStringList streamsAsked;
    // When false, the request is still recorded but the answer is an empty map, which stands for a
    // top-up that filled nothing.
    bool answers{true};
    QCoro::Task<QHash<QString, QJsonArray>> pooledEpg(QString, QString, QJsonArray channels, int hours) override {
        hoursAsked << hours;
        QHash<QString, QJsonArray> out;
        for (const QJsonValue& v : channels) {
            const QString sid = v.toObject().value(u"sid"_s).toString();
            streamsAsked << sid;
            if (!answers) continue;
            // Guide times are in seconds while the clock gives milliseconds. The programme runs
            // from 100 to 101 hours ahead, later than the others in the top-up tests, so it sorts
            // last.
            const qint64 now = Clock::instance().nowMs() / 1000;
            out[sid].append(QJsonObject{
                {u"t"_s, u"Pooled"_s}, {u"s"_s, double(now + 100 * 3600)}, {u"e"_s, double(now + 101 * 3600)}});
            repo->guide[sid].append(EpgProgramme(u"Pooled"_s, std::nullopt,
                                                 QDateTime::fromSecsSinceEpoch(now + 100 * 3600),
                                                 QDateTime::fromSecsSinceEpoch(now + 101 * 3600)));
        }
        co_return out;
    }
};

// Start and end are offsets from nowMs in milliseconds; negative ones lie in the past.
EpgProgramme endingIn(qint64 nowMs, QString title, qint64 startMs, qint64 endMs) {
    return EpgProgramme(std::move(title), std::nullopt, QDateTime::fromMSecsSinceEpoch(nowMs + startMs),
                        QDateTime::fromMSecsSinceEpoch(nowMs + endMs));
}

struct ScheduleFixture : test::CatalogueFixture {
    test::ScopedFakeClock& clock;
    FakePooledGuide pooled;

    explicit ScheduleFixture(test::ScopedFakeClock& c) : clock(c) {
        pooled.repo = repo.get();
        // The override comes before any provider is read, so the first schedule already uses the
        // fake service.
        fx.container.overrideValue(pooledGuideAccessProvider, PooledGuideAccess{&pooled, u"dev"_s, u"key"_s});
        setProfile(false);
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        LiveChannel::Data d;
        d.streamId = u"7"_s;
        d.name = u"Seven"_s;
        d.categoryId = u"c"_s;
        repo->channels = {LiveChannel(d)};
        (void)settled(liveChannelsProvider, QString());
    }
    // Settles the cell and returns the titles in schedule order. Reading is also what triggers a
    // top-up.
    QStringList schedule() {
        QStringList titles;
        for (const auto& p : settled(channelFullScheduleProvider, kSeven)) titles << p.title();
        return titles;
    }
};

} // namespace

TEST(ScheduleCells, ShortScheduleIsToppedUpOncePerRun) {
    test::ScopedFakeClock clock;
    ScheduleFixture f(clock);
    const qint64 now = clock->nowMs();
    // "Late" ends 71 hours ahead, which still counts as short and leads to a top-up. "Old" ended
    // 61 minutes ago, just outside what the schedule keeps.
    f.repo->guide[u"7"_s] = {endingIn(now, u"Late"_s, 60 * kHourMs, 71 * kHourMs),
                             endingIn(now, u"Old"_s, -2 * kHourMs, -61 * 60'000)};
    // The top-up filled the channel: the schedule re-runs with the pooled programme; the one that
    // ended 61 minutes ago is gone.
    EXPECT_TRUE(waitUntil([&] { return f.schedule() == QStringList{u"Late"_s, u"Pooled"_s}; }));
    // One request for 192 hours, which is eight days.
    EXPECT_EQ(f.pooled.hoursAsked, (QList<int>{192}));

    // Opened again later in the run: not asked again.
    f.fx.container.cell(channelFullScheduleProvider, kSeven).invalidate();
    (void)f.schedule();
    // Even a day later on the clock, the channel that was filled is not asked for again in this
    // run.
    clock->advance(24 * kHourMs);
    f.fx.container.cell(channelFullScheduleProvider, kSeven).invalidate();
    (void)f.schedule();
    // Lets a request that was queued by mistake run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.pooled.streamsAsked, (QStringList{u"7"_s}));
}

TEST(ScheduleCells, ATopUpThatFilledNothingIsAskedAgainAfterABackOff) {
    test::ScopedFakeClock clock;
    ScheduleFixture f(clock);
    f.pooled.answers = false;
    EXPECT_TRUE(f.schedule().isEmpty()); // an empty schedule asks too
    EXPECT_TRUE(waitUntil([&] { return f.pooled.streamsAsked.size() == 1; }));

    // Without invalidating, the cell would return its held result and never reach the decision
    // whether to ask again.
    f.fx.container.cell(channelFullScheduleProvider, kSeven).invalidate();
    (void)f.schedule();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.pooled.streamsAsked.size(), 1); // within the back-off

    // Moving on by exactly the first back-off is enough for a new try. The service is switched to
    // answering before the cell is invalidated, so that this try can fill the channel.
    clock->advance(TopUpLedger::kFirstRetryMs);
    f.pooled.answers = true;
    f.fx.container.cell(channelFullScheduleProvider, kSeven).invalidate();
    (void)f.schedule();
    EXPECT_TRUE(waitUntil([&] { return f.schedule() == QStringList{u"Pooled"_s}; }));
    EXPECT_EQ(f.pooled.streamsAsked.size(), 2);
}

TEST(ScheduleCells, FailuresGiveAnEmptySchedule) {
    test::ScopedFakeClock clock;
    ScheduleFixture f(clock);
    // A failing guide fetch must reach the screen as an empty list and not as an error.
    f.repo->failing = {u"epg"_s};
    EXPECT_TRUE(f.schedule().isEmpty());
}

TEST(ScheduleCells, CatchupReloadsOnRefreshAndKeepsItsListOnFailure) {
    test::ScopedFakeClock clock;
    ScheduleFixture f(clock);
    const qint64 now = clock->nowMs();
    // Builds a one-hour programme from an hour offset: -5 runs from five to four hours ago.
    const auto archived = [&](QString title, qint64 startH) {
        return EpgProgramme(std::move(title), std::nullopt, QDateTime::fromMSecsSinceEpoch(now + startH * kHourMs),
                            QDateTime::fromMSecsSinceEpoch(now + (startH + 1) * kHourMs), std::nullopt, true,
                            u"2025-10-09 06:00:00"_s);
    };
    // Given oldest first, expected newest first. "on air" runs from now to an hour ahead, so it
    // has not ended and is left out.
    f.repo->archive[u"7"_s] = {archived(u"older"_s, -5), archived(u"newer"_s, -2), archived(u"on air"_s, 0)};
    const auto titles = [&] {
        QStringList out;
        for (const auto& p : f.settled(catchupScheduleProvider, kSeven)) out << p.title();
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{u"newer"_s, u"older"_s}));

    // This one runs from an hour ago until exactly now, so a programme that ends at this moment
    // already counts as finished.
    f.repo->archive[u"7"_s].append(archived(u"newest"_s, -1));
    // The cell keeps its list until the refresh tick moves; changing the fake's data alone does
    // not reach it.
    f.fx.container.bump(catalogueRefreshTickProvider);
    EXPECT_EQ(titles(), (QStringList{u"newest"_s, u"newer"_s, u"older"_s}));

    // The reload now fails, and the three programmes read before must survive it.
    f.repo->failing = {u"catchup"_s};
    f.fx.container.bump(catalogueRefreshTickProvider);
    EXPECT_EQ(titles(), (QStringList{u"newest"_s, u"newer"_s, u"older"_s}));
}

TEST(ScheduleCells, PrimeGuideAsksForEveryChannel) {
    test::ScopedFakeClock clock;
    ScheduleFixture f(clock);
    // An empty channel list returns 0 without calling the service.
    EXPECT_EQ(test::await(primeGuide(f.fx.container, {})), 0);
    EXPECT_TRUE(f.pooled.streamsAsked.isEmpty());
    (void)f.settled(contentRepoForActivePlaylistProvider);
    // The result is the number of channels that were filled, here the single one in the catalogue.
    const int filled = test::await(primeGuide(f.fx.container, f.repo->channels));
    EXPECT_EQ(filled, 1);
    // Priming asks for 48 hours, far less than the 192 of a single schedule's top-up.
    EXPECT_EQ(f.pooled.hoursAsked, (QList<int>{48}));
}

// Xtream panels number their channels from 1, so two playlists both have a stream "7": each
// playlist's channel shows the guide of its own catalogue.
TEST(ScheduleCells, ChannelsOfTwoPlaylistsWithOneStreamIdKeepTheirOwnGuides) {
    test::CatalogueFixture f;
    f.setProfile(false);
    test::OtherPlaylistPanel other(f);
    const qint64 nowS = Clock::instance().nowMs() / 1000;
    // The programme began 600 seconds ago and ends in 3000, so it is on air during the test and is
    // not dropped as past.
    const std::string start = std::to_string(nowS - 600), stop = std::to_string(nowS + 3000);
    // The fault hook serves as a way to put a chosen guide body into p2's panel; the active
    // playlist's guide is set in the fake repository below.
    other.panel.addFault("get_simple_data_table",
                         test::PanelFault::withBody(R"({"epg_listings":[{"title":"Second line","start_timestamp":")" +
                                                    start + R"(","stop_timestamp":")" + stop + R"("}]})"));
    f.repo->guide[u"7"_s] = {EpgProgramme(u"First line"_s, std::nullopt, QDateTime::fromSecsSinceEpoch(nowS - 600),
                                          QDateTime::fromSecsSinceEpoch(nowS + 3000))};
    const auto titles = [&](const ScheduleKey& key) {
        QStringList out;
        for (const auto& p : f.settled(channelFullScheduleProvider, key)) out << p.title();
        return out;
    };
    EXPECT_EQ(titles(ScheduleKey{u"p1"_s, u"7"_s}), QStringList{u"First line"_s});
    EXPECT_EQ(titles(ScheduleKey{u"p2"_s, u"7"_s}), QStringList{u"Second line"_s});
    // A key without a playlist id falls back to the active playlist.
    EXPECT_EQ(titles(ScheduleKey{QString(), u"7"_s}), QStringList{u"First line"_s}) << "the active playlist's";
    EXPECT_EQ(titles(ScheduleKey{u"gone"_s, u"7"_s}), QStringList{u"First line"_s})
        << "a playlist this device does not have reads the active one, as its addresses do";
}

// A guide ingest stores its programmes long after the screens read their schedules: once it
// has stored some, what was read is read again (and only then).
TEST(ScheduleCells, SchedulesAreReadAgainOnceAGuideIngestStoredProgrammes) {
    test::ScopedFakeClock clock;
    ScheduleFixture f(clock);
    const qint64 now = clock->nowMs();
    // Replaces both sources at once, the full guide and the archive. The current programme ends
    // 100 hours ahead, beyond the 71 that led to a top-up earlier, and no pooled title is expected
    // in the lists.
    const auto guide = [&](const QString& title) {
        f.repo->guide[u"7"_s] = {endingIn(now, title, 0, 100 * kHourMs)};
        f.repo->archive[u"7"_s] = {EpgProgramme(title, std::nullopt, QDateTime::fromMSecsSinceEpoch(now - 2 * kHourMs),
                                                QDateTime::fromMSecsSinceEpoch(now - kHourMs), std::nullopt, true,
                                                u"2025-10-09 06:00:00"_s)};
    };
    const auto archived = [&] {
        QStringList out;
        for (const auto& p : f.settled(catchupScheduleProvider, kSeven)) out << p.title();
        return out;
    };
    guide(u"Before"_s);
    EXPECT_EQ(f.schedule(), QStringList{u"Before"_s});
    EXPECT_EQ(archived(), QStringList{u"Before"_s});

    // The sources change here, but the cells still hold "Before" until the signal is sent.
    guide(u"Ingested"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.schedule(), QStringList{u"Before"_s}) << "read again before anything was stored";
    // The signal is sent by hand, so no real ingest runs. Both the full and the catch-up schedule
    // must react to it.
    Q_EMIT f.fx.container.read(epgIngestProvider)->programmesStored();
    EXPECT_EQ(f.schedule(), QStringList{u"Ingested"_s});
    EXPECT_EQ(archived(), QStringList{u"Ingested"_s});
}
