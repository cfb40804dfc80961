// Two Xtream playlists whose panels both number their channels from 1: the player's programme
// strip on channel 1 shows the programmes of the playlist that channel came from, and a request
// that names no playlist of this device (as the on-screen player tests build them) still shows the
// active playlist's programmes.
#include "app/AppRootFixture.h"
#include "app/FakeEnginePlayers.h"
#include "app/startup/PlayerScreenPresenter.h"
#include "features/player/FakePlayer.h"
#include "features/player/PlayerScreenState.h"
#include "state/app/AppCells.h"
#include "state/playback/ContentActions.h"
#include "state/playback/OpenPlayer.h"

#include <gtest/gtest.h>

#include <deque>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kGuidesWaitMs = 20'000;

// The id of the added line, "" when adding failed (a throwing task never ends a wait).
QCoro::Task<QString> addedId(std::shared_ptr<PlaylistRepository> repo, QString base) {
    try {
        auto adding = repo->addXtream(u"Away"_s, std::move(base), u"guest"_s, u"other"_s);
        const db::Playlist added = co_await std::move(adding);
        co_return added.id;
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    co_return QString();
}

class PlaylistGuidesJourney : public AppRootFixture {
protected:
    void SetUp() override {
        AppRootFixture::SetUp();
        start();
        addPanelPlaylist();
        homeId = activeId();
        ASSERT_FALSE(homeId.isEmpty());
        // The second panel answers every channel's guide with one programme of its own.
        // Its own login: the same user on the same host would be the same line.
        away.setCredentials("guest", "other");
        const qint64 nowS = Clock::instance().nowSeconds();
        away.addFault("get_simple_data_table",
                      PanelFault::withBody(R"({"epg_listings":[{"title":"Away line","start_timestamp":")" +
                                           std::to_string(nowS - 600) + R"(","stop_timestamp":")" +
                                           std::to_string(nowS + 3000) + R"("}]})"));
        auto repo = cells().read(state::playlistRepositoryProvider);
        awayId = await(addedId(repo, away.base()));
        ASSERT_FALSE(awayId.isEmpty()) << "the second playlist was not added";
        // The first playlist stays the one the tabs show.
        (void)await(repo->setActive(homeId));
        ASSERT_TRUE(waitUntil([&] { return activeId() == homeId; }, kGuidesWaitMs));
        players.install(cells());
    }
    void TearDown() override {
        players.presenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finishDatabaseWrites();
        AppRootFixture::TearDown();
    }
    QString activeId() {
        return state::activePlaylistId(cells().read(state::activePlaylistProvider)).value_or(QString());
    }

    // Channel 1 of a playlist as the live screens build its play request.
    std::optional<playback::Playable> channelOne(const QString& playlistId) {
        return await(state::buildLivePlayable(cells(), LiveChannel(u"1"_s, u"One"_s).withPlaylist(playlistId)));
    }
    // Plays the request and gives the titles its programme strip settles on, then leaves the player.
    QStringList stripTitlesOf(const playback::Playable& playing) {
        QStringList titles;
        openings.push_back(state::openPlayer(&context, cells(), playing));
        if (!waitUntil([&] { return players.presenter->current() != nullptr; }, kGuidesWaitMs)) return {u"no player"_s};
        features::player::PlayerScreenState* screen = players.presenter->current();
        const auto* strip = screen->guide()->strip();
        (void)waitUntil([&] { return strip->count() > 0; }, kGuidesWaitMs);
        for (const EpgProgramme& p : strip->programmes()) titles << p.title();
        (void)waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (auto* open = players.presenter->current()) open->back();
                return players.presenter->current() == nullptr;
            },
            kGuidesWaitMs);
        return titles;
    }

    FakeXtreamPanel away;
    QString homeId;
    QString awayId;
    QObject context;
    std::deque<QCoro::Task<>> openings;
    FakeEnginePlayers players;
};

TEST_F(PlaylistGuidesJourney, ThePlayersStripShowsTheProgrammesOfThePlayingChannelsOwnPlaylist) {
    const auto home = channelOne(homeId);
    const auto other = channelOne(awayId);
    ASSERT_TRUE(home && other);
    ASSERT_EQ(other->playlistId(), std::optional(awayId));

    const QStringList homeTitles = stripTitlesOf(*home);
    ASSERT_FALSE(homeTitles.isEmpty()) << "no programmes on the active playlist's channel";
    EXPECT_TRUE(homeTitles.first().startsWith(u"Programme "_s)) << homeTitles.join(u", "_s).toStdString();
    EXPECT_EQ(stripTitlesOf(*other), QStringList{u"Away line"_s}) << "the other playlist's channel 1";

    // A request of a playlist this device does not have reads the active one, as its address does.
    playback::Playable::Fields unknown{.url = home->url(),
                                       .title = u"Loopback One"_s,
                                       .kind = playback::PlayKind::Live,
                                       .contentId = u"1"_s,
                                       .playlistId = u"p"_s};
    EXPECT_EQ(stripTitlesOf(playback::Playable(unknown)), homeTitles);
}

} // namespace
