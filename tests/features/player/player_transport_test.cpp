/*
 * Drives the player screen over a fake engine and a hand-moved clock, through channel zaps, skips,
 * pausing, volume, catch-up seeking, picture fit and the keys the controls take first. A key or a
 * call goes into the screen, advance() lets pending opens and timers run, and the engine's record
 * of URLs, seeks and pauses is compared. In a catch-up programme a skip opens a new slice, and the
 * viewer's position is the slice's base plus the stream's own position. The PC volume is shared by
 * the whole session, so the volume tests set it before building a player and reset it at the end.
 */
#include "FakePlayer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using features::player::PlayerControlsState;
using features::player::PlayerScreenState;
using tarvo::player::PcVolume;

namespace {

constexpr qint64 kOpenMs = 500;

QString channelUrl(int i) { return u"http://panel.example/live/%1.ts"_qs.arg(i); }

// URL, title and content id all come from the zero-based position, so channelUrl(3) is the channel
// titled "Channel 3".
playback::LiveZapContext channels(int count, int index) {
    QList<playback::Playable> items;
    for (int i = 0; i < count; ++i) {
        items.append(playback::Playable({.url = channelUrl(i),
                                         .title = u"Channel %1"_qs.arg(i),
                                         .kind = playback::PlayKind::Live,
                                         .contentId = QString::number(i),
                                         .playlistId = u"x"_qs}));
    }
    return playback::LiveZapContext(items, index);
}

// A live player on channel `index` of `count`, each open taking 500 ms; the first open has completed.
std::unique_ptr<PlayerFixture> zapPlayer(int count, int index) {
    auto zap = channels(count, index);
    auto p = std::make_unique<PlayerFixture>(state::PlayerRoute{.playable = zap.current(), .zap = zap}, 0, kOpenMs);
    // Lets the first open finish, so later zaps do not wait behind it. That open is already
    // recorded, which is why the expected URL lists begin with the starting channel and a count of
    // 1 means that no zap took place.
    p->advance(kOpenMs);
    return p;
}

// The result tells whether the player consumed the key, which can be true even if the key had no
// effect.
bool press(PlayerFixture& p, int key, bool repeat = false, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    return p.screen->handleKey(key, int(mods), repeat, true, false);
}

// A 60-minute programme starting at 20:00. Slice URLs carry the minutes left and the start time,
// so the tests can read from them where a skip landed: /58/ with 20-02 is two minutes in. A start
// text without a date can be passed to get a slice whose start cannot be worked out.
playback::Playable catchupProgramme(qint64 startAtMs = 0, QString startText = u"2026-12-15 20:00:00"_qs) {
    playback::CatchupSlice slice({.base = u"http://panel.example"_qs,
                                  .username = u"user"_qs,
                                  .password = u"pass"_qs,
                                  .streamId = u"42"_qs,
                                  .startText = std::move(startText),
                                  .minutes = 60});
    return playback::Playable({.url = u"http://panel.example/timeshift/user/pass/60/2026-12-15:20-00/42.ts"_qs,
                               .title = u"Evening News"_qs,
                               .kind = playback::PlayKind::Vod,
                               .startAtMs = startAtMs,
                               .durationSeconds = 3600,
                               .catchup = slice});
}

} // namespace

