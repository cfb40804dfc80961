// When the player's controls show and hide, where focus is sent, the modal depth, the back order
// and which bottom-bar buttons are offered; on the fake clock.
#include "features/player/PlayerControlsState.h"
#include "features/player/PlayerOverlayRules.h"

#include "features/player/FakePlayer.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <stdexcept>

using namespace tarvo;
using namespace tarvo::test;
using namespace tarvo::features::player;
using namespace Qt::StringLiterals;

namespace {

// The rules alone, with the screen's facts set by the test.
struct Controls : ::testing::Test {
    // Comes before the controls so that the fake time is already in place when they are
    // constructed.
    ScopedFakeClock clock;
    bool error{false};
    bool paused{false};
    // The callbacks read the fixture's fields each time they are called, so a test can flip error
    // or paused midway without telling the controls.
    PlayerControlsState controls{{.shown = [] { return true; },
                                  .hasError = [this] { return error; },
                                  .viewerPaused = [this] { return paused; }}};
    // The spies follow the controls in declaration order because they connect to them on
    // construction.
    QSignalSpy toPlayPause{&controls, &PlayerControlsState::focusPlayPause};
    QSignalSpy toSurface{&controls, &PlayerControlsState::focusSurface};
};

TEST_F(Controls, TheyHideSixSecondsAfterTheLastActivityAndGiveFocusBackToTheVideo) {
    controls.showControls();
    EXPECT_TRUE(controls.controlsVisible());
    EXPECT_EQ(toPlayPause.count(), 1);
    clock->advance(4'000);
    controls.keepControls();
    EXPECT_EQ(toPlayPause.count(), 1) << "keeping the controls moved focus";
    // This is 9,999 ms after the show but 5,999 ms after keepControls(), so the controls are still
    // up only because the wait was restarted. The next millisecond completes the six seconds.
    clock->advance(5'999);
    EXPECT_TRUE(controls.controlsVisible());
    clock->advance(1);
    EXPECT_FALSE(controls.controlsVisible());
    EXPECT_TRUE(controls.pointerHidden());
    EXPECT_EQ(toSurface.count(), 1);
}

TEST_F(Controls, APausedViewerKeepsThemAndAnErrorCardKeepsThemAndItsFocus) {
    paused = true;
    controls.showControls();
    clock->advance(60'000);
    EXPECT_TRUE(controls.controlsVisible()) << "a paused film lost its controls";
    paused = false;
    // Nothing announces that paused changed, so the controls have to ask again by themselves; six
    // seconds later they must be gone.
    clock->advance(6'000);
    EXPECT_FALSE(controls.controlsVisible());

    error = true;
    controls.showControls();
    // With an error the hide timer is not armed at all.
    EXPECT_FALSE(controls.hideArmed());
    clock->advance(60'000);
    EXPECT_TRUE(controls.controlsVisible());
    // The hide earlier in this test has already sent focus to the surface, so the check compares
    // with the count at this point instead of 0.
    const int surfaceBefore = int(toSurface.count());
    controls.hideControls();
    EXPECT_FALSE(controls.controlsVisible());
    EXPECT_EQ(toSurface.count(), surfaceBefore) << "hiding by hand took focus from the card";
}

// Stands in for a sheet that stays open for the given time on the fake clock.
QCoro::Task<> sheet(qint64 ms) {
    auto wait = sleepFor(ms);
    co_await wait;
}
// Fails after 100 ms and never yields its int, which also exercises withModal() with a task that
// has a result type.
QCoro::Task<int> failingSheet() {
    auto wait = sleepFor(100);
    co_await wait;
    throw std::runtime_error("dialog failed");
}
// Awaiting the task rethrows its exception here, where it can be turned into text. The task is
// taken by value so the coroutine owns it; the string is only pointed to and must outlive the
// wait.
QCoro::Task<> catchInto(QCoro::Task<int> task, QString* failure) {
    try {
        co_await task;
    } catch (const std::exception& e) {
        *failure = QString::fromUtf8(e.what());
    }
}

TEST_F(Controls, ASheetHoldsTheControlsAndFocusAndAFailingOneStillClosesItsModal) {
    controls.showControls();
    clock->advance(5'000);
    // The sheet runs from 5,000 to 25,000 ms. The check at 15,000 ms lies well past the 6,000 ms
    // at which the controls would otherwise have hidden.
    auto open = controls.withModal(sheet(20'000));
    EXPECT_TRUE(controls.modalOpen());
    EXPECT_FALSE(controls.mayFocusPlayPause());
    clock->advance(10'000);
    EXPECT_TRUE(controls.controlsVisible()) << "the hide timer ran under a sheet";
    // Hiding by hand is still possible under a sheet, but it must not emit focusSurface, as the
    // sheet holds the focus.
    controls.hideControls();
    EXPECT_EQ(toSurface.count(), 0) << "focus was pulled from the sheet";
    // Shown again so that there is something left to hide once the sheet has closed at 25,000 ms.
    controls.showControls();
    clock->advance(10'000);
    EXPECT_EQ(controls.modalDepth(), 0);
    EXPECT_FALSE(controls.modalOpen());
    // The end of the sheet has to start the hide timer again, since no key or pointer event
    // follows that would do it.
    clock->advance(6'000);
    EXPECT_FALSE(controls.controlsVisible()) << "the controls stayed up for good after the sheet";

    QString failure;
    auto failing = catchInto(controls.withModal(failingSheet()), &failure);
    // The depth is already 1 before the clock moves, so the modal counts from the call and not
    // from the first time the task resumes.
    EXPECT_EQ(controls.modalDepth(), 1);
    clock->advance(100);
    EXPECT_EQ(failure, u"dialog failed"_s) << "the sheet's failure was not passed on";
    EXPECT_EQ(controls.modalDepth(), 0);
    // An unmatched end must leave the depth at 0. At -1 the next sheet would only bring it back to
    // 0 and would not count as open.
    controls.endModal();
    EXPECT_EQ(controls.modalDepth(), 0) << "the depth went below 0";

    // A covering route makes modalOpen() true on its own, with no sheet open and the depth still
    // at 0.
    controls.setRouteCovered(true);
    EXPECT_TRUE(controls.modalOpen()) << "a page pushed over the player is modal";
}

TEST_F(Controls, TheUpNextHighlightGivesWayToTheControlsAndComesBack) {
    // An index of -1 means that no button of the card is highlighted, and 0 is play now. The
    // highlight starts on 1 here yet returns to 0 after the hide, so the earlier place is not
    // remembered.
    controls.setUpNext(true, 1);
    controls.showControls();
    EXPECT_TRUE(controls.controlsVisible());
    EXPECT_EQ(controls.upNextFocus(), -1);
    controls.hideControls();
    EXPECT_EQ(controls.upNextFocus(), 0) << "play now did not get the highlight back";
    // Already visible, the card taking the highlight back is given up again by a show.
    controls.keepControls();
    // The card takes the highlight while the controls are already up, so the show below changes no
    // visibility and must clear the highlight all the same.
    controls.setUpNext(true, 0);
    controls.showControls();
    EXPECT_EQ(controls.upNextFocus(), -1);
}

TEST_F(Controls, WithTheGuideOpenNeitherKeysNorActionsShowThem) {
    controls.showControls();
    controls.setGuideOpen(true);
    EXPECT_FALSE(controls.controlsVisible());
    EXPECT_FALSE(controls.pointerHidden()) << "the pointer hid over the guide";
    // Counted after the first show, which has already sent focus to play/pause once.
    const int before = int(toPlayPause.count());
    controls.showControls();
    controls.keepControls();
    controls.pointerMoved();
    EXPECT_FALSE(controls.controlsVisible());
    EXPECT_EQ(toPlayPause.count(), before);
    // Closing the guide only lifts the block; it does not replay the shows that were refused while
    // it was open.
    controls.setGuideOpen(false);
    EXPECT_FALSE(controls.controlsVisible()) << "closing the guide brought the controls";
}

TEST_F(Controls, ThePointerShowsThemAndKeepsThemUpWhileItMoves) {
    controls.pointerMoved();
    EXPECT_TRUE(controls.controlsVisible());
    // Five moves 5 s apart cover 25 s. Each gap is shorter than the six-second limit, so the
    // controls stay up only if every move restarts the wait.
    for (int i = 0; i < 5; ++i) {
        clock->advance(5'000);
        controls.pointerMoved();
    }
    EXPECT_TRUE(controls.controlsVisible());
    clock->advance(6'000);
    EXPECT_FALSE(controls.controlsVisible());
}

// The argument of surfaceToControls() says whether the video surface has the focus. A rescue needs
// that, visible controls and no error; a focused live row blocks mayFocusPlayPause() but not the
// rescue.
TEST_F(Controls, FocusGoesToPlayPauseUnlessTheLiveRowHoldsItAndRescuesOnlyFromTheSurface) {
    controls.showControls();
    EXPECT_TRUE(controls.mayFocusPlayPause());
    controls.setLiveRowFocused(true);
    EXPECT_FALSE(controls.mayFocusPlayPause());
    EXPECT_TRUE(controls.surfaceToControls(true));
    EXPECT_FALSE(controls.surfaceToControls(false)) << "a focused button was rescued";
    error = true;
    EXPECT_FALSE(controls.surfaceToControls(true));
    error = false;
    controls.hideControls();
    EXPECT_FALSE(controls.surfaceToControls(true));
}

TEST_F(Controls, OneMessageLineAtATimeKeepsTheControlsAndGoesByItself) {
    QSignalSpy said(&controls, &PlayerControlsState::guideMessage);
    // The second message replaces the first at once instead of queueing behind it. Both are set at
    // the same fake time, so one kSnackMs is enough to clear the line.
    controls.snack(u"Aspect: Fill"_s);
    controls.snack(u"Aspect: Stretch"_s);
    EXPECT_EQ(controls.snackText(), u"Aspect: Stretch"_s);
    EXPECT_TRUE(controls.controlsVisible());
    clock->advance(PlayerControlsState::kSnackMs);
    EXPECT_TRUE(controls.snackText().isEmpty());
    controls.setGuideOpen(true);
    // With the guide open the text goes out through the guideMessage signal and the controls' own
    // line stays empty, so the message is not shown twice.
    controls.snack(u"Recording scheduled"_s);
    EXPECT_TRUE(controls.snackText().isEmpty());
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), u"Recording scheduled"_s);
}

// With the real screen state and a scripted engine.

TEST(PlayerScreenControls, APausedFilmKeepsItsControlsAndTheyHideSixSecondsAfterTheResume) {
    PlayerFixture p(film());
    p.engine->show(5'000);
    PlayerControlsState& controls = *p.screen->controls();
    controls.showControls();
    // The engine reports the same position with the paused flag set, and that report is what keeps
    // the controls up for the two minutes below.
    p.engine->show(5'000, /*paused=*/true);
    p.advance(120'000);
    EXPECT_TRUE(controls.controlsVisible());
    // The key counts as activity and starts a fresh wait. The engine's next report, at 5,100 ms,
    // shows the film playing, so the six seconds run out normally.
    controls.trigger(actions::PlayPause); // the key that resumes it
    p.engine->show(5'100);
    p.advance(5'999);
    EXPECT_TRUE(controls.controlsVisible());
    p.advance(1);
    EXPECT_FALSE(controls.controlsVisible());
}

// Only a pause by the viewer may hold the controls. Here the picture stands still for other
// reasons, a buffering channel and a film for which the engine has reported nothing yet, so both
// must hide after the usual six seconds.
TEST(PlayerScreenControls, ALiveStallOrAFilmBeforeItsFirstPictureNeverCountsAsPaused) {
    PlayerFixture live(liveChannel());
    live.engine->show(3'000);
    live.engine->show(3'000, /*paused=*/false, /*buffering=*/true);
    live.screen->controls()->showControls();
    live.advance(6'000);
    EXPECT_FALSE(live.screen->controls()->controlsVisible()) << "a stalled live channel kept its controls";

    PlayerFixture starting(film());
    starting.screen->controls()->showControls();
    starting.advance(6'000);
    EXPECT_FALSE(starting.screen->controls()->controlsVisible());
}

TEST(PlayerScreenControls, BackHidesTheControlsFirstThenLeavesAndLeavesAtOnceFromAnErrorCard) {
    PlayerFixture p(film());
    p.engine->show(5'000);
    p.screen->controls()->showControls();
    p.screen->back();
    EXPECT_FALSE(p.screen->controls()->controlsVisible());
    EXPECT_FALSE(p.screen->exiting());
    p.screen->back();
    EXPECT_TRUE(p.screen->exiting());

    PlayerFixture broken(film());
    broken.engine->show(5'000);
    broken.screen->controls()->showControls();
    broken.engine->fail(u"unsupported_codec"_s);
    broken.advance(30'000);
    // Asserted first because Back leaves at once only when the error is up; without it the step
    // would depend on whether the controls are visible.
    ASSERT_TRUE(broken.screen->hasError());
    broken.screen->back();
    EXPECT_TRUE(broken.screen->exiting()) << "Back only hid the controls over the error card";

    // The rows give the precedence by switching off one fact after another: guide, then casting,
    // then visible controls. The fourth row differs from the third only by the error, which turns
    // hiding the controls into leaving.
    const struct {
        bool guide, casting, visible, error;
        BackStep step;
    } order[] = {
        {true, true, true, false, BackStep::CloseGuide},     {false, true, true, false, BackStep::StopCasting},
        {false, false, true, false, BackStep::HideControls}, {false, false, true, true, BackStep::Exit},
        {false, false, false, false, BackStep::Exit},
    };
    for (const auto& o : order) EXPECT_EQ(backStep(o.guide, o.casting, o.visible, o.error), o.step);
}

TEST(PlayerScreenControls, SeekingFromTheBarKeepsTheControlsAndNeedsALength) {
    PlayerFixture p(film(std::nullopt));
    PlayerControlsState& controls = *p.screen->controls();
    p.engine->show(5'000);
    // The engine has reported no length so far, so the seek is dropped whole and does not even
    // bring up the controls. After the report of 3,600,000 ms, one hour, the same call shows them.
    controls.trigger(actions::Seek, 60);
    EXPECT_FALSE(controls.controlsVisible()) << "a film of no known length sought";
    p.engine->show(5'000, false, false, 3'600'000);
    controls.trigger(actions::Seek, 60);
    EXPECT_TRUE(controls.controlsVisible());
}

TEST(PlayerOverlayRules, OneStateOverlayFollowsThePlaysCourse) {
    using O = StateOverlay;
    // Each row names only the facts that matter and leaves the others at their defaults. Several
    // rows set facts that compete, so they also fix the order: casting beats an error, and an
    // error beats a channel's connecting state.
    const struct {
        const char* what;
        StateOverlayFacts facts;
        O overlay;
    } cases[] = {
        {"casting hides every other", {.casting = true, .error = true}, O::Casting},
        {"an error card", {.error = true, .live = true}, O::Error},
        {"a channel before its picture", {.live = true}, O::Connecting},
        {"a local file before its picture", {.localFile = true}, O::Connecting},
        {"a network film before its picture", {}, O::Preroll},
        {"a network film reopening on the ladder", {.reconnectStep = 2}, O::Connecting},
        {"a film whose picture came but whose playback has not begun",
         {.sawFirstFrame = true, .waiting = true},
         O::Preroll},
        {"a film playing and buffering", {.sawFirstFrame = true, .playbackBegan = true, .waiting = true}, O::Spinner},
        {"a film playing smoothly", {.sawFirstFrame = true, .playbackBegan = true}, O::None},
        {"a channel stalled after its picture", {.sawFirstFrame = true, .live = true, .waiting = true}, O::Spinner},
        {"a channel waiting for its next reconnect",
         {.sawFirstFrame = true, .live = true, .reconnectStep = 1, .reconnectWaiting = true},
         O::Connecting},
        {"a catch-up seek under way", {.sawFirstFrame = true, .catchup = true, .catchupSeeking = true}, O::CatchupSkip},
        {"a catch-up opened at an offset, before its picture",
         {.catchup = true, .catchupBasePositive = true},
         O::CatchupSkip},
        {"a catch-up opened at its start", {.catchup = true}, O::Preroll},
    };
    // Compared as integers, so a failure prints two numbers; the row's text says which case it
    // was.
    for (const auto& c : cases) EXPECT_EQ(int(stateOverlay(c.facts)), int(c.overlay)) << c.what;
}

// Takes the place of the translation function and returns the key in angle brackets, so the checks
// see which text was asked for, whatever the language.
QString key(const QString& k) { return u"<"_s + k + u">"_s; }

// Flattens a button list to its ids in order, with (off) after a disabled one, so that a whole bar
// can be compared as one string.
QStringList ids(const QVariantList& list) {
    QStringList out;
    for (const QVariant& b : list) {
        const QVariantMap m = b.toMap();
        out << m.value(u"id"_s).toString() + (m.value(u"enabled"_s).toBool() ? u""_s : u"(off)"_s);
    }
    return out;
}

TEST(PlayerOverlayRules, TheBottomBarOffersWhatTheItemAllowsAndDisablesWhatNobodyProvides) {
    const QSet<QString> all{actions::PlayPause,       actions::ZapPrev,     actions::ZapNext,
                            actions::ChannelPicker,   actions::Guide,       actions::Settings,
                            actions::ToggleRecording, actions::CycleAspect, actions::MultiView};
    // A missing button and a disabled one are different results. The zap buttons vanish for a lone
    // channel or during a record-now, but at an end of the list they stay and one is off: index 0
    // of 3 disables zapPrev, index 2 disables zapNext. A film without a settings action still
    // shows that button, disabled.
    const struct {
        const char* what;
        BarFacts facts;
        const char* left;
        const char* right;
    } cases[] = {
        {"a live channel first of three",
         {.live = true, .zapCount = 3, .zapIndex = 0, .recordOffered = true, .actions = all},
         "playPause zapPrev(off) zapNext channelPicker guide settings",
         "toggleRecording cycleAspect multiView"},
        {"the last of three on a low-memory device",
         {.live = true, .zapCount = 3, .zapIndex = 2, .lowRam = true, .actions = all},
         "playPause zapPrev zapNext(off) channelPicker guide settings",
         "cycleAspect"},
        {"while a record-now of it runs",
         {.live = true,
          .zapCount = 3,
          .zapIndex = 1,
          .recordNowRuns = true,
          .recordOffered = true,
          .recording = true,
          .actions = all},
         "playPause guide settings",
         "toggleRecording cycleAspect"},
        {"a channel alone in its list",
         {.live = true, .zapCount = 1, .actions = all},
         "playPause guide settings",
         "cycleAspect"},
        {"a film with only play/pause provided",
         {.actions = {actions::PlayPause}},
         "playPause settings(off)",
         "cycleAspect(off)"},
    };
    for (const auto& c : cases) {
        const BarButtons bar = bottomBarButtons(c.facts, &key);
        EXPECT_EQ(ids(bar.left).join(u' '), QString::fromUtf8(c.left)) << c.what;
        EXPECT_EQ(ids(bar.right).join(u' '), QString::fromUtf8(c.right)) << c.what;
    }

    // Joins left and right in that order, so the first tip is the one of play/pause.
    const auto tips = [](const BarFacts& f) {
        const BarButtons bar = bottomBarButtons(f, &key);
        QStringList out;
        for (const QVariant& b : bar.left + bar.right) out << b.toMap().value(u"tip"_s).toString();
        return out;
    };
    EXPECT_EQ(tips({.live = true}).first(), u"<refresh>"_s);
    EXPECT_EQ(tips({.playing = true}).first(), u"<pause>"_s);
    // No actions are passed, so the buttons are disabled, yet each still carries its tip. The
    // aspect tip is put together from two keys, the prefix and the current mode.
    EXPECT_EQ(tips({.playing = false, .aspectKey = u"aspect_fill"_s}),
              (QStringList{u"<play>"_s, u"<audio_and_subtitles>"_s, u"<aspect_prefix>: <aspect_fill>"_s}));
    const BarButtons recording = bottomBarButtons({.live = true, .recordOffered = true, .recording = true}, &key);
    // Recording is first on the right whenever it is offered. While one runs, the same button
    // turns into stop, and its colour is given as a name and not as a colour value.
    const QVariantMap stop = recording.right.first().toMap();
    EXPECT_EQ(stop.value(u"tip"_s).toString(), u"<stop_recording>"_s);
    EXPECT_EQ(stop.value(u"colour"_s).toString(), u"error"_s);
}

} // namespace
