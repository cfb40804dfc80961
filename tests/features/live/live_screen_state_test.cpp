/*
 * Drives LiveScreenState over a container with a fake catalogue, recents list, recordings restore
 * and playlist login, and checks the mode, selection, highlighted channel and preview it ends up
 * with. A typical test opens a screen, publishes recents and lets the event loop turn, because the
 * screen lands on the recent list only once recents and restored recordings are both there. Other
 * tests also replace the line, the player or the catch-up opener and follow a tap from the line
 * question to the preview and on to full screen. Test and screen share the container, so a cell
 * set by one is seen by the other.
 */
#include "features/live/LivePreviewActions.h"
#include "features/live/LiveScreenState.h"
#include "widgets/video/LivePreviewPlayer.h"

#include "state/CatalogueTestUtil.h"
#include "state/FakePlaylistAccess.h"
#include "state/app/RepositoryCells.h"
#include "state/groups/MediaGroupCells.h"
#include "state/guide/ChannelPageSeams.h"
#include "state/live/LiveListSeams.h"
#include "state/live/LiveSignals.h"
#include "state/live/RecentChannelCells.h"
#include "state/playback/OpenPlayer.h"
#include "state/recordings/RecordingCells.h"
#include "state/shell/ShellCells.h"
#include "support/Async.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using tarvo::LiveChannel;
using tarvo::test::CatalogueFixture;
using tarvo::test::waitUntil;
using tarvo::ui::LiveDevice;
using tarvo::ui::LiveScreenState;
namespace state = tarvo::state;

namespace {

using RecentValue = state::AsyncValue<QList<LiveChannel>>;
// Starts as loading, so a freshly opened screen has no recents to land on until a test publishes
// them with setRecents.
const state::StateProvider<RecentValue> testRecents{"testRecents", [](state::Ref&) { return RecentValue::loading(); }};
// Starts with loaded but empty data, unlike testRecents; a test that wants it must route
// favouriteChannelsProvider to it before opening the screen.
const state::StateProvider<RecentValue> testFavourites{"testFavourites",
                                                       [](state::Ref&) { return RecentValue::ofData({}); }};

// Recordings re-adopted when the test says so.
struct RestoreGate {
    // While this is false the fake restore keeps polling every 5 ms and does not finish.
    bool open{true};
    // Looked at after the wait for open, so a restore can be held first and fail afterwards.
    bool fail{false};
};

// A profile with playlist p1, categories c1 and c2 and channels 1 and 2. The constructor puts its
// overrides in before a screen exists; a test that needs other seams adds them before open().
struct LiveFixture : CatalogueFixture {
    // Shared with the restore override, which holds its own copy of the pointer, so a test can
    // flip the flags after the container has taken the override.
    std::shared_ptr<RestoreGate> gate = std::make_shared<RestoreGate>();
    std::shared_ptr<tarvo::test::FakePlaylistAccess> access = std::make_shared<tarvo::test::FakePlaylistAccess>();

    LiveFixture() {
        auto& c = fx.container;
        access->logins.insert(QStringLiteral("p1"), tarvo::XtreamConfig{QStringLiteral("http://127.0.0.1:9"),
                                                                        QStringLiteral("p"), QStringLiteral("u")});
        // The lambda's copy of the pointer keeps the fake access alive as long as the container
        // holds the override.
        c.overrideWith(state::playlistAccessProvider,
                       [a = access](state::Ref&) { return std::shared_ptr<state::PlaylistAccess>(a); });
        // Watches the test cell instead of returning a fixed list, so that a later setRecents
        // reaches a screen that is already open.
        c.overrideWith(state::ownRecentlyWatchedChannelsProvider,
                       [](state::Ref& ref) { return ref.watch(testRecents); });
        c.overrideWith(state::restoreActiveRecordingProvider, [g = gate](state::Ref&) -> state::RestoreActiveRecording {
            // A coroutine lambda reads its captures from the closure, not from the coroutine
            // frame, so the closure holding g has to stay alive while a restore is still polling.
            return [g](bool) -> QCoro::Task<> {
                while (!g->open) co_await tarvo::sleepFor(5);
                if (g->fail) throw std::runtime_error("recorder gone");
            };
        });
        repo->live = {tarvo::Category(QStringLiteral("c1"), QStringLiteral("News")),
                      tarvo::Category(QStringLiteral("c2"), QStringLiteral("Sport"))};
        repo->channels = {channel("1", "One"), channel("2", "Two")};
        setProfile(false);
        fx.setPlaylists({tarvo::test::playlistRow(QStringLiteral("p1"), true, QStringLiteral("http://127.0.0.1:9"))});
    }

