/*
 * Drives the player screen with a scripted engine, fake services and a fake clock, and checks its
 * answers: opens, stops, errors, history writes, presence and the result it closes with. The tests
 * feed frames through show(), which takes a position in milliseconds and then the paused,
 * buffering, length and end values, and break playback through fail(). Waits run only as advance()
 * moves the clock, so their limits are checked to the millisecond. Frame order matters: on a first
 * open, a failure before any picture becomes a pending error, while a later one starts recovery.
 */
#include "FakePlayer.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using features::player::HistoryThrottle;
using features::player::PlayerScreenState;

namespace {

// A window that remembers the keep-awake requests it was given.
class AwakeWindow final : public WindowBridge {
public:
    // Kept as a list in call order, so a test sees a repeated or missing request as well as the
    // last one.
    QList<bool> awake;
    QCoro::Task<QVariant> setFullscreen(bool on) override { co_return QVariant(on); }
    QCoro::Task<QVariant> isFullscreen() override { co_return QVariant(false); }
    QCoro::Task<> setKeepSystemAwake(bool on) override {
        awake << on;
        co_return;
    }
    QCoro::Task<> setQuitInProgress(bool) override { co_return; }
    QCoro::Task<> exitNow() override { co_return; }
};

// Plays the live stream past its first picture, then breaks it `seconds` later.
void playThenFail(PlayerFixture& p, qint64 seconds = 1) {
    // The position has to move before the failure, or the screen would treat it as a line that
    // never gave a picture and would not reconnect. With the default of 1 second the frames are at
    // 1000 and 2000 ms.
    p.engine->show(1000);
    p.engine->show(1000 + seconds * 1000);
    p.engine->fail(u"media_kit_error"_qs);
}

} // namespace

