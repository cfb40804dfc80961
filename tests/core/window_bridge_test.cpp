/*
 * Drives DesktopWindow and the two kinds of hold built on it, KeepAwakeHold and PlayerFullscreen,
 * against a fake window. A request goes from the hold or toggle to DesktopWindow, which passes
 * requests to the bridge one after another, and the answer settles the known state. The fake logs
 * each call when it arrives and can keep its answer back, so the tests can look at the time
 * between asking and being answered. All of this state is process-wide, so the fixtures reset it
 * before and after each test.
 */
#include "core/WindowBridge.h"

#include "core/AsyncWait.h"
#include "core/AwaitThrowing.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVariantMap>

#include <deque>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// A window whose answers the test releases one at a time, so requests can pile up.
class FakeWindow final : public WindowBridge {
public:
    bool state{false};
    // While this is set, gated calls wait for releaseAll; otherwise they are answered at once.
    bool holdAnswers{false};
    // Copies of a OneShot share one state, so setting the copy kept here wakes the call that waits
    // on the other.
    std::deque<OneShot> gates;
    QStringList calls;
    // What setFullscreen answers; empty: the new state as a bool.
    std::function<QVariant(bool)> reply;

    // The call is logged before the wait and the state changes after it, so a request that is
    // still unanswered shows in calls but not in state.
    QCoro::Task<QVariant> setFullscreen(bool on) override {
        calls << QStringLiteral("set:%1").arg(on);
        co_await gate();
        // The state follows the request even when reply says something else, so a test can tell
        // which of the two DesktopWindow believes.
        state = on;
        co_return reply ? reply(on) : QVariant(state);
    }
    QCoro::Task<QVariant> isFullscreen() override {
        calls << QStringLiteral("is");
        co_await gate();
        co_return QVariant(state);
    }
    // Fails on every call, but only after the gate, so the failure arrives as a late answer would.
    QCoro::Task<> setKeepSystemAwake(bool on) override {
        calls << QStringLiteral("awake:%1").arg(on);
        co_await gate();
        throw std::runtime_error("no screen saver");
    }
    QCoro::Task<> setQuitInProgress(bool on) override {
        calls << QStringLiteral("quitting:%1").arg(on);
        co_return;
    }
    QCoro::Task<> exitNow() override {
        calls << QStringLiteral("exit");
        co_return;
    }

    // Holding is switched off first, so a request that arrives while the queue is being emptied
    // passes straight through. A test that wants to hold the next one has to switch it on again.
    void releaseAll() {
        holdAnswers = false;
        while (!gates.empty()) {
            gates.front().set();
            gates.pop_front();
        }
    }

private:
    OneShot gate() {
        OneShot g;
        if (holdAnswers) gates.push_back(g);
        else g.set();
        return g;
    }
};

// The bridge and the state of DesktopWindow are static while m_window is new for each test, so the
// reset comes first and the bridge is set after it.
class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopWindow::reset();
        DesktopWindow::setBridge(&m_window);
    }
    void TearDown() override { DesktopWindow::reset(); }
    FakeWindow m_window;
};

TEST_F(DesktopWindowTest, TwoQuickTogglesEndWhereTheyStarted) {
    m_window.holdAnswers = true;
    auto first = DesktopWindow::toggleFullscreen();
    // The wanted state flips at the call, the known state only with the answer. The second toggle
    // therefore starts from true and asks for false, although fullscreen() has been false all
    // along.
    EXPECT_TRUE(DesktopWindow::wantsFullscreen());
    auto second = DesktopWindow::toggleFullscreen();
    EXPECT_FALSE(DesktopWindow::wantsFullscreen());
    EXPECT_FALSE(DesktopWindow::fullscreen());
    // Nothing overtakes: the first request is still waiting for its answer.
    EXPECT_EQ(m_window.calls, QStringList{QStringLiteral("is")});

    // Release answers as they come until both requests are through.
    ASSERT_TRUE(waitUntil([&] {
        // Each toggle waits at two gates, "is" and then "set", so one release is not enough. Every
        // pass opens what is waiting and holds again, until the second toggle is through.
        m_window.releaseAll();
        m_window.holdAnswers = true;
        return second.isReady();
    }));
    EXPECT_TRUE(first.isReady());
    EXPECT_EQ(m_window.calls, (QStringList{QStringLiteral("is"), QStringLiteral("set:1"), QStringLiteral("is"),
                                           QStringLiteral("set:0")}));
    EXPECT_FALSE(DesktopWindow::fullscreen());
    EXPECT_FALSE(DesktopWindow::wantsFullscreen());
}

