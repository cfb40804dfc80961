// The preview pane's actions on the catalogue fixture, a fake recorder and a fake engine: the
// coming schedule and its cursor, the programme dialog with its reminder and recording toggles,
// the buttons shown, the leave-group question, the subtitle picker and mute.

#include "features/live/LivePreviewActions.h"

#include "core/utils/TextUtils.h"
#include "data/domain/Reminders.h"
#include "data/repositories/MediaGroupsRepository.h"
#include "features/live/LivePreviewPane.h"
#include "features/live/LiveSheets.h"
#include "features/live/LiveTexts.h"
#include "state/CatalogueTestUtil.h"
#include "state/app/RepositoryCells.h"
#include "state/groups/MediaGroupCells.h"
#include "state/live/LiveSignals.h"
#include "state/live/ScheduleCells.h"
#include "state/playback/ChannelSubtitleSeam.h"
#include "state/playback/Favourites.h"
#include "state/recordings/RecordingCells.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::ui;
using namespace Qt::Literals::StringLiterals;

namespace {

// One minute in milliseconds. Test times are written in minutes and multiplied by this before they
// are added to the fake clock's time.
constexpr qint64 kMin = 60'000;

// Its coroutines finish without suspending, so a call has left its trace in these lists by the
// time it returns. Tests write bookings and accept, and read requests and cancelled.
struct ActionsRecorder : Recorder {
    QList<ScheduleRequest> requests;
    QStringList cancelled;
    QList<ScheduledRecording> bookings;
    // The answer schedule() gives. A request is noted before the answer, so a refused one still
    // counts in requests, unlike one that failed before it reached the recorder.
    bool accept{true};
    QCoro::Task<bool> schedule(ScheduleRequest request) override {
        requests << request;
        co_return accept;
    }
    QCoro::Task<> cancel(QString rowId) override {
        cancelled << rowId;
        co_return;
    }
    QCoro::Task<QList<ScheduledRecording>> scheduled() override {
        // The result is a snapshot. A test that changes bookings later has to invalidate
        // scheduledRecordingsProvider before the change can show.
        QList<ScheduledRecording> copy = bookings;
        co_return copy;
    }
};

// Plays nothing: transport calls complete at once without effect. What it keeps is the volume and
// subtitle calls, in order, so a test can tell what the actions asked of the player and how often.
class ActionsEngine final : public player::PlayerEngine {
public:
    QList<double> volumes;
    QList<std::optional<player::SubtitleTrackInfo>> subtitles;
    // Publishes a whole new state in which everything but the subtitle tracks has its default
    // value. The picker and subtitleTracks() then see these tracks as if a stream had announced
    // them.
    void showTracks(QList<player::SubtitleTrackInfo> tracks) {
        player::PlaybackState s;
        s.subtitleTracks = std::move(tracks);
        publish(s);
    }
    QCoro::Task<> open(QString, Headers, bool, qint64, QList<player::SubtitleSource>) override { co_return; }
    QCoro::Task<> play() override { co_return; }
    QCoro::Task<> pause() override { co_return; }
    QCoro::Task<> seek(qint64) override { co_return; }
    QCoro::Task<> stop() override { co_return; }
    QCoro::Task<> setVolume(double v) override {
        volumes << v;
        co_return;
    }
    QCoro::Task<> setAudioTrack(player::AudioTrackInfo) override { co_return; }
    QCoro::Task<> setSubtitle(std::optional<player::SubtitleTrackInfo> t) override {
        // Switching subtitles off arrives as nullopt and is stored like any other choice, so an
        // off call leaves one empty entry while no call leaves an empty list.
        subtitles << t;
        co_return;
    }
    QCoro::Task<bool> reloadLive(bool) override { co_return true; }
    QCoro::Task<> dispose() override { co_return; }
    [[nodiscard]] std::optional<qint64> pictureStalledForMs() const override { return std::nullopt; }
    [[nodiscard]] bool canRecord() const override { return false; }
    [[nodiscard]] bool isRecording() const override { return false; }
    [[nodiscard]] bool audioUnsupported() const override { return false; }
};

// The defaults, playlist p1 and stream 7, are the ones guide() and reminderStored() assume. The
// name stays News 24 whatever the stream id, so a test that tells channels apart by name has to
// build its own.
LiveChannel actionsChannel(std::optional<QString> playlistId = u"p1"_s, QString streamId = u"7"_s) {
    LiveChannel::Data d;
    d.streamId = std::move(streamId);
    d.name = u"News 24"_s;
    d.categoryId = u"c"_s;
    d.playlistId = std::move(playlistId);
    return LiveChannel(d);
}

// A test fills the guide with guide() or numberedGuide(), hands the channel over with show(), then
// presses keys or answers dialogs and checks signals, the recorder and the engine. Switches such
// as engineOn, buildable and canRecord are read when the code under test asks, so they can be
// flipped in the middle of a test.
class LivePreviewActionsTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the actions object already exists here and gets its
    // engine source and builder through setters, before a channel is shown.
    void SetUp() override {
        auto& c = fx.fx.container;
        // Stands in for saving the subtitle choice. A call becomes one string of stream, playlist
        // and choice, such as 7|p1|eng, with a dash where the channel has no playlist id.
        c.overrideValue(storeChannelSubtitleProvider,
                        StoreChannelSubtitle([this](QString stream, std::optional<QString> playlist, QString choice) {
                            stored << stream + u'|' + playlist.value_or(u"-"_s) + u'|' + choice;
                        }));
        fx.setProfile(false);
        fx.fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        fx.repo->channels = {actionsChannel()};
        // The engine is looked up through a function, so setting engineOn to false makes the
        // preview vanish without installing a new source.
        actions.setEngineSource([this]() -> player::PlayerEngine* { return engineOn ? &engine : nullptr; });
        actions.setBuilder([this](LiveChannel channel,
                                  std::shared_ptr<LiveLoginCache>) -> QCoro::Task<std::optional<playback::Playable>> {
            // An empty result means no play request could be made for the channel, which has to
            // end a recording attempt before the recorder is asked.
            if (!buildable) co_return std::nullopt;
            co_return playback::Playable({.url = u"http://provider.invalid/live/"_s + channel.streamId() + u".ts"_s,
                                          .title = channel.name(),
                                          .contentId = channel.streamId(),
                                          .playlistId = channel.playlistId()});
        });
    }