    // The groups watch opens on the database worker; the process must not end while it does.
    ~LiveFixture() {
        EXPECT_TRUE(waitUntil(
            [&] { return !fx.container.read(state::mediaGroupsProvider, QStringLiteral("channel")).isLoading(); }));
    }

    static LiveChannel channel(const char* id, const char* name) {
        return LiveChannel(QString::fromLatin1(id), QString::fromLatin1(name));
    }

    // The screen keeps the address of the fixture's container and must be destroyed before the
    // fixture. Declaring it after the fixture, as the tests do, gives that order.
    std::unique_ptr<LiveScreenState> open(LiveDevice device = {}) {
        auto s = std::make_unique<LiveScreenState>(&fx.container, device);
        settle();
        return s;
    }
    // An empty list counts as loaded: the landing then ends with nothing selected. Tests that are
    // not about the landing pass {} here to get it out of the way before they choose a list
    // themselves.
    void setRecents(QList<LiveChannel> list) {
        fx.container.set(testRecents, RecentValue::ofData(std::move(list)));
        settle();
    }
    void setActive(bool on) {
        fx.container.set(state::liveTabActiveProvider, on);
        settle();
    }
    // Lets the queued frame steps and short waits run.
    static void settle() {
        // Up to 20 rounds of at most 5 ms, but processEvents returns early when nothing is
        // pending, so this promises no elapsed time. Results that depend on timers or the database
        // worker need waitUntil.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

// The line is held by a recording until the test frees it; the player closes at once.
struct ScreenLine : state::LineSeam {
    state::LineAnswer answer;
    // Taking over the line is agreed at once, which leaves the answer of askLine as the only thing
    // that can hold a tap back.
    QCoro::Task<bool> confirmTakeOverLine(QString, std::optional<state::PendingLineCheck>) override { co_return true; }
    QCoro::Task<state::LineAnswer> askLine(std::optional<QString>, QString, std::optional<QString>) override {
        // Read at the time of the call, so a test can replace answer between two taps and the
        // second tap sees the new one.
        state::LineAnswer copy = answer;
        co_return copy;
    }
};
// Returns no playable, so the screen has no zapped-to channel to follow and comes back to the one
// it opened.
struct ScreenPresenter : state::PlayerPresenter {
    int pushes{0};
    QCoro::Task<std::optional<tarvo::playback::Playable>> pushPlayer(state::PlayerRoute) override {
        ++pushes;
        co_return std::nullopt;
    }
};

} // namespace

// With empty recents the landing ends without a selection, even with auto-preview on. With recents
// it selects the recent list and highlights the first channel, and the setting decides only
// whether that channel also plays.
TEST(LiveScreenState, RecentLandingEndsAsDecidedByTheListAndTheAutoPreviewSetting) {
    struct Case {
        const char* name;
        QList<LiveChannel> recents;
        bool autoPreview;
        QString selection;
        QString highlighted;
        bool plays;
    };
    const Case cases[] = {
        {"empty recents", {}, true, QString(), QString(), false},
        {"auto-preview off",
         {LiveFixture::channel("2", "Two")},
         false,
         QStringLiteral("__recent__"),
         LiveFixture::channel("2", "Two").identity(),
         false},
        {"auto-preview on",
         {LiveFixture::channel("2", "Two")},
         true,
         QStringLiteral("__recent__"),
         LiveFixture::channel("2", "Two").identity(),
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LiveFixture f;
        // Set before the screen opens, so that the landing finds the case's value and not the
        // default.
        f.fx.prefs->setValue(QStringLiteral("live_auto_preview"), k.autoPreview);
        auto s = f.open();
        f.setRecents(k.recents);
        // True for empty recents as well: landed means that the decision was made, not that a
        // channel was chosen.
        EXPECT_TRUE(s->recentLanded());
        EXPECT_EQ(s->mode(), LiveScreenState::AllChannels);
        EXPECT_EQ(s->selectedIdText(), k.selection);
        EXPECT_EQ(s->highlightedIdText(), k.highlighted);
        // The preview starts asynchronously and has to be waited for. The opposite check relies on
        // the settling already done in setRecents.
        if (k.plays) EXPECT_TRUE(waitUntil([&] { return s->previewing(); }));
        else EXPECT_FALSE(s->previewing());
    }
}

// Two rules: recents alone are not enough while the restore is pending, and a choice made by the
// user in the meantime cancels the landing.
TEST(LiveScreenState, TheLandingWaitsForRecordingsAndYieldsToTheUser) {
    LiveFixture f;
    f.gate->open = false;
    auto s = f.open();
    f.setRecents({LiveFixture::channel("1", "One")});
    // Recordings not yet re-adopted: no landing, even with recents known.
    EXPECT_FALSE(s->recentLanded());
    EXPECT_TRUE(s->selectedIdText().isEmpty());

    // Chosen while the landing is still pending. Once the gate opens, a landing that ignored this
    // would replace c2 with the recent list and highlight channel 1.
    s->selectCategory(QStringLiteral("c2"), QStringLiteral("Sport"));
    f.gate->open = true;
    // The restore completes within a few polls; the landing then stays away.
    for (int i = 0; i < 10; ++i) LiveFixture::settle();
    EXPECT_EQ(s->selectedIdText(), QStringLiteral("c2"));
    EXPECT_TRUE(s->highlightedIdText().isEmpty());
}

// The restore throws instead of finishing. Known recents must then change nothing, since the
// screen can't tell which channels are still being recorded.
TEST(LiveScreenState, AFailedRecordingsRestoreNeverLandsOnRecents) {
    LiveFixture f;
    f.gate->fail = true;
    auto s = f.open();
    f.setRecents({LiveFixture::channel("1", "One")});
    EXPECT_FALSE(s->recentLanded());
    EXPECT_TRUE(s->selectedIdText().isEmpty());
}

// A tab that is shown again normally starts afresh. The exception is a return from a page that the
// tab itself pushed, which selecting the guide mode announces through returningFromRoute.
TEST(LiveScreenState, ReactivationResetsUnlessTheTabComesBackFromARoute) {
    LiveFixture f;
    f.fx.prefs->setValue(QStringLiteral("live_auto_preview"), false);
    f.setActive(true);
    auto s = f.open();
    // Ends the first landing without a selection, so that the recent list seen at the end can only
    // come from the second landing.
    f.setRecents({});
    s->selectMode(LiveScreenState::Recordings);
    s->selectCategory(QStringLiteral("c1"), QStringLiteral("News"));
    s->selectMode(LiveScreenState::Reminders);
    ASSERT_EQ(s->mode(), LiveScreenState::Reminders);

    // A pushed page (the player, the guide) keeps mode and selection.
    s->selectMode(LiveScreenState::Guide);
    // Hiding and showing the tab uses up the mark left by the guide. It has to be gone afterwards,
    // or the next plain return would wrongly keep the reminders as well.
    f.setActive(false);
    f.setActive(true);
    EXPECT_EQ(s->mode(), LiveScreenState::Reminders);
    EXPECT_FALSE(s->returningFromRoute());

    // Shown again without a route: back to all channels, and the landing runs again.
    f.setActive(false);
    // Published while the tab is hidden; the landing that runs on reactivation picks this list up
    // and selects the recent list.
    f.setRecents({LiveFixture::channel("1", "One")});
    f.setActive(true);
    EXPECT_EQ(s->mode(), LiveScreenState::AllChannels);
    EXPECT_EQ(s->selectedIdText(), QStringLiteral("__recent__"));
}

// The mode goes from shared to all channels through the category, back to shared, then to all
// channels. A false result from handleShellBack means the screen had nothing to undo and the shell
// may act on Back itself.
TEST(LiveScreenState, ACategoryFromAnotherModeShowsAllChannelsAndBackReturnsToThatMode) {
    LiveFixture f;
    auto s = f.open();
    f.setRecents({});
    // Entering this mode on a wide screen selects its list by itself, so the selection changes
    // without selectCategory.
    s->selectMode(LiveScreenState::SharedWithMe);
    LiveFixture::settle();
    EXPECT_EQ(s->selectedIdText(), QStringLiteral("__shared_with_me__")); // the wide body's own list

    s->selectCategory(QStringLiteral("c2"), QStringLiteral("Sport"));
    EXPECT_EQ(s->mode(), LiveScreenState::AllChannels);
    EXPECT_EQ(s->railLabel(), QStringLiteral("Sport"));

    EXPECT_TRUE(s->handleShellBack());
    EXPECT_EQ(s->mode(), LiveScreenState::SharedWithMe);
    EXPECT_EQ(s->selectedIdText(), QStringLiteral("c2")); // Back leaves the selection alone
    // One step of memory: the next Back ends in all channels, the third leaves the tab.
    EXPECT_TRUE(s->handleShellBack());
    EXPECT_EQ(s->mode(), LiveScreenState::AllChannels);
    EXPECT_FALSE(s->handleShellBack());

    // All channels reached by its button keeps Back for the shell, selection or not.
    s->selectMode(LiveScreenState::Recordings);
    s->selectMode(LiveScreenState::AllChannels);
    s->selectCategory(QStringLiteral("c1"), QStringLiteral("News"));
    EXPECT_FALSE(s->handleShellBack());
}

// Entering reminders replaces the pane's selection c2 with the reminders list. Back has to restore
// both the id and its label, because the rail shows the label.
TEST(LiveScreenState, BackFromRemindersGivesThePanesTheirEarlierListAgain) {
    LiveFixture f;
    auto s = f.open();
    f.setRecents({});
    s->selectCategory(QStringLiteral("c2"), QStringLiteral("Sport"));
    s->selectMode(LiveScreenState::Reminders);
    LiveFixture::settle();
    ASSERT_EQ(s->selectedIdText(), QStringLiteral("__reminders__"));
    EXPECT_TRUE(s->handleShellBack());
    EXPECT_EQ(s->mode(), LiveScreenState::AllChannels);
    EXPECT_EQ(s->selectedIdText(), QStringLiteral("c2"));
    EXPECT_EQ(s->railLabel(), QStringLiteral("Sport"));

    // A list chosen while in reminders stays after Back.
    s->selectMode(LiveScreenState::Reminders);
    LiveFixture::settle();
    s->selectCategory(QStringLiteral("__reminders__"), QStringLiteral("reminders"));
    // This choice moves the screen to all channels, so Back leads to reminders again. The
    // selection remembered on entering them was c2 and must not overwrite c1.
    s->selectCategory(QStringLiteral("c1"), QStringLiteral("News"));
    EXPECT_TRUE(s->handleShellBack());
    EXPECT_EQ(s->mode(), LiveScreenState::Reminders);
    EXPECT_EQ(s->selectedIdText(), QStringLiteral("c1"));
}

// Selecting the current mode again is a reset for all channels and does nothing for recordings,
// while the guide is a page to open and not a mode to stay in.
TEST(LiveScreenState, ModeRequestsThatAreAlreadyCurrent) {
    LiveFixture f;
    auto s = f.open();
    f.setRecents({});
    s->selectCategory(QStringLiteral("c1"), QStringLiteral("News"));
    // All channels again clears the category; another current mode changes nothing.
    s->selectMode(LiveScreenState::AllChannels);
    EXPECT_TRUE(s->selectedIdText().isEmpty());
    s->selectMode(LiveScreenState::Recordings);
    s->selectMode(LiveScreenState::Recordings);
    // If the repeated request were recorded, the previous mode would become Recordings itself and
    // Back would lead to the mode already shown.
    EXPECT_EQ(s->previousMode(), LiveScreenState::AllChannels);
    // The guide never becomes the mode.
    s->selectMode(LiveScreenState::Guide);
    EXPECT_EQ(s->mode(), LiveScreenState::Recordings);
    EXPECT_TRUE(s->returningFromRoute());
}

// The selection is tied to the group's id and not to its name, so a rename keeps it and changes
// only the label, while a deletion leaves nothing to show and falls back to all channels.
TEST(LiveScreenState, ADeletedGroupClearsTheSelectionAndARenameUpdatesItsLabel) {
    LiveFixture f;
    auto s = f.open();
    f.setRecents({});
    auto groups = f.fx.container.read(state::mediaGroupsRepositoryProvider);
    QString id;
    // The closure is a temporary that lives until the end of this statement, and await returns
    // only when the task is done, so the captured references stay valid while the coroutine runs.
    tarvo::test::await([&]() -> QCoro::Task<> {
        auto creating = groups->createGroup(QStringLiteral("channel"), QStringLiteral("Kids"));
        id = co_await std::move(creating);
    }());
    s->selectCategory(state::groupSelId(id), QStringLiteral("Kids"));

    tarvo::test::await([&]() -> QCoro::Task<> {
        auto renaming = groups->rename(id, QStringLiteral("Family"));
        co_await std::move(renaming);
    }());
    // The new name reaches the screen through the groups it watches, some time after rename has
    // returned, so it has to be waited for.
    EXPECT_TRUE(waitUntil([&] { return s->selectedLabel() == u"Family"; }));
    EXPECT_EQ(s->selectedIdText(), state::groupSelId(id));

    tarvo::test::await([&]() -> QCoro::Task<> {
        auto deleting = groups->deleteGroup(id);
        co_await std::move(deleting);
    }());
    // An empty id stands for all channels, which is why the label ends as "All".
    EXPECT_TRUE(waitUntil([&] { return s->selectedIdText().isEmpty(); }));
    EXPECT_EQ(s->selectedLabel(), QStringLiteral("All"));
}

// The first case passes over "UK Radio" and opens on n. In the second both categories are radio,
// and the first one, r1, is taken rather than leaving the screen without a list.
TEST(LiveScreenState, LowMemoryDeviceOpensOnTheFirstCategoryThatIsNotRadio) {
    struct Case {
        const char* name;
        QList<tarvo::Category> categories;
        QString expected;
    };
    const Case cases[] = {
        {"radio first",
         {tarvo::Category(QStringLiteral("r"), QStringLiteral("UK Radio")),
          tarvo::Category(QStringLiteral("n"), QStringLiteral("News"))},
         QStringLiteral("n")},
        {"only radio",
         {tarvo::Category(QStringLiteral("r1"), QStringLiteral("RADIO 1")),
          tarvo::Category(QStringLiteral("r2"), QStringLiteral("radio 2"))},
         QStringLiteral("r1")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LiveFixture f;
        // Replaces the fixture's categories before the screen opens and reads them.
        f.repo->live = k.categories;
        auto s = f.open(LiveDevice{false, true});
        // With no recents to land on, a selection that appears afterwards is the choice of
        // category.
        f.setRecents({});
        EXPECT_TRUE(waitUntil([&] {
            LiveFixture::settle();
            return !s->selectedIdText().isEmpty();
        }));
        EXPECT_EQ(s->selectedIdText(), k.expected);
    }
}

// The container has one slot for the Back handler and each new screen takes it over. A screen must
// clear the slot on its way out only if the handler there is still its own.
TEST(LiveScreenState, TheBackSlotHoldsTheNewestScreensHandler) {
    LiveFixture f;
    auto first = f.open();
    auto second = f.open();
    second->selectMode(LiveScreenState::Reminders);
    first.reset(); // an older screen going away leaves the newer one's handler
    const auto held = f.fx.container.read(state::liveBackInterceptorProvider);
    ASSERT_TRUE(bool(held));
    // Calling the held handler moves the second screen from reminders to all channels, which shows
    // whose handler it is.
    EXPECT_TRUE(held());
    EXPECT_EQ(second->mode(), LiveScreenState::AllChannels);
    second.reset();
    // A handler left behind would call into a destroyed screen on the next Back.
    EXPECT_FALSE(bool(f.fx.container.read(state::liveBackInterceptorProvider)));
}

// A refused line turns the tap into a question that the view shows and answers through
// answerConfirm. With the line free, the first tap previews and the second opens the player.
TEST(LiveScreenState, ATapAsksThroughTheViewWhenARecordingHoldsTheLineAndASecondTapPlays) {
    LiveFixture f;
    f.fx.prefs->setValue(QStringLiteral("live_auto_preview"), false);
    ScreenLine line;
    ScreenPresenter presenter;
    line.answer.allowed = false;
    // One use of playlist p1 by a recording titled "Film"; the title has to turn up in the
    // question.
    line.answer.uses = {state::LineUse{QStringLiteral("p1"), state::LineUser::Recording, QStringLiteral("Film")}};
    f.fx.container.overrideValue(state::lineSeamProvider, static_cast<state::LineSeam*>(&line));
    f.fx.container.overrideValue(state::playerPresenterProvider, static_cast<state::PlayerPresenter*>(&presenter));
    auto s = f.open();
    QSignalSpy asked(s.get(), &LiveScreenState::confirmRequested);
    const QList<LiveChannel> list{LiveFixture::channel("1", "One"), LiveFixture::channel("2", "Two")};

    s->tapChannel(list, 1);
    f.settle();
    ASSERT_EQ(asked.size(), 1);
    // The second argument of the signal is the message, which must end with the title of the
    // recording that would be stopped.
    EXPECT_TRUE(asked.first().at(1).toString().endsWith(QStringLiteral(" \"Film\".")));
    s->answerConfirm(false);
    f.settle();
    // Declining drops the tap as a whole: the row is not even marked as chosen.
    EXPECT_TRUE(s->highlightedIdText().isEmpty());

    // A default answer allows the line, so the same tap now goes through without a question.
    line.answer = {};
    s->tapChannel(list, 1);
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return s->previewing(); }));
    EXPECT_EQ(s->highlightedIdText(), list[1].identity());
    // The first tap must only preview; the player belongs to the second tap on the same row.
    EXPECT_EQ(presenter.pushes, 0);
    s->tapChannel(list, 1);
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return presenter.pushes == 1; }));
    EXPECT_TRUE(tarvo::test::waitUntil([&] { return s->previewing(); })); // previewed again after the player
}

