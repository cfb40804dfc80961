/*
 * Exercises the main scaffold's state object without a window: which screen it shows, how tabs are
 * published, how back and exit are decided, when its polls run, and what the bar's texts say. A
 * fixture supplies the state cells, a fake clock, counters for the outside calls and a list of the
 * dialogs asked for. A test sends input through the shell's methods or by writing a cell, then
 * reads the result from the shell, the cells or the counters. Time passes only through the clock's
 * advance(), so timer limits can be tested to the millisecond. Work that continues after a dialog
 * answer or a tab request needs a turn of the event loop, which is why processEvents() comes
 * before those checks.
 */
#include "app/scaffold/MainScaffoldState.h"
#include "app/scaffold/NavClockModel.h"
#include "app/scaffold/ScaffoldTabs.h"
#include "app/scaffold/ScaffoldTestKit.h"
#include "core/i18n/AppStrings.h"
#include "state/app/SignalCells.h"
#include "state/home/LiveHero.h"
#include "state/prefs/CatalogRefresh.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using app::AppLifecycle;
using state::ShellTab;

namespace {

// Both units are in milliseconds, as the fake clock's advance() takes them. Tests at an exact
// limit write the full number instead, such as 1'799'999 for one millisecond short of half an
// hour.
constexpr qint64 kMinute = 60'000;
constexpr qint64 kHour = 3'600'000;

// Builds a result that counts as an available update. Only the version name differs between calls,
// so tests about repeated offers turn on that field alone.
UpdateInfo update(const QString& version) {
    UpdateInfo info;
    info.available = true;
    info.versionName = version;
    info.url = QStringLiteral("https://127.0.0.1/setup.exe");
    return info;
}

// Callers compare this with an earlier reading or with before + 1, so no test depends on the
// number the counter starts from.
int refreshTick(ScaffoldFixture& f) { return f.cells().read(state::catalogueRefreshTickProvider); }

} // namespace

// ---- what the scaffold shows --------------------------------------------------------------------

TEST(ScaffoldShown, NoPlaylistShowsTheAddPlaylistScreenUntilDemoMode) {
    ScaffoldFixture f(/*withPlaylist=*/false);
    EXPECT_TRUE(f.shell->showEmptyState());
    // No playlist is added here: demo mode by itself has to be enough to turn the empty state off.
    f.shell->enterDemoMode();
    EXPECT_TRUE(f.cells().read(state::demoModeProvider));
    EXPECT_FALSE(f.shell->showEmptyState());
}