    // Programmes relative to now: {title, start minutes, end minutes}.
    void guide(std::initializer_list<std::tuple<const char*, qint64, qint64>> rows, QString streamId = u"7"_s) {
        // Times are fixed from the clock as it stands at this call. Moving the clock afterwards
        // moves now past the programmes and does not carry them along; negative minutes lie in the
        // past.
        QList<EpgProgramme> list;
        const qint64 now = clock->nowMs();
        for (const auto& [title, from, to] : rows)
            list << EpgProgramme(QString::fromUtf8(title), std::nullopt,
                                 QDateTime::fromMSecsSinceEpoch(now + from * kMin),
                                 QDateTime::fromMSecsSinceEpoch(now + to * kMin));
        fx.repo->guide[streamId] = list;
        // The schedule cell may hold the earlier list, so it is invalidated after the repository
        // has the new one. Follow with show() or settleSchedule() before checking results, because
        // the new list still has to load.
        fx.fx.container.cell(channelFullScheduleProvider, ScheduleKey{u"p1"_s, streamId}).invalidate();
    }
    // `count` one-minute programmes named "0", "1", ... from a minute after now.
    void numberedGuide(int count) {
        // Programme i runs from minute i + 1 to minute i + 2, so "0" starts one minute from now
        // and the whole list is still to come.
        QList<EpgProgramme> list;
        const qint64 now = clock->nowMs();
        for (int i = 0; i < count; ++i)
            list << EpgProgramme(QString::number(i), std::nullopt, QDateTime::fromMSecsSinceEpoch(now + (i + 1) * kMin),
                                 QDateTime::fromMSecsSinceEpoch(now + (i + 2) * kMin));
        // Unlike guide(), this does not invalidate the schedule cell, so call it before channel 7
        // is first shown.
        fx.repo->guide[u"7"_s] = list;
    }
    // Replaces all inputs at once. A call that omits the selection or the focused channel clears
    // the one set before, and the two callbacks count how often full screen and record were passed
    // on.
    void show(std::optional<LiveChannel> channel, QString selection = {}, std::optional<LiveChannel> focused = {}) {
        actions.setInputs({std::move(channel), std::move(selection), std::move(focused), [this] { ++fullScreens; },
                           [this] { ++records; }});
        settleSchedule();
    }
    void settleSchedule() {
        // A failed ASSERT leaves just this helper and the calling test goes on, so a schedule that
        // does not load also shows up as later failures in the test.
        ASSERT_TRUE(test::waitUntil([&] {
            const auto& info = actions.infoChannel();
            // Without a channel to describe there is no schedule to wait for. Otherwise the wait
            // is on the schedule of the info channel, which can be the focused row instead of the
            // previewed one.
            return !info || !fx.fx.container.read(channelFullScheduleProvider, scheduleKeyOf(*info)).isLoading();
        }));
        settle();
    }
    static void settle() {
        // Handling one event can post another, so a single pass may stop halfway through a chain.
        // The passes do not wait for time to go by; use waitUntil for work that needs it.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    QStringList titles() const {
        QStringList out;
        for (const auto& p : actions.upcoming()) out << p.title();
        return out;
    }
    // Opens the dialog on the cursor row and returns its {title, body, remind, record} texts.
    QStringList openDialog() {
        // The spy is in place before the key press, so a dialog requested during the press is
        // caught as well as one that comes later from the event loop.
        QSignalSpy dialog(&actions, &LivePreviewActions::programmeDialogRequested);
        EXPECT_EQ(actions.scheduleKey(Qt::Key_Return, false), LivePreviewActions::Handled);
        EXPECT_TRUE(test::waitUntil([&] { return dialog.size() == 1; }));
        // The EXPECT above does not stop the function, so a missing dialog yields an empty list.
        // Callers assert a size of 4 before they index the texts.
        if (dialog.isEmpty()) return {};
        QStringList out;
        for (const QVariant& v : dialog.first()) out << v.toString();
        return out;
    }
    bool reminderStored(const EpgProgramme& p) {
        // Looks the reminder up under playlist p1 and stream 7, so it fits programmes of the
        // default channel and no others.
        const auto ids = paneReminderIds(u"p1"_s, p.start(), u"7"_s);
        return test::await(fx.fx.container.read(appDatabaseProvider)->hasReminder(ids.scoped));
    }

