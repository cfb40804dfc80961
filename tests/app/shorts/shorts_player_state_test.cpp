// The shorts reel's rules on a stand-in player and the fake clock: the start clamp, the key table,
// stepping at the ends, the wheel's pause rule, looping an ended clip except while switching, and
// play and pause.
#include "app/shorts/ShortsPlayerState.h"
#include "core/AsyncWait.h"
#include "support/FakeClock.h"

#include <QCoreApplication>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::app;
using tarvo::youtube::PlayerState;
using namespace Qt::StringLiterals;

namespace {

// Records what the reel asks of its player; `report` plays the page's state reports.
struct ReelVideoLog {
    // The calls in the order they were made, as short texts such as "seek 0", so a test can
    // compare the whole sequence at once.
    QStringList calls;
    // While unset, a seek is not taken yet.
    OneShot seekTaken;
    // Set through onState when a reel takes its player. Calling `report` before that would invoke
    // an empty function, which throws.
    std::function<void(PlayerState)> listener;
    void report(PlayerState state) { listener(state); }
};

// Writes each call to the log before anything can suspend; QCoro tasks start running when called,
// so the entry is there as soon as the reel has asked. It keeps a reference to the log, which must
// outlive it: the fixture owns the log and the reels are locals of the test bodies.
class RecordingShortsVideo final : public ShortsVideo {
public:
    explicit RecordingShortsVideo(ReelVideoLog& log) : m_log(log) {}
    QCoro::Task<> load(QString id) override {
        m_log.calls << u"load "_s + id;
        co_return;
    }
    QCoro::Task<> play() override {
        m_log.calls << u"play"_s;
        co_return;
    }
    QCoro::Task<> pause() override {
        m_log.calls << u"pause"_s;
        co_return;
    }
    QCoro::Task<> seekTo(double s) override {
        // QString::number writes 0.0 as "0", which gives the "seek 0" the tests look for.
        m_log.calls << u"seek "_s + QString::number(s);
        co_await m_log.seekTaken;
    }
    void close() override { m_log.calls << u"close"_s; }
    void onState(std::function<void(PlayerState)> l) override { m_log.listener = std::move(l); }

private:
    ReelVideoLog& m_log;
};

QList<ShortClip> reelClips(int n) {
    // The titles carry a hashtag on purpose: "Clip #fun 1" has to be displayed as "Clip 1", which
    // the start index test checks.
    QList<ShortClip> clips;
    for (int i = 0; i < n; ++i)
        clips << ShortClip{u"clipAAAAAA"_s + QString::number(i), u"Clip #fun %1"_s.arg(i), u"Channel %1"_s.arg(i)};
    return clips;
}

class ShortsReel : public ::testing::Test {
protected:
    // Seeks complete at once by default; a test that needs one to hang replaces the signal with a
    // fresh, unset one.
    ShortsReel() { log.seekTaken.set(); }
    // The reel hands the first clip's id to the factory, which keeps it in `firstId`. That clip
    // does not appear as a "load" entry, so the log is still empty after opening.
    std::unique_ptr<ShortsPlayerState> open(int n, int start) {
        return std::make_unique<ShortsPlayerState>(reelClips(n), start, [this](const QString& id) {
            firstId = id;
            return std::make_unique<RecordingShortsVideo>(log);
        });
    }
    test::ScopedFakeClock clock;
    ReelVideoLog log;
    QString firstId;
};

TEST_F(ShortsReel, StartIndexIsClampedToTheList) {
    struct Case {
        int start;
        int index;
        const char* position;
        QString hint;
    };
    const Case cases[] = {
        {-3, 0, "1 / 3", ShortsPlayerState::kHintMiddle},
        {1, 1, "2 / 3", ShortsPlayerState::kHintMiddle},
        {2, 2, "3 / 3", ShortsPlayerState::kHintLast},
        {40, 2, "3 / 3", ShortsPlayerState::kHintLast},
    };
    for (const Case& c : cases) {
        auto reel = open(3, c.start);
        EXPECT_EQ(reel->index(), c.index) << c.start;
        EXPECT_EQ(firstId, reelClips(3).at(c.index).id) << c.start;
        EXPECT_EQ(reel->position(), QString::fromLatin1(c.position)) << c.start;
        EXPECT_EQ(reel->hint(), c.hint) << c.start;
        EXPECT_EQ(reel->displayTitle(), u"Clip %1"_s.arg(c.index));
        EXPECT_TRUE(reel->playing());
    }
    EXPECT_EQ(ShortsPlayerState::kHintLast, u"OK to pause  \u00b7  UP for previous"_s);
}

TEST_F(ShortsReel, KeysStepToggleSwallowOrPassOn) {
    struct Case {
        int key;
        bool handled;
        int index;
        bool playing;
        QStringList calls;
    };
    const QString next = reelClips(3).at(2).id, previous = reelClips(3).at(0).id;
    const Case cases[] = {
        {Qt::Key_Down, true, 2, true, {u"load "_s + next}},
        {Qt::Key_Up, true, 0, true, {u"load "_s + previous}},
        {Qt::Key_Return, true, 1, false, {u"pause"_s}},
        {Qt::Key_Enter, true, 1, false, {u"pause"_s}},
        {Qt::Key_Select, true, 1, false, {u"pause"_s}},
        {Qt::Key_Space, true, 1, false, {u"pause"_s}},
        {Qt::Key_MediaTogglePlayPause, true, 1, false, {u"pause"_s}},
        {Qt::Key_Left, true, 1, true, {}},
        {Qt::Key_Right, true, 1, true, {}},
        {Qt::Key_Escape, false, 1, true, {}},
        {Qt::Key_Back, false, 1, true, {}},
        {Qt::Key_A, false, 1, true, {}},
    };
    for (const Case& c : cases) {
        // The log is shared by all the cases. Clearing it here, after the previous reel has been
        // destroyed, also drops whatever that reel logged on its way out.
        log.calls.clear();
        // Starting on the middle clip leaves room to step either way. Left and Right are swallowed
        // without effect, while Escape, Back and ordinary keys are reported as unhandled and left
        // to the caller.
        auto reel = open(3, 1);
        EXPECT_EQ(reel->handleKey(c.key), c.handled) << c.key;
        EXPECT_EQ(reel->index(), c.index) << c.key;
        EXPECT_EQ(reel->playing(), c.playing) << c.key;
        EXPECT_EQ(log.calls, c.calls) << c.key;
    }
}

TEST_F(ShortsReel, NoStepPastEitherEnd) {
    auto first = open(2, 0);
    first->handleKey(Qt::Key_Up);
    auto last = open(2, 1);
    last->handleKey(Qt::Key_Down);
    last->wheel(-120);
    EXPECT_EQ(first->index(), 0);
    EXPECT_EQ(last->index(), 1);
    EXPECT_FALSE(first->switching() || last->switching());
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join(u", ").toStdString();
}

TEST_F(ShortsReel, WheelStepsOncePerSpin) {
    auto reel = open(5, 0);
    QSignalSpy steps(reel.get(), &ShortsPlayerState::clipChanged);
    // A spin: signals 100 ms apart for half a second.
    for (int i = 0; i < 6; ++i) {
        // Six signals cover 500 ms, twice the pause that ends a spin, yet cause one step: the
        // pause is measured from the latest signal, not from the step.
        reel->wheel(-120);
        clock->advance(100);
    }
    EXPECT_EQ(reel->index(), 1);
    // A zero delta must not count as a signal. If it did, the next one would come 200 ms after it
    // and be taken as part of the same spin, and the index would stay at 1.
    reel->wheel(0);
    clock->advance(200); // 300 ms after the spin's last signal
    reel->wheel(-120);
    EXPECT_EQ(reel->index(), 2);
    clock->advance(250); // exactly 250 ms: still the same spin
    reel->wheel(120);
    EXPECT_EQ(reel->index(), 2);
    clock->advance(251);
    reel->wheel(120);
    EXPECT_EQ(reel->index(), 1);
    EXPECT_EQ(steps.count(), 3);
}

TEST_F(ShortsReel, EndedClipRestartsExceptWhileSwitching) {
    auto reel = open(3, 0);
    log.report(PlayerState::ended);
    EXPECT_EQ(log.calls, (QStringList{u"seek 0"_s, u"play"_s}));
    EXPECT_FALSE(reel->restarting());

    log.calls.clear();
    // Switching lasts 900 ms and starts over with every step. The second step comes at 500 ms, so
    // it ends at 1400: the clock stands at 900 when the clip ends, then at 1399 and at 1400 for
    // the checks below.
    reel->step(+1);
    clock->advance(500);
    reel->step(+1);
    // 900 ms after the first step, 400 ms after the second: the old clip's end is not looped.
    clock->advance(400);
    log.report(PlayerState::ended);
    EXPECT_TRUE(reel->switching());
    EXPECT_FALSE(reel->playing());
    clock->advance(499);
    EXPECT_TRUE(reel->switching());
    clock->advance(1);
    EXPECT_FALSE(reel->switching());
    log.report(PlayerState::ended);
    EXPECT_EQ(log.calls, (QStringList{u"load "_s + reelClips(3).at(1).id, u"load "_s + reelClips(3).at(2).id,
                                      u"seek 0"_s, u"play"_s}));
}

TEST_F(ShortsReel, AnEndDuringTheRestartIsNotRestartedAgain) {
    // An unset signal holds the restart between its seek and its play, leaving time for a second
    // end report, which must not add another seek.
    log.seekTaken = OneShot();
    auto reel = open(2, 0);
    log.report(PlayerState::ended);
    EXPECT_TRUE(reel->restarting());
    log.report(PlayerState::ended);
    EXPECT_EQ(log.calls, QStringList{u"seek 0"_s});
    log.seekTaken.set();
    // Gives the coroutine waiting on the seek its turn, so that it goes on to play.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reel->restarting());
    EXPECT_EQ(log.calls, (QStringList{u"seek 0"_s, u"play"_s}));
}

TEST_F(ShortsReel, PlayingFollowsThePlayerAndTheToggle) {
    auto reel = open(2, 0);
    QSignalSpy changes(reel.get(), &ShortsPlayerState::playingChanged);
    log.report(PlayerState::playing);
    log.report(PlayerState::buffering);
    log.report(PlayerState::paused);
    log.report(PlayerState::playing);
    // The reel counts as playing from the start, so the first report changes nothing, and neither
    // does buffering. The pause and the resume make the two signals.
    EXPECT_EQ(changes.count(), 2);
    reel->toggle();
    EXPECT_FALSE(reel->playing());
    reel->toggle();
    EXPECT_TRUE(reel->playing());
    EXPECT_EQ(log.calls, (QStringList{u"pause"_s, u"play"_s}));
}

TEST_F(ShortsReel, LeavingClosesThePlayerOnceAndStopsReacting) {
    auto reel = open(3, 0);
    reel->step(+1);
    reel->leave();
    reel->leave();
    log.report(PlayerState::ended);
    reel->handleKey(Qt::Key_Down);
    reel->toggle();
    // Runs past the 900 ms of switching that the step began, so a timer left behind would have had
    // its chance to act.
    clock->advance(1000);
    EXPECT_EQ(log.calls, (QStringList{u"load "_s + reelClips(3).at(1).id, u"close"_s}));
    // Still the clip reached by the step before leaving; the Down key afterwards did not move on
    // to 2.
    EXPECT_EQ(reel->index(), 1);
    EXPECT_EQ(clock->pendingTimers(), 0);
}

} // namespace