// The scaffold makes the tab inactive while the player covers it; the channel is selected again
// before the tab is shown, and its preview starts when it is.
TEST(LiveScreenState, BackFromFullScreenThePreviewStartsWhenTheTabIsShownAgain) {
    LiveFixture f;
    f.fx.prefs->setValue(QStringLiteral("live_auto_preview"), false);
    ScreenLine line;
    // Hides the tab and returns at once, so when the player has closed the tab is still inactive
    // and the screen has to pick the channel again while hidden.
    struct CoveringPresenter : state::PlayerPresenter {
        state::Container* container{nullptr};
        QCoro::Task<std::optional<tarvo::playback::Playable>> pushPlayer(state::PlayerRoute) override {
            container->set(state::liveTabActiveProvider, false);
            co_return std::nullopt;
        }
    } presenter;
    presenter.container = &f.fx.container;
    f.fx.container.overrideValue(state::lineSeamProvider, static_cast<state::LineSeam*>(&line));
    f.fx.container.overrideValue(state::playerPresenterProvider, static_cast<state::PlayerPresenter*>(&presenter));
    f.setActive(true);
    auto s = f.open();
    f.setRecents({});
    const QList<LiveChannel> list{LiveFixture::channel("1", "One"), LiveFixture::channel("2", "Two")};
    s->tapChannel(list, 0);
    ASSERT_TRUE(waitUntil([&] { return s->preview() != nullptr; }));
    s->tapChannel(list, 0);
    // The first condition shows that the player was opened, the second that the channel has been
    // selected again since then.
    ASSERT_TRUE(waitUntil([&] { return !f.fx.container.read(state::liveTabActiveProvider) && s->previewing(); }));
    // previewing() reports the chosen channel's preview, while preview() is the player itself,
    // which exists only while the tab is shown.
    EXPECT_EQ(s->preview(), nullptr) << "no preview while the tab is covered";
    f.setActive(true);
    // setActive has already let the events run, so the player has to be there without further
    // waiting.
    ASSERT_NE(s->preview(), nullptr);
    EXPECT_EQ(s->preview()->config().title, QStringLiteral("One"));
}