    // Declared first, so the fake time is in force before the other members are built and until
    // they are gone.
    test::ScopedFakeClock clock;
    test::CatalogueFixture fx;
    ActionsRecorder recorder;
    ActionsEngine engine;
    bool engineOn{true};
    bool buildable{true};
    // Captured by reference in the provider override. A change is seen once canRecordProvider is
    // invalidated and computed again.
    bool canRecord{true};
    QStringList stored;
    int fullScreens{0};
    int records{0};
    // Before the actions object: it reads the recorder's bookings and whether recording is
    // offered as it is made.
    struct RecorderOverrides {
        // Both arguments are kept by address or reference, so they must outlive the container's
        // use of them. The fixture's own members do.
        RecorderOverrides(Container& c, ActionsRecorder& recorder, const bool& canRecord) {
            c.overrideValue(recorderProvider, static_cast<Recorder*>(&recorder));
            c.overrideWith(canRecordProvider, [&canRecord](Ref&) { return canRecord; });
        }
    } recorderOverrides{fx.fx.container, recorder, canRecord};
    // Declared last and so destroyed first, while the container, engine and recorder it works with
    // still exist.
    LivePreviewActions actions{&fx.fx.container};
};

} // namespace

TEST_F(LivePreviewActionsTest, TheScheduleListsOnlyWhatStartsAfterNowAndTheProgrammeOnNowAbove) {
    // One programme for each position: Old has ended, Morning is on, and two are to come. Morning
    // runs from -30 to 30, so at 0 half of its 60 minutes is over and 30 minutes remain.
    guide({{"Old", -90, -30}, {"Morning", -30, 30}, {"Noon", 30, 90}, {"Evening", 90, 150}});
    show(actionsChannel());
    EXPECT_EQ(titles(), (QStringList{u"Noon"_s, u"Evening"_s}));
    EXPECT_EQ(actions.nowText(), livesel::tr(u"now_prefix"_s) + u": Morning"_s);
    EXPECT_EQ(actions.remainingText(), u"30m left"_s);
    EXPECT_DOUBLE_EQ(actions.progress(), 0.5);
    EXPECT_FALSE(actions.guideUnavailable());
    EXPECT_EQ(actions.scheduleCount(), 2);

    guide({{"Old", -90, -30}});
    settleSchedule();
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_TRUE(actions.nowText().isEmpty());
    // A progress of -1 means that no programme is on, which keeps it apart from 0, the value at
    // the moment a programme starts.
    EXPECT_DOUBLE_EQ(actions.progress(), -1.0);
    EXPECT_TRUE(actions.guideUnavailable());
}

TEST_F(LivePreviewActionsTest, TheProgrammeOnNowAndTheComingListFollowTheClock) {
    guide({{"Morning", -30, 30}, {"Noon", 30, 90}, {"Evening", 90, 150}});
    show(actionsChannel());
    QSignalSpy changed(&actions, &LivePreviewActions::changed);

    // Time left and progress advance by themselves while the programme runs.
    clock->advance(15 * kMin);
    // No input changed, so this signal can only come from the clock. Morning has now run 45 of its
    // 60 minutes, hence 0.75 and 15 minutes left.
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(actions.remainingText(), u"15m left"_s);
    EXPECT_DOUBLE_EQ(actions.progress(), 0.75);
    EXPECT_EQ(titles(), (QStringList{u"Noon"_s, u"Evening"_s}));

    // The programme that ends moves off at its end, not a tick later.
    clock->advance(15 * kMin - 1);
    // One millisecond before Morning ends, Noon still counts as coming.
    EXPECT_EQ(titles(), (QStringList{u"Noon"_s, u"Evening"_s}));
    // Cleared here so that the check after the last millisecond proves a signal for the change of
    // programme itself and not for an earlier tick.
    changed.clear();
    clock->advance(1);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(titles(), (QStringList{u"Evening"_s}));
    EXPECT_EQ(actions.scheduleModel()->rowCount(), 1);
    // A start time belongs to the programme: at exactly minute 30 Noon has left the coming list
    // and is on, with progress 0 and its full 3600 seconds left.
    EXPECT_EQ(actions.nowText(), livesel::tr(u"now_prefix"_s) + u": Noon"_s);
    EXPECT_EQ(actions.remainingText(), DurationFormatter::remaining(3600));
    EXPECT_DOUBLE_EQ(actions.progress(), 0.0);

    // Past the last programme the guide reads as unavailable.
    clock->advance(120 * kMin);
    // Now is minute 150, exactly when Evening ends. An end time no longer belongs to the
    // programme, so nothing is on and nothing is coming.
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_TRUE(actions.guideUnavailable());
}

TEST_F(LivePreviewActionsTest, TheScheduleHoldsAtMost300ComingProgrammes) {
    numberedGuide(305);
    show(actionsChannel());
    ASSERT_EQ(actions.scheduleCount(), 300);
    // The cut falls at the far end: the earliest 300, named 0 to 299, stay and the last five are
    // dropped.
    EXPECT_EQ(actions.upcoming().last().title(), u"299"_s);
}

