// The player's side actions on a fake engine and the fake clock: the channel list sheet, the
// hand-over to Multi-View, the cast flow with its casting card and presence re-stamp, and sharing.
#include "FakePlayer.h"

#include "fakes/FakeCastReceiver.h"
#include "features/player/CastServiceCell.h"
#include "support/FakeHttpServer.h"

#include "core/utils/Log.h"
#include "features/player/PlayerSideActions.h"
#include "state/playback/MultiViewSeam.h"
#include "state/shares/ShareSheet.h"

#include <gtest/gtest.h>

namespace tarvo::features::player {
// Replaces m_zap in place, with no zap and no engine open, so a test can make the current list
// differ from the one the player was opened with.
struct PlayerScreenProbe {
    static void replaceZap(PlayerScreenState& screen, playback::LiveZapContext zap) { screen.m_zap = std::move(zap); }
};
} // namespace tarvo::features::player

using namespace tarvo;
using namespace tarvo::test;
using features::player::CastSheetState;
using features::player::ChannelPickerState;
using features::player::PlayerSideActions;
namespace actions = features::player::actions;

namespace {

// Builds count live channels numbered from 0, each with its own number in the address, title and
// contentId, and makes index the current one. Only channel 1 carries a subtitle. The prefix
// changes titles but not addresses, so "Channel 0" and "Favourite 0" both point at live/0.ts and
// only the title tells two lists apart.
playback::LiveZapContext sideChannels(int count, int index, const QString& prefix = u"Channel"_qs) {
    QList<playback::Playable> items;
    for (int i = 0; i < count; ++i) {
        items.append(playback::Playable({.url = u"http://panel.example/live/%1.ts"_qs.arg(i),
                                         .title = u"%1 %2"_qs.arg(prefix).arg(i),
                                         .kind = playback::PlayKind::Live,
                                         .subtitle = i == 1 ? std::optional(u"Evening News"_qs) : std::nullopt,
                                         .contentId = QString::number(i),
                                         .playlistId = u"x"_qs}));
    }
    return playback::LiveZapContext(items, index);
}

// The route's playable is taken from the zap context itself, so what plays and what the list calls
// current agree from the start. advance(0) moves the fake clock by nothing and lets work that is
// already due run before the test looks.
std::unique_ptr<PlayerFixture> sidePlayer(int count, int index) {
    auto zap = sideChannels(count, index);
    auto p = std::make_unique<PlayerFixture>(state::PlayerRoute{.playable = zap.current(), .zap = zap});
    p->advance(0);
    return p;
}

// The slice and the address describe the same hour and must stay in step: 60 minutes from 20:00
// appear in the path as /60/2026-12-15:20-00/, and 3600 seconds is that same length. The test on
// returning from a cast works out its expected address from these numbers.
playback::Playable sideCatchup() {
    playback::CatchupSlice slice({.base = u"http://panel.example"_qs,
                                  .username = u"user"_qs,
                                  .password = u"pass"_qs,
                                  .streamId = u"42"_qs,
                                  .startText = u"2026-12-15 20:00:00"_qs,
                                  .minutes = 60});
    return playback::Playable({.url = u"http://panel.example/timeshift/user/pass/60/2026-12-15:20-00/42.ts"_qs,
                               .title = u"Evening News"_qs,
                               .kind = playback::PlayKind::Vod,
                               .durationSeconds = 3600,
                               .catchup = slice});
}

// Multi-View that records what it was given and stays open until the test closes it.
struct FakeMultiView final : state::MultiViewSeam {
    // What confirmConnections() replies; false plays the user who cancels the warning.
    bool answer{true};
    // Counts the confirmations, so a test can tell a refusal by the user (1) from a player that
    // did not ask (0).
    int asked{0};
    // Empty until show() runs, which makes has_value() the check for whether the page was opened
    // at all.
    std::optional<playback::Playable> playable;
    QList<playback::Playable> channels;
    // Resolving this closes the page: show() stays suspended on it until then, and the player's
    // own coroutine waits along with it.
    Completion<bool> page;
    QCoro::Task<bool> confirmConnections() override {
        ++asked;
        co_return answer;
    }
    // Records its arguments before it suspends, so a test can read them while the page still
    // counts as open.
    QCoro::Task<> show(playback::Playable p, QList<playback::Playable> zapList) override {
        playable = std::move(p);
        channels = std::move(zapList);
        auto closing = page.wait();
        co_await std::move(closing);
    }
};

// Keeps the order and the length, so one comparison checks a whole list.
QStringList titlesOf(const QList<playback::Playable>& items) {
    QStringList titles;
    for (const auto& item : items) titles << item.title();
    return titles;
}

} // namespace