// In the catch-up list a tap leads to the archive, so it must leave neither a highlighted row nor
// a preview. Otherwise the second tap would count as one on the previewed row and open the
// full-screen player.
TEST(LiveScreenState, AChannelOfTheCatchupSelectionOpensItsArchiveAndNeverPreviews) {
    LiveFixture f;
    f.fx.prefs->setValue(QStringLiteral("live_auto_preview"), false);
    QStringList opened;
    f.fx.container.overrideValue(state::openCatchupProvider,
                                 state::OpenChannelPage([&opened](LiveChannel channel) -> QCoro::Task<> {
                                     opened << channel.identity();
                                     co_return;
                                 }));
    auto s = f.open();
    const QList<LiveChannel> list{LiveFixture::channel("1", "One"), LiveFixture::channel("2", "Two")};
    s->selectCategory(QStringLiteral("__catchup__"), QStringLiteral("Catch-up"));
    f.settle();
    // A second tap on the same row opens the archive again rather than going full screen.
    for (int tap = 1; tap <= 2; ++tap) {
        s->tapChannel(list, 1);
        f.settle();
        EXPECT_EQ(opened.size(), tap);
        EXPECT_TRUE(s->highlightedIdText().isEmpty());
        EXPECT_FALSE(s->previewing());
    }
    EXPECT_EQ(opened.front(), list[1].identity());

    // Any other selection previews as before.
    s->selectCategory(QStringLiteral("c1"), QStringLiteral("News"));
    f.settle();
    s->tapChannel(list, 0);
    ASSERT_TRUE(tarvo::test::waitUntil([&] { return s->highlightedIdText() == list[0].identity(); }));
    // Still the two openings from the catch-up list; the tap in c1 added none.
    EXPECT_EQ(opened.size(), 2);
}