TEST_F(LivePreviewActionsTest, TheCursorMovesByKeysAndStaysInsideTheList) {
    guide({{"A", 10, 20}, {"B", 20, 30}, {"C", 30, 40}});
    show(actionsChannel());
    // Taken before the keys so that the whole walk can be shown to raise this counter by exactly
    // one.
    const int restoreBefore = fx.fx.container.read(liveRestoreChannelFocusProvider);
    struct Step {
        int key;
        bool repeat;
        int result;
        int cursor;
    };
    // The steps build on one another: the cursor starts at 0 and carries over from row to row, so
    // inserting or reordering a step changes the expected values after it.
    const Step steps[] = {
        {Qt::Key_Up, false, LivePreviewActions::ToPill, 0}, // Up on the first row goes to the pill
        {Qt::Key_Down, false, LivePreviewActions::Handled, 1},
        {Qt::Key_Down, true, LivePreviewActions::Handled, 2},
        {Qt::Key_Down, false, LivePreviewActions::Handled, 2}, // not past the last row
        {Qt::Key_Up, true, LivePreviewActions::Handled, 1},
        {Qt::Key_Right, false, LivePreviewActions::NotHandled, 1},
        {Qt::Key_Left, false, LivePreviewActions::Handled, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(actions.scheduleKey(s.key, s.repeat), s.result);
        EXPECT_EQ(actions.cursor(), s.cursor);
    }
    EXPECT_EQ(fx.fx.container.read(liveRestoreChannelFocusProvider), restoreBefore + 1);

    // A held Enter opens nothing.
    QSignalSpy dialog(&actions, &LivePreviewActions::programmeDialogRequested);
    // The held key still reports Handled, so it is not passed on to another key handler even
    // though nothing opens.
    EXPECT_EQ(actions.scheduleKey(Qt::Key_Enter, true), LivePreviewActions::Handled);
    // The dialog request may come from the event loop after the key call, so the loop has to run
    // before its absence means anything.
    settle();
    EXPECT_TRUE(dialog.isEmpty());
}

TEST_F(LivePreviewActionsTest, ANewScheduleClampsTheCursorAndAnotherChannelResetsIt) {
    guide({{"A", 10, 20}, {"B", 20, 30}, {"C", 30, 40}});
    // Both guides are in place before the first show, so the later switch to stream 8 finds its
    // own two programmes.
    guide({{"X", 10, 20}, {"Y", 20, 30}}, u"8"_s);
    show(actionsChannel());
    actions.scheduleKey(Qt::Key_Down, false);
    actions.scheduleKey(Qt::Key_Down, false);
    ASSERT_EQ(actions.cursor(), 2);

    guide({{"A", 10, 20}, {"B", 20, 30}});
    settleSchedule();
    // Row 2 no longer exists in a list of two, so the cursor moves to the last row, 1, and does
    // not jump back to the top.
    EXPECT_EQ(actions.cursor(), 1);

    // Created after the clamp, so the single signal counted below belongs to the change of channel
    // alone.
    QSignalSpy reset(&actions, &LivePreviewActions::scheduleReset);
    show(actionsChannel(u"p1"_s, u"8"_s));
    // Row 1 would also exist in the new list, so 0 shows a real reset and not another clamp.
    EXPECT_EQ(actions.cursor(), 0);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(titles(), (QStringList{u"X"_s, u"Y"_s}));
}

TEST_F(LivePreviewActionsTest, TheInfoBlockDescribesTheFocusedChannelElseThePanesOwn) {
    guide({{"Seven now", -10, 10}, {"Seven later", 20, 30}});
    guide({{"Eight now", -10, 10}, {"Eight later", 20, 30}, {"Eight last", 30, 40}}, u"8"_s);
    // Built by hand because actionsChannel() gives every channel the same name, and this test has
    // to tell the two apart by name.
    LiveChannel::Data d;
    d.streamId = u"8"_s;
    d.name = u"Sport 8"_s;
    d.playlistId = u"p1"_s;
    const LiveChannel focused(d);
    show(actionsChannel(), {}, focused);
    EXPECT_EQ(actions.infoName(), u"Sport 8"_s);
    EXPECT_EQ(actions.channelName(), u"News 24"_s) << "the picture stays on the previewed channel";
    EXPECT_EQ(titles(), (QStringList{u"Eight later"_s, u"Eight last"_s}));
    EXPECT_EQ(actions.nowText(), livesel::tr(u"now_prefix"_s) + u": Eight now"_s);
    // More options follows the described channel, so it acts on the focused row and not on the one
    // in the picture.
    EXPECT_EQ(actions.moreOptionsChannel()->streamId(), u"8"_s);
    const QStringList texts = openDialog();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_TRUE(texts[1].startsWith(u"Sport 8 \u00b7 "_s)) << texts[1].toStdString();
    actions.answerProgramme(QString());

    // The compact pane describes its own channel whatever row has focus.
    actions.setCompact(true);
    // Going compact changes which channel is described, so a different schedule may have to load
    // before the texts are checked.
    settleSchedule();
    EXPECT_EQ(actions.infoName(), u"News 24"_s);
    EXPECT_EQ(titles(), QStringList{u"Seven later"_s});
    actions.setCompact(false);

    show(actionsChannel());
    EXPECT_EQ(actions.infoName(), u"News 24"_s);
    EXPECT_EQ(titles(), QStringList{u"Seven later"_s});
    EXPECT_EQ(actions.moreOptionsChannel()->streamId(), u"7"_s);
}

TEST_F(LivePreviewActionsTest, TheRevealOffsetKeepsTheCursorRowInView) {
    // Ten rows of 22 make 220 of content in a view of 110, so 110 is the furthest the list can
    // scroll.
    numberedGuide(10);
    show(actionsChannel());
    // Wide rows are 22 high with 5 in view; the list scrolls 5 * 22 at most.
    const struct {
        int cursor;
        double contentY;
        // -1 means leave the list where it is. Row 5 ends at 132, and 132 - 110 gives 22. Row 2
        // starts at 44, above a view that begins at 66, so the answer is 44. Row 6 spans 132 to
        // 154 and fits between 66 and 176.
        double offset;
    } cases[] = {
        {0, 0, -1},  // in view
        {4, 0, -1},  // the last visible row
        {5, 0, 22},  // one below: scrolled so it is the last visible
        {9, 0, 110}, // clamped to the end
        {2, 66, 44}, // above the view: to the row's top
        {6, 66, -1},
    };
    for (const auto& k : cases) {
        // The cursor is moved with real key presses, since the offset is worked out for the cursor
        // row. At most one of the two loops runs for a case.
        SCOPED_TRACE(k.cursor);
        while (actions.cursor() < k.cursor) actions.scheduleKey(Qt::Key_Down, false);
        while (actions.cursor() > k.cursor) actions.scheduleKey(Qt::Key_Up, false);
        EXPECT_DOUBLE_EQ(actions.revealOffset(k.contentY, 110), k.offset);
    }
    actions.setCompact(true);
    EXPECT_EQ(actions.rowHeight(), 20);
    EXPECT_EQ(actions.visibleRows(), 3);
}

TEST_F(LivePreviewActionsTest, TheDialogTogglesTheReminderOfTheCursorProgramme) {
    guide({{"Now", -10, 10}, {"Late news", 60, 90}});
    show(actionsChannel());
    QSignalSpy snacks(&actions, &LivePreviewActions::snackRequested);
    // A copy, kept to look up the same programme in the database after each toggle. Now is already
    // on and so not in the list, which makes Late news the cursor row.
    const EpgProgramme programme = actions.upcoming().first();

    QStringList texts = openDialog();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], u"Late news"_s);
    EXPECT_EQ(texts[1], u"News 24 \u00b7 "_s + formatClockTime(programme.start().toLocalTime().time()));
    EXPECT_EQ(texts[2], livesel::tr(u"remind_me"_s));
    EXPECT_EQ(texts[3], livesel::tr(u"record_short"_s));

    actions.answerProgramme(u"remind"_s);
    // Storing runs asynchronously. The message is the sign that it has finished, so the database
    // is read after it.
    ASSERT_TRUE(test::waitUntil([&] { return snacks.size() == 1; }));
    EXPECT_EQ(snacks.last().first().toString(), livesel::tr(u"reminder_set"_s));
    EXPECT_TRUE(reminderStored(programme));

    // Opened again because an answer uses up the dialog. The new texts must reflect the reminder
    // just stored.
    texts = openDialog();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[2], livesel::tr(u"cancel_reminder"_s));
    actions.answerProgramme(u"remind"_s);
    ASSERT_TRUE(test::waitUntil([&] { return snacks.size() == 2; }));
    EXPECT_EQ(snacks.last().first().toString(), livesel::tr(u"reminder_removed"_s));
    EXPECT_FALSE(reminderStored(programme));

    // Closing does nothing, and a second answer to one dialog is ignored.
    openDialog();
    actions.answerProgramme(QString());
    actions.answerProgramme(u"remind"_s);
    settle();
    EXPECT_FALSE(reminderStored(programme));
    // Still the two messages from setting and removing; neither the close nor the late answer
    // added one.
    EXPECT_EQ(snacks.size(), 2);
}

