// The now-playing record an audio player publishes while it is shown: stamped once the player is
// up, renewed every 45 s while it is still its own (so the heartbeat keeps it fresh), stamped
// again for a new title, and taken back when the player goes unless another stamped meanwhile.
#include "state/StateTestUtil.h"
#include "state/playback/PlayerServices.h"
#include "support/FakeClock.h"
#include "widgets/shell/NowPlayingScope.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

struct NowPlayingScopeTest : ::testing::Test {
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    std::unique_ptr<ui::NowPlayingScope> shown(const QString& title) {
        auto scope = std::make_unique<ui::NowPlayingScope>(&f.container, nullptr);
        scope->setTitle(title);
        scope->componentComplete();
        clock.advance(0);
        return scope;
    }
    std::optional<state::NowWatching> record() { return f.container.read(state::nowWatchingProvider); }

    test::FakeClock clock;
    test::StateFixture f;
};

} // namespace

TEST_F(NowPlayingScopeTest, StampsRenewsAndTakesItsRecordBack) {
    auto radio = shown(u"Radio Paradise"_s);
    ASSERT_TRUE(record());
    EXPECT_EQ(record()->title, u"Radio Paradise"_s);
    EXPECT_EQ(record()->playlistId, std::nullopt);
    const qint64 first = record()->sinceMs;

    clock.advance(ui::NowPlayingScope::kRestampMs);
    EXPECT_EQ(record()->sinceMs, first + ui::NowPlayingScope::kRestampMs);

    radio->setTitle(u"Radio Paradise · Mellow"_s);
    EXPECT_EQ(record()->title, u"Radio Paradise · Mellow"_s);

    radio.reset();
    EXPECT_FALSE(record());
}

TEST_F(NowPlayingScopeTest, ARecordStampedByAnotherPlayerIsNeitherRenewedNorTakenAway) {
    auto podcast = shown(u"A podcast"_s);
    const state::NowWatching film{u"A film"_s, clock.nowMs(), u"p1"_s};
    f.container.set(state::nowWatchingProvider, std::optional(film));
    clock.advance(ui::NowPlayingScope::kRestampMs);
    EXPECT_EQ(record(), film);
    podcast.reset();
    EXPECT_EQ(record(), film);
}