// The expected offsets fit 60 per row less 100, held at zero: index 1 gives 60 - 100, so 0; index
// 2 gives 120 - 100 = 20; index 20 gives 1200 - 100 = 1100. Index 2 is the first that scrolls, so
// the cases sit on both sides of the clamp.
TEST(PlayerChannelPicker, OpensScrolledToTheCurrentChannel) {
    struct Case {
        qsizetype index;
        int offset;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 20}, Case{20, 1100}}) {
        EXPECT_EQ(ChannelPickerState::initialOffsetFor(c.index), c.offset) << "index " << c.index;
    }
    // Channel 1 is made current because it is also the one with a subtitle, so a single row shows
    // both values and row 0 shows the lack of both.
    const auto zap = sideChannels(3, 1);
    const ChannelPickerState picker(zap.items(), 1);
    ASSERT_EQ(picker.rows().size(), 3);
    const QVariantMap current = picker.rows().at(1).toMap();
    EXPECT_TRUE(current.value(u"current"_qs).toBool());
    EXPECT_EQ(current.value(u"subtitle"_qs).toString(), u"Evening News"_qs);
    EXPECT_FALSE(picker.rows().at(0).toMap().value(u"current"_qs).toBool());
    EXPECT_EQ(picker.rows().at(0).toMap().value(u"subtitle"_qs).toString(), QString());
}

// Three ways of closing the sheet are run on one player. Closing without a choice and choosing the
// playing channel must both leave the index and the engine alone; choosing another channel moves
// the index and opens the engine once.
TEST(PlayerChannelPicker, OnlyAnotherChannelZapsAndAListOfOneOpensNothing) {
    auto one = sidePlayer(1, 0);
    one->screen->controls()->trigger(actions::ChannelPicker);
    EXPECT_EQ(one->screen->sideActions()->picker(), nullptr) << "a list of one opened the sheet";

    auto p = sidePlayer(3, 1);
    PlayerSideActions* side = p->screen->sideActions();
    // Taken before the loop, so the last check covers all three rounds together: one open in
    // total, not merely the right number in each.
    const auto opensBefore = p->engine->opens.size();
    struct Case {
        const char* what;
        // Empty means the sheet is dismissed; a number is passed to choose().
        std::optional<int> choice;
        qsizetype index; // the zap list's index afterwards
        std::size_t newOpens;
    };
    // The order matters, as the rounds share a player. Each expects the sheet to start at index 1,
    // and the round that moves to index 2 therefore has to come last.
    for (const Case c : {Case{"closed without a choice", std::nullopt, 1, 0}, Case{"the playing channel", 1, 1, 0},
                         Case{"another channel", 2, 2, 1}}) {
        const auto opens = p->engine->opens.size();
        p->screen->controls()->trigger(actions::ChannelPicker);
        // Fetched again each round, because the player gives up the picker once it closes and
        // returns null until the action is triggered again.
        ChannelPickerState* picker = side->picker();
        ASSERT_NE(picker, nullptr) << c.what;
        EXPECT_EQ(picker->currentIndex(), 1) << c.what;
        EXPECT_TRUE(p->screen->controls()->modalOpen()) << c.what;
        if (c.choice) {
            picker->choose(*c.choice);
        } else {
            picker->dismiss();
        }
        // The choice takes effect only when pending work has run, so the sheet, the index and the
        // opens are looked at after this.
        p->advance(0);
        EXPECT_EQ(side->picker(), nullptr) << c.what << ": the sheet stayed";
        EXPECT_FALSE(p->screen->controls()->modalOpen()) << c.what;
        EXPECT_EQ(p->screen->zapContext()->index(), c.index) << c.what;
        EXPECT_EQ(p->engine->opens.size() - opens, c.newOpens) << c.what;
        EXPECT_TRUE(p->screen->controls()->controlsVisible()) << c.what;
    }
    EXPECT_EQ(p->engine->openUrls.last(), u"http://panel.example/live/2.ts"_qs);
    EXPECT_EQ(p->engine->opens.size(), opensBefore + 1);
}