TEST_F(LivePreviewActionsTest, TheDialogSchedulesARecordingFromTheLaterOfStartAndNow) {
    const struct {
        const char* name;
        qint64 from;
        qint64 to;
        bool buildable;
        bool accept;
        // Whether the recorder is reached at all. A failed build stops before it and a refusal
        // comes after it, yet both end in the same failure message.
        bool requested;
        qint64 startMin; // relative to now
        bool scheduled;
    } cases[] = {
        {"a coming programme", 30, 90, true, true, true, 30, true},
        {"no play request", 30, 90, false, true, false, 0, false},
        {"the recorder refuses", 30, 90, true, false, true, 30, false},
    };
    // Padding travels in its own fields. The start and duration checked below are those of the
    // programme, not widened by the 2 and 5 minutes.
    fx.fx.container.read(recordPaddingProvider).set(2, 5);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        recorder.requests.clear();
        buildable = k.buildable;
        recorder.accept = k.accept;
        guide({{"Match", k.from, k.to}});
        show(actionsChannel());
        // A new spy for each case, so the first message it holds belongs to this case.
        QSignalSpy snacks(&actions, &LivePreviewActions::snackRequested);
        openDialog();
        actions.answerProgramme(u"record"_s);
        ASSERT_TRUE(test::waitUntil([&] { return snacks.size() == 1; }));
        const QString snack = snacks.first().first().toString();
        EXPECT_EQ(snack, k.scheduled ? livesel::tr(u"recording_scheduled"_s) + u": Match"_s
                                     : livesel::tr(u"recording_failed"_s));
        ASSERT_EQ(recorder.requests.size(), k.requested ? 1 : 0);
        if (!k.requested) continue;
        const ScheduleRequest& r = recorder.requests.first();
        EXPECT_EQ(r.start.toMSecsSinceEpoch(), clock->nowMs() + k.startMin * kMin);
        // From the later of start and now to the programme's end, in seconds: (90 - 30) * 60 =
        // 3600.
        EXPECT_EQ(r.durationSeconds, (k.to - k.startMin) * 60);
        EXPECT_EQ(r.title, u"News 24 \u2014 Match"_s);
        EXPECT_EQ(r.url, u"http://provider.invalid/live/7.ts"_s);
        EXPECT_EQ(r.playlistId, u"p1"_s);
        EXPECT_EQ(r.channelId, u"7"_s);
        EXPECT_EQ(r.padBeforeMinutes, 2);
        EXPECT_EQ(r.padAfterMinutes, 5);
        EXPECT_FALSE(r.id.isEmpty());
    }
}