// One answer of the window to a request for full screen, and the state DesktopWindow must report
// after it.
struct ReplyCase {
    const char* name;
    bool asked;
    QVariant reply;
    bool expected;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

// The parameter comes from WithParamInterface because DesktopWindowTest already derives from
// ::testing::Test; TestWithParam would bring in a second such base.
class DesktopWindowReply : public DesktopWindowTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(DesktopWindowReply, ReplyDecidesTheState) {
    const ReplyCase& c = GetParam();
    m_window.reply = [&c](bool) { return c.reply; };
    awaitThrowing(DesktopWindow::setFullscreen(c.asked, QStringLiteral("test")));
    EXPECT_EQ(DesktopWindow::fullscreen(), c.expected);
}

// A bool counts, bare or under "fullscreen" in a map, and wins over the request. Anything else
// leaves the requested state standing: an empty answer, or a map holding the integer 1 instead of
// a bool.
INSTANTIATE_TEST_SUITE_P(Cases, DesktopWindowReply,
                         ::testing::Values(ReplyCase{"MapSaysFalse", true,
                                                     QVariantMap{{QStringLiteral("fullscreen"), false},
                                                                 {QStringLiteral("detail"), QStringLiteral("refused")}},
                                                     false},
                                           ReplyCase{"MapSaysTrue", true,
                                                     QVariantMap{{QStringLiteral("fullscreen"), true}}, true},
                                           ReplyCase{"BoolAnswer", true, QVariant(false), false},
                                           ReplyCase{"NoStateTakesTheRequest", true, QVariant(), true},
                                           ReplyCase{"MapWithoutBoolTakesTheRequest", true,
                                                     QVariantMap{{QStringLiteral("fullscreen"), 1}}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopWindowTest, WindowReportsItsOwnChanges) {
    // From here on DesktopWindow hears the window's signal, so this has to come before the first
    // emission.
    DesktopWindow::listen();
    int told = 0;
    QObject::connect(DesktopWindow::instance(), &DesktopWindow::fullscreenChanged, [&] { ++told; });
    Q_EMIT m_window.fullscreenChanged(QVariant(true));
    EXPECT_TRUE(DesktopWindow::fullscreen());
    Q_EMIT m_window.fullscreenChanged(QVariant(QStringLiteral("yes"))); // ignored
    Q_EMIT m_window.fullscreenChanged(QVariant(true));                  // no change, nobody told
    EXPECT_TRUE(DesktopWindow::fullscreen());
    Q_EMIT m_window.fullscreenChanged(QVariantMap{{QStringLiteral("fullscreen"), false}});
    EXPECT_FALSE(DesktopWindow::fullscreen());
    // Two real changes, to true and back to false; the text and the repeated true are not counted.
    EXPECT_EQ(told, 2);
    // The connection has no receiver object and would outlive the test, leaving the lambda with a
    // reference to a dead local. Null for receiver and method drops every connection to this
    // signal, not just the one made here.
    QObject::disconnect(DesktopWindow::instance(), &DesktopWindow::fullscreenChanged, nullptr, nullptr);
}

TEST_F(DesktopWindowTest, WithoutAWindowEverythingIsANoOp) {
    DesktopWindow::setBridge(nullptr);
    awaitThrowing(DesktopWindow::setFullscreen(true, QStringLiteral("test")));
    awaitThrowing(DesktopWindow::toggleFullscreen());
    EXPECT_FALSE(awaitThrowing(DesktopWindow::isFullscreen()));
    EXPECT_FALSE(DesktopWindow::fullscreen());
    EXPECT_FALSE(DesktopWindow::wantsFullscreen());
    // Quitting is the exception: with no window to carry it out, the caller gets an error instead
    // of silence.
    EXPECT_THROW(awaitThrowing(DesktopWindow::exitNow()), std::runtime_error);
}

TEST_F(DesktopWindowTest, KeepAwakeFailuresAreIgnored) {
    // The fake throws on this call, so the exception has to stop inside DesktopWindow; the call
    // list shows that the request did reach the window.
    EXPECT_NO_THROW(awaitThrowing(DesktopWindow::setKeepSystemAwake(true)));
    EXPECT_EQ(m_window.calls, QStringList{QStringLiteral("awake:1")});
}

TEST_F(DesktopWindowTest, KeepAwakeHoldsAskOnceForTheFirstAndTheLastAndNeverOvertake) {
    // Holds are counted for the whole process, so the count starts from zero here.
    KeepAwakeHold::reset();
    m_window.holdAnswers = true;
    {
        KeepAwakeHold first = KeepAwakeHold::take();
        KeepAwakeHold second = KeepAwakeHold::take();
        EXPECT_EQ(KeepAwakeHold::holds(), 2);
        first.release();
        // A second release of the same hold does nothing. The count goes from 2 to 1 and stays
        // there, and the last hold ends only when second is destroyed at the end of the block.
        first.release();
        EXPECT_EQ(m_window.calls, QStringList{QStringLiteral("awake:1")});
    }
    // The last hold went while the desktop had not answered the first request yet: the release
    // waits for that answer instead of finding nothing to release.
    EXPECT_EQ(KeepAwakeHold::holds(), 0);
    EXPECT_EQ(m_window.calls, QStringList{QStringLiteral("awake:1")});
    // The first pass answers "awake:1", which lets "awake:0" go out as the second call.
    ASSERT_TRUE(waitUntil([&] {
        m_window.releaseAll();
        m_window.holdAnswers = true;
        return m_window.calls.size() == 2;
    }));
    EXPECT_EQ(m_window.calls, (QStringList{QStringLiteral("awake:1"), QStringLiteral("awake:0")}));
    // Opens the gate of "awake:0" as well, so no request is left waiting on the fake window when
    // it is destroyed.
    m_window.releaseAll();
}

TEST_F(DesktopWindowTest, IsFullscreenAsksTheWindow) {
    m_window.state = true;
    // Asking also updates the known state, which was false after the reset.
    EXPECT_TRUE(awaitThrowing(DesktopWindow::isFullscreen()));
    EXPECT_TRUE(DesktopWindow::fullscreen());
}

// Player window holds over the fake window. Each test starts with no hold and the window in
// the state it names.
class PlayerFullscreenTest : public DesktopWindowTest {
protected:
    // The window is put in place before the holds are reset, and TearDown goes the other way
    // round, so the holds are reset while the bridge is still set.
    void SetUp() override {
        DesktopWindowTest::SetUp();
        holds()->reset();
    }
    void TearDown() override {
        holds()->reset();
        DesktopWindowTest::TearDown();
    }
    static PlayerFullscreen* holds() { return PlayerFullscreen::instance(); }
    // DesktopWindow learns the new state by asking for it in settle; the calls made for that are
    // cleared so the test sees only its own.
    void startIn(bool fullscreen) {
        m_window.state = fullscreen;
        settle();
        m_window.calls.clear();
    }
    // Runs every queued window request; answers the window's state after them.
    bool settle() { return awaitThrowing(DesktopWindow::isFullscreen()); }
    // The full-screen changes the window was asked for, in order.
    QStringList sets() const { return m_window.calls.filter(QStringLiteral("set:")); }
};

struct GiveBackCase {
    const char* name;
    bool before;
};

void PrintTo(const GiveBackCase& c, std::ostream* os) { *os << c.name; }

class PlayerFullscreenGiveBack : public PlayerFullscreenTest, public ::testing::WithParamInterface<GiveBackCase> {};

TEST_P(PlayerFullscreenGiveBack, OnePlayerGivesTheWindowItsStateBack) {
    startIn(GetParam().before);
    holds()->enter();
    EXPECT_TRUE(settle());
    // The state to give back is the one from before enter, not the full screen that enter has just
    // asked for.
    EXPECT_EQ(holds()->givesBackFullscreen(), GetParam().before);
    holds()->leave();
    EXPECT_EQ(settle(), GetParam().before);
    EXPECT_EQ(holds()->holds(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerFullscreenGiveBack,
                         ::testing::Values(GiveBackCase{"Windowed", false}, GiveBackCase{"AlreadyFullscreen", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerFullscreenTest, NestedHoldsRestoreTheWindowOnlyAtTheLastRelease) {
    startIn(false);
    holds()->enter();
    EXPECT_TRUE(settle());
    // The second player opens over a full-screen window; what it finds is not what is given back.
    holds()->enter();
    EXPECT_TRUE(settle());
    EXPECT_FALSE(holds()->givesBackFullscreen());
    holds()->leave();
    EXPECT_TRUE(settle());
    // Each enter asks for full screen, even when the window already has it, while the first leave
    // asks for nothing: holds go 1, 2, 1, and only the step to 0 sends "set:0".
    EXPECT_EQ(sets(), (QStringList{QStringLiteral("set:1"), QStringLiteral("set:1")}));
    holds()->leave();
    EXPECT_FALSE(settle());
    EXPECT_EQ(sets().last(), QStringLiteral("set:0"));
    // Leaving without a hold asks the window nothing.
    m_window.calls.clear();
    holds()->leave();
    EXPECT_FALSE(settle());
    EXPECT_TRUE(sets().isEmpty());
}

TEST_F(PlayerFullscreenTest, FirstHoldRemembersTheStateAPendingRequestAskedFor) {
    startIn(false);
    // F11 was pressed and the window has not answered when the player opens.
    m_window.holdAnswers = true;
    // The toggle sets the wanted state to full screen while the known one is still false. The hold
    // remembers the wanted one, so leaving the player keeps what F11 asked for.
    auto toggling = DesktopWindow::toggleFullscreen(QStringLiteral("F11"));
    holds()->enter();
    EXPECT_TRUE(holds()->givesBackFullscreen());
    // Answers are no longer held after this, so the requests still queued can all finish.
    m_window.releaseAll();
    ASSERT_TRUE(waitUntil([&] { return toggling.isReady(); }));
    holds()->leave();
    EXPECT_TRUE(settle());
}

TEST_F(PlayerFullscreenTest, StaleHoldsAreDroppedWithoutTouchingTheWindow) {
    startIn(false);
    // With the enter below this makes two holds of different kinds, a token and a plain count, and
    // releaseStale reports both.
    FullscreenHold left = FullscreenHold::take();
    holds()->enter();
    EXPECT_TRUE(settle());
    m_window.calls.clear();
    EXPECT_EQ(holds()->releaseStale(QStringLiteral("back (Escape) on the shell")), 2);
    EXPECT_EQ(holds()->releaseStale(QStringLiteral("again")), 0);
    EXPECT_TRUE(settle());
    // No "set:0" was sent: the holds are forgotten and the window stays full screen, as settle has
    // just shown.
    EXPECT_TRUE(sets().isEmpty());

    // The shell leaves full screen itself, then a new player takes a hold; the dropped token
    // going away later must not end the new player's hold.
    awaitThrowing(DesktopWindow::setFullscreen(false, QStringLiteral("back on the shell")));
    FullscreenHold next = FullscreenHold::take();
    // The token's hold has already been dropped, so releasing it must not take one off the count
    // that now belongs to next.
    left.release();
    EXPECT_FALSE(left.held());
    EXPECT_EQ(holds()->holds(), 1);
    EXPECT_TRUE(settle());
    // This is the last live hold, and the window was not full screen when it was taken, so the
    // window goes back to that.
    next.release();
    EXPECT_FALSE(settle());
}

} // namespace