TEST(ScaffoldShown, TabsShowAfter90sEvenWhenHomeIsNotReady) {
    ScaffoldFixture f(true, /*homeLoading=*/true);
    EXPECT_TRUE(f.shell->showSplash());
    // The two advances add up to exactly 90,000 ms, which pins the limit: at 89,999 the splash
    // must still be there, and one millisecond later it must be gone.
    f.clock->advance(89'999);
    EXPECT_TRUE(f.shell->showSplash());
    f.clock->advance(1);
    EXPECT_FALSE(f.shell->showSplash());
}

TEST(ScaffoldShown, NoSplashOnceHomeWasReadyButLoadingAgainRearmsTheTimer) {
    ScaffoldFixture f(true, /*homeLoading=*/true);
    // Lets the first 90 s run out while Home is still loading, so that the flag is true and its
    // later return to false can be seen.
    f.clock->advance(90'000);
    ASSERT_TRUE(f.shell->splashTimedOut());
    // Ready has to come before the second loading state. Afterwards splashTimedOut() is false
    // again, so the timeout can no longer be what hides the splash; only the memory that Home was
    // ready once can do that.
    f.cells().set(state::homeReadyProvider, state::AsyncValue<bool>::ofData(true));
    f.cells().set(state::homeReadyProvider, state::AsyncValue<bool>::loading(true));
    EXPECT_FALSE(f.shell->splashTimedOut()) << "a return to loading starts the 90 s again";
    EXPECT_FALSE(f.shell->showSplash()) << "Home was ready once: no splash for a reload";
}

// ---- tabs and their publication -----------------------------------------------------------------

TEST(ScaffoldTabs, SelectingPublishesTheTabFlagsAndActivity) {
    ScaffoldFixture f;
    // One row per tab with the four activity flags expected after selecting it. Radio, Hub and
    // Search have no flag of their own, so all four must be false there while the activity text
    // still changes.
    struct Case {
        int tab;
        bool home, live, movies, series;
        const char* activity;
    };
    using Tabs = app::ScaffoldTabs;
    const Case cases[] = {
        {Tabs::Home, true, false, false, false, "Home"},     {Tabs::Live, false, true, false, false, "Live TV"},
        {Tabs::Movies, false, false, true, false, "Movies"}, {Tabs::Series, false, false, false, true, "Series"},
        {Tabs::Radio, false, false, false, false, "Radio"},  {Tabs::Hub, false, false, false, false, "Hub"},
        {Tabs::Search, false, false, false, false, "Search"}};
    // The same shell goes through all the rows, so each step also checks that the previous tab's
    // flag is cleared: moving from Home to Live must turn the Home flag off as well as the Live
    // flag on.
    for (const auto& c : cases) {
        f.shell->selectTab(c.tab);
        EXPECT_EQ(f.shell->currentTab(), c.tab);
        EXPECT_EQ(f.cells().read(state::homeTabActiveProvider), c.home) << c.tab;
        EXPECT_EQ(f.cells().read(state::liveTabActiveProvider), c.live) << c.tab;
        EXPECT_EQ(f.cells().read(state::moviesTabActiveProvider), c.movies) << c.tab;
        EXPECT_EQ(f.cells().read(state::seriesTabActiveProvider), c.series) << c.tab;
        EXPECT_EQ(f.cells().read(state::currentActivityProvider),
                  std::optional<QString>(QString::fromLatin1(c.activity)));
    }
}

TEST(ScaffoldTabs, LiveAndHomeAreActiveOnlyInTheForegroundWithNoPlayerOpen) {
    const std::pair<int, const state::StateProvider<bool>*> tabs[] = {
        {app::ScaffoldTabs::Live, &state::liveTabActiveProvider},
        {app::ScaffoldTabs::Home, &state::homeTabActiveProvider}};
    // Each tab gets its own fixture, because the open player and the last lifecycle state would
    // otherwise carry over into the next round.
    for (const auto& [tab, active] : tabs) {
        ScaffoldFixture f;
        f.shell->selectTab(tab);
        f.shell->onLifecycle(AppLifecycle::Hidden);
        EXPECT_FALSE(f.cells().read(*active)) << tab;
        // Inactive comes straight after Hidden, with no Resumed between them, and must already
        // make the tab active again: losing the input focus does not count as leaving the
        // foreground.
        f.shell->onLifecycle(AppLifecycle::Inactive);
        EXPECT_TRUE(f.cells().read(*active)) << tab;
        // The player is marked open before Resumed is sent, since that call makes the shell work
        // out the flags again. Being in the foreground is then not enough to make the tab active.
        f.seams.player = true;
        f.shell->onLifecycle(AppLifecycle::Resumed);
        EXPECT_FALSE(f.cells().read(*active)) << tab;
    }
}

TEST(ScaffoldTabs, LeavingHomeStopsTheHeroPreview) {
    ScaffoldFixture f;
    f.cells().set(state::heroPreviewSlotProvider, std::optional<QString>(QStringLiteral("p1|42")));
    // Selecting Home first shows that choosing a tab does not in itself empty the slot. The later
    // loss can then be put down to leaving Home.
    f.shell->selectTab(app::ScaffoldTabs::Home);
    EXPECT_TRUE(f.cells().read(state::heroPreviewSlotProvider).has_value());
    f.shell->selectTab(app::ScaffoldTabs::Movies);
    EXPECT_FALSE(f.cells().read(state::heroPreviewSlotProvider).has_value());
}

TEST(ScaffoldTabs, ATabRequestSwitchesAfterTheFrameAndEmptiesTheCell) {
    ScaffoldFixture f;
    // The second round asks for the same tab again. It would fail if a request were ignored for
    // being equal to the last one, which is why the cell has to be emptied after each request.
    for (int round = 0; round < 2; ++round) {
        f.shell->selectTab(app::ScaffoldTabs::Home);
        f.cells().set(state::requestShellTabProvider, std::optional<int>(app::ScaffoldTabs::Hub));
        // The cell is already empty when set() returns, while the switch itself waits for the
        // event loop. A caller therefore can't take the empty cell as a sign that the tab has
        // changed.
        EXPECT_FALSE(f.cells().read(state::requestShellTabProvider).has_value());
        EXPECT_EQ(f.shell->currentTab(), app::ScaffoldTabs::Home) << "not before the frame";
        QCoreApplication::processEvents();
        EXPECT_EQ(f.shell->currentTab(), app::ScaffoldTabs::Hub) << "round " << round;
    }
}

TEST(ScaffoldTabs, GivingTheLineAwayLeavesLiveForHome) {
    ScaffoldFixture f;
    f.shell->selectTab(app::ScaffoldTabs::Movies);
    // The pulse is handled inside bump(), so no event processing is needed before the check. On
    // Movies it must change nothing.
    f.cells().bump(state::yieldedLineToOtherDevicePulseProvider);
    EXPECT_EQ(f.shell->currentTab(), app::ScaffoldTabs::Movies) << "only the Live tab yields";
    f.shell->selectTab(app::ScaffoldTabs::Live);
    f.cells().bump(state::yieldedLineToOtherDevicePulseProvider);
    EXPECT_EQ(f.shell->currentTab(), app::ScaffoldTabs::Home);
}

// ---- back and exit ------------------------------------------------------------------------------

TEST(ScaffoldBack, LiveAsksTheLiveTabFirstThenHomeThenTheExitDialog) {
    ScaffoldFixture f;
    bool liveUsesBack = true;
    int asked = 0;
    // The interceptor captures both locals by reference. Changing liveUsesBack further down
    // therefore changes its answer without installing it again.
    f.cells().set(state::liveBackInterceptorProvider, state::BackInterceptor([&] {
                      ++asked;
                      return liveUsesBack;
                  }));
    f.shell->selectTab(app::ScaffoldTabs::Live);
    f.shell->back();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.shell->currentTab(), app::ScaffoldTabs::Live) << "the Live tab used the back up";
    // From here the interceptor declines, so the same key press falls through to the shell, which
    // goes Home. That step uses the press up, and no dialog may appear yet.
    liveUsesBack = false;
    f.shell->back();
    EXPECT_EQ(f.shell->currentTab(), app::ScaffoldTabs::Home);
    EXPECT_TRUE(f.dialogs.empty());

    f.shell->back();
    ASSERT_EQ(f.dialogs.size(), 1u);
    EXPECT_TRUE(f.dialogs[0].title.isEmpty()) << "the general exit question";
    // An answer is matched to its question by id. The code waiting for it continues only in the
    // event loop, so checking for zero exits before processEvents() would prove nothing.
    f.shell->answerDialog(f.dialogs[0].id, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.seams.exits, 0) << "Stay keeps the app open";

    f.shell->back();
    // Answered questions stay in the fixture's list, so the second question is found at index 1,
    // not 0.
    ASSERT_EQ(f.dialogs.size(), 2u);
    f.shell->answerDialog(f.dialogs[1].id, true);
    QCoreApplication::processEvents();
    // Leaving the app also locks the adult content, and each happens exactly once for one
    // confirmed exit.
    EXPECT_EQ(f.seams.adultLocks, 1);
    EXPECT_EQ(f.seams.exits, 1);
}

// The service asked to close while someone watches: the viewer gets the exit question and decides.
TEST(ScaffoldExit, ARequestedExitQuestionLeavesTheDecisionToTheViewer) {
    ScaffoldFixture f;
    // The request opens the question directly, without a back press, and it is the same untitled
    // dialog that back on Home shows.
    f.cells().bump(state::exitQuestionRequestProvider);
    ASSERT_EQ(f.dialogs.size(), 1u);
    EXPECT_TRUE(f.dialogs[0].title.isEmpty()) << "the general exit question";
    f.shell->answerDialog(f.dialogs[0].id, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.seams.exits, 0) << "Stay keeps the film on";

    // Staying must not use the request up for good: a second bump has to ask again.
    f.cells().bump(state::exitQuestionRequestProvider);
    ASSERT_EQ(f.dialogs.size(), 2u);
    f.shell->answerDialog(f.dialogs[1].id, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.seams.exits, 1);
}

TEST(ScaffoldBack, MoviesGoesBackToHome) {
    ScaffoldFixture f;
    f.shell->selectTab(app::ScaffoldTabs::Movies);
    // One press is enough, and it asks nothing, because the exit question comes only when back is
    // pressed on Home.
    f.shell->back();
    EXPECT_EQ(f.shell->currentTab(), app::ScaffoldTabs::Home);
    EXPECT_TRUE(f.dialogs.empty());
}

TEST(ScaffoldExit, CloseConfirmationWarnsOnlyWhileRecordingsRun) {
    struct Case {
        int running;
        const char* message; // nullptr: no question
    };
    // The expected texts cover three cases: no recording gives no question, one gives a sentence
    // without a number, and two puts the count into the sentence.
    const Case cases[] = {{0, nullptr},
                          {1, "Closing TarvoTV stops the recording. Close anyway?"},
                          {2, "Closing TarvoTV stops 2 recordings. Close anyway?"}};
    for (const auto& c : cases) {
        // Both answers are tried with a fresh fixture, so that the result is shown to follow the
        // viewer's choice. With no recording the two rounds are alike, since nothing is asked.
        for (const bool close : {true, false}) {
            ScaffoldFixture f;
            f.seams.recordings = c.running;
            // Holds the unfinished confirmation. Its answer() stays empty until the question is
            // settled; with nothing recording it holds true at once, which lets the window close.
            Pending pending(f.shell->confirmPcExit());
            if (!c.message) {
                EXPECT_TRUE(f.dialogs.empty());
                EXPECT_EQ(pending.answer(), std::optional<bool>(true));
                continue;
            }
            ASSERT_EQ(f.dialogs.size(), 1u);
            EXPECT_EQ(f.dialogs[0].title, QStringLiteral("Recording in progress"));
            EXPECT_EQ(f.dialogs[0].message, QString::fromLatin1(c.message));
            EXPECT_FALSE(pending.answer().has_value());
            f.shell->answerDialog(f.dialogs[0].id, close);
            QCoreApplication::processEvents();
            EXPECT_EQ(pending.answer(), std::optional<bool>(close));
        }
    }
}

// The close question reads the interface language's table, with the count filled in.
TEST(ScaffoldExit, CloseConfirmationTextsComeFromTheTranslationTable) {
    // Starts from a copy of the English table, so only the three replaced texts differ and every
    // other key can still be found.
    i18n::StringTable table = *i18n::AppStrings::english();
    table.insert(QStringLiteral("recording_in_progress_title"), QStringLiteral("Aufnahme läuft"));
    table.insert(QStringLiteral("close_stops_recording_one"), QStringLiteral("Eine Aufnahme endet."));
    table.insert(QStringLiteral("close_stops_recordings"), QStringLiteral("{n} Aufnahmen enden."));
    i18n::AppStrings::overrideTable(QStringLiteral("en"), table);
    // The count picks the key: 1 reads close_stops_recording_one, while 3 reads
    // close_stops_recordings and puts 3 in place of {n}.
    for (const auto& [running, message] : {std::pair{1, "Eine Aufnahme endet."}, std::pair{3, "3 Aufnahmen enden."}}) {
        ScaffoldFixture f;
        f.seams.recordings = running;
        Pending pending(f.shell->confirmPcExit());
        ASSERT_EQ(f.dialogs.size(), 1u);
        EXPECT_EQ(f.dialogs[0].title, QStringLiteral("Aufnahme läuft"));
        EXPECT_EQ(f.dialogs[0].message, QString::fromUtf8(message));
        f.shell->answerDialog(f.dialogs[0].id, false);
        QCoreApplication::processEvents();
    }
    // The override is set through a static call and does not belong to a fixture. Without this
    // line, later tests in the same process would read the German texts.
    i18n::AppStrings::overrideTable(QStringLiteral("en"), std::nullopt);
}

// ---- polls and lifecycle ------------------------------------------------------------------------

TEST(ScaffoldPolls, FriendsTickComesAMinuteAfterInsertionNotBefore) {
    ScaffoldFixture f;
    // The counters only go up from zero, so a sum of zero proves that none of the three calls was
    // made at insertion.
    EXPECT_EQ(f.hooks.shares + f.hooks.reminders + f.hooks.armed, 0);
    // One friends tick does all three jobs: it fetches the shares, checks the reminders and arms
    // the recording-soon notice.
    f.clock->advance(kMinute);
    EXPECT_EQ(f.hooks.shares, 1);
    EXPECT_EQ(f.hooks.reminders, 1);
    EXPECT_EQ(f.hooks.armed, 1);
    f.clock->advance(kMinute);
    EXPECT_EQ(f.hooks.reminders, 2);
}

TEST(ScaffoldPolls, CataloguePollBumpsTheRefreshTick) {
    ScaffoldFixture f;
    const int before = refreshTick(f);
    // The catalogue poll has a period of 30 minutes, or 1,800,000 ms. This stops one millisecond
    // short of it.
    f.clock->advance(1'799'999);
    EXPECT_EQ(refreshTick(f), before);
    f.clock->advance(1);
    EXPECT_EQ(refreshTick(f), before + 1);
}

TEST(ScaffoldPolls, InactiveKeepsTimersAndHiddenStopsThem) {
    // Inactive is the one state here that keeps the polls; the other three must all suspend them.
    struct Case {
        AppLifecycle state;
        bool keeps;
    };
    const Case cases[] = {{AppLifecycle::Inactive, true},
                          {AppLifecycle::Hidden, false},
                          {AppLifecycle::Paused, false},
                          {AppLifecycle::Detached, false}};
    for (const auto& c : cases) {
        ScaffoldFixture f;
        f.shell->onLifecycle(c.state);
        EXPECT_EQ(f.shell->polls().suspended(), !c.keeps);
        EXPECT_EQ(f.shell->polls().friendsPollRunning(), c.keeps);
        EXPECT_EQ(f.shell->polls().cataloguePollRunning(), c.keeps);
        EXPECT_EQ(f.shell->polls().updatePollRunning(), c.keeps);
        EXPECT_EQ(f.hooks.cancelled, c.keeps ? 0 : 1) << "the recording-soon notice stops too";
        // Read after the lifecycle change, so that only what happens during the next two hours is
        // counted. That span holds 120 friends ticks and four catalogue periods, enough for any
        // timer left running to show itself.
        const int tick = refreshTick(f);
        f.clock->advance(2 * kHour);
        EXPECT_EQ(f.hooks.reminders > 0, c.keeps);
        EXPECT_EQ(refreshTick(f) > tick, c.keeps);
        // The adult lock belongs to Detached alone; merely hiding or pausing the app must not lock
        // it.
        EXPECT_EQ(f.seams.adultLocks, c.state == AppLifecycle::Detached ? 1 : 0);
    }
}

TEST(ScaffoldPolls, ResumeRefetchesChecksRemindersAndBumpsTheTick) {
    ScaffoldFixture f;
    f.shell->onLifecycle(AppLifecycle::Hidden);
    const int tick = refreshTick(f);
    // Ten friends ticks would fall in this span. The counts of 1 after the resume show that they
    // neither ran while hidden nor are made up for afterwards.
    f.clock->advance(10 * kMinute);
    f.shell->onLifecycle(AppLifecycle::Resumed);
    EXPECT_FALSE(f.shell->polls().suspended());
    EXPECT_EQ(f.hooks.shares, 1);
    EXPECT_EQ(f.hooks.reminders, 1) << "at once";
    EXPECT_EQ(f.hooks.armed, 0) << "the next friends tick arms the recording-soon notice";
    EXPECT_EQ(f.hooks.resumes, 1);
    EXPECT_EQ(refreshTick(f), tick + 1);
    // The friends timer starts afresh at the resume, so its next tick comes a full minute later
    // and brings the reminders to 2.
    f.clock->advance(kMinute);
    EXPECT_EQ(f.hooks.reminders, 2);
    EXPECT_EQ(f.hooks.armed, 1);

    // Shares stand at 2 already, one from the resume and one from the tick after it. A Resumed
    // with no suspension before it must leave them there.
    f.shell->onLifecycle(AppLifecycle::Resumed);
    EXPECT_EQ(f.hooks.shares, 2) << "resumed again without a suspension re-polls nothing";
}

TEST(ScaffoldPolls, TheFirstUpdateCheckRunsAtInsertionOncePerRun) {
    ScaffoldFixture f;
    EXPECT_EQ(f.hooks.rechecks, 0) << "not inside the insertion itself";
    // Advancing by zero runs what is already due, which shows that the first check is queued at
    // insertion and not delayed.
    f.clock->advance(0);
    EXPECT_EQ(f.hooks.rechecks, 1);
    // Destroys the shell but keeps the cells, so the new one starts in the same container. Having
    // made the first check must therefore be remembered outside the shell, or the count would rise
    // to 2.
    f.shell.reset();
    app::MainScaffoldState again(&f.cells(), nullptr);
    again.mount();
    f.clock->advance(kMinute);
    EXPECT_EQ(f.hooks.rechecks, 1) << "a scaffold built again leaves the check to its polls";
}

// A restart of the app root brings a new container: the new run checks and offers afresh.
TEST(ScaffoldPolls, ANewContainerChecksAndOffersAfresh) {
    {
        // The inner block ends the first run, container included, before the second fixture is
        // built.
        ScaffoldFixture first;
        first.clock->advance(0);
        ASSERT_EQ(first.hooks.rechecks, 1);
        app::ScaffoldHooks::deliverUpdateCheck(update(QStringLiteral("2.0")));
        first.clock->advance(3'000);
        ASSERT_EQ(first.hooks.offered.size(), 1u);
    }
    ScaffoldFixture restarted;
    restarted.clock->advance(0);
    EXPECT_EQ(restarted.hooks.rechecks, 1) << "the new run's first check";
    // Delivers the same version name on purpose. If the list of offered versions outlived the
    // container, nothing would be offered here.
    app::ScaffoldHooks::deliverUpdateCheck(update(QStringLiteral("2.0")));
    restarted.clock->advance(3'000);
    EXPECT_EQ(restarted.hooks.offered.size(), 1u) << "a version offered in the last run is offered again";
}

TEST(ScaffoldPolls, UpdateRecheckRunsOnlyWhenTheLastResultIsTwoHoursOld) {
    ScaffoldFixture f;
    // Puts the result 100 s out of step with the two-hour poll. The first poll, 7,200 s after
    // insertion, then finds a result 7,100 s old, just too fresh for a new check.
    f.clock->advance(100'000);
    ASSERT_EQ(f.hooks.rechecks, 1) << "the check of the insertion";
    app::ScaffoldHooks::deliverUpdateCheck(UpdateInfo::none());
    f.clock->advance(7'100'000); // the first poll, 7,100 s after the result
    EXPECT_EQ(f.hooks.rechecks, 1);
    f.clock->advance(7'200'000); // the second, 14,300 s after it
    EXPECT_EQ(f.hooks.rechecks, 2);
    // Sets the age back to zero, so the hours that follow are counted from this moment.
    app::ScaffoldHooks::deliverUpdateCheck(UpdateInfo::none());

    f.shell->onLifecycle(AppLifecycle::Hidden);
    f.clock->advance(kHour);
    f.shell->onLifecycle(AppLifecycle::Resumed);
    EXPECT_EQ(f.hooks.rechecks, 2) << "back after one hour: no new check";
    f.shell->onLifecycle(AppLifecycle::Hidden);
    // The result's age counts, not the length of this absence: 3,600 s plus 3,660 s makes 7,260 s,
    // past the limit of 7,200 s, although neither absence alone reaches it.
    f.clock->advance(kHour + kMinute);
    f.shell->onLifecycle(AppLifecycle::Resumed);
    EXPECT_EQ(f.hooks.rechecks, 3) << "back after more than two hours: checked again";
}

TEST(ScaffoldPolls, AVersionIsOfferedOnceThreeSecondsAfterItWasFirstSeen) {
    ScaffoldFixture f;
    app::ScaffoldHooks::deliverUpdateCheck(update(QStringLiteral("2.0")));
    f.clock->advance(2'999);
    EXPECT_TRUE(f.hooks.offered.empty());
    f.clock->advance(1);
    ASSERT_EQ(f.hooks.offered.size(), 1u);
    EXPECT_EQ(f.hooks.offered[0].versionName, QStringLiteral("2.0"));
    app::ScaffoldHooks::deliverUpdateCheck(update(QStringLiteral("2.0")));
    // Waits well beyond the three-second delay, so an offer that was merely late would be caught
    // too.
    f.clock->advance(10'000);
    EXPECT_EQ(f.hooks.offered.size(), 1u) << "the same version again";
    app::ScaffoldHooks::deliverUpdateCheck(update(QStringLiteral("2.1")));
    f.clock->advance(3'000);
    EXPECT_EQ(f.hooks.offered.size(), 2u);
}

TEST(ScaffoldPolls, RemovalStopsEveryPollAndAPendingOffer) {
    ScaffoldFixture f;
    // Starts the three-second wait for an offer, so that there is something pending when the
    // scaffold is removed.
    app::ScaffoldHooks::deliverUpdateCheck(update(QStringLiteral("3.0")));
    f.shell->unmount();
    // Three hours is longer than the friends, catalogue and update periods. The zero rechecks also
    // show that the first check, queued at insertion, is dropped.
    f.clock->advance(3 * kHour);
    EXPECT_TRUE(f.hooks.offered.empty());
    EXPECT_EQ(f.hooks.reminders, 0);
    EXPECT_EQ(f.hooks.rechecks, 0);
}

// ---- bar texts ----------------------------------------------------------------------------------

TEST(ScaffoldBar, SettingsBadgeText) {
    // A count of zero gives an empty text, not "0". Single digits appear as they are, and 12 is
    // cut to "9+" so that the badge stays short.
    EXPECT_EQ(app::MainScaffoldState::badgeText(0), QString());
    EXPECT_EQ(app::MainScaffoldState::badgeText(3), QStringLiteral("3"));
    EXPECT_EQ(app::MainScaffoldState::badgeText(9), QStringLiteral("9"));
    EXPECT_EQ(app::MainScaffoldState::badgeText(12), QStringLiteral("9+"));
}

TEST(ScaffoldBar, ClockTimeAndDate) {
    EXPECT_EQ(app::NavClockModel::formatTime(QTime(14, 5), true), QStringLiteral("14:05"));
    // The second argument selects the 24-hour form. Without it 14 becomes 2 PM, and the hour after
    // midnight is written as 12 AM, not 0.
    EXPECT_EQ(app::NavClockModel::formatTime(QTime(14, 5), false), QStringLiteral("2:05 PM"));
    EXPECT_EQ(app::NavClockModel::formatTime(QTime(0, 30), false), QStringLiteral("12:30 AM"));
    const QDate monday(2026, 12, 14);
    // The flag lengthens only the weekday; the month stays short in both forms.
    EXPECT_EQ(app::NavClockModel::formatDate(monday, false), QStringLiteral("Mon, 14 Dec"));
    EXPECT_EQ(app::NavClockModel::formatDate(monday, true), QStringLiteral("Monday, 14 Dec"));
}

TEST(ScaffoldBar, ClockRedrawsOnTheTenSecondTickNotAtOnce) {
    ScopedFakeClock clock;
    // Only the seconds are replaced, with 59. Two seconds later the minute has changed, but the
    // ten-second tick is still eight seconds away.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(clock->nowMs()).toLocalTime();
    // Just before a minute change.
    clock->setNowMs(QDateTime(start.date(), QTime(start.time().hour(), start.time().minute(), 59)).toMSecsSinceEpoch());
    app::NavClockModel model;
    model.setScreenWidth(1280);
    const QString before = model.timeText();
    clock->advance(2'000);
    EXPECT_EQ(model.timeText(), before) << "the minute changed, the clock waits for its tick";
    // 2,000 ms and 8,000 ms make the full ten seconds, so the tick comes now and the new minute
    // appears.
    clock->advance(8'000);
    EXPECT_NE(model.timeText(), before);
    EXPECT_TRUE(model.dateText().contains(QStringLiteral(", "))) << model.dateText().toStdString();
}