TEST_F(LivePreviewActionsTest, AProgrammeThatBeganIsRecordedFromNowAndOneThatEndedFails) {
    // The schedule lists only coming programmes: the clock moves on while the dialog is open.
    guide({{"Short", 10, 40}});
    show(actionsChannel());
    QSignalSpy snacks(&actions, &LivePreviewActions::snackRequested);
    openDialog();
    // Short ran from minute 10 to 40 and it is now minute 20, so the recording starts now and
    // covers the remaining 20 minutes.
    clock->advance(20 * kMin);
    actions.answerProgramme(u"record"_s);
    ASSERT_TRUE(test::waitUntil([&] { return snacks.size() == 1; }));
    ASSERT_EQ(recorder.requests.size(), 1);
    EXPECT_EQ(recorder.requests.first().start.toMSecsSinceEpoch(), clock->nowMs());
    EXPECT_EQ(recorder.requests.first().durationSeconds, 20 * 60);

    recorder.requests.clear();
    guide({{"Short", 10, 40}, {"Shorter", 50, 55}});
    // The order matters. The guide was written at minute 20, so Short lies at 30 to 60 counted
    // from the test's start. Going back to minute 0 makes it a coming programme again, which the
    // dialog can open on.
    clock->advance(-20 * kMin);
    settleSchedule();
    openDialog();
    // Now is minute 60, exactly the end of Short, so nothing is left to record. Shorter, at 70 to
    // 75, is still to come, which shows that the answer stays with the programme the dialog was
    // opened on.
    clock->advance(60 * kMin);
    actions.answerProgramme(u"record"_s);
    ASSERT_TRUE(test::waitUntil([&] { return snacks.size() == 2; }));
    EXPECT_EQ(snacks.last().first().toString(), livesel::tr(u"recording_failed"_s));
    EXPECT_TRUE(recorder.requests.isEmpty());
}

TEST_F(LivePreviewActionsTest, ABookedProgrammeOffersCancellingItsRecording) {
    guide({{"Match", 30, 90}});
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(clock->nowMs() + 30 * kMin).toLocalTime();
    // The booking agrees with the programme in start, playlist, channel and title, so the dialog
    // can recognise it as this programme's recording.
    recorder.bookings = {{u"b1"_s, u"News 24 \u2014 Match"_s, u"http://x"_s, start, 3600, u"p1"_s, u"7"_s}};
    fx.fx.container.invalidate(scheduledRecordingsProvider);
    show(actionsChannel());
    // The dialog's record text depends on the bookings, so they must have loaded before it opens.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* rows = fx.fx.container.read(scheduledRecordingsProvider).value();
        return rows && rows->size() == 1;
    }));
    QSignalSpy snacks(&actions, &LivePreviewActions::snackRequested);
    const QStringList texts = openDialog();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[3], livesel::tr(u"cancel_recording"_s));
    actions.answerProgramme(u"record"_s);
    ASSERT_TRUE(test::waitUntil([&] { return snacks.size() == 1; }));
    // The same record answer cancels when a booking exists. It goes by the booking's row id, and
    // no new request is made.
    EXPECT_EQ(recorder.cancelled, QStringList{u"b1"_s});
    EXPECT_TRUE(recorder.requests.isEmpty());
    EXPECT_EQ(snacks.first().first().toString(), livesel::tr(u"recording_cancelled"_s));

    // Without a booking and without recording on offer the dialog has no record button, and a
    // record answer does nothing.
    recorder.bookings.clear();
    fx.fx.container.invalidate(scheduledRecordingsProvider);
    canRecord = false;
    // The override reads canRecord by reference, but the computed value is cached until this call.
    fx.fx.container.invalidate(canRecordProvider);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* rows = fx.fx.container.read(scheduledRecordingsProvider).value();
        return rows && rows->isEmpty();
    }));
    const QStringList plain = openDialog();
    ASSERT_EQ(plain.size(), 4);
    // An empty text stands for no button; the dialog still carries all four texts.
    EXPECT_TRUE(plain[3].isEmpty());
    EXPECT_FALSE(actions.recordShown());
}