// The request is a cell that another part fills with a stream id. The screen empties it whether or
// not the channel is found, so an old request can't fire again later.
TEST(LiveScreenState, AChannelAskedForByAnotherPartIsPreviewedOnceFound) {
    LiveFixture f;
    f.fx.prefs->setValue(QStringLiteral("live_auto_preview"), false);
    auto s = f.open();
    f.setRecents({});
    // The catalogue holds only channels 1 and 2, so this lookup finds nothing and must leave the
    // screen as it was.
    f.fx.container.set(state::livePreviewChannelRequestProvider, std::optional<QString>(QStringLiteral("404")));
    f.settle();
    EXPECT_FALSE(f.fx.container.read(state::livePreviewChannelRequestProvider));
    EXPECT_TRUE(s->highlightedIdText().isEmpty());

    f.fx.container.set(state::livePreviewChannelRequestProvider, std::optional<QString>(QStringLiteral("2")));
    ASSERT_TRUE(waitUntil([&] { return s->previewing(); }));
    EXPECT_EQ(s->previewName(), QStringLiteral("Two"));
    // The found channel is shown under the recent list, even though the recents published above
    // are empty.
    EXPECT_EQ(s->selectedIdText(), QStringLiteral("__recent__"));
    EXPECT_FALSE(f.fx.container.read(state::livePreviewChannelRequestProvider));
}