// The wait before retry n is 300 ms times n squared, counted from the failure before it: 300, 1200
// and 2700 ms put the opens at 0, 300, 1500 and 4200 ms. The three retries are the whole budget,
// so a fourth failure ends in open_failed.
TEST(PlayerOpen, FailedOpensAreRetriedAfter300_1200_2700MsAndTheFourthShowsTheCard) {
    struct Case {
        int failures;
        std::vector<qint64> openTimes;
        QString errorCode;
    };
    const Case cases[] = {
        {0, {0}, {}},
        {2, {0, 300, 1500}, {}},
        {4, {0, 300, 1500, 4200}, u"open_failed"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        PlayerFixture p(film(), c.failures);
        p.advance(10'000);
        EXPECT_EQ(p.engine->opens, c.openTimes);
        EXPECT_EQ(p.screen->errorCode(), c.errorCode);
        // The attempt counter stays at 3 when the budget is spent, and reads 0 after an open that
        // worked, even one that needed two retries.
        EXPECT_EQ(p.screen->openAttempt(), c.failures > 3 ? 3 : 0);
    }
}

TEST(PlayerOpen, ARetryFromTheCardOpensAgainWithAFreshBudget) {
    PlayerFixture p(film(), 4);
    p.advance(5000);
    ASSERT_EQ(p.screen->errorCode(), u"open_failed"_qs);
    p.screen->retry();
    EXPECT_FALSE(p.screen->hasError());
    // Four opens failed at 0, 300, 1500 and 4200 ms. The fifth goes out inside retry() itself, as
    // the clock has not moved since.
    EXPECT_EQ(p.engine->opens.size(), 5u);
}

// Seven waits in seconds make up the ladder, with 60 as its ceiling. The picture comes back after
// each reopen here, yet the step still climbs, because a moment of play is not enough to reset it.
TEST(PlayerRecovery, ALiveStreamReconnectsAfterTheLadderWaitsAndItsEighthFailureShowsTheCard) {
    PlayerFixture p(liveChannel());
    const qint64 waits[] = {8, 20, 40, 60, 60, 60, 60};
    for (const qint64 wait : waits) {
        SCOPED_TRACE(wait);
        const std::size_t opens = p.engine->opens.size();
        playThenFail(p);
        EXPECT_TRUE(p.screen->reconnecting());
        // Stopping 1 ms short of the wait and then adding that 1 ms pins the reopen to the exact
        // end of the rung.
        p.advance(wait * 1000 - 1);
        EXPECT_EQ(p.engine->opens.size(), opens) << "reopened before the wait was over";
        p.advance(1);
        EXPECT_EQ(p.engine->opens.size(), opens + 1);
        EXPECT_FALSE(p.screen->hasError());
    }
    playThenFail(p);
    EXPECT_EQ(p.screen->errorCode(), u"media_kit_error"_qs);
}

TEST(PlayerRecovery, AFrameThatSlipsThroughAStalledLineDoesNotCallTheReconnectOff) {
    PlayerFixture p(liveChannel());
    playThenFail(p);
    const std::size_t opens = p.engine->opens.size();
    // The handed-over line lets one more frame through: the engine says it is healthy again.
    p.advance(3000);
    p.engine->show(2500);
    // An empty error item is the engine withdrawing its error. It must not cancel the reconnect
    // that is already waiting, since the line has been handed over and nothing else would reopen
    // it.
    Q_EMIT p.engine->errorItem(std::nullopt);
    EXPECT_TRUE(p.screen->connecting()) << "the wait for the reconnect left the screen";
    // 3 s of the first rung's 8 s went by before the stray frame, so these 5 s complete it. A wait
    // restarted by the frame would not be over yet.
    p.advance(5000);
    ASSERT_EQ(p.engine->opens.size(), opens + 1) << "the first rung of the ladder did not reopen";
    EXPECT_EQ(p.screen->reconnectStep(), 1);
}

TEST(PlayerRecovery, SixtySecondsOfHealthStartTheLadderAgain) {
    PlayerFixture p(liveChannel());
    playThenFail(p);
    p.advance(8000);
    playThenFail(p);
    p.advance(20'000);
    // Two rungs, 8 s and 20 s, are used. Another failure now would wait 40 s.
    ASSERT_EQ(p.screen->reconnectStep(), 2);
    p.advance(60'000); // healthy since the reopen
    EXPECT_EQ(p.screen->reconnectStep(), 0);
    const std::size_t opens = p.engine->opens.size();
    playThenFail(p);
    // Reopening after 8 s rather than 40 s shows that the ladder itself began again, not just the
    // number the screen reports.
    p.advance(8000);
    EXPECT_EQ(p.engine->opens.size(), opens + 1);
}

TEST(PlayerRecovery, ADeadLiveStreamClimbsTheWholeLadderOnTheConnectingOverlayBeforeTheCard) {
    PlayerFixture p(liveChannel());
    playThenFail(p);
    // From now on every reopen fails before a picture comes back.
    const qint64 waits[] = {8, 20, 40, 60, 60, 60, 60};
    for (const qint64 wait : waits) {
        SCOPED_TRACE(wait);
        EXPECT_FALSE(p.screen->hasError());
        EXPECT_TRUE(p.screen->reconnecting());
        EXPECT_TRUE(p.screen->connecting()) << "the wait is not on the overlay";
        p.advance(wait * 1000);
        EXPECT_TRUE(p.screen->connecting());
        p.engine->fail(u"media_kit_error"_qs);
        // The same dead open reports again while its reconnect waits: still one step.
        p.engine->fail(u"first_frame_timeout"_qs);
    }
    // The first open plus one for each of the seven rungs. A double report counted as two steps
    // would have used up the ladder with fewer opens.
    EXPECT_EQ(p.engine->opens.size(), 8u);
    // The ladder is spent: the failure waits as a pending error while the engine keeps loading.
    EXPECT_FALSE(p.screen->hasError());
    // This covers the longer limit of a pending error, 65 s, which applies while the engine is
    // still loading. The card then carries the code of the last report, not that of the first.
    p.advance(65'000);
    EXPECT_EQ(p.screen->errorCode(), u"first_frame_timeout"_qs);
}

// The failure is held back as a pending error in case a picture still arrives: 5 s normally, 65 s
// while the engine says it is buffering. The ladder is not used, as this line has not shown a
// picture yet.
TEST(PlayerRecovery, AFailureBeforeTheFirstPictureWaitsFiveSecondsAndLongerWhileBuffering) {
    struct Case {
        bool buffering;
        qint64 cardAfterMs;
    };
    for (const Case c : {Case{false, 5000}, Case{true, 65'000}}) {
        SCOPED_TRACE(c.buffering);
        PlayerFixture p(liveChannel());
        p.engine->show(0, false, c.buffering);
        p.engine->fail(u"first_frame_timeout"_qs);
        EXPECT_TRUE(p.screen->pendingError());
        p.advance(c.cardAfterMs - 1);
        EXPECT_FALSE(p.screen->hasError());
        p.advance(1);
        EXPECT_EQ(p.screen->errorCode(), u"first_frame_timeout"_qs);
        EXPECT_EQ(p.engine->opens.size(), 1u) << "no reconnect before the first picture";
    }
}

TEST(PlayerRecovery, AFilmFailingMidPlayIsReopenedThereOnceAndTheSecondFailureWithin120SShowsTheCard) {
    PlayerFixture p(film());
    p.engine->show(1800'000 - 1000);
    p.engine->show(1800'000);
    p.engine->fail(u"media_kit_error"_qs);
    // Enough time for the silent reopen to happen. It starts at the last shown position, 1,800,000
    // ms, so the film goes on from minute 30 instead of its beginning.
    p.advance(600);
    ASSERT_EQ(p.engine->openStarts.size(), 2);
    EXPECT_EQ(p.engine->openStarts.last(), 1800'000);
    p.engine->show(1801'000);
    p.engine->show(1802'000);
    p.engine->fail(u"media_kit_error"_qs);
    // About 0.6 s of clock time has passed since the first failure, well inside the 120 s, so the
    // card comes at once with no third open.
    EXPECT_EQ(p.screen->errorCode(), u"media_kit_error"_qs);
}

TEST(PlayerRecovery, AFrozenFilmShowsTheStallCardUnlessPausedAndTheCardClearsWhenItMovesAgain) {
    PlayerFixture p(film());
    p.engine->show(1000);
    p.engine->show(2000);
    p.advance(18'000);
    EXPECT_FALSE(p.screen->hasError());
    // Brings the time without movement to 24 s. The card is absent at 18 s and present here, so
    // the freeze limit lies between the two.
    p.advance(6000);
    EXPECT_EQ(p.screen->errorCode(), u"stream_froze"_qs);
    EXPECT_EQ(p.services.healthFailures, QStringList{u"movie|x|7=froze"_qs});
    // Movement alone clears the card: no retry is pressed and no reopen is needed.
    p.engine->show(3000);
    EXPECT_FALSE(p.screen->hasError());

    PlayerFixture paused(film());
    paused.engine->show(1000);
    paused.engine->show(2000);
    // The same position again, now paused. A still position counts as a freeze only while the film
    // is meant to be playing, so two minutes pass without a card.
    paused.engine->show(2000, true);
    paused.advance(120'000);
    EXPECT_FALSE(paused.screen->hasError());
}

// The film is listed at 5400 s, but the stream reports a length of 10,000 ms and ends there. A gap
// that large marks a stub, so the screen records content id 7, tells the user and closes.
TEST(PlayerRecovery, AShortClipForALongFilmIsRecordedAsAStubAndTheScreenCloses) {
    PlayerFixture p(film(5400));
    p.engine->show(1000, false, false, 10'000);
    p.engine->show(10'000, false, false, 10'000);
    p.engine->show(10'000, false, false, 10'000, true);
    p.advance(0);
    EXPECT_EQ(p.services.stubs, (QStringList{u"7"_qs, u"7"_qs}));
    EXPECT_EQ(p.presenter.snacks, QStringList{u"This film is not available from your provider"_qs});
    ASSERT_TRUE(p.result.has_value());
    EXPECT_FALSE(p.result->has_value()) << "a film returns no request";
}

// Reconnecting would fight the other device for the line, so the takeover stops the engine and
// marks the ladder as spent. That mark is what keeps the later failure from opening the line
// again.
TEST(PlayerRecovery, AnotherDeviceTakingTheLineStopsPlaybackAndSpendsTheLadder) {
    PlayerFixture p(liveChannel());
    p.engine->show(1000);
    p.services.busy = state::LineBusy{u"Kitchen TV"_qs, {}};
    p.advance(12'000);
    EXPECT_EQ(p.screen->errorCode(), u"taken_over"_qs);
    EXPECT_EQ(p.screen->cardTitle(), u"Another device is watching"_qs);
    EXPECT_TRUE(p.screen->cardMessage().startsWith(u"Kitchen TV is now watching"_qs));
    EXPECT_EQ(p.engine->stops, 1);
    EXPECT_EQ(p.screen->reconnectStep(), PlayerScreenState::kLadderSpent);
    p.advance(60'000);
    // One check found the other device, and the next 60 s add none: the watch on the line ends
    // with the takeover.
    EXPECT_EQ(p.services.lineChecks, 1);
    p.engine->fail(u"media_kit_error"_qs);
    EXPECT_EQ(p.engine->opens.size(), 1u);
}

// Traced through the calls: 5 is under ten seconds in, 10 saves, 15 is only 5 past it, 21 is 11
// past it and saves. The step back to 3 saves at once. Forcing 3 again is refused because that
// position is already stored, while forcing 4 saves although it is 1 s on.
TEST(PlayerHistory, ThrottleSavesEveryTenSecondsForwardAnyStepBackAndForcedWritesOnce) {
    HistoryThrottle t;
    const std::pair<qint64, bool> calls[] = {{5, false}, {10, false}, {15, false}, {21, false},
                                             {3, false}, {3, true},   {4, true}};
    const bool expected[] = {false, true, false, true, true, false, true};
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        EXPECT_EQ(t.shouldSave(calls[i].first, calls[i].second), expected[i]) << i;
    }
}

TEST(PlayerHistory, ExitAfterThirtySecondsOfAFilmStoresThirtySecondsAndUnderOneSecondNothing) {
    struct Case {
        qint64 positionMs;
        std::vector<qint64> exitWrites; // the exit's write and its forced throttled one
    };
    for (const Case& c : {Case{30'000, {30, 30}}, Case{900, {}}}) {
        SCOPED_TRACE(c.positionMs);
        PlayerFixture p(film());
        p.engine->show(c.positionMs, true); // paused: the throttled writes stay out of the way
        // Drops whatever was written before the exit, so the list below holds the exit's own
        // writes.
        p.services.writes.clear();
        p.screen->exit();
        std::vector<qint64> written;
        for (const auto& w : p.services.writes) written.push_back(w.positionSeconds);
        EXPECT_EQ(written, c.exitWrites);
        for (const auto& w : p.services.writes) {
            EXPECT_EQ(w.contentType, u"movie"_qs);
            EXPECT_EQ(w.durationSeconds, 5400);
        }
        EXPECT_TRUE(p.result.has_value());
        EXPECT_EQ(p.engine->stops, 1);
    }
}

// Leaving waits for the history write so the position is not lost, but a slow server must not trap
// the viewer. At 3000 ms the screen gives up waiting, stops the engine and closes; until then the
// engine is left running.
TEST(PlayerHistory, ASlowHistoryWriteHoldsTheExitBackForThreeSecondsAtMost) {
    PlayerFixture p(film());
    p.engine->show(30'000, true);
    p.services.slowWrites = true;
    p.screen->exit();
    p.advance(2999);
    EXPECT_FALSE(p.result.has_value());
    EXPECT_EQ(p.engine->stops, 0);
    p.advance(1);
    EXPECT_TRUE(p.result.has_value());
    EXPECT_EQ(p.engine->stops, 1);
}

TEST(PlayerHistory, AWriteThatOutlastsTheScreenPushesNothingAfterIt) {
    PlayerFixture p(film());
    p.services.slowWrites = true;
    for (qint64 s = 1; s <= 10; ++s) p.engine->show(s * 1000);
    ASSERT_EQ(p.services.writes.size(), 1u); // the write at 10 s is under way
    // Destroys the screen with its write unfinished. What would follow that write, the history
    // push, must not run on a screen that is gone, even when the clock moves on by an hour.
    p.screen.reset();
    p.advance(3'600'000);
    EXPECT_EQ(p.services.historyPushes, 0);
}

TEST(PlayerHistory, APlayingFilmIsWrittenOncePerTenSecondsAndALiveChannelOncePerOpenAtZero) {
    PlayerFixture p(film());
    for (qint64 s = 1; s <= 35; ++s) p.engine->show(s * 1000);
    std::vector<qint64> written;
    for (const auto& w : p.services.writes) written.push_back(w.positionSeconds);
    // The frames run to 35 s, so the next write would be due at 40 s.
    EXPECT_EQ(written, (std::vector<qint64>{10, 20, 30}));

    PlayerFixture live(liveChannel());
    for (qint64 s = 1; s <= 35; ++s) live.engine->show(s * 1000);
    ASSERT_EQ(live.services.writes.size(), 1u);
    EXPECT_EQ(live.services.writes[0].contentType, u"channel"_qs);
    // A live channel has no position worth resuming, so its entry just records that it was opened.
    EXPECT_EQ(live.services.writes[0].positionSeconds, 0);
}

TEST(PlayerLifecycle, PresenceNamesTheTitleWithItsEpisodeLabelAndALocalFileNothing) {
    struct Case {
        playback::Playable playable;
        std::optional<QString> published;
    };
    const Case cases[] = {
        {liveChannel(), u"Sports One"_qs},
        {playback::Playable({.url = u"http://p.example/series/9.mp4"_qs,
                             .title = u"Series X"_qs,
                             .kind = playback::PlayKind::Episode,
                             .episodeLabel = u"S1 E2"_qs}),
         u"Series X · S1 E2"_qs},
        {liveChannel(u"/home/me/rec.ts"_qs), std::nullopt},
    };
    for (const auto& c : cases) {
        PlayerFixture p(c.playable);
        ASSERT_FALSE(p.services.presence.empty());
        const auto& first = p.services.presence.front();
        // An entry without a value means that nothing is published. The recording on disk is a
        // live playable too, so it is the local path that keeps its title private.
        EXPECT_EQ(first ? std::optional(first->title) : std::nullopt, c.published);
    }
}

TEST(PlayerLifecycle, ClosingReturnsTheLiveRequestClearsTheLineUseAndNeverCallsTheEngineAfterDispose) {
    PlayerFixture p(liveChannel());
    p.engine->show(2000);
    p.screen->exit();
    // The result has two layers: the outer one says that the screen has closed, the inner one
    // holds the request handed back. A live channel fills both, a film leaves the inner one empty.
    ASSERT_TRUE(p.result.has_value());
    ASSERT_TRUE(p.result->has_value());
    EXPECT_EQ((*p.result)->title(), u"Sports One"_qs);
    EXPECT_FALSE(p.f.container.read(state::playerLineUseProvider).has_value());
    EXPECT_EQ(p.services.presence.back(), std::nullopt);

    p.screen.reset();
    // Read from the log and not from the engine, which must not be touched once the screen has
    // been destroyed.
    EXPECT_TRUE(p.engineLog.disposed);
}

TEST(PlayerLifecycle, AScreenClosedWhileAnOpenWaitsToRetryNeverCallsItsEngineAgain) {
    PlayerFixture p(film(), 4);
    p.advance(400); // the second open failed; the third waits 1,200 ms
    ASSERT_EQ(p.engine->opens.size(), 2u);
    // The third open is due at 1500 ms, so its timer still has 1100 ms to run when the screen
    // goes. The 60 s that follow would fire it if it outlived the screen.
    p.screen.reset();
    p.advance(60'000);
    EXPECT_TRUE(p.engineLog.disposed);
    EXPECT_EQ(p.engineLog.callsAfterDispose, 0);
}

TEST(PlayerLifecycle, BackgroundingAFilmStopsItAndReopensAtTheSamePositionAndALiveStreamAtTheEdge) {
    struct Case {
        playback::Playable playable;
        qint64 reopenAt;
    };
    for (const auto& c : {Case{film(), 42'000}, Case{liveChannel(), 0}}) {
        PlayerFixture p(c.playable);
        p.engine->show(41'000);
        p.engine->show(42'000);
        p.screen->setAppActive(false);
        EXPECT_EQ(p.engine->stops, 1);
        p.screen->setAppActive(true);
        // The reopen happens within setAppActive(true), with no clock step. A film returns to its
        // last frame at 42,000 ms, and a live stream starts from 0 because its old position means
        // nothing by then.
        ASSERT_EQ(p.engine->openStarts.size(), 2);
        EXPECT_EQ(p.engine->openStarts.last(), c.reopenAt);
    }
}

// A film gets one silent reopen, so the first failure would not show a card. The second one, which
// carries the code under test, does.
TEST(PlayerCard, TitlesAndButtonsFollowTheError) {
    struct Case {
        QString code;
        QString title;
        QStringList actions;
    };
    const Case cases[] = {
        {u"media_kit_error"_qs, u"Can't play this right now"_qs, {u"retry"_qs}},
        {u"stream_froze"_qs, u"Playback stopped"_qs, {u"retry"_qs}},
        {u"decode_failed"_qs, u"This TV struggled with this file"_qs, {u"retry"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        PlayerFixture p(film());
        p.engine->show(1000);
        p.engine->show(2000);
        p.engine->fail(u"media_kit_error"_qs); // spends the one silent reopen
        p.engine->show(3000);
        p.engine->show(4000);
        p.engine->fail(c.code);
        EXPECT_EQ(p.screen->cardTitle(), c.title);
        QStringList actions;
        for (const auto& b : p.screen->cardButtons()) actions << b.toMap().value(u"action"_qs).toString();
        EXPECT_EQ(actions, c.actions);
    }
}

TEST(PlayerLifecycle, TheScreenSaverIsHeldOffFromTheStartUntilThePlayerCloses) {
    for (const bool leaveByExit : {true, false}) {
        SCOPED_TRACE(leaveByExit);
        AwakeWindow window;
        // The window bridge, the keep-awake holds and the fullscreen state are shared by the whole
        // process, so each pass clears them before and after. The bridge also points at a window
        // that lives for one pass.
        DesktopWindow::reset();
        KeepAwakeHold::reset();
        DesktopWindow::setBridge(&window);
        {
            PlayerFixture p(film());
            // Lets work that is already due run without moving the time, so the request reaches
            // the window.
            p.advance(0);
            EXPECT_EQ(window.awake, QList<bool>{true});
            if (leaveByExit) {
                p.screen->exit();
                p.advance(0);
                ASSERT_TRUE(p.result.has_value());
                EXPECT_EQ(window.awake, (QList<bool>{true, false}));
            }
        }
        // A player closed by someone else lets the screen saver back when it goes.
        EXPECT_EQ(window.awake, (QList<bool>{true, false}));
        // After an exit, destroying the player adds no second release: the window saw one true and
        // one false on both ways out.
        EXPECT_EQ(KeepAwakeHold::holds(), 0);
        DesktopWindow::reset();
        PlayerFullscreen::instance()->reset();
    }
}

TEST(PlayerLifecycle, TheEngineDecodesInHardwareOnlyWhenTheSettingIsOn) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        // The setting is changed through the fixture's setup callback, because the decoding flag
        // is handed over when the engine is built and a later change would miss it.
        PlayerFixture p(state::PlayerRoute{.playable = film()}, 0, 0,
                        [on](state::Container& c) { c.read(state::hardwareDecodingProvider).set(on); });
        EXPECT_EQ(p.engineFlags.hwdec, on ? u"auto-safe"_qs : u"no"_qs);
    }
}
