// Guides and details of the catalogue: the XMLTV fill of short and full guides, the pooled guide
// of the maker's service and broken film-detail answers.
#include "data/repositories/ContentRepository.h"

#include "../sources/ProviderDriver.h"
#include "fakes/FakeXtreamPanel.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The pooled-guide service: records what it was asked and answers a scripted map.
class FakePooledGuide : public PooledGuideService {
public:
    QCoro::Task<QHash<QString, QJsonArray>> pooledEpg(QString, QString, QJsonArray channels, int hours) override {
        ++calls;
        asked = channels;
        askedHours = hours;
        if (fail) throw std::runtime_error("service down");
        co_return answer;
    }
    int calls{0};
    QJsonArray asked;
    int askedHours{0};
    bool fail{false};
    QHash<QString, QJsonArray> answer;
};

QJsonObject programme(const QString& title, qint64 start, qint64 end) {
    return QJsonObject{{u"t"_s, title}, {u"s"_s, double(start)}, {u"e"_s, double(end)}};
}

class ContentGuidesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProviderGuard::reset();
        db::AppDatabase::Options o;
        o.path = u":memory:"_s;
        m_db = std::make_unique<db::AppDatabase>(std::move(o));
        m_api = std::make_unique<XtreamApi>(m_panel.base(), m_panel.username(), m_panel.password());
        m_repo = std::make_unique<ContentRepository>(m_api.get(), m_db.get(), u"pl1"_s);
        m_now = m_clock->nowMs() / 1000;
    }
    void TearDown() override {
        m_repo.reset();
        m_api.reset();
        ProviderGuard::reset();
    }
    template <typename T>
    T run(QCoro::Task<T>&& task) {
        auto out = start(std::move(task));
        EXPECT_TRUE(drive(*m_clock, [&] { return out->done; })) << "task did not finish";
        if (out->error) std::rethrow_exception(out->error);
        if constexpr (!std::is_void_v<T>) return *out->value;
    }
    // Teaches the repository that stream "1" has the guide channel "bbc.one".
    void learnGuideId() {
        run(m_db->putCache(m_repo->scopedKey(u"live_streams:all"_s),
                           uR"([{"stream_id":"1","name":"BBC","epg_channel_id":" BBC.One "}])"_s));
        run(m_repo->liveStreams());
    }
    void ingest(int count, qint64 firstStart, qint64 lengthSecs) {
        std::vector<db::EpgEntriesCompanion> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(db::EpgEntriesCompanion::insert(u"bbc.one"_s, firstStart + i * lengthSecs,
                                                           firstStart + (i + 1) * lengthSecs, u"Show %1"_s.arg(i)));
        run(m_db->upsertEpg(std::move(rows)));
    }

    ScopedFakeClock m_clock;
    FakeXtreamPanel m_panel;
    std::unique_ptr<db::AppDatabase> m_db;
    std::unique_ptr<XtreamApi> m_api;
    std::unique_ptr<ContentRepository> m_repo;
    qint64 m_now{0};
};

TEST_F(ContentGuidesTest, EmptyShortGuideFallsBackToAtMostSixIngestedProgrammes) {
    m_panel.addFault("get_short_epg", PanelFault::withBody(R"({"epg_listings":[]})"));
    ingest(10, m_now, 1800);
    // Without a guide id learnt from a live list there is nothing to fall back on.
    EXPECT_TRUE(run(m_repo->shortEpg(u"1"_s)).isEmpty());
    learnGuideId();
    const auto guide = run(m_repo->shortEpg(u"1"_s));
    ASSERT_EQ(guide.size(), 6);
    EXPECT_EQ(guide.first().title(), u"Show 0"_s);
    EXPECT_EQ(guide.first().channelId(), std::optional<QString>(u"bbc.one"_s));
}