// The preview pane's list (its full-screen list and its fallback channel) is the selection's own
// list as the channel column lists it, also for favourites, and follows that list's changes.
TEST(LiveScreenState, ThePreviewListIsTheSelectionsOwnListAndFollowsIt) {
    LiveFixture f;
    auto& c = f.fx.container;
    // Has to come before open(), so that the screen watches the test's favourites from the
    // beginning.
    c.overrideWith(state::favouriteChannelsProvider, [](state::Ref& ref) { return ref.watch(testFavourites); });
    auto s = f.open();
    // The order is the reverse of the catalogue's, so "Two" in first place shows that the
    // favourites were used and not the list of all channels.
    c.set(testFavourites, RecentValue::ofData({LiveFixture::channel("2", "Two"), LiveFixture::channel("1", "One")}));
    s->selectCategory(QStringLiteral("__favourites__"), QStringLiteral("Favourites"));
    LiveFixture::settle();
    ASSERT_EQ(s->shownChannels().size(), 2) << "the favourites never reached the preview's list";
    EXPECT_EQ(s->shownChannels().first().name(), QStringLiteral("Two"));

    // Created after the first list has arrived, so only signals caused by the change below are
    // counted.
    QSignalSpy changed(s.get(), &LiveScreenState::changed);
    c.set(testFavourites, RecentValue::ofData({LiveFixture::channel("1", "One")}));
    EXPECT_TRUE(waitUntil([&] { return s->shownChannels().size() == 1; })) << "the list's change was missed";
    EXPECT_GE(changed.count(), 1) << "the pane was not told";
}

