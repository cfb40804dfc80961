/*
 * Covers the state behind the live hero: which channel a slot shows, which channels are hidden
 * from it, and the guide shown for a channel. The first two are checked by direct calls. The guide
 * tests read a provider over a fake catalogue and follow its fallbacks from full guide to short
 * guide to empty, counting on the way how often the pooled guide is asked.
 */
#include "state/home/LiveHero.h"

#include "fakes/FakeContentRepository.h"
#include "state/StateTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/live/ScheduleCells.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// A pool of one or none has no next channel, so live-1 stays at 0. live-3 was never stepped and
// also reads 0, so slots do not affect each other.
TEST(LiveHeroPick, StepsOnlySlotsWithAPoolOfTwoOrMore) {
    Container c;
    nextLiveHeroChannel(c, u"live-1"_s, 1);
    nextLiveHeroChannel(c, u"live-1"_s, 0);
    EXPECT_EQ(c.read(liveHeroPickProvider, u"live-1"_s), 0);
    // Four steps over a pool of three read 4, not 1: the stored pick is a running count and is not
    // wrapped to the pool's size.
    for (int i = 0; i < 4; ++i) nextLiveHeroChannel(c, u"live-2"_s, 3);
    EXPECT_EQ(c.read(liveHeroPickProvider, u"live-2"_s), 4);
    EXPECT_EQ(c.read(liveHeroPickProvider, u"live-3"_s), 0);
    EXPECT_TRUE(c.read(homeHeroMutedProvider));
    EXPECT_FALSE(c.read(liveHeroSuspendedProvider));
}