TEST_F(ContentGuidesTest, FullGuideIsExtendedWithIngestedProgrammesFromItsEnd) {
    // The provider's table ends within hours; the ingested guide goes on for days.
    learnGuideId();
    const auto provider = run(m_repo->fullEpg(u"1"_s));
    ASSERT_FALSE(provider.isEmpty());
    qint64 providerEnd = 0;
    for (const auto& p : provider) providerEnd = std::max(providerEnd, p.end().toSecsSinceEpoch());
    ingest(4, providerEnd - 3600, 3600);
    const auto extended = run(m_repo->fullEpg(u"1"_s));
    // "Show 0" starts before the provider's end and is left out; the other three follow it.
    ASSERT_EQ(extended.size(), provider.size() + 3);
    EXPECT_EQ(extended.at(provider.size()).title(), u"Show 1"_s);
}

TEST_F(ContentGuidesTest, CatchupGuideReadsTheFullGuideWithA900SecondLifetime) {
    // Channel 1 keeps no archive: after its full guide the provider is asked once more under
    // the catch-up key, and that answer lives in memory only.
    const auto first = run(m_repo->catchupEpg(u"1"_s));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(m_panel.hits("get_simple_data_table"), 2);
    m_clock->runUntilIdle(60'000);
    EXPECT_TRUE(run(m_db->getCache(m_repo->scopedKey(u"full_epg:1"_s), std::chrono::hours(1))).has_value());
    EXPECT_FALSE(run(m_db->getCache(m_repo->scopedKey(u"catchup_full_epg:1"_s), std::chrono::hours(1))).has_value());

    m_clock->advance(ContentRepository::kCatchupTtlMs - 1'000);
    EXPECT_EQ(run(m_repo->catchupEpg(u"1"_s)).size(), first.size());
    EXPECT_EQ(m_panel.hits("get_simple_data_table"), 2) << "within 900 s both steps answer from memory";

    // Past 900 s the full guide is still fresh for its own 12 h lifetime, but stale for the
    // catch-up read: served as it is, refreshed once in the background.
    m_clock->advance(2'000);
    EXPECT_EQ(run(m_repo->fullEpg(u"1"_s)).size(), first.size());
    EXPECT_EQ(m_panel.hits("get_simple_data_table"), 2);
    const int refreshed = ContentRepository::revalidated().value();
    EXPECT_EQ(run(m_repo->catchupEpg(u"1"_s)).size(), first.size());
    ASSERT_TRUE(drive(*m_clock, [&] { return ContentRepository::revalidated().value() > refreshed; }));
    EXPECT_EQ(m_panel.hits("get_simple_data_table"), 4) << "one background refresh and one catch-up ask";
}

TEST_F(ContentGuidesTest, CatchupGuideWithArchivedProgrammesIsTheFullGuide) {
    // The panel keeps an archive of channel 3's past programmes.
    const auto guide = run(m_repo->catchupEpg(u"3"_s));
    EXPECT_TRUE(std::any_of(guide.begin(), guide.end(), [](const EpgProgramme& p) { return p.hasArchive(); }));
    EXPECT_EQ(m_panel.hits("get_simple_data_table"), 1);
}

TEST_F(ContentGuidesTest, PrimingAsksAtMost120ChannelsAndSkipsThoseCoveredBeyond30Hours) {
    FakePooledGuide service;
    // Channel "0" already has a remembered guide reaching 40 hours ahead.
    service.answer.insert(u"0"_s, QJsonArray{programme(u"Long"_s, m_now, m_now + 40 * 3600)});
    ASSERT_EQ(run(m_repo->primePooledEpg(&service, u"dev"_s, u"key"_s, {GuideChannel{u"x"_s, u"Zero"_s, u"0"_s}})), 1);

    QList<GuideChannel> channels;
    for (int i = 0; i < 150; ++i)
        channels.append(GuideChannel{std::nullopt, u"Channel %1"_s.arg(i), QString::number(i)});
    service.answer.clear();
    service.answer.insert(
        u"1"_s, QJsonArray{programme(u"News"_s, m_now, m_now + 3600), programme(QString(), m_now, m_now + 60)});
    service.answer.insert(u"2"_s, QJsonArray{programme(QString(), m_now, m_now + 60)});
    EXPECT_EQ(run(m_repo->primePooledEpg(&service, u"dev"_s, u"key"_s, channels)), 1);
    ASSERT_EQ(service.asked.size(), 120);
    EXPECT_EQ(service.asked.first().toObject().value(u"sid"_s).toString(), u"1"_s);
    EXPECT_EQ(service.asked.last().toObject().value(u"sid"_s).toString(), u"120"_s);
    EXPECT_EQ(service.asked.first().toObject().value(u"id"_s).toString(), QString());
    EXPECT_EQ(service.askedHours, 48);

    // The stored guide is what the pooled read answers; programmes without a title were dropped.
    m_clock->runUntilIdle(60'000);
    const auto pooled = run(m_repo->pooledEpgFor(u"1"_s));
    ASSERT_EQ(pooled.size(), 1);
    EXPECT_EQ(pooled.first().title(), u"News"_s);
}

TEST_F(ContentGuidesTest, PooledAnswerEndingBeforeTheRememberedGuideStoresNothing) {
    FakePooledGuide service;
    service.answer.insert(u"5"_s, QJsonArray{programme(u"First"_s, m_now, m_now + 7200)});
    const QList<GuideChannel> one{GuideChannel{u"c5"_s, u"Five"_s, u"5"_s}};
    ASSERT_EQ(run(m_repo->primePooledEpg(&service, u"dev"_s, u"key"_s, one)), 1);
    service.answer.insert(u"5"_s, QJsonArray{programme(u"Earlier"_s, m_now + 3600, m_now + 5400)});
    EXPECT_EQ(run(m_repo->primePooledEpg(&service, u"dev"_s, u"key"_s, one)), 0);
    service.answer.insert(u"5"_s, QJsonArray{programme(u"Later"_s, m_now + 7200, m_now + 9000)});
    EXPECT_EQ(run(m_repo->primePooledEpg(&service, u"dev"_s, u"key"_s, one)), 1);
    m_clock->runUntilIdle(60'000);
    const auto pooled = run(m_repo->pooledEpgFor(u"5"_s));
    ASSERT_EQ(pooled.size(), 2);
    EXPECT_EQ(pooled.last().title(), u"Later"_s);
}

TEST_F(ContentGuidesTest, PrimingNeverFailsAndAsksNothingWithoutAnIdentity) {
    FakePooledGuide service;
    const QList<GuideChannel> one{GuideChannel{std::nullopt, u"One"_s, u"1"_s}};
    EXPECT_EQ(run(m_repo->primePooledEpg(&service, QString(), u"key"_s, one)), 0);
    EXPECT_EQ(service.calls, 0);
    service.fail = true;
    EXPECT_EQ(run(m_repo->primePooledEpg(&service, u"dev"_s, u"key"_s, one)), 0);
    EXPECT_EQ(service.calls, 1);
}

TEST_F(ContentGuidesTest, FilmDetailThatIsNotAnObjectIsAParseFailureAndNotCached) {
    m_panel.addFault("get_vod_info", PanelFault::withBody("[]", 1));
    auto out = start(m_repo->vodInfo(u"7"_s));
    driveTo(*m_clock, out);
    EXPECT_EQ(thrown(out->error).kind, XtreamErrorKind::parse);
    EXPECT_FALSE(run(m_db->getCache(m_repo->scopedKey(u"vod_info:7"_s), std::chrono::hours(1))).has_value());
    // The next read reaches the provider again and caches the real film.
    const Movie film = run(m_repo->vodInfo(u"7"_s));
    EXPECT_EQ(film.streamId(), u"7"_s);
    EXPECT_TRUE(run(m_db->getCache(m_repo->scopedKey(u"vod_info:7"_s), std::chrono::hours(1))).has_value());
}

TEST_F(ContentGuidesTest, SeriesDetailIsReadBackFromItsStoredForm) {
    const Series first = run(m_repo->seriesInfo(u"1"_s, FetchPriority::detail));
    ASSERT_FALSE(first.episodes().isEmpty());
    m_panel.resetCounts();
    const Series again = run(m_repo->seriesInfo(u"1"_s));
    EXPECT_EQ(m_panel.totalHits(), 0);
    EXPECT_EQ(again.name(), first.name());
    EXPECT_EQ(again.episodes().size(), first.episodes().size());
    EXPECT_EQ(again.episodes().first().first().id(), first.episodes().first().first().id());
}

} // namespace
