// The open-player guard: one player at a time, line questions for remote streams only, the
// recording dialog, casting instead of playing, and the guard's state afterwards.

#include "state/playback/OpenPlayer.h"

#include "core/Scrub.h"
#include "core/utils/Log.h"
#include "data/sources/Completion.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::Literals::StringLiterals;
using playback::PlayKind;

namespace {

// The user name and password sit in the path, which the log test at the end relies on. The
// .invalid domain is reserved and never resolves, so no request could reach a real server.
const QString kRemote = u"https://provider.invalid:8080/live/viewer.k7/s3cr3t-pw/31.ts"_s;

// Stands in for the questions asked about the provider's line. The counters show which questions
// were reached, and the default answer lets the player open.
struct FakeLine : LineSeam {
    bool takeOver{true};
    LineAnswer answer;
    int confirms{0};
    int asks{0};
    bool holdAnswers{false}; // each ask then waits for its gate
    QList<Signal> gates;

    QCoro::Task<bool> confirmTakeOverLine(QString, std::optional<PendingLineCheck>) override {
        ++confirms;
        co_return takeOver;
    }
    QCoro::Task<LineAnswer> askLine(std::optional<QString>, QString, std::optional<QString>) override {
        ++asks;
        if (holdAnswers) {
            // Gates are added in the order of the asks, so a test can answer a later call before
            // an earlier one by resolving `gates[1]` first.
            gates.append(Signal());
            auto wait = gates.last().wait();
            co_await wait;
        }
        // A copy: g++ 12 moves a member named in co_return.
        LineAnswer copy = answer;
        co_return copy;
    }
};

struct FakeRecorder : Recorder {
    QList<qint64> stopped;
    QCoro::Task<> stopRecordNow(ActiveRecording recording) override {
        stopped << recording.rowId;
        co_return;
    }
};

// Without a receiver nothing is being cast and the player opens locally. `connected` is what
// `castMedia` reports back; false stands for a receiver whose connection has closed.
struct FakeCast : CastSeam {
    std::optional<CastReceiver> receiver;
    bool connected{true};
    QList<qint64> castStarts;
    std::optional<CastReceiver> castingDevice() const override { return receiver; }
    QCoro::Task<bool> castMedia(QString, QString, std::optional<QString>, bool, qint64 startMs) override {
        castStarts << startMs;
        co_return connected;
    }
};

// Records each push; the pushed player stays open until the test closes it.
struct FakePresenter : PlayerPresenter {
    QList<PlayerRoute> pushed;
    std::optional<Completion<std::optional<Playable>>> open;
    int closes{0};
    bool continueRecording{false};
    QList<RecordingDialog> dialogs;
    QStringList snacks;
    bool failPush{false};