// Hidden ids are kept per playlist, so an id counts against the playlist it belongs to. A channel
// with no playlist, or an empty one, is judged by the active playlist "act". The sixth case
// carries both of act's hidden ids but belongs to "own", and so stays visible.
TEST(LiveHeroHidden, JudgedAgainstTheChannelsOwnPlaylistElseTheActiveOne) {
    HiddenByPlaylist categories;
    categories.byPlaylist[u"act"_s] = {u"c-act"_s};
    categories.byPlaylist[u"own"_s] = {u"c-own"_s};
    HiddenByPlaylist channels;
    channels.byPlaylist[u"act"_s] = {u"s-act"_s};
    channels.byPlaylist[u"own"_s] = {u"s-own"_s};
    auto channel = [](QString stream, QString category, std::optional<QString> playlist) {
        LiveChannel::Data d;
        d.streamId = std::move(stream);
        d.name = u"Channel"_s;
        d.categoryId = std::move(category);
        d.playlistId = std::move(playlist);
        return LiveChannel(std::move(d));
    };
    struct Case {
        const char* what;
        LiveChannel channel;
        bool hidden;
    };
    const std::vector<Case> cases{
        {"active's hidden channel, no own playlist", channel(u"s-act"_s, u"x"_s, std::nullopt), true},
        {"active's hidden channel, empty own playlist", channel(u"s-act"_s, u"x"_s, u""_s), true},
        {"active's hidden category", channel(u"1"_s, u"c-act"_s, std::nullopt), true},
        {"own playlist's hidden channel", channel(u"s-own"_s, u"x"_s, u"own"_s), true},
        {"own playlist's hidden category", channel(u"1"_s, u"c-own"_s, u"own"_s), true},
        {"active's hidden id does not hide another playlist's channel", channel(u"s-act"_s, u"c-act"_s, u"own"_s),
         false},
        {"empty category never hidden", channel(u"1"_s, u""_s, std::nullopt), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(liveHiddenOnOwnLineOrActive(c.channel, u"act"_s, categories, channels), c.hidden) << c.what;
}

// Counts the calls and answers with an empty guide, so a test can see that the pooled guide was
// asked without the answer changing what the cell shows.
struct HeroPooledGuide : PooledGuideService {
    int asks{0};
    QCoro::Task<QHash<QString, QJsonArray>> pooledEpg(QString, QString, QJsonArray, int) override {
        ++asks;
        co_return QHash<QString, QJsonArray>{};
    }
};

class HeroEpgCell : public ::testing::Test {
protected:
    ScopedFakeClock clock;
    StateFixture f;
    std::shared_ptr<FakeContentRepository> repo = std::make_shared<FakeContentRepository>();
    HeroPooledGuide pooled;
    // Read when the repository provider is built, not when the flag is set, so a test that changes
    // it must also invalidate the provider.
    bool withRepository{true};

    HeroEpgCell() {
        f.container.overrideValue(pooledGuideAccessProvider, PooledGuideAccess{&pooled, u"dev"_s, u"key"_s});
        f.container.overrideWith(contentRepoForActivePlaylistProvider,
                                 [this](std::shared_ptr<Ref>) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                                     std::shared_ptr<ContentRepository> out;
                                     if (withRepository) out = repo;
                                     co_return out;
                                 });
    }
    // Puts the present moment in the middle of the first programme, ten minutes from either end.
    // The second starts at the instant the first one stops, so the channel has both a current and
    // a following programme.
    void onAir(const QString& streamId, const QString& title) {
        const qint64 now = clock->nowMs();
        repo->guide[streamId] = {EpgProgramme(title, std::nullopt, QDateTime::fromMSecsSinceEpoch(now - 600'000),
                                              QDateTime::fromMSecsSinceEpoch(now + 600'000)),
                                 EpgProgramme(u"Later"_s, std::nullopt, QDateTime::fromMSecsSinceEpoch(now + 600'000),
                                              QDateTime::fromMSecsSinceEpoch(now + 1'200'000))};
    }
    // The first read starts the cell and the event loop then drives it, for up to 100 rounds. A
    // cell that never gets a value fails the test here, and the empty guide returned lets the
    // caller run on.
    ChannelEpg epg(const HeroEpgKey& key) {
        for (int i = 0; i < 100; ++i) {
            if (const auto* v = f.container.read(heroEpgProvider, key).value()) return *v;
            QCoreApplication::processEvents();
        }
        ADD_FAILURE() << "guide never loaded";
        return {};
    }
};

TEST_F(HeroEpgCell, AFillerTitleOnAirPrimesThePooledGuideOncePerRead) {
    onAir(u"7"_s, u"No listing available"_s);
    onAir(u"8"_s, u"The News"_s);
    // The last field is the stream id, the one `onAir` stored the programmes under.
    const HeroEpgKey filler{u"seven.epg"_s, u"Seven"_s, std::nullopt, u"7"_s};
    const HeroEpgKey real{std::nullopt, u"Eight"_s, std::nullopt, u"8"_s};
    (void)epg(filler);
    EXPECT_EQ(pooled.asks, 1);
    // Without this the second call would find the value already held and the count would stay at
    // 1. The rebuild meets the same filler title and asks once more.
    f.container.cell(heroEpgProvider, filler).invalidate();
    (void)epg(filler);
    EXPECT_EQ(pooled.asks, 2);
    const ChannelEpg news = epg(real);
    ASSERT_TRUE(news.now);
    EXPECT_EQ(news.now->title(), u"The News"_s);
    ASSERT_TRUE(news.next);
    // Still 2: a real title on air gives no reason to ask the pooled guide.
    EXPECT_EQ(pooled.asks, 2);
}

TEST_F(HeroEpgCell, WithoutCatalogueOrGuideTheCellIsEmptyNotFailed) {
    // The full guide fails: the short guide answers.
    repo->failing.insert(u"epg"_s);
    onAir(u"9"_s, u"Short news"_s);
    // `take` moves the programmes out of the full guide, so an answer can come from the short
    // guide alone.
    repo->nowNext[u"9"_s] = repo->guide.take(u"9"_s);
    const ChannelEpg shortOne = epg({std::nullopt, u"Nine"_s, std::nullopt, u"9"_s});
    ASSERT_TRUE(shortOne.now);
    EXPECT_EQ(shortOne.now->title(), u"Short news"_s);
    // Both fail: the pooled guide is asked, and the cell is empty rather than failed.
    repo->failing.insert(u"shortEpg"_s);
    const HeroEpgKey eleven{std::nullopt, u"Eleven"_s, std::nullopt, u"11"_s};
    EXPECT_FALSE(epg(eleven).now);
    EXPECT_FALSE(f.container.read(heroEpgProvider, eleven).hasError());
    // One ask in total, so the answer from the short guide before did not cause one.
    EXPECT_EQ(pooled.asks, 1);
    withRepository = false;
    f.container.invalidate(contentRepoForActivePlaylistProvider);
    // A channel that was not read before, so no earlier answer can stand in for the missing
    // catalogue.
    const HeroEpgKey key{std::nullopt, u"Ten"_s, std::nullopt, u"10"_s};
    EXPECT_FALSE(epg(key).now);
    EXPECT_FALSE(f.container.read(heroEpgProvider, key).hasError());
}

} // namespace
