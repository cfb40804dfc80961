// The live tab's tap and record flows on fake seams: the zap list's window, overlapping
// selections, the single-flight record action and its disk and line checks.

#include "features/live/LiveChannelTap.h"
#include "features/live/LiveRecordFlow.h"

#include "core/i18n/LocaleController.h"
#include "data/sources/Completion.h"
#include "state/app/AppCells.h"
#include "state/guide/ChannelPageSeams.h"
#include "state/live/LiveListSeams.h"
#include "state/live/LiveSeams.h"
#include "state/live/LiveSignals.h"
#include "state/playback/OpenPlayer.h"
#include "state/playback/PlayerServices.h"
#include "state/shares/ShareCells.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::ui;
using namespace Qt::Literals::StringLiterals;

namespace {

// A channel's own address. Builder and expectations both use it, so a relay address in a result
// stands out. Names under .invalid are reserved and never resolve, so nothing can be fetched by
// accident.
QString tapUrlOf(const QString& streamId) { return u"http://provider.invalid/live/u/p/"_s + streamId + u".ts"_s; }

// With hold set, each askLine call parks on a signal of its own, kept in gates in the order of the
// calls. A test can then answer overlapping questions in whatever order it likes.
struct TapLine : LineSeam {
    LineAnswer answer;
    bool hold{false};
    QList<Signal> gates;
    int asks{0};
    bool takeOver{true};
    int takeOverAsks{0};
    bool heldElsewhere{false}; // presence shows another device on the line
    bool lineHeldByAnotherRoom(std::optional<QString>) override { return heldElsewhere; }
    QCoro::Task<bool> confirmTakeOverLine(QString, std::optional<PendingLineCheck>) override {
        ++takeOverAsks;
        co_return takeOver;
    }
    QCoro::Task<LineAnswer> askLine(std::optional<QString>, QString, std::optional<QString>) override {
        // Counted before the wait, so a question that is still held already shows up.
        ++asks;
        if (hold) {
            gates.append(Signal());
            auto wait = gates.last().wait();
            co_await wait;
        }
        // Copied after the wait, so an answer the test changes while the question is held is the
        // one that counts.
        LineAnswer copy = answer;
        co_return copy;
    }
};

// Reports no busy line unless a test fills busy.
struct TapServices : PlayerServices {
    std::optional<LineBusy> busy;
    QCoro::Task<std::optional<LineBusy>> lineBusy(QString, bool) override {
        std::optional<LineBusy> copy = busy;
        co_return copy;
    }
};

// Keeps each route it is given and closes at once, so a test can inspect the playable and the zap
// list afterwards.
struct TapPresenter : PlayerPresenter {
    QList<PlayerRoute> pushed;
    std::optional<Playable> endOn; // what the player returns when it closes
    QCoro::Task<std::optional<Playable>> pushPlayer(PlayerRoute route) override {
        pushed.append(route);
        std::optional<Playable> copy = endOn;
        co_return copy;
    }
};

// Only notes what it is asked to do. Starting or stopping here does not touch
// activeRecordingsProvider, so a test sets that cell itself.
struct TapRecorder : Recorder {
    Container* container{nullptr};
    bool low{false};
    std::optional<int> minutesLeft;
    QList<qint64> stopped;
    QStringList started;
    QCoro::Task<bool> startRecordNowRaw(QString channelId, QString, QString, QString, bool) override {
        started << channelId;
        co_return true;
    }
    QCoro::Task<> stopRecordNow(ActiveRecording recording) override {
        stopped << recording.rowId;
        co_return;
    }
    QCoro::Task<bool> recordingStorageLow() override { co_return low; }
    QCoro::Task<std::optional<int>> recordingSpaceLeftMinutes() override { co_return minutesLeft; }
};

// Stands for the tab: it collects messages and dialog titles and answers dialogs at once with
// answer. With holdDialogs each dialog stays open until the test resolves its entry in pending.
struct TapHost : LiveTabHost {
    bool alive{true};
    QStringList snacks;
    QStringList dialogs;
    bool answer{true};
    bool holdDialogs{false};
    QList<Completion<bool>> pending;
    std::optional<QString> selection;
    bool tabAlive() const override { return alive; }
    QString zapSourceLabel() const override { return u"News"_s; }
    std::optional<QString> railSelection() const override { return selection; }
    void showSnack(const QString& text) override { snacks << text; }
    QCoro::Task<bool> confirmAction(QString title, QString, QString) override {
        dialogs << title;
        if (!holdDialogs) co_return answer;
        pending.append(Completion<bool>());
        auto wait = pending.last().wait();
        co_return co_await wait;
    }
};

// Records the addresses shown, in order. Clearing leaves no trace, so tests read previewUrl() of
// the tap to see that nothing plays.
struct TapPreview : LivePreviewControl {
    QStringList shown;
    void showChannel(const LiveChannel&, const QString& url) override { shown << url; }
    void clearPreview() override {}
};

class LiveTapTest : public ::testing::Test {
protected:
    // The members, tap and record among them, are already constructed when this runs; the
    // overrides take effect because they go in before a test makes its first call.
    void SetUp() override {
        // A database of its own in memory, quickly open: none is left opening the profile's file
        // while the process exits.
        container.overrideWith(appDatabaseProvider,
                               [](Ref& ref) { return openAppDatabase(ref, {QStringLiteral(":memory:")}); });
        container.overrideValue(lineSeamProvider, static_cast<LineSeam*>(&line));
        container.overrideValue(playerPresenterProvider, static_cast<PlayerPresenter*>(&presenter));
        container.overrideValue(recorderProvider, static_cast<Recorder*>(&recorder));
        container.overrideValue(playerServicesProvider, static_cast<PlayerServices*>(&services));
        container.overrideValue(openSharedItemProvider,
                                OpenSharedItem([this](QObject*, SharedItem item) -> QCoro::Task<> {
                                    sharesOpened << item;
                                    co_return;
                                }));
        container.overrideValue(openCatchupProvider, OpenChannelPage([this](LiveChannel c) -> QCoro::Task<> {
                                    catchupsOpened << c.streamId();
                                    co_return;
                                }));
        tap.setPreview(&preview);
        tap.setBuilder(builder());
    }
    LivePlayableBuilder builder() {
        // unbuildable is read when a channel is built, not when the builder is made, so a test can
        // fill it after SetUp.
        return [this](LiveChannel channel, std::shared_ptr<LiveLoginCache>) -> QCoro::Task<std::optional<Playable>> {
            if (unbuildable.contains(channel.streamId())) co_return std::nullopt;
            co_return Playable({.url = tapUrlOf(channel.streamId()),
                                .title = channel.name(),
                                .contentId = channel.streamId(),
                                .playlistId = u"p1"_s});
        };
    }
    // Ids run from 0 to n-1, and the pairs in ids then replace single positions. For example {{1,
    // "x"}, {3, "x"}} gives two entries with the same stream id.
    static QList<LiveChannel> channels(int n, std::initializer_list<std::pair<int, const char*>> ids = {}) {
        QList<LiveChannel> list;
        for (int i = 0; i < n; ++i) list << LiveChannel(QString::number(i), u"Ch "_s + QString::number(i));
        for (const auto& [at, id] : ids) list[at] = LiveChannel(QString::fromLatin1(id), u"Dup"_s);
        return list;
    }
    // Runs queued steps without waiting for real time. Delays follow the fake clock and end only
    // after clock->advance.
    static void settle() {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }

    test::ScopedFakeClock clock;
    TapLine line;
    TapPresenter presenter;
    TapRecorder recorder;
    TapServices services;
    TapHost host;
    TapPreview preview;
    QSet<QString> unbuildable;
    QList<SharedItem> sharesOpened;
    QStringList catchupsOpened;
    // The order of these members matters: the container points to the fakes above it, and tap and
    // record below hold its address. Destruction runs upwards, so each goes before what it uses.
    Container container;
    LiveChannelTap tap{&container, host};
    LiveRecordFlow record{&container, host, tap};
};

} // namespace

TEST_F(LiveTapTest, ThePlayerGetsTheWindowAroundTheChosenChannel) {
    struct Case {
        const char* name;
        QList<LiveChannel> list;
        int index;
        QSet<QString> unbuildable;
        qsizetype items;
        QString first;
        QString last;
        qsizetype current;
    };
    // Up to 400 channels go whole; a longer list is cut to 150 on either side of the chosen one.
    // Index 300 of 1000 gives 150 to 450, which is 301 items with the chosen one at 150; index 990
    // gives 840 to 999, 160 items. Leaving out 1 and 2 of six keeps 0, 3, 4 and 5, so channel 4
    // moves to index 2.
    const Case cases[] = {
        {"400 go whole", channels(400), 0, {}, 400, u"0"_s, u"399"_s, 0},
        {"401 from the top", channels(401), 0, {}, 151, u"0"_s, u"150"_s, 0},
        {"1000 in the middle", channels(1000), 300, {}, 301, u"150"_s, u"450"_s, 150},
        {"1000 near the end", channels(1000), 990, {}, 160, u"840"_s, u"999"_s, 150},
        {"unbuildable ones are left out", channels(6), 4, {u"1"_s, u"2"_s}, 4, u"0"_s, u"5"_s, 2},
        {"a repeated stream id plays its first entry", channels(5, {{1, "x"}, {3, "x"}}), 3, {}, 5, u"0"_s, u"4"_s, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A container for each case, so that the player opened by one case has no effect on the
        // next.
        Container c;
        TapPresenter shown;
        c.overrideValue(lineSeamProvider, static_cast<LineSeam*>(&line));
        c.overrideValue(playerPresenterProvider, static_cast<PlayerPresenter*>(&shown));
        unbuildable = k.unbuildable;
        QObject screen;
        bool done = false;
        // Everything comes in as a parameter and nothing as a capture: the closure is gone at the
        // end of the statement, while parameters live in the coroutine's frame as long as it runs.
        [](QObject* s, Container& cc, QList<LiveChannel> l, int i, LivePlayableBuilder b, bool& d) -> QCoro::Task<> {
            auto playing = playLiveList(s, cc, std::move(l), i, u"News"_s, std::move(b), nullptr);
            co_await std::move(playing);
            d = true;
        }(&screen, c, k.list, k.index, builder(), done);
        settle();
        ASSERT_TRUE(done);
        ASSERT_EQ(shown.pushed.size(), 1);
        const auto& zap = *shown.pushed.first().zap;
        EXPECT_EQ(zap.items().size(), k.items);
        EXPECT_EQ(zap.items().first().contentId(), k.first);
        EXPECT_EQ(zap.items().last().contentId(), k.last);
        EXPECT_EQ(zap.index(), k.current);
        EXPECT_EQ(shown.pushed.first().playable.url(), tapUrlOf(k.list.at(k.index).streamId()));
        EXPECT_EQ(zap.sourceLabel(), u"News"_s);
    }
}

// Channel 2 is the chosen one and can't be built. Its neighbours can, but opening one of them
// instead would play something the user did not choose, so there is one message and no player.
TEST_F(LiveTapTest, NothingOpensWhenTheChosenChannelHasNoAddress) {
    unbuildable = {u"2"_s};
    QStringList snacks;
    QObject screen;
    playLiveList(&screen, container, channels(4), 2, u"News"_s, builder(), [&](QString t) { snacks << t; });
    settle();
    EXPECT_TRUE(presenter.pushed.isEmpty());
    EXPECT_EQ(snacks.size(), 1);
}

// Each tap asks twice, first for the tap and then for the preview. Gates 0 and 1 belong to the
// first tap, 2 and 3 to the second. The preview questions are answered out of order, gate 1 when
// its selection has already been replaced.
TEST_F(LiveTapTest, ASecondTapDuringTheFirstOnesLineQuestionWins) {
    const auto list = channels(3);
    line.hold = true;
    tap.onTapChannel(list[0], list, 0); // waits at the tap's line check
    settle();
    line.gates[0].resolve({}); // on to the preview's line question
    settle();
    ASSERT_EQ(line.gates.size(), 2);
    // The row is highlighted before the preview's line question is answered, so the user sees the
    // choice at once.
    EXPECT_EQ(tap.highlightedId(), list[0].identity());

    tap.onTapChannel(list[1], list, 1);
    settle();
    line.gates[2].resolve({});
    settle();
    ASSERT_EQ(line.gates.size(), 4);
    EXPECT_EQ(tap.highlightedId(), list[1].identity());

    line.gates[1].resolve({}); // the first selection's answer arrives late
    settle();
    // An answer for a replaced selection has to be dropped, or the first channel would start under
    // the second one's highlight.
    EXPECT_FALSE(tap.previewUrl());
    line.gates[3].resolve({});
    settle();
    EXPECT_EQ(tap.previewUrl(), tapUrlOf(u"1"_s));
    EXPECT_EQ(preview.shown, QStringList{tapUrlOf(u"1"_s)});
}

// An allowed answer may carry a relay address, which is played instead of the channel's own. A
// refusal plays nothing but keeps the row chosen and notes it in refusedId.
TEST_F(LiveTapTest, TheLineAnswerDecidesWhatThePreviewPlays) {
    const auto list = channels(2);
    line.answer.relayUrl = u"http://127.0.0.1:7001/rec/9"_s;
    tap.selectForPreview(list[0]);
    settle();
    EXPECT_EQ(tap.previewUrl(), u"http://127.0.0.1:7001/rec/9"_s);

    line.answer = LineAnswer{.limit = 1, .allowed = false};
    tap.selectForPreview(list[1]);
    settle();
    EXPECT_FALSE(tap.previewUrl());
    EXPECT_EQ(tap.highlightedId(), list[1].identity());
    EXPECT_EQ(tap.refusedId(), list[1].identity());
}

// The second tap counts as full screen because the row is the one being previewed. The player then
// gets the whole list of three to zap through.
TEST_F(LiveTapTest, ATapOnThePreviewedRowOpensItFullScreen) {
    const auto list = channels(3);
    tap.onTapChannel(list[1], list, 1);
    settle();
    ASSERT_EQ(tap.previewUrl(), tapUrlOf(u"1"_s));
    EXPECT_TRUE(presenter.pushed.isEmpty());
    tap.onTapChannel(list[1], list, 1);
    settle();
    ASSERT_EQ(presenter.pushed.size(), 1);
    EXPECT_EQ(presenter.pushed.first().zap->items().size(), 3);
    // Back from the player, the channel is previewed again.
    EXPECT_EQ(tap.previewUrl(), tapUrlOf(u"1"_s));
}

// The relay needs no second use of the line, so one tap opens the player directly and no preview
// comes first.
TEST_F(LiveTapTest, ATapOnAChannelBeingRecordedOpensItsRelay) {
    const auto list = channels(2);
    container.set(
        activeRecordingsProvider,
        QList<ActiveRecording>{
            {.rowId = 4, .streamId = u"1"_s, .title = u"Ch 1"_s, .relayUrl = u"http://127.0.0.1:7001/rec/4"_s}});
    tap.onTapChannel(list[1], list, 1);
    settle();
    ASSERT_EQ(presenter.pushed.size(), 1);
    EXPECT_EQ(presenter.pushed.first().playable.url(), u"http://127.0.0.1:7001/rec/4"_s);
    // The relay playable names no playlist, while the route still carries the channel's own
    // address in recordingLiveUrl.
    EXPECT_FALSE(presenter.pushed.first().playable.playlistId());
    EXPECT_EQ(presenter.pushed.first().recordingLiveUrl, tapUrlOf(u"1"_s));
}

// The first road that applies decides: an unresolved share, the catch-up list, a recording's
// relay, then the line ledger and the preview.
TEST_F(LiveTapTest, TheTapTakesTheFirstRoadThatApplies) {
    enum class Road { Share, Catchup, Relay, Preview };
    struct Case {
        const char* name;
        QString streamId;
        std::optional<QString> selection;
        bool recorded;
        Road road;
    };
    // The cases overlap on purpose: the first fits share, catch-up and relay at once, the second
    // catch-up and relay, so a changed order of the checks fails here. The last has the share
    // prefix inside the id, which must not count.
    const Case cases[] = {
        {"an unresolved share, even in catch-up and recorded", u"unresolved:Cinema One"_s, u"__catchup__"_s, true,
         Road::Share},
        {"catch-up before a recording's relay", u"5"_s, u"__catchup__"_s, true, Road::Catchup},
        {"a recorded channel of a category", u"5"_s, u"3"_s, true, Road::Relay},
        {"a plain channel of all channels", u"5"_s, std::nullopt, false, Road::Preview},
        {"the prefix only at the start", u"x-unresolved:5"_s, u"__recent__"_s, false, Road::Preview},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Container c;
        TapLine ledger;
        TapPresenter shown;
        c.overrideValue(lineSeamProvider, static_cast<LineSeam*>(&ledger));
        c.overrideValue(playerPresenterProvider, static_cast<PlayerPresenter*>(&shown));
        c.overrideValue(recorderProvider, static_cast<Recorder*>(&recorder));
        c.overrideValue(playerServicesProvider, static_cast<PlayerServices*>(&services));
        // Borrows the fixture's openers, so shares and archives opened from this container still
        // end up in sharesOpened and catchupsOpened.
        c.overrideValue(openSharedItemProvider, container.read(openSharedItemProvider));
        c.overrideValue(openCatchupProvider, container.read(openCatchupProvider));
        if (k.recorded)
            c.set(
                activeRecordingsProvider,
                QList<ActiveRecording>{{.rowId = 4, .streamId = k.streamId, .relayUrl = u"http://127.0.0.1:7001/r"_s}});
        sharesOpened.clear();
        catchupsOpened.clear();
        host.selection = k.selection;
        TapPreview shownPreview;
        LiveChannelTap t{&c, host};
        t.setPreview(&shownPreview);
        t.setBuilder(builder());
        const LiveChannel channel(k.streamId, u"Cinema"_s);
        t.onTapChannel(channel, {channel}, 0);
        settle();
        EXPECT_EQ(sharesOpened.size(), k.road == Road::Share ? 1 : 0);
        EXPECT_EQ(catchupsOpened, k.road == Road::Catchup ? QStringList{k.streamId} : QStringList{});
        EXPECT_EQ(shown.pushed.size(), k.road == Road::Relay ? 1 : 0);
        // Compared with zero and not with a count, since a preview asks the ledger more than once.
        // The other roads must not ask at all.
        EXPECT_EQ(ledger.asks > 0, k.road == Road::Preview);
        EXPECT_EQ(t.highlightedId().has_value(), k.road == Road::Preview);
        if (k.road == Road::Share) {
            const SharedItem& item = sharesOpened.first();
            EXPECT_EQ(item.kind, u"channel"_s);
            // The title is what follows the "unresolved:" prefix in the stream id, not the
            // channel's name, which is "Cinema" here.
            EXPECT_EQ(item.title, u"Cinema One"_s);
            EXPECT_EQ(item.id, 0);
            EXPECT_TRUE(item.referenceId.isEmpty());
            EXPECT_TRUE(item.seen);
            EXPECT_TRUE(item.fromName.isEmpty());
        }
    }
    host.selection.reset();
}

// The second press comes while the first one's dialog is open and must be dropped, or one channel
// would be recorded twice.
TEST_F(LiveTapTest, ADoubleRecordPressGivesOneDialog) {
    host.holdDialogs = true;
    const auto list = channels(1);
    record.onRecord(list[0]);
    record.onRecord(list[0]);
    settle();
    EXPECT_EQ(host.dialogs.size(), 1);
    host.pending[0].resolve(true);
    settle();
    // After the user's yes the recorder starts only when this delay has passed on the fake clock.
    clock->advance(LiveRecordFlow::kRecorderOpenDelayMs);
    settle();
    EXPECT_EQ(recorder.started, QStringList{u"0"_s});
    EXPECT_FALSE(record.busy());
}

// The disk is checked before the other recording is stopped. The other way round, the user would
// lose a running recording and get no new one for it.
TEST_F(LiveTapTest, TooLittleSpaceStopsNothing) {
    // The line is full with a record-now of another channel that the user agrees to stop.
    const ActiveRecording other{.rowId = 7, .streamId = u"9"_s, .title = u"Other"_s};
    container.set(activeRecordingsProvider, QList<ActiveRecording>{other});
    // A limit of one, used up by the recording with row 7 on stream 9.
    line.answer = LineAnswer{
        .limit = 1, .uses = {LineUse{u"p1"_s, LineUser::Recording, u"Other"_s, 7, u"9"_s}}, .allowed = false};
    recorder.low = true;
    const auto list = channels(1);
    record.onRecord(list[0]);
    settle();
    // Nothing should be waiting here; the clock moves on anyway, so that a recording started late
    // would be noticed.
    clock->advance(LiveRecordFlow::kRecorderOpenDelayMs);
    settle();
    EXPECT_EQ(host.snacks, QStringList{i18n::LocaleController::instance().tr(u"recording_no_space_pc"_s)});
    EXPECT_TRUE(recorder.stopped.isEmpty());
    EXPECT_TRUE(recorder.started.isEmpty());

    // With room on the disk exactly that record-now stops before the new one starts.
    recorder.low = false;
    host.snacks.clear();
    record.onRecord(list[0]);
    settle();
    clock->advance(LiveRecordFlow::kRecorderOpenDelayMs);
    settle();
    EXPECT_EQ(recorder.stopped, QList<qint64>{7});
    EXPECT_EQ(recorder.started, QStringList{u"0"_s});
}

// Pressing record on a recorded channel means stop, and only after a yes. The action ends there:
// it must not go on to start a new recording of the same channel.
TEST_F(LiveTapTest, RecordOnAChannelBeingRecordedAsksBeforeItStops) {
    const auto list = channels(1);
    container.set(activeRecordingsProvider,
                  QList<ActiveRecording>{{.rowId = 3, .streamId = u"0"_s, .title = u"Ch 0"_s}});
    host.answer = false;
    record.onRecord(list[0]);
    settle();
    EXPECT_EQ(host.dialogs.size(), 1);
    EXPECT_TRUE(recorder.stopped.isEmpty());

    host.answer = true;
    record.onRecord(list[0]);
    settle();
    EXPECT_EQ(recorder.stopped, QList<qint64>{3});
    EXPECT_EQ(tap.previewUrl(), tapUrlOf(u"0"_s)); // previewed again
    EXPECT_TRUE(recorder.started.isEmpty());
}

// The preview is selected again when the recording that ended had supplied its picture, had
// blocked its line, or was this channel's own. In the other cases the preview stays as it was.
TEST_F(LiveTapTest, AnEndedRecordingBringsThePreviewBackOnlyWhenItHeldIt) {
    enum class Before { OnRelay, Refused, Stopped, Playing };
    const ActiveRecording mine{.rowId = 1, .streamId = u"0"_s, .title = u"Ch 0"_s};
    const ActiveRecording other{.rowId = 2, .streamId = u"5"_s, .title = u"Other"_s};
    struct Case {
        const char* name;
        Before before;
        QList<ActiveRecording> previous;
        QList<ActiveRecording> next;
        bool comesBack;
    };
    // For a stopped preview the channel decides: its own recording ending brings it back, another
    // one's does not. A preview on its relay stays there while its recording is still in the next
    // list, whatever else ended.
    const Case cases[] = {
        {"its relay ended", Before::OnRelay, {mine}, {}, true},
        {"refused, another channel's recording ended", Before::Refused, {other}, {}, true},
        {"stopped for the recording that ended", Before::Stopped, {mine}, {}, true},
        {"stopped, another channel's recording ended", Before::Stopped, {other}, {}, false},
        {"playing its own address", Before::Playing, {other}, {}, false},
        {"this channel still records", Before::OnRelay, {mine, other}, {mine}, false},
        {"nothing ended", Before::Refused, {other}, {other}, false},
    };
    const auto list = channels(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        line.answer = {};
        if (k.before == Before::OnRelay) line.answer.relayUrl = u"http://127.0.0.1:7001/rec/1"_s;
        if (k.before == Before::Refused) line.answer.allowed = false;
        tap.selectForPreview(list[0]);
        settle();
        if (k.before == Before::Stopped) tap.stopPreview();
        // What must still be there when the preview is not to come back: the relay, the channel's
        // own address or nothing.
        const auto before = tap.previewUrl();
        // With the line free, selecting again gives the channel's own address, which tells a
        // returned preview from one still on the relay.
        line.answer = {};
        record.recordingsChanged(k.previous, k.next);
        settle();
        EXPECT_EQ(tap.previewUrl(), k.comesBack ? std::optional<QString>(tapUrlOf(u"0"_s)) : before);
    }
}

// A refused preview would normally come back when another recording ends. While the record action
// is busy it must not, because it would take the line that the action is about to use.
TEST_F(LiveTapTest, ARecordingEndingDuringTheRecordActionLeavesThePreviewToIt) {
    const auto list = channels(1);
    line.answer.allowed = false;
    tap.selectForPreview(list[0]);
    settle();
    ASSERT_EQ(tap.refusedId(), list[0].identity());
    host.holdDialogs = true;
    record.onRecord(list[0]);
    settle();
    ASSERT_TRUE(record.busy());
    line.answer = {};
    record.recordingsChanged({{.rowId = 2, .streamId = u"5"_s}}, {});
    settle();
    EXPECT_FALSE(tap.previewUrl());
    // Ends the held dialog, so that the record action finishes before the fixture goes away.
    host.pending[0].resolve(false);
    settle();
}

TEST_F(LiveTapTest, BackFromThePlayerThePreviewFollowsTheChannelZappedTo) {
    const auto list = channels(4);
    const auto endingOn = [](const char* id) {
        return Playable(
            {.url = tapUrlOf(QString::fromLatin1(id)), .title = u"x"_s, .contentId = QString::fromLatin1(id)});
    };
    struct Case {
        const char* name;
        std::optional<Playable> endOn;
        QString previewed;
    };
    // The list holds channels 0 to 3 and the player opens on 1. Ending on 3 moves the preview
    // there; 77 is not in the list and, like no result at all, leads back to 1.
    const Case cases[] = {
        {"zapped to a channel of the list", endingOn("3"), u"3"_s},
        {"zapped to a channel in no list", endingOn("77"), u"1"_s},
        {"closed on the channel it opened", endingOn("1"), u"1"_s},
        {"returned nothing", std::nullopt, u"1"_s},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        presenter.endOn = k.endOn;
        // Moves past the time in which the player guard treats another opening as a repeat, so
        // each case gets a player of its own.
        clock->advance(PlayerGuard::kInFlightMs);
        tap.selectForPreview(list[1]);
        settle();
        const int pulse = container.read(state::liveRestoreChannelFocusProvider);
        tap.goFullscreen(list, 1);
        settle();
        EXPECT_EQ(tap.previewUrl(), tapUrlOf(k.previewed));
        // The focus ring, and the title and schedule that follow it, go to the same row.
        EXPECT_EQ(container.read(state::liveRestoreChannelFocusProvider), pulse + 1);
        EXPECT_EQ(container.read(state::restoreRowIdentityProvider), tap.highlightedId());
    }
    EXPECT_EQ(presenter.pushed.size(), 4);
}

// The second argument of selectForPreview marks a selection made by the tab itself. Such a
// selection gives way silently when another device has the line; one made by the user asks whether
// to take it over.
TEST_F(LiveTapTest, AnotherDeviceOnTheLineStopsTheTabsOwnSelectionsAndAsksTheUsers) {
    const auto list = channels(2);
    line.heldElsewhere = true;
    tap.selectForPreview(list[0], true);
    settle();
    // Dropped before the row is highlighted, and neither the user nor the ledger was asked.
    EXPECT_FALSE(tap.highlightedId());
    EXPECT_EQ(line.takeOverAsks, 0);
    EXPECT_EQ(line.asks, 0);

    // The user's own choice asks; declined, the row stays chosen without a picture.
    line.takeOver = false;
    tap.selectForPreview(list[1]);
    settle();
    EXPECT_EQ(line.takeOverAsks, 1);
    EXPECT_EQ(tap.highlightedId(), list[1].identity());
    EXPECT_FALSE(tap.previewUrl());

    line.heldElsewhere = false;
    tap.selectForPreview(list[0], true);
    settle();
    EXPECT_EQ(tap.previewUrl(), tapUrlOf(u"0"_s));
    // Still the one question from the user's choice: with the line free again the tab's own
    // selection plays without asking.
    EXPECT_EQ(line.takeOverAsks, 1);
}