TEST(LivePreviewActionsChoice, ThePaneShowsThePreviewedChannelElseTheListedOneElseTheFirst) {
    const LiveChannel one(u"1"_s, u"One"_s);
    const LiveChannel two(u"2"_s, u"Two"_s);
    const LiveChannel gone(u"9"_s, u"Gone"_s);
    const struct {
        const char* name;
        // Wins over previewedId when both are given. The first case names two different channels
        // and expects this one, although the list does not hold it.
        std::optional<LiveChannel> previewed;
        QString previewedId;
        // The case with nothing previewed lists two before one, so a choice by id instead of by
        // position would fail.
        QList<LiveChannel> list;
        QString shown; // stream id, "" for none
    } cases[] = {
        {"the previewed channel, even when the list lost it", gone, two.identity(), {one, two}, u"9"_s},
        {"the listed channel with the previewed identity", std::nullopt, two.identity(), {one, two}, u"2"_s},
        {"else the first", std::nullopt, gone.identity(), {one, two}, u"1"_s},
        {"nothing previewed", std::nullopt, QString(), {two, one}, u"2"_s},
        {"an empty list", std::nullopt, one.identity(), {}, QString()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto chosen = paneChannelOf(k.previewed, k.previewedId, k.list);
        EXPECT_EQ(chosen ? chosen->streamId() : QString(), k.shown);
    }
}

TEST(LivePreviewActionsButtons, WhichButtonsTheChannelGets) {
    test::CatalogueFixture fx;
    fx.setProfile(false);
    bool canRecord = true;
    fx.fx.container.overrideWith(canRecordProvider, [&](Ref&) { return canRecord; });
    const struct {
        const char* name;
        std::optional<QString> playlist;
        QString selection;
        bool recordOffered;
        bool recording;
        bool favouriteEnabled;
        // Needs a group selection and a playlist id together; the group case without a playlist id
        // shows that the selection alone is not enough.
        bool leaveGroup;
        bool record;
    } cases[] = {
        {"a group's channel", u"p1"_s, u"__group__g1"_s, true, false, true, true, true},
        {"a category's channel", u"p1"_s, u"c"_s, true, false, true, false, true},
        {"no playlist id", std::nullopt, u"__group__g1"_s, true, false, false, false, true},
        {"recording not offered", u"p1"_s, QString(), false, false, true, false, false},
        {"recording not offered but running", u"p1"_s, QString(), false, true, true, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        canRecord = k.recordOffered;
        // Without this the provider would go on giving the previous case's answer.
        fx.fx.container.cell(canRecordProvider).invalidate();
        QList<ActiveRecording> running;
        if (k.recording) running << ActiveRecording{.rowId = 1, .streamId = u"7"_s, .title = u"News 24"_s};
        // Set in every case, also with an empty list, so a running recording does not leak into
        // the next one.
        fx.fx.container.set(activeRecordingsProvider, running);
        // A new object per case, made after the providers hold this case's values.
        LivePreviewActions actions(&fx.fx.container);
        int records = 0;
        actions.setInputs({actionsChannel(k.playlist), k.selection, {}, {}, [&] { ++records; }});
        EXPECT_EQ(actions.favouriteEnabled(), k.favouriteEnabled);
        EXPECT_EQ(actions.leaveGroupShown(), k.leaveGroup);
        EXPECT_EQ(actions.recordShown(), k.record);
        EXPECT_EQ(actions.recordingNow(), k.recording);
        actions.record();
        // record() follows the button: hidden, it does not call back. A recording in progress
        // keeps the button in place even when recording is not on offer.
        EXPECT_EQ(records, k.record ? 1 : 0);
    }
}

TEST_F(LivePreviewActionsTest, TheFavouriteButtonTogglesTheChannelOfItsPlaylist) {
    show(actionsChannel());
    ASSERT_TRUE(actions.favouriteEnabled());
    // Wait for the stored state first, so that the false below is a loaded value and not the
    // absence of one.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !fx.fx.container.read(isFavouriteProvider, channelFavouriteRef(actionsChannel())).isLoading(); }));
    EXPECT_FALSE(actions.favourite());
    actions.toggleFavourite();
    EXPECT_TRUE(test::waitUntil([&] { return actions.favourite(); }));
    actions.toggleFavourite();
    EXPECT_TRUE(test::waitUntil([&] { return !actions.favourite(); }));

    // Without a playlist id the button is off and does nothing.
    show(actionsChannel(std::nullopt));
    EXPECT_FALSE(actions.favouriteEnabled());
    actions.toggleFavourite();
    // Gives a wrongly started toggle time to take effect before the state is checked.
    settle();
    EXPECT_FALSE(actions.favourite());
}

TEST_F(LivePreviewActionsTest, WithoutAChannelTheButtonsDoNothing) {
    // The buttons are called directly, as a key or click could do, and must check for a channel
    // themselves.
    show(std::nullopt);
    QSignalSpy more(&actions, &LivePreviewActions::moreOptionsRequested);
    actions.openFullScreen();
    actions.record();
    actions.moreOptions();
    EXPECT_EQ(fullScreens, 0);
    EXPECT_EQ(records, 0);
    EXPECT_TRUE(more.isEmpty());
    EXPECT_FALSE(actions.hasChannel());
    EXPECT_FALSE(actions.guideUnavailable()); // the pane shows its empty state instead

    show(actionsChannel());
    actions.openFullScreen();
    actions.moreOptions();
    // Exactly one after both rounds, so the call without a channel was dropped and not held back
    // until a channel came.
    EXPECT_EQ(fullScreens, 1);
    EXPECT_EQ(more.size(), 1);
    EXPECT_EQ(actions.moreOptionsChannel()->identity(), actionsChannel().identity());
}

TEST_F(LivePreviewActionsTest, LeavingTheGroupAsksWithTheGroupsNameAndRemovesTheMember) {
    auto& c = fx.fx.container;
    auto groups = c.read(mediaGroupsRepositoryProvider);
    const QString groupId = test::await(groups->createGroup(u"channel"_s, u"Sports"_s));
    test::await(groups->addMember({.groupId = groupId, .contentId = u"7"_s, .playlistId = u"p1"_s}));
    // The question takes the group's name from this list, so the new group has to be in it before
    // the first case asks.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* list = c.read(mediaGroupsProvider, u"channel"_s).value();
        return list && list->size() == 1;
    }));
    QSignalSpy asked(&actions, &LivePreviewActions::leaveGroupRequested);
    const struct {
        const char* name;
        QString selection;
        QString body;
        bool answer;
        // Removal comes last because the earlier cases need the channel to be a member still.
        // Saying yes for a group that is gone must leave the membership in the real one alone.
        bool member; // afterwards
    } cases[] = {
        {"cancelled", state::groupSelId(groupId), u"News 24\n\nSports"_s, false, true},
        {"a group that is gone has no name", state::groupSelId(u"grp_gone"_s), u"News 24\n\n"_s, true, true},
        {"removed", state::groupSelId(groupId), u"News 24\n\nSports"_s, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        show(actionsChannel(), k.selection);
        asked.clear();
        actions.leaveGroup();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first().at(0).toString(), livesel::tr(u"remove_from_group"_s));
        EXPECT_EQ(asked.first().at(1).toString(), k.body);
        EXPECT_EQ(asked.first().at(2).toString(), livesel::tr(u"remove"_s));
        actions.answerLeaveGroup(k.answer);
        // Where membership should not change, the wait below succeeds at once. Running the event
        // loop first lets a mistaken removal show.
        settle();
        EXPECT_TRUE(test::waitUntil(
            [&] { return test::await(groups->groupIdsForItem(u"7"_s, u"p1"_s)).contains(groupId) == k.member; }));
    }
    // Outside a group nothing is asked.
    show(actionsChannel(), u"c"_s);
    asked.clear();
    actions.leaveGroup();
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(LivePreviewActionsTest, TheSubtitlePickerStoresAndAppliesTheChoice) {
    show(actionsChannel());
    QSignalSpy picker(&actions, &LivePreviewActions::subtitlesRequested);
    QSignalSpy snacks(&actions, &LivePreviewActions::snackRequested);

    // With no engine there is nothing to pick from and no message either. With an engine but no
    // tracks the viewer is told so, and the picker stays closed.
    engineOn = false;
    actions.showSubtitles();
    EXPECT_TRUE(picker.isEmpty());
    EXPECT_TRUE(snacks.isEmpty());

    engineOn = true;
    actions.showSubtitles();
    EXPECT_TRUE(picker.isEmpty());
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks.first().at(0).toString(), u"This channel is not sending subtitles"_s);
    EXPECT_EQ(snacks.first().at(1).toInt(), 2000);

    // The first track carries a language code and no title; the second has a title but no language
    // and is the one selected.
    engine.showTracks({{u"s1"_s, std::nullopt, u"ENG"_s, false}, {u"s2"_s, u"Signs"_s, std::nullopt, true}});
    actions.showSubtitles();
    ASSERT_EQ(picker.size(), 1);
    const QVariantList entries = picker.first().first().toList();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(entries[0].toMap().value(u"selected"_s).toBool());
    EXPECT_TRUE(entries[1].toMap().value(u"selected"_s).toBool());
    EXPECT_EQ(entries[1].toMap().value(u"label"_s).toString(), engine.subtitleTracks()[1].label());

    const struct {
        int index;
        const char* choice;
        // The first track is stored by its language, ENG becoming eng. The second has no language
        // to store, so it is saved as __on__. Index -1 stores __off__ and hands the engine an
        // empty track.
        std::optional<QString> track;
    } choices[] = {{0, "eng", u"s1"_s}, {1, "__on__", u"s2"_s}, {-1, "__off__", std::nullopt}};
    for (const auto& k : choices) {
        SCOPED_TRACE(k.choice);
        stored.clear();
        engine.subtitles.clear();
        actions.chooseSubtitle(k.index);
        settle();
        EXPECT_EQ(stored, QStringList{u"7|p1|"_s + QString::fromLatin1(k.choice)});
        ASSERT_EQ(engine.subtitles.size(), 1);
        // Compares ids as optionals, so that off, which has no track, can be told from a wrong
        // track.
        EXPECT_EQ(engine.subtitles.first() ? std::optional(engine.subtitles.first()->id) : std::nullopt, k.track);
    }
    stored.clear();
    // The two tracks have indices 0 and 1, so 2 lies just past the end and must be ignored.
    actions.chooseSubtitle(2); // not offered
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(LivePreviewActionsTest, MuteFlipsTheSharedFlagAndTheEngineVolume) {
    show(actionsChannel());
    actions.toggleMute();
    settle();
    EXPECT_TRUE(actions.muted());
    EXPECT_TRUE(fx.fx.container.read(livePreviewMutedProvider));
    actions.toggleMute();
    settle();
    EXPECT_FALSE(actions.muted());
    // Muting sends 0 and unmuting sends 100, one call for each toggle.
    EXPECT_EQ(engine.volumes, (QList<double>{0.0, 100.0}));

    engineOn = false; // no preview: only the flag changes
    actions.toggleMute();
    EXPECT_TRUE(actions.muted());
    // Still the two earlier calls: the flag flipped without an engine to tell.
    EXPECT_EQ(engine.volumes.size(), 2);
}