    QCoro::Task<std::optional<Playable>> pushPlayer(PlayerRoute route) override {
        // Throws before anything is recorded, so a failed push leaves neither a route in `pushed`
        // nor an open player.
        if (failPush) throw std::runtime_error("navigation failed");
        pushed.append(route);
        // Each push gets a fresh completion, and the task ends only when `finish` resolves it.
        // That is how the fake keeps a player on screen across several steps of a test.
        open.emplace();
        auto wait = open->wait();
        co_return co_await wait;
    }
    // Closing resolves the open push with no result, so the `openPlayer` call waiting on it can
    // run to its end.
    QCoro::Task<> closePlayer() override {
        ++closes;
        finish(std::nullopt);
        co_return;
    }
    QCoro::Task<bool> askRecordingInProgress(RecordingDialog dialog) override {
        dialogs << dialog;
        co_return continueRecording;
    }
    void snack(QString text, int ms) override {
        EXPECT_EQ(ms, 2'000);
        snacks << text;
    }
    // The player closes and returns `result`.
    void finish(std::optional<Playable> result) {
        // Does nothing if no player has been pushed yet.
        if (open) open->resolve(std::move(result));
    }
};

// A call of openPlayer whose end the test can watch.
struct Call {
    bool done{false};
    std::exception_ptr error;
};

// The playlist id carries spaces on purpose: the line use is expected to hold the trimmed "x".
// Live items start at 0 and other kinds at 90'000 ms, which lets the cast test see that the start
// position is passed on.
Playable request(QString url, QString title = u"News 24"_s, PlayKind kind = PlayKind::Live) {
    return Playable({.url = std::move(url),
                     .title = std::move(title),
                     .kind = kind,
                     .contentId = u"31"_s,
                     .playlistId = u"  x "_s,
                     .startAtMs = kind == PlayKind::Live ? 0 : 90'000});
}

class OpenPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The casts to the interface pointer give the override the type the provider holds; the
        // container then refers to the fixture's fakes without owning them.
        container.overrideValue(lineSeamProvider, static_cast<LineSeam*>(&line));
        container.overrideValue(recorderProvider, static_cast<Recorder*>(&recorder));
        container.overrideValue(castSeamProvider, static_cast<CastSeam*>(&cast));
        container.overrideValue(playerPresenterProvider, static_cast<PlayerPresenter*>(&presenter));
    }

    // Starts `openPlayer` and returns while it may still be waiting, for an answer or for the
    // player to close. The shared `Call` lets the coroutine report its end long after this
    // function has returned.
    std::shared_ptr<Call> open(Playable playable, OpenPlayerOptions options = {}, QObject* context = nullptr) {
        auto call = std::make_shared<Call>();
        // Everything comes in as a parameter and nothing is captured: parameters are kept in the
        // coroutine frame, while the lambda object itself is gone after this statement, so
        // captures would dangle at the first resume.
        [](QObject* ctx, Container& c, Playable p, OpenPlayerOptions o, std::shared_ptr<Call> out) -> QCoro::Task<> {
            try {
                auto opening = openPlayer(ctx, c, std::move(p), std::move(o));
                co_await std::move(opening);
            } catch (...) {
                // The exception is kept for the test to inspect. `done` is set afterwards in
                // either case, so a test has to look at `error` to tell failure from success.
                out->error = std::current_exception();
            }
            out->done = true;
        }(context ? context : &screen, container, std::move(playable), std::move(options), call);
        settle();
        return call;
    }
    // One pass may run a continuation that queues another event, so several passes are made to let
    // such chains finish.
    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    PlayerGuard& guard() { return container.read(playerGuardProvider); }
    std::optional<LineUse> lineUse() { return container.read(playerLineUseProvider); }

    // The order of the members matters: they are destroyed in reverse, so the container goes
    // first, while the fakes its overrides point to and the fake clock are still alive.
    ScopedFakeClock clock;
    FakeLine line;
    FakeRecorder recorder;
    FakeCast cast;
    FakePresenter presenter;
    QObject screen;
    Container container;
};

} // namespace

TEST_F(OpenPlayerTest, TwoTapsWhileTheFirstIsInFlightOpenOnePlayer) {
    line.holdAnswers = true;
    auto first = open(request(kRemote));
    EXPECT_TRUE(guard().openInFlight());
    clock->advance(300);
    auto second = open(request(kRemote));
    EXPECT_TRUE(second->done); // dropped at once
    // The second tap never got as far as the line question; only the first call has asked.
    EXPECT_EQ(line.asks, 1);

    // Answering lets the first call push its player. The guard then moves from "in flight" to
    // "route open", and the two states are not set together.
    line.gates.first().resolve({});
    settle();
    ASSERT_EQ(presenter.pushed.size(), 1);
    EXPECT_TRUE(guard().playerRouteOpen());
    EXPECT_FALSE(guard().openInFlight());
    EXPECT_FALSE(first->done); // waits for the player to close

    // While the player is up a third call without replaceExisting does nothing.
    auto third = open(request(u"http://127.0.0.1:9/rec-1.ts"_s));
    EXPECT_TRUE(third->done);
    EXPECT_EQ(presenter.pushed.size(), 1);

    // The player may return another item than the one it was opened with, for example after a
    // channel change. The guard keeps what was returned, not what was requested.
    const Playable zappedTo = request(kRemote, u"Sports 1"_s);
    presenter.finish(zappedTo);
    settle();
    EXPECT_TRUE(first->done);
    EXPECT_FALSE(guard().playerRouteOpen());
    ASSERT_TRUE(guard().lastPlayerResult());
    EXPECT_EQ(guard().lastPlayerResult()->title(), u"Sports 1"_s);
}

TEST_F(OpenPlayerTest, ACallAfterTheInFlightTimeTakesTheGuardAndTheStalledOneGivesUp) {
    line.holdAnswers = true;
    auto stalled = open(request(kRemote, u"Slow"_s));
    // At 19'999 ms the stalled call still owns the guard and the new one is dropped. The next
    // advance brings the total to 25'000 ms, and by then a new call may take over.
    clock->advance(19'999);
    EXPECT_TRUE(open(request(kRemote, u"Too early"_s))->done);
    clock->advance(5'001);
    auto later = open(request(kRemote, u"Later"_s));
    EXPECT_FALSE(later->done);
    // Two gates for three calls: "Slow" and "Later" asked, while "Too early" was dropped before
    // asking.
    ASSERT_EQ(line.gates.size(), 2);

    line.gates[1].resolve({});
    settle();
    ASSERT_EQ(presenter.pushed.size(), 1);
    EXPECT_EQ(presenter.pushed.first().playable.title(), u"Later"_s);

    // The stalled call gets its answer after losing the guard. It has to end without pushing, and
    // without clearing the guard state that now belongs to the later call.
    line.gates[0].resolve({});
    settle();
    EXPECT_TRUE(stalled->done);
    EXPECT_EQ(presenter.pushed.size(), 1);
    EXPECT_TRUE(guard().playerRouteOpen()); // the later player is still up
}

TEST_F(OpenPlayerTest, ReplacingClosesTheOpenPlayerBeforeTheNewOneOpens) {
    auto first = open(request(u"http://127.0.0.1:9/rec-1.ts"_s, u"Recording"_s));
    ASSERT_EQ(presenter.pushed.size(), 1);
    OpenPlayerOptions replace;
    replace.replaceExisting = true;
    auto second = open(request(u"http://127.0.0.1:9/rec-2.ts"_s, u"Reminder"_s), replace);
    settle();
    EXPECT_EQ(presenter.closes, 1);
    EXPECT_TRUE(first->done);
    ASSERT_EQ(presenter.pushed.size(), 2);
    EXPECT_EQ(presenter.pushed.last().playable.title(), u"Reminder"_s);
    EXPECT_FALSE(second->done);
    // The first call finishes during the replacement. Its clean-up must not reset the flag for the
    // player that has just taken its place.
    EXPECT_TRUE(guard().playerRouteOpen());
}

TEST_F(OpenPlayerTest, OnlyRemoteHttpStreamsAskForTheLine) {
    struct Case {
        QString url;
        bool remote;
    };
    // Loopback hosts, a file path and a non-HTTP scheme need no line. The last entry only begins
    // with "localhost": the whole host has to match, so it counts as remote.
    const Case cases[] = {
        {u"http://127.0.0.1:41234/rec-7.ts"_s, false},       {u"http://localhost:41234/rec-7.ts"_s, false},
        {u"http://[::1]:41234/rec-7.ts"_s, false},           {u"/home/viewer/Videos/TarvoTV/News.ts"_s, false},
        {u"rtmp://provider.invalid/live/1"_s, false},        {kRemote, true},
        {u"http://LOCALHOST.provider.invalid/x.ts"_s, true},
    };
    for (const auto& c : cases) {
        // The fakes live through the whole loop, so each case compares the growth of the counters,
        // not their totals.
        const int asksBefore = line.asks;
        const int confirmsBefore = line.confirms;
        // A line use left from an earlier open is replaced either way.
        container.set(playerLineUseProvider, std::optional<LineUse>(LineUse{.playlistId = u"old"_s}));
        open(request(c.url));
        EXPECT_EQ(line.asks - asksBefore, c.remote ? 1 : 0) << c.url.toStdString();
        EXPECT_EQ(line.confirms - confirmsBefore, c.remote ? 1 : 0) << c.url.toStdString();
        if (c.remote) {
            ASSERT_TRUE(lineUse()) << c.url.toStdString();
            EXPECT_EQ(lineUse()->playlistId, u"x"_s);
            EXPECT_EQ(lineUse()->user, LineUser::Playback);
            EXPECT_EQ(lineUse()->contentId, u"31"_s);
        } else {
            EXPECT_FALSE(lineUse()) << c.url.toStdString();
        }
        ASSERT_FALSE(presenter.pushed.isEmpty());
        EXPECT_EQ(presenter.pushed.last().playable.url(), c.url);
        // The player has to close before the next case, or the guard would drop that call because
        // a route is still open.
        presenter.finish(std::nullopt);
        settle();
    }
}

TEST_F(OpenPlayerTest, DecliningTheTakeOverOpensNothing) {
    line.takeOver = false;
    auto call = open(request(kRemote));
    EXPECT_TRUE(call->done);
    // The take-over question comes before the line question, so declining it means the line is
    // never asked about. The guard is freed as well, which allows another try at once.
    EXPECT_EQ(line.asks, 0);
    EXPECT_TRUE(presenter.pushed.isEmpty());
    EXPECT_FALSE(guard().openInFlight());
}

TEST_F(OpenPlayerTest, ARecordingOnTheLineIsStoppedOnlyWhenTheUserContinues) {
    line.answer.allowed = false;
    line.answer.limit = 1;
    // Two recordings use the line, but only "Match" has a recorder row. Both are named in the
    // dialog, while only row 7 can be looked up among the active recordings and stopped.
    line.answer.uses = {
        LineUse{.playlistId = u"x"_s, .user = LineUser::Recording, .title = u"Match"_s, .recorderRowId = 7},
        LineUse{.playlistId = u"x"_s, .user = LineUser::Recording, .title = u"Film"_s}};
    // Row 3 is active but not among the uses of this line, so it must keep running.
    container.set(activeRecordingsProvider, QList<ActiveRecording>{ActiveRecording{.rowId = 3, .title = u"Other"_s},
                                                                   ActiveRecording{.rowId = 7, .title = u"Match"_s}});

    auto cancelled = open(request(kRemote));
    EXPECT_TRUE(cancelled->done);
    ASSERT_EQ(presenter.dialogs.size(), 1);
    EXPECT_TRUE(presenter.dialogs.first().body.endsWith(u" \"Match & Film\"."_s))
        << presenter.dialogs.first().body.toStdString();
    EXPECT_TRUE(recorder.stopped.isEmpty());
    EXPECT_TRUE(presenter.pushed.isEmpty());

    presenter.continueRecording = true;
    // The fake still refuses the line, so this time the player opens because the user chose to
    // continue. That this call isn't dropped also shows that cancelling freed the guard.
    open(request(kRemote));
    EXPECT_EQ(recorder.stopped, QList<qint64>({7}));
    EXPECT_EQ(presenter.pushed.size(), 1);
}

TEST_F(OpenPlayerTest, WhileCastingTheItemGoesToTheReceiverUnlessItsConnectionClosed) {
    cast.receiver = CastReceiver{.instanceName = u"tv-1"_s, .displayName = u"Living Room"_s};
    auto live = open(request(kRemote));
    EXPECT_TRUE(live->done);
    EXPECT_TRUE(presenter.pushed.isEmpty());
    // A live item is sent with start position 0; the film below is sent with its 90'000 ms.
    EXPECT_EQ(cast.castStarts, QList<qint64>({0}));
    ASSERT_EQ(presenter.snacks.size(), 1);
    EXPECT_TRUE(presenter.snacks.first().contains(u"Living Room · News 24"_s))
        << presenter.snacks.first().toStdString();

    // With an empty display name the message must still name the item, so only its ending is
    // checked.
    cast.receiver->displayName.clear();
    open(request(kRemote, u"Film"_s, PlayKind::Vod));
    EXPECT_EQ(cast.castStarts.last(), 90'000);
    ASSERT_EQ(presenter.snacks.size(), 2);
    EXPECT_FALSE(presenter.snacks.last().contains(u"Living Room"_s));
    EXPECT_TRUE(presenter.snacks.last().endsWith(u" · Film"_s));

    // When the receiver reports no connection, the item isn't lost: the player opens locally
    // instead.
    cast.connected = false;
    open(request(kRemote));
    EXPECT_EQ(presenter.pushed.size(), 1);
}

TEST_F(OpenPlayerTest, AScreenGoneMeanwhileOpensNothing) {
    line.holdAnswers = true;
    auto leaving = std::make_unique<QObject>();
    auto call = open(request(kRemote), {}, leaving.get());
    // The screen is destroyed while the call waits for the line, so the call has to notice on
    // resuming that its context is gone, and must neither use it nor keep the guard.
    leaving.reset();
    line.gates.first().resolve({});
    settle();
    EXPECT_TRUE(call->done);
    EXPECT_TRUE(presenter.pushed.isEmpty());
    EXPECT_FALSE(guard().openInFlight());
    EXPECT_FALSE(guard().playerRouteOpen());
}

TEST_F(OpenPlayerTest, AFailedPushFreesTheGuardAndReachesTheCaller) {
    presenter.failPush = true;
    auto call = open(request(kRemote));
    ASSERT_TRUE(call->done);
    // The error is passed on to the caller instead of being swallowed, but only with both guard
    // flags cleared. If either stayed set, the next open would be dropped.
    EXPECT_TRUE(call->error);
    EXPECT_FALSE(guard().playerRouteOpen());
    EXPECT_FALSE(guard().openInFlight());
    presenter.failPush = false;
    open(request(kRemote));
    EXPECT_EQ(presenter.pushed.size(), 1);
}

TEST_F(OpenPlayerTest, TheLogNamesTheStreamsHostButNeverTheLogin) {
    QStringList lines;
    log::setFilter([](const QString& text) { return scrubSecrets(text); });
    log::setSink([&](const QString& l) { lines << l; });
    open(request(kRemote));
    // Sink and filter are removed before the first assertion, since a failing ASSERT returns from
    // the test at once and the sink would keep a reference to the dead `lines`.
    log::setSink(nullptr);
    log::setFilter(nullptr);
    ASSERT_FALSE(lines.isEmpty());
    // The host has to survive the scrubbing, so that the log still tells which server was used.
    EXPECT_TRUE(lines.join(u'\n').contains(u"provider.invalid"_s));
    for (const QString& l : lines) {
        EXPECT_FALSE(l.contains(u"viewer.k7"_s)) << l.toStdString();
        EXPECT_FALSE(l.contains(u"s3cr3t-pw"_s)) << l.toStdString();
    }
}

// Commas separate the titles except before the last one, which gets an ampersand; no uses give an
// empty string.
TEST(LineAnswerTest, NamesJoinTheRecordingsTitles) {
    const auto answer = [](QStringList titles) {
        LineAnswer a;
        for (const auto& t : titles) a.uses.append(LineUse{.title = t});
        return a.names();
    };
    EXPECT_EQ(answer({}), QString());
    EXPECT_EQ(answer({u"A"_s}), u"A"_s);
    EXPECT_EQ(answer({u"A"_s, u"B"_s}), u"A & B"_s);
    EXPECT_EQ(answer({u"A"_s, u"B"_s, u"C"_s}), u"A, B & C"_s);
}