// Follows one hand-over from the action to the return: the engine is stopped, the page gets the
// list, the player stays quiet while the page is up, and closing the page opens the channel once
// more. The two supervision log lines must bracket that time.
TEST(PlayerMultiView, HandsOverTheOpenedWithListAndReopensWhenThePageCloses) {
    auto p = sidePlayer(3, 0);
    FakeMultiView multiView;
    // The cast gives the provider the interface pointer it holds; the fake itself stays a local of
    // the test, which reads its records directly.
    p->f.container.overrideValue(state::multiViewSeamProvider, static_cast<state::MultiViewSeam*>(&multiView));
    QStringList lines;
    log::setSink([&](const QString& line) {
        // Other log lines are dropped, so the count of two at the end speaks of supervision alone.
        if (line.contains(u"SUPERVISION"_qs)) lines << line;
    });
    // A switch of the guide's source puts the favourites in place of the list the player opened with.
    features::player::PlayerScreenProbe::replaceZap(*p->screen, sideChannels(2, 0, u"Favourite"_qs));
    // Both baselines are taken after the fixture's own first open, so the checks below count only
    // what the hand-over causes.
    const auto opens = p->engine->opens.size();
    const int stops = p->engine->stops;

    p->screen->controls()->trigger(actions::MultiView);
    p->advance(0);
    EXPECT_EQ(multiView.asked, 1);
    EXPECT_EQ(p->engine->stops, stops + 1);
    ASSERT_TRUE(multiView.playable.has_value()) << "the page was not shown";
    // The replaced list would have given "Favourite 0" and two entries. Getting "Channel 0" and
    // three entries shows that the hand-over uses the list the player was opened with.
    EXPECT_EQ(multiView.playable->title(), u"Channel 0"_qs);
    EXPECT_EQ(titlesOf(multiView.channels), (QStringList{u"Channel 0"_qs, u"Channel 1"_qs, u"Channel 2"_qs}));
    EXPECT_TRUE(p->screen->sideActions()->multiViewOpen());
    // While the page is up the player opens nothing of its own.
    p->screen->retry();
    // A full minute on the fake clock gives any delayed reload time to fire, in addition to the
    // retry just asked for.
    p->advance(60'000);
    EXPECT_EQ(p->engine->opens.size(), opens) << "the player reopened under Multi-View";

    multiView.page.resolve(true);
    p->advance(0);
    EXPECT_FALSE(p->screen->sideActions()->multiViewOpen());
    // Exactly one open: the retry made under the page must not be saved up and add a second one.
    ASSERT_EQ(p->engine->opens.size(), opens + 1) << "the channel was not opened again";
    EXPECT_EQ(p->engine->openUrls.last(), u"http://panel.example/live/0.ts"_qs);
    EXPECT_EQ(p->engine->openStarts.last(), 0);
    log::setSink({});
    // One line for each change of state, in this order; a repeated suspend or resume would fail
    // here.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(u"PLAYER_SCREEN SUPERVISION SUSPENDED — no reload permitted"_qs))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(u"PLAYER_SCREEN SUPERVISION RESUMED"_qs)) << lines[1].toStdString();
}

// In all three cases the engine must not be stopped and the page must not be shown. They differ in
// how far the player gets: only the list of three reaches the confirmation.
TEST(PlayerMultiView, RefusedOrUnavailableLeavesPlaybackAlone) {
    struct Case {
        const char* what;
        int channels; // 0: a film
        bool answer;
        const char* message;
        int asked;
    };
    // The last two cases would answer yes if asked, so nothing but the player's own check can be
    // what turns them away. A cancelled warning gives no message, since the user made that choice.
    for (const Case c : {Case{"the warning answered Cancel", 3, false, "", 1},
                         Case{"a list of one", 1, true, "Multi-view is available for live channels", 0},
                         Case{"a film", 0, true, "Multi-view is available for live channels", 0}}) {
        // Zero channels selects the film fixture, which has no zap list at all.
        auto p = c.channels ? sidePlayer(c.channels, 0) : std::make_unique<PlayerFixture>(film());
        FakeMultiView multiView;
        multiView.answer = c.answer;
        p->f.container.overrideValue(state::multiViewSeamProvider, static_cast<state::MultiViewSeam*>(&multiView));
        const int stops = p->engine->stops;
        p->screen->sideActions()->onMultiView();
        p->advance(0);
        EXPECT_EQ(multiView.asked, c.asked) << c.what;
        EXPECT_EQ(p->engine->stops, stops) << c.what << ": the engine was stopped";
        EXPECT_FALSE(multiView.playable.has_value()) << c.what;
        EXPECT_EQ(p->screen->controls()->snackText(), QString::fromUtf8(c.message)) << c.what;
    }
}

// Both results here end without a receiver playing, so local playback has to return to the same
// position. They differ only in the message: closing the sheet says nothing, while stopping a cast
// is confirmed.
TEST(PlayerCast, AFilmWritesItsHistoryCastsFromWhereItWasAndComesBackThere) {
    struct Case {
        CastSheetState::Result result;
        const char* message;
    };
    for (const Case c : {Case{CastSheetState::NoResult, ""}, Case{CastSheetState::Stopped, "Stopped casting"}}) {
        PlayerFixture p(film());
        // 25 min 3 s: the last regular write was at 25 min, so only a forced one writes now.
        constexpr qint64 kAt = 25 * 60'000 + 3'000;
        p.engine->show(25 * 60'000, false, false, 90 * 60'000);
        p.engine->show(kAt, false, false, 90 * 60'000);
        // Cleared after both positions are shown, so the first write found later is the one that
        // casting forces.
        p.services.writes.clear();
        const int stops = p.engine->stops;
        PlayerSideActions* side = p.screen->sideActions();

        p.screen->controls()->trigger(actions::Cast);
        p.advance(0);
        ASSERT_FALSE(p.services.writes.empty()) << "no history before casting";
        // History is kept in whole seconds while the engine counts milliseconds: 1,503,000 / 1000
        // = 1503.
        EXPECT_EQ(p.services.writes.front().positionSeconds, kAt / 1000);
        // A film gives up the engine as soon as the sheet opens, before any receiver is chosen. A
        // live channel does not, as a later test checks.
        EXPECT_EQ(p.engine->stops, stops + 1);
        ASSERT_TRUE(side->castSheetOpen());
        EXPECT_TRUE(side->castHold());
        EXPECT_TRUE(p.screen->controls()->modalOpen());
        const QVariantMap request = side->castRequest();
        // The receiver starts from the exact millisecond position, not from the whole seconds
        // written to history.
        EXPECT_EQ(request.value(u"startMs"_qs).toLongLong(), kAt);
        EXPECT_EQ(request.value(u"url"_qs).toString(), u"http://panel.example/movie/7.mkv"_qs);
        EXPECT_FALSE(request.value(u"isLive"_qs).toBool());
        EXPECT_EQ(request.value(u"title"_qs).toString(), u"Night Film"_qs);
        // A failing engine while the sheet is open changes nothing.
        p.engine->fail(QLatin1String(tarvo::player::errors::OpenFailed));
        // Thirty seconds on the clock, so that an error raised late would show as well as one
        // raised at once.
        p.advance(30'000);
        EXPECT_FALSE(p.screen->hasError());

        const auto opens = p.engine->opens.size();
        side->castSheetClosed(c.result);
        p.advance(0);
        EXPECT_FALSE(side->castSheetOpen());
        EXPECT_FALSE(side->castHold());
        EXPECT_FALSE(side->casting());
        ASSERT_EQ(p.engine->opens.size(), opens + 1) << "local playback did not come back";
        // The reopened film starts at 1,503,000 ms, the position it had when the cast began.
        EXPECT_EQ(p.engine->openStarts.last(), kAt);
        EXPECT_EQ(p.screen->controls()->snackText(), QString::fromUtf8(c.message));
    }
}

// A slice has its start inside the address, so a position can be expressed by cutting a new slice.
// The cast gets the whole slice from 0, although one minute was watched; the return cuts that
// minute off instead of seeking.
TEST(PlayerCast, ACatchUpSliceCastsFromItsStartAndIsCutAgainOnReturn) {
    PlayerFixture p(sideCatchup());
    // One minute into a slice of one hour.
    p.engine->show(60'000, false, false, 60 * 60'000);
    PlayerSideActions* side = p.screen->sideActions();
    side->onCast();
    p.advance(0);
    ASSERT_TRUE(side->castSheetOpen());
    EXPECT_EQ(side->castRequest().value(u"startMs"_qs).toLongLong(), 0);
    EXPECT_EQ(side->castRequest().value(u"url"_qs).toString(),
              u"http://panel.example/timeshift/user/pass/60/2026-12-15:20-00/42.ts"_qs);
    side->castSheetClosed(CastSheetState::NoResult);
    p.advance(0);
    // One minute on from the original: 60 - 1 = 59 minutes are left, and 20:00 becomes 20-01. The
    // new stream therefore starts at 0.
    EXPECT_EQ(p.engine->openUrls.last(), u"http://panel.example/timeshift/user/pass/59/2026-12-15:20-01/42.ts"_qs);
    EXPECT_EQ(p.engine->openStarts.last(), 0);
    // The minute that was cut away is kept as a base, so that position 0 of the new stream still
    // stands for 60,000 ms of the programme.
    EXPECT_EQ(p.screen->catchupBaseMs(), 60'000);
}

// Casting keeps the local engine closed but must go on reporting the channel as watched. Going
// back does two things at once here: it stops the cast and leaves the player.
TEST(PlayerCast, WhileCastingPresenceIsStampedEvery30SecondsUntilBackStopsAndLeaves) {
    auto p = sidePlayer(3, 0);
    p->engine->show(5'000);
    PlayerSideActions* side = p->screen->sideActions();
    side->onCast();
    p->advance(0);
    ASSERT_TRUE(side->castSheetOpen());
    const auto opens = p->engine->opens.size();
    // Drops the stamps made by local playback, so the one expected below can only come from
    // casting having begun.
    p->services.presence.clear();
    side->castSheetClosed(CastSheetState::Started);
    p->advance(0);
    EXPECT_TRUE(side->casting());
    // With Started the hold outlives the sheet, unlike the other two results, which release it and
    // bring local playback back.
    EXPECT_TRUE(side->castHold()) << "local playback came back while casting";
    EXPECT_EQ(p->screen->stateOverlayName(), u"casting"_qs);
    EXPECT_EQ(p->screen->controls()->snackText(), u"Casting to your TV"_qs);
    EXPECT_EQ(side->castingHeadline(), u"Casting to your TV"_qs);
    EXPECT_EQ(side->castingTitle(), u"Channel 0"_qs);
    ASSERT_EQ(p->services.presence.size(), 1u) << "no stamp when casting began";
    // The receiver holds the line now: another device's use of it is no card over the casting one.
    p->services.busy = state::LineBusy{.watcher = u"Kitchen tablet"_qs};
    // Each round stops one second short of the interval and then completes it, which catches a
    // stamp that comes early as well as one that is missing. With the stamp from the start, the
    // count goes from 1 to 2, 3 and 4 over 90 seconds.
    for (int tick = 1; tick <= 3; ++tick) {
        p->advance(29'000);
        EXPECT_EQ(p->services.presence.size(), std::size_t(tick)) << "stamped early, tick " << tick;
        p->advance(1'000);
        ASSERT_EQ(p->services.presence.size(), std::size_t(tick + 1)) << "no re-stamp, tick " << tick;
        // The entries are optional, so a stamp without content would still count; this makes sure
        // that the last one names a channel.
        ASSERT_TRUE(p->services.presence.back().has_value());
        EXPECT_EQ(p->services.presence.back()->title, u"Channel 0"_qs);
    }
    EXPECT_EQ(p->engine->opens.size(), opens) << "the engine opened while casting";
    EXPECT_FALSE(p->screen->hasError()) << "a check of the local playback ran while casting";
    EXPECT_EQ(p->screen->stateOverlayName(), u"casting"_qs);

    p->screen->back();
    p->advance(0);
    EXPECT_FALSE(side->casting());
    EXPECT_EQ(p->screen->controls()->snackText(), u"Stopped casting"_qs);
    ASSERT_TRUE(p->result.has_value()) << "stopping did not leave the player";
    const auto stamps = p->services.presence.size();
    // Three more intervals; a timer left running would add three stamps.
    p->advance(90'000);
    EXPECT_EQ(p->services.presence.size(), stamps) << "still stamped after casting stopped";
}

// Uses a real CastService against a fake receiver, since what matters is the message that arrives
// there. A zap while casting must produce a second LOAD with the new channel's address and title,
// and must leave the local engine closed.
TEST(PlayerCast, AZapWhileCastingSendsTheNewChannelToTheReceiverAndNothingPlaysHere) {
    // The channels on a loopback server: the cast looks a live address up before it sends it.
    FakeHttpServer streams;
    // Every channel address gets the same small playlist, enough for the look-up to find something
    // on each of them.
    streams.routePrefix("/live/", [](const RecordedRequest&) { return FakeResponse::text("#EXTM3U\n"); });
    QList<playback::Playable> items;
    for (int i = 0; i < 3; ++i) {
        items.append(playback::Playable({.url = streams.url(u"/live/%1.ts"_qs.arg(i)).toString(),
                                         .title = u"Channel %1"_qs.arg(i),
                                         .kind = playback::PlayKind::Live,
                                         .contentId = QString::number(i),
                                         .playlistId = u"x"_qs}));
    }
    const playback::LiveZapContext zap(items, 0);
    FakeCastReceiver receiver;
    // The cast service is overridden while the fixture is being set up, so the player meets this
    // one from its first use.
    PlayerFixture p(state::PlayerRoute{.playable = zap.current(), .zap = zap}, 0, 0, [](state::Container& c) {
        c.overrideWith(features::player::castServiceProvider, [](state::Ref&) {
            // No browser factory is supplied: the test hands connectAndLoad() the receiver's host
            // and port itself, so nothing has to be discovered.
            return std::make_unique<features::player::CastServiceCell>(nullptr, nullptr);
        });
    });
    p.engine->show(5'000);
    // Read from the player's own container, so that the connection made by the test is the one the
    // player's zap and stop act on.
    cast::CastService& service = p.f.container.read(features::player::castServiceProvider).service();
    PlayerSideActions* side = p.screen->sideActions();
    side->onCast();
    p.advance(0);
    ASSERT_TRUE(side->castSheetOpen());
    // What the sheet does when the user picks the receiver.
    await(service.connectAndLoad({.instanceName = u"tv-1"_qs,
                                  .displayName = u"Living Room"_qs,
                                  .host = u"127.0.0.1"_qs,
                                  .port = receiver.port()},
                                 true, 0, std::nullopt, u"Channel 0"_qs, items.at(0).url()));
    // Fixes the starting count, so that the second LOAD can be put down to the zap.
    ASSERT_EQ(receiver.messagesOfType(u"LOAD"_qs).size(), 1);
    side->castSheetClosed(CastSheetState::Started);
    p.advance(0);
    ASSERT_TRUE(side->casting());
    const auto opens = p.engine->opens.size();

    p.screen->zapNext();
    p.advance(0);
    // The message crosses a real loopback socket, which the fake clock does not drive, so the test
    // has to wait for it and not just advance.
    ASSERT_TRUE(waitUntil([&] { return receiver.messagesOfType(u"LOAD"_qs).size() == 2; }, 10'000))
        << "the receiver stayed on the old channel";
    const QJsonObject media = receiver.messagesOfType(u"LOAD"_qs).at(1).payload[u"media"_qs].toObject();
    // Only the part up to the dot is compared, which settles which channel was sent without fixing
    // the extension.
    EXPECT_TRUE(media[u"contentId"_qs].toString().contains(u"/live/1."_qs))
        << media[u"contentId"_qs].toString().toStdString();
    EXPECT_EQ(media[u"metadata"_qs].toObject()[u"title"_qs].toString(), u"Channel 1"_qs);
    EXPECT_EQ(side->castingTitle(), u"Channel 1"_qs);
    EXPECT_TRUE(side->casting());
    EXPECT_EQ(p.engine->opens.size(), opens) << "the channel opened here too";
    EXPECT_EQ(p.screen->stateOverlayName(), u"casting"_qs);
    p.screen->back();
    p.advance(0);
    // Leaving must also end the connection to the receiver, and that too goes over the socket,
    // hence the wait.
    EXPECT_TRUE(waitUntil([&] { return !service.isConnected(); }, 5'000));
}

// Live playback differs from a film in when it lets go: opening the sheet costs nothing, and the
// engine stops only once a receiver is picked. That stop has to come before the receiver loads the
// channel, so the two do not use the line at the same time.
TEST(PlayerCast, ALiveChannelPlaysOnBehindTheSheetAndStopsOnlyWhenAReceiverIsChosen) {
    FakeCastReceiver receiver;
    // The only receiver the browser will list. Its instance name is the id passed to choose()
    // further down.
    const QList<cast::ResolvedService> tvs{
        {.instanceName = u"tv-1"_qs, .port = receiver.port(), .addresses = {u"127.0.0.1"_qs}, .txt = {}}};
    auto zap = sideChannels(3, 0);
    PlayerFixture p(state::PlayerRoute{.playable = zap.current(), .zap = zap}, 0, 0, [&](state::Container& c) {
        c.overrideWith(features::player::castServiceProvider, [&](state::Ref&) {
            return std::make_unique<features::player::CastServiceCell>(
                [&] { return std::make_unique<ListedCastBrowser>(tvs); }, nullptr);
        });
    });
    // The sheet below is constructed without being given a container, so the fixture's is put in
    // place as the application's for this scope.
    const ui::ScopedAppContainer scope(&p.f.container);
    p.engine->show(5'000);
    PlayerSideActions* side = p.screen->sideActions();
    const int stops = p.engine->stops;
    const auto opens = p.engine->opens.size();

    // Opened by mistake and closed: the picture never stopped.
    side->onCast();
    p.advance(0);
    ASSERT_TRUE(side->castSheetOpen());
    EXPECT_EQ(p.engine->stops, stops);
    // Without a hold the player still owns playback, so closing the sheet has nothing to restore
    // and the open count stays as it was.
    EXPECT_FALSE(side->castHold());
    side->castSheetClosed(CastSheetState::NoResult);
    p.advance(0);
    EXPECT_FALSE(side->castSheetOpen());
    EXPECT_EQ(p.engine->stops, stops);
    EXPECT_EQ(p.engine->opens.size(), opens) << "the channel restarted";
    EXPECT_TRUE(p.screen->controls()->snackText().isEmpty());

    // A receiver chosen in the sheet: the line is given up before the receiver loads the channel.
    side->onCast();
    p.advance(0);
    ASSERT_TRUE(side->castSheetOpen());
    CastSheetState sheet;
    // Attaching links the sheet to the player's side actions, which is how a choice made in it can
    // stop the engine first. This, the properties and the connection are all in place before
    // begin() starts the search.
    side->attachCastSheet(&sheet);
    sheet.setProperty("isLive", true);
    sheet.setProperty("url", zap.current().url());
    // Stands in for the sheet's owner by passing the result on, so that Started reaches
    // castSheetClosed() just as in the tests that call it directly.
    QObject::connect(&sheet, &CastSheetState::finished, side, [side](int r) { side->castSheetClosed(r); });
    sheet.begin();
    p.advance(4'000);
    // Both conditions are needed: a search that has ended may have found nothing, and choose()
    // needs the receiver to be listed.
    ASSERT_TRUE(waitUntil([&] { return !sheet.searching() && !sheet.empty(); }));
    sheet.choose(u"tv-1"_qs);
    // Looked at as soon as the receiver has the LOAD, before it answers.
    int stopsAtLoad = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Sampled once, on the first look that finds a LOAD. Reading the count after the wait
            // would show that the engine stopped, but not that it had stopped by the time the
            // receiver was told to load.
            if (stopsAtLoad < 0 && !receiver.messagesOfType(u"LOAD"_qs).isEmpty()) stopsAtLoad = p.engine->stops;
            return side->casting();
        },
        10'000))
        << sheet.errorText().toStdString();
    EXPECT_EQ(stopsAtLoad, stops + 1) << "the receiver loaded while the channel still played here";
    EXPECT_TRUE(side->castHold());
    EXPECT_EQ(p.engine->opens.size(), opens);
    p.screen->back();
    p.advance(0);
}

// A share is refused for two reasons that look different to the user: adult content gets a
// message, while a channel without an id is passed over silently. A missing category is no
// obstacle.
TEST(PlayerShare, TheChannelIsSharedUnlessItIsForAdultsOrHasNoId) {
    struct Case {
        const char* what;
        std::optional<QString> contentId;
        bool adult;
        std::optional<QString> category;
        bool opened;
        const char* message;
    };
    for (const Case& c : {Case{"a channel", u"1"_qs, false, u"9"_qs, true, ""},
                          Case{"no category", u"1"_qs, false, std::nullopt, true, ""},
                          Case{"an adult channel", u"1"_qs, true, u"9"_qs, false, "Adult content can’t be shared."},
                          Case{"no id", std::nullopt, false, std::nullopt, false, ""}}) {
        PlayerFixture p(playback::Playable({.url = u"http://panel.example/live/1.ts"_qs,
                                            .title = u"Sports One"_qs,
                                            .kind = playback::PlayKind::Live,
                                            .contentId = c.contentId,
                                            .isAdult = c.adult,
                                            .imageUrl = u"http://panel.example/logo.png"_qs,
                                            .categoryId = c.category}));
        std::vector<state::ShareableContent> shared;
        // The replacement sheet only records what it is given; its second argument, the way to
        // report back, goes unused.
        p.f.container.overrideValue(
            state::shareToFriendSheetProvider,
            state::ShareToFriendSheet([&](state::ShareableContent s, state::ShareSay) { shared.push_back(s); }));
        p.screen->sideActions()->shareCurrentChannel();
        // Checked without advancing the clock, so the sheet must be asked for within the call
        // itself. The assertion also guards the front() below against an empty list.
        ASSERT_EQ(shared.size(), c.opened ? 1u : 0u) << c.what;
        EXPECT_EQ(p.screen->controls()->snackText(), QString::fromUtf8(c.message)) << c.what;
        if (!c.opened) continue;
        const auto& s = shared.front();
        EXPECT_EQ(s.kind, u"channel"_qs);
        EXPECT_EQ(s.referenceId, u"1"_qs);
        EXPECT_EQ(s.title, u"Sports One"_qs);
        EXPECT_EQ(s.logoUrl, u"http://panel.example/logo.png"_qs);
        // A missing key would give an invalid QVariant, which does not equal false, so this checks
        // that the flag is present as well as its value.
        EXPECT_EQ(s.extra.value(u"isAdult"_qs), QVariant(false)) << c.what;
        // Without a category the key is left out altogether rather than sent with an empty value.
        EXPECT_EQ(s.extra.contains(u"categoryId"_qs), c.category.has_value()) << c.what;
    }
}