// A shared list that loaded empty shows its own empty state: the pane shows no channel of the list
// the preview came from, and the preview player goes with the picture (it would go on sounding
// behind the empty pane); the chosen channel stays and plays again where a list shows it. Below
// 600 px the pane belongs to the narrow body's own shared list, the side its toggle shows.
TEST(LiveScreenState, AnEmptySharedListShowsNoChannelOfAnotherListAndTheNextListPlaysItAgain) {
    LiveFixture f;
    f.fx.prefs->setValue(QStringLiteral("live_auto_preview"), false);
    auto& c = f.fx.container;
    ScreenLine line;
    c.overrideValue(state::lineSeamProvider, static_cast<state::LineSeam*>(&line));
    // Nothing was sent to the user; the user sent "One".
    c.overrideValue(state::resolvedSharedChannelsProvider, state::ChannelListValue::ofData({}));
    c.overrideValue(state::resolvedSentChannelsProvider,
                    state::ChannelListValue::ofData({LiveFixture::channel("1", "One")}));
    f.setActive(true);
    auto s = f.open();
    f.setRecents({});
    tarvo::ui::LivePreviewActions pane(&c);
    // The pane takes its channel from the screen's state; both use the same container, and the
    // pane goes first when the test ends.
    pane.setScreenState(s.get());
    const QList<LiveChannel> all{LiveFixture::channel("1", "One"), LiveFixture::channel("2", "Two")};
    s->tapChannel(all, 0);
    ASSERT_TRUE(waitUntil([&] { return s->preview() != nullptr; }));
    const QString one = all[0].identity();

    // What the pane shows, in order: {list, shows "One", a preview player}.
    struct Shown {
        QString list;
        bool channel;
        bool player;
    };
    // Settles before reading, because the list, the pane and the player follow a change of mode in
    // separate steps of the event loop.
    auto shown = [&] {
        LiveFixture::settle();
        return Shown{s->paneSelection().value_or(QString()), pane.hasChannel(), s->preview() != nullptr};
    };
    // Besides the expected triple, each step checks that "One" stays the chosen channel and that
    // previewing() stays true. Only because the choice survives the empty list can the next list
    // that contains it start the player again.
    auto expectShown = [&](const Shown& want, const char* step) {
        const Shown got = shown();
        EXPECT_EQ(got.list, want.list) << step;
        EXPECT_EQ(got.channel, want.channel) << step << ": " << pane.channelName().toStdString();
        EXPECT_EQ(got.player, want.player) << step;
        EXPECT_EQ(s->highlightedIdText(), one) << step << ": the chosen channel is kept";
        EXPECT_TRUE(s->previewing()) << step;
    };

    // On a narrow screen both shared lists sit under the SharedWithMe mode, and chooseSharedSide
    // picks between them: true is the sent list, false the received one.
    s->setWide(false);
    s->selectMode(LiveScreenState::SharedWithMe);
    expectShown({QStringLiteral("__shared_with_me__"), false, false}, "narrow, received");
    s->chooseSharedSide(true);
    expectShown({QStringLiteral("__shared_by_me__"), true, true}, "narrow, sent");
    s->chooseSharedSide(false);
    expectShown({QStringLiteral("__shared_with_me__"), false, false}, "narrow, received again");

    s->selectMode(LiveScreenState::AllChannels);
    // Wide again, the two shared lists are modes of their own, and the side chosen in the narrow
    // body no longer decides what the pane shows.
    s->setWide(true);
    expectShown({QString(), true, true}, "wide, all channels");
    s->selectMode(LiveScreenState::SharedWithMe);
    expectShown({QStringLiteral("__shared_with_me__"), false, false}, "wide, received");
    s->selectMode(LiveScreenState::SharedByMe);
    expectShown({QStringLiteral("__shared_by_me__"), true, true}, "wide, sent");
    // The empty id leaves the shared mode for all channels, where "One" is listed and may play.
    s->selectCategory(QString(), QStringLiteral("All"));
    expectShown({QString(), true, true}, "wide, all channels again");
    EXPECT_EQ(pane.channelName(), QStringLiteral("One"));
}