// While one open is running, a further zap only replaces the waiting target. When the open
// completes, the last target is opened, and those in between never reach the engine.
TEST(PlayerZap, ZapsWhileAChannelOpensOpenOnlyTheLastTargetOnce) {
    struct Case {
        const char* what;
        int count;
        std::function<void(PlayerFixture&)> whileOpening;
        QStringList opened;
    };
    const Case cases[] = {
        {"three more channel-ups all ask for the channel after the one opening",
         10,
         [](PlayerFixture& p) {
             // Channel 4 is opening, so each press asks for 5. The presses do not add up: four
             // channel-ups from 3 end on 5, not 7. The 300 ms spent here stay within the 500 ms
             // the open takes.
             for (int i = 0; i < 3; ++i) {
                 EXPECT_TRUE(press(p, Qt::Key_ChannelUp));
                 p.advance(100);
             }
         },
         {channelUrl(3), channelUrl(4), channelUrl(5)}},
        {"the channel picker's pick replaces the keys' target",
         20,
         [](PlayerFixture& p) {
             press(p, Qt::Key_PageUp);
             auto picking = p.screen->zapTo(19);
         },
         {channelUrl(3), channelUrl(4), channelUrl(19)}},
        {"back to the channel opening: nothing more opens",
         10,
         [](PlayerFixture& p) { press(p, Qt::Key_PageDown); },
         {channelUrl(3), channelUrl(4), channelUrl(3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = zapPlayer(c.count, 3);
        EXPECT_TRUE(press(*p, Qt::Key_ChannelUp));
        EXPECT_TRUE(p->screen->zapping());
        c.whileOpening(*p);
        // Five seconds are enough for the running open and the waiting one, and would also show an
        // extra open if one followed.
        p->advance(10 * kOpenMs);
        EXPECT_EQ(p->engine->openUrls, c.opened);
        EXPECT_FALSE(p->screen->zapping());
        EXPECT_EQ(p->screen->playable().url(), c.opened.last());
        // The playable and the zap context must end on the same channel, since the next channel
        // key counts from there.
        EXPECT_EQ(p->screen->zapContext()->current().url(), c.opened.last());
    }
}

TEST(PlayerZap, KeysKeepTheControlsUpAndTheGuidesZapLeavesThemHidden) {
    for (const bool keepUi : {true, false}) {
        SCOPED_TRACE(keepUi);
        auto p = zapPlayer(10, 3);
        int kept = 0;
        // The seam is replaced by a counter: a zap with keepUi calls it exactly once, one without
        // it not at all.
        p->screen->seams().keepControls = [&kept] { ++kept; };
        auto zapping = p->screen->zapTo(6, keepUi);
        p->advance(kOpenMs);
        EXPECT_EQ(p->engine->openUrls.last(), channelUrl(6));
        EXPECT_EQ(kept, keepUi ? 1 : 0);
    }
}

// At either end of the list the key does nothing, and the list does not wrap round. A recording
// blocks every zap from its channel, the direct pick included.
TEST(PlayerZap, NoWrapAtEitherEndAndNoZapWhileTheChannelRecords) {
    struct Case {
        const char* what;
        int index;
        int key;
        bool recording;
    };
    const Case cases[] = {
        {"next on the last channel", 9, Qt::Key_ChannelUp, false},
        {"previous on the first channel", 0, Qt::Key_PageDown, false},
        {"next while a record-now of this channel runs", 4, Qt::Key_PageUp, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = zapPlayer(10, c.index);
        // Only the channel now playing is reported as recording, so the block has to come from
        // asking about that one and not about the target.
        p->screen->seams().recordingChannel = [&c](const playback::Playable& channel) {
            return c.recording && channel.url() == channelUrl(c.index);
        };
        EXPECT_TRUE(press(*p, c.key)) << "the zap key is consumed all the same";
        auto picking = p->screen->zapTo(5);
        p->advance(10 * kOpenMs);
        // One URL is the first open alone. Without a recording the pick of channel 5 adds the
        // second, and the key before it adds none.
        EXPECT_EQ(p->engine->openUrls.size(), c.recording ? 1 : 2);
        if (!c.recording) {
            EXPECT_EQ(p->engine->openUrls.last(), channelUrl(5)) << "the list itself still zaps";
        }
    }
}

TEST(PlayerZap, AFastVerticalSwipeZapsUpToTheNextAndDownToThePrevious) {
    // A negative velocity is an upward swipe. From channel 4, -250 opens 5 and 250 opens 3, while
    // -150 and 199 are too slow; an empty URL means that no zap is expected.
    const std::pair<double, QString> cases[] = {{-250, channelUrl(5)}, {250, channelUrl(3)}, {-150, {}}, {199, {}}};
    for (const auto& [velocity, opened] : cases) {
        SCOPED_TRACE(velocity);
        auto p = zapPlayer(10, 4);
        p->screen->onVerticalDrag(velocity);
        p->advance(kOpenMs);
        EXPECT_EQ(p->engine->openUrls.size(), opened.isEmpty() ? 1 : 2);
        if (!opened.isEmpty()) {
            EXPECT_EQ(p->engine->openUrls.last(), opened);
        }
    }
}

TEST(PlayerTransport, HeldRightSkipsOnEveryRepeatAndHeldEnterPausesOnceWithItsHistory) {
    PlayerFixture p(film());
    p.engine->show(60'000);
    press(p, Qt::Key_Right);
    press(p, Qt::Key_Right, true);
    press(p, Qt::Key_Right, true);
    // The fake engine goes on reporting 60,000 ms until the next show(), so each skip counts from
    // there and asks for 70,000 again.
    EXPECT_EQ(p.engine->seeks, (QList<qint64>{70'000, 70'000, 70'000}));
    p.engine->show(65'000); // within the throttle's 10 s of the last write
    const std::size_t writes = p.services.writes.size();
    press(p, Qt::Key_Return);
    // Repeats of a held Enter must be ignored: if they toggled, the first would start playback
    // again and plays would not be 0.
    press(p, Qt::Key_Return, true);
    press(p, Qt::Key_Return, true);
    EXPECT_EQ(p.engine->pauses, 1);
    EXPECT_EQ(p.engine->plays, 0);
    ASSERT_EQ(p.services.writes.size(), writes + 1) << "pausing writes the history at once";
    EXPECT_EQ(p.services.writes.back().positionSeconds, 65);
}

// The target is held between zero and the effective length. 4 s minus 10 s gives 0, and 5,395 s
// plus 10 s stops at 5,400 s. With an engine length of 5,460 s the stop moves there. With no
// length there is no seek at all.
TEST(PlayerTransport, SkipsStopAtZeroAndAtTheEndAndNeedALength) {
    struct Case {
        std::optional<qint64> knownSeconds;
        qint64 engineDurationMs;
        qint64 positionMs;
        int seconds;
        QList<qint64> seeks;
    };
    const Case cases[] = {
        {5400, 0, 4'000, -10, {0}},
        {5400, 0, 5'395'000, 10, {5'400'000}},
        {5400, 5'460'000, 5'455'000, 10, {5'460'000}}, // the engine's longer length counts
        {std::nullopt, 0, 30'000, 10, {}},             // nothing known: not seekable
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.positionMs);
        PlayerFixture p(film(c.knownSeconds));
        p.engine->show(c.positionMs, false, false, c.engineDurationMs);
        p.screen->skip(c.seconds);
        EXPECT_EQ(p.engine->seeks, c.seeks);
    }
}

// A live channel is not paused: the play/pause action opens the same URL once more, so it is
// recorded twice.
TEST(PlayerTransport, PlayPauseOnALiveChannelOpensItAgain) {
    auto p = zapPlayer(3, 1);
    p->engine->show(5000);
    p->screen->togglePlayPause();
    p->advance(kOpenMs);
    EXPECT_EQ(p->engine->openUrls, (QStringList{channelUrl(1), channelUrl(1)}));
    EXPECT_EQ(p->engine->pauses, 0);
}

TEST(PlayerVolume, MuteAtLevelZeroGivesTenAndTheBadgeShowsFor1400Ms) {
    // Set before the player is built, because the volume is applied to the engine during the
    // build.
    PcVolume::setSession(PcVolume(0, true));
    PlayerFixture p(film());
    EXPECT_EQ(p.engine->volumes, QList<double>{0}) << "the shared volume is applied to the new engine";
    EXPECT_TRUE(press(p, Qt::Key_M));
    // Lifting the mute at level 0 would still be silent, so the level goes to 10.
    EXPECT_EQ(PcVolume::session(), PcVolume(10, false));
    EXPECT_EQ(p.engine->volumes.last(), 10);
    EXPECT_TRUE(p.screen->volumeBadgeVisible());
    EXPECT_EQ(p.screen->volumeBadgeLevel(), 10);
    p.advance(1000);
    press(p, Qt::Key_Down); // a new change starts the 1,400 ms again
    EXPECT_EQ(p.screen->volumeBadgeLevel(), 5);
    // The second change came at 1,000 ms, so this is 2,399 ms after the first. The badge would be
    // gone long since had the timer not started again.
    p.advance(1399);
    EXPECT_TRUE(p.screen->volumeBadgeVisible());
    p.advance(1);
    EXPECT_FALSE(p.screen->volumeBadgeVisible());
    // Puts the shared volume back to its default, so that later tests do not start from this one's
    // level.
    PcVolume::setSession({});
}

// The session's level is moved by the key and not by the engine's answer: from 50 it goes to 45
// even when the engine refuses. Up at 100 changes nothing but still shows the badge. While casting
// neither the level nor the badge reacts.
TEST(PlayerVolume, TheTopStaysAtOneHundredAFailingEngineStillMovesItAndCastingLeavesItAlone) {
    struct Case {
        const char* what;
        PcVolume before;
        bool failVolume;
        bool casting;
        int key;
        PcVolume after;
        bool badge;
    };
    const Case cases[] = {
        {"up at 100", {100, false}, false, false, Qt::Key_Up, {100, false}, true},
        {"the engine refuses", {50, false}, true, false, Qt::Key_Down, {45, false}, true},
        {"casting: up", {50, false}, false, true, Qt::Key_Up, {50, false}, false},
        {"casting: M", {50, false}, false, true, Qt::Key_M, {50, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PcVolume::setSession(c.before);
        PlayerFixture p(film());
        // Set after the build, so the volume applied to the new engine succeeds and only the key's
        // change is refused.
        p.engine->failVolume = c.failVolume;
        p.screen->seams().casting = [&c] { return c.casting; };
        press(p, c.key);
        EXPECT_EQ(PcVolume::session(), c.after);
        EXPECT_EQ(p.screen->volumeBadgeVisible(), c.badge);
    }
    PcVolume::setSession({});
}

TEST(PlayerCatchup, QuickSkipsAddUpAndOnlyTheLastOpens600MsLaterFromThere) {
    PlayerFixture p(catchupProgramme());
    p.engine->show(120'000, false, false, 3'600'000);
    // Presses come at 0, 200 and 400 ms, each restarting the 600 ms wait and adding 10 s to the
    // pending target: 120 s becomes 150 s. The loop ends 200 ms after the last press, which leaves
    // the 400 ms stepped through below.
    for (int i = 0; i < 3; ++i) {
        press(p, Qt::Key_Right);
        p.advance(200);
    }
    EXPECT_TRUE(p.screen->catchupSeeking());
    EXPECT_EQ(p.screen->catchupSeekPositionMs(), 150'000);
    p.advance(399);
    EXPECT_EQ(p.engine->opens.size(), 1u);
    p.advance(1);
    ASSERT_EQ(p.engine->opens.size(), 2u);
    // 150 s lies in the programme's third minute, so the slice starts at 20:02 and has 60 - 2 = 58
    // minutes.
    EXPECT_EQ(p.engine->openUrls.last(), u"http://panel.example/timeshift/user/pass/58/2026-12-15:20-02/42.ts"_qs);
    EXPECT_EQ(p.engine->openStarts.last(), 0);
    EXPECT_FALSE(p.screen->catchupSeeking());
    EXPECT_EQ(p.screen->catchupSeekPositionMs(), -1);
    p.engine->show(5'000, false, false, 3'480'000);
    // 150,000 ms of base plus 5,000 ms of the new stream. Without the base the bar would jump back
    // to 0:05.
    EXPECT_EQ(p.screen->viewerPositionMs(), 155'000) << "the position goes on from the new slice";
    // The next skip counts from the programme position, not the stream's.
    p.screen->skip(-10);
    EXPECT_EQ(p.screen->catchupSeekPositionMs(), 145'000);
}

TEST(PlayerCatchup, AStartPositionOpensASliceThereAndTheEngineAtZero) {
    PlayerFixture p(catchupProgramme(25 * 60'000));
    ASSERT_EQ(p.engine->opens.size(), 1u);
    EXPECT_EQ(p.engine->openUrls[0], u"http://panel.example/timeshift/user/pass/35/2026-12-15:20-25/42.ts"_qs);
    // The slice already begins at minute 25, so the engine starts it at zero; a start position
    // here would skip the 25 minutes twice.
    EXPECT_EQ(p.engine->openStarts[0], 0);
    EXPECT_EQ(p.screen->catchupBaseMs(), 25 * 60'000);
    // A retry later opens where the viewer is, not 25 minutes further on.
    p.engine->show(60'000, false, false, 35 * 60'000);
    p.screen->retry();
    // The base of 25 minutes plus the 60,000 ms played is minute 26, which leaves 34 of the 60
    // minutes.
    EXPECT_EQ(p.engine->openUrls.last(), u"http://panel.example/timeshift/user/pass/34/2026-12-15:20-26/42.ts"_qs);
    EXPECT_EQ(p.screen->catchupBaseMs(), 26 * 60'000);
}

// The pending state has to end however the open ends, or the skip notice would stay over the
// picture. A thrown error clears it at once, and an open that does not return is given up after 20
// s.
TEST(PlayerCatchup, ASliceOpenThatFailsOrHangsClearsThePendingState) {
    struct Case {
        const char* what;
        int failOpens;
        qint64 openDelayMs;
        qint64 clearedAfterMs; // from the slice's open
    };
    const Case cases[] = {
        {"the open throws", 1, 0, 0},
        {"the open hangs: 20 s at most", 0, 3'600'000, 20'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerFixture p(catchupProgramme());
        p.engine->show(60'000, false, false, 3'600'000);
        // Both are set after the first open has gone through, so they affect only the slice's
        // open.
        p.engine->failOpens = c.failOpens;
        p.engine->openDelayMs = c.openDelayMs;
        p.screen->skip(10);
        p.advance(600);
        ASSERT_EQ(p.engine->opens.size(), 2u);
        if (c.clearedAfterMs > 0) {
            // One millisecond short of the limit the seek is still pending; the next step clears
            // it. The throwing case skips this part, as it must be clear without any more time
            // passing.
            p.advance(c.clearedAfterMs - 1);
            EXPECT_TRUE(p.screen->catchupSeeking());
            p.advance(1);
        }
        EXPECT_FALSE(p.screen->catchupSeeking());
        EXPECT_EQ(p.screen->catchupSeekPositionMs(), -1);
    }
}

// "20:00" has no date, so no slice start can be computed from it. The skip is still taken as
// pending, and only when the 600 ms are over is it dropped without an open.
TEST(PlayerCatchup, ASliceWithoutAReadableStartIsNotOpenedAndThePendingStateClears) {
    PlayerFixture p(catchupProgramme(0, u"20:00"_qs));
    p.engine->show(60'000, false, false, 3'600'000);
    p.screen->skip(10);
    EXPECT_TRUE(p.screen->catchupSeeking());
    p.advance(600);
    EXPECT_EQ(p.engine->opens.size(), 1u);
    EXPECT_FALSE(p.screen->catchupSeeking());
}

// The three modes form a ring of contain, cover and fill. Starting from contain, the third press
// is back there and the fourth is at cover again.
TEST(PlayerAspect, EachPressNamesTheNewModeAndTheFourthReturnsToFit) {
    PlayerFixture p(film());
    EXPECT_EQ(p.screen->videoFit(), u"contain"_qs);
    QStringList fits;
    QStringList messages;
    for (int i = 0; i < 4; ++i) {
        p.screen->cycleAspect();
        fits << p.screen->videoFit();
        messages << p.screen->controls()->snackText();
    }
    EXPECT_EQ(fits, (QStringList{u"cover"_qs, u"fill"_qs, u"contain"_qs, u"cover"_qs}));
    // In the player's own message line, each replacing the one before.
    EXPECT_EQ(messages,
              (QStringList{u"Aspect: Fill"_qs, u"Aspect: Stretch"_qs, u"Aspect: Fit"_qs, u"Aspect: Fill"_qs}));
    // The messages go through the controls' own line, and the app's presenter must not show them a
    // second time.
    EXPECT_TRUE(p.presenter.snacks.isEmpty());
}

namespace {

TEST(PlayerKeysOnTheControls, TheKeysShowTheControlsAndYieldToTheirModalAndUpNextCard) {
    PlayerFixture p(liveChannel());
    p.engine->show(3'000);
    PlayerControlsState* c = p.screen->controls();
    QSignalSpy toPlayPause(c, &PlayerControlsState::focusPlayPause);
    QSignalSpy toLiveRow(c, &PlayerControlsState::focusLiveRow);
    ASSERT_FALSE(c->controlsVisible());
    // With the controls hidden, Enter only brings them up and puts the focus on play/pause.
    EXPECT_TRUE(press(p, Qt::Key_Return));
    EXPECT_TRUE(c->controlsVisible());
    EXPECT_EQ(toPlayPause.count(), 1);
    // A key with the controls up restarts their hide timer.
    p.advance(PlayerControlsState::kHideMs - 1'000);
    press(p, Qt::Key_Left);
    // Without the restart the controls would have hidden 1,000 ms after the key; now they last the
    // full kHideMs from it.
    p.advance(PlayerControlsState::kHideMs - 1);
    EXPECT_TRUE(c->controlsVisible());
    p.advance(1);
    EXPECT_FALSE(c->controlsVisible());

    // Down is the volume key on the PC unless casting; then it brings the controls up on the live row.
    p.screen->seams().casting = [] { return true; };
    EXPECT_TRUE(press(p, Qt::Key_Down));
    EXPECT_TRUE(c->controlsVisible());
    EXPECT_EQ(toLiveRow.count(), 1);
    // Still 1 from the Enter above: Down while casting moves the focus to the live row only.
    EXPECT_EQ(toPlayPause.count(), 1);

    // The up-next card holding the highlight takes the arrows (not while casting).
    p.screen->seams().casting = {};
    c->setUpNext(true, 0);
    EXPECT_TRUE(press(p, Qt::Key_Right));
    EXPECT_EQ(c->upNextFocus(), 1);
}

TEST(PlayerKeysOnTheControls, ASheetOverAFilmBlocksItsLetterKeys) {
    PlayerFixture p(film());
    p.engine->show(5'000, false, false, 5'400'000);
    PlayerControlsState* c = p.screen->controls();
    c->beginModal();
    // False means the key was not consumed. The screen leaves it alone while a modal is held, and
    // the film keeps playing until endModal() gives the key back.
    EXPECT_FALSE(press(p, Qt::Key_K));
    EXPECT_EQ(p.engine->pauses, 0);
    c->endModal();
    EXPECT_TRUE(press(p, Qt::Key_K));
    EXPECT_EQ(p.engine->pauses, 1);
}

TEST(PlayerCatchup, APendingSkipShowsTheSkipNoticeOverThePicture) {
    PlayerFixture p(catchupProgramme());
    p.engine->show(120'000, false, false, 3'600'000);
    // The picture has no overlay before the skip, so the name found below can come only from the
    // pending seek. It must be there at once, before the 600 ms wait is over.
    ASSERT_EQ(p.screen->stateOverlayName(), QString());
    press(p, Qt::Key_Right);
    ASSERT_TRUE(p.screen->catchupSeeking());
    EXPECT_EQ(p.screen->stateOverlayName(), u"catchupSkip"_qs);
}

} // namespace
