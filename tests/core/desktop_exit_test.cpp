/*
 * Drives DesktopExit's close sequence with recording hooks in place of a real window, database and
 * process exit. Each hook appends its name to m_events and each log line lands in m_log, so a test
 * starts a request, lets its coroutines run, then compares the order of events and the answer.
 * Time comes from a fake clock, so limits of several seconds pass at once. The state behind
 * DesktopExit is static, which is why the fixture resets it before and after each test. The last
 * test covers the RemoteClose counter without the fixture.
 */
#include "core/DesktopExit.h"

#include "core/AsyncWait.h"
#include "core/utils/Log.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace tarvo;
using namespace tarvo::test;

namespace {

class DesktopExitTest : public ::testing::Test {
protected:
    // Reset comes first so that steps left by an earlier test cannot run in this one; the hooks go
    // in after it.
    void SetUp() override {
        DesktopExit::reset();
        log::setSink([this](const QString& l) { m_log << l; });
        DesktopExit::setBusy([this](bool on) -> QCoro::Task<> {
            m_events << (on ? QStringLiteral("busy") : QStringLiteral("idle"));
            co_return;
        });
        // Records the call instead of ending the process, so the test outlives its own exit
        // request.
        DesktopExit::setHardExit([this]() -> QCoro::Task<> {
            m_events << QStringLiteral("hard-exit");
            co_return;
        });
    }
    void TearDown() override {
        DesktopExit::reset();
        // The sink captures this, so it has to go before the fixture object is destroyed.
        log::setSink(nullptr);
    }

    // Lets posted resumptions run without moving the fake clock.
    static void settle() {
        // One pass may post further resumptions; the second pass picks those up.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The name is captured by value because the step runs long after the caller's temporary string
    // is gone.
    DesktopExit::Action step(const QString& name) {
        return [this, name]() -> QCoro::Task<> {
            m_events << name;
            co_return;
        };
    }

    // A confirm dialog the test answers by hand.
    struct Dialog {
        int shown{0};
        // Tests that set this before the request get an answer at once; the others hold the dialog
        // open until they set it.
        OneShot answered;
        bool yes{true};
    };
    // The captured pointer lives in the lambda, not in the coroutine frame, so the registered hook
    // must stay alive until the answer has been read. yes is read only after answered fires, so a
    // test can choose it late.
    DesktopExit::Confirm dialog(std::shared_ptr<Dialog> d) {
        return [d]() -> QCoro::Task<bool> {
            ++d->shown;
            co_await d->answered;
            co_return d->yes;
        };
    }

    ScopedFakeClock m_clock;
    QStringList m_log;
    QStringList m_events;
};

// expectedMs is the sum of the limits that run out, because the database close starts only after
// the steps: 12000 + 8000 = 20000 when both hang.
struct HungCase {
    const char* name;
    bool hungStep;
    bool hungDatabase;
    qint64 expectedMs;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const HungCase& c, std::ostream* os) { *os << c.name; }

class DesktopExitHung : public DesktopExitTest, public ::testing::WithParamInterface<HungCase> {};

TEST_P(DesktopExitHung, HungWorkDelaysTheExitByItsLimitOnly) {
    const HungCase& c = GetParam();
    // Nothing ever sets it, so a coroutine waiting on it can only be left behind by a time limit.
    OneShot never;
    auto hang = [never]() -> QCoro::Task<> { co_await never; };
    DesktopExit::addStep(QStringLiteral("quick"), step(QStringLiteral("quick")));
    if (c.hungStep) DesktopExit::addStep(QStringLiteral("recorder"), hang);
    DesktopExit::setDatabase(c.hungDatabase ? DesktopExit::Action(hang) : step(QStringLiteral("database")));

    const qint64 start = m_clock->monotonicMs();
    auto answer = DesktopExit::handleExitRequest();
    settle();
    if (c.expectedMs > 0) {
        // Stops one millisecond short, at 11999 of 12000 for the hung step, to prove that the
        // limit is not cut early. The zero case skips this block, as it would otherwise advance by
        // -1.
        m_clock->advance(c.expectedMs - 1);
        settle();
        EXPECT_FALSE(answer.isReady()) << "finished early";
        m_clock->advance(1);
    }
    // Moving the clock only makes the timers due; the waiting coroutines still need the event loop
    // to resume.
    settle();
    ASSERT_TRUE(answer.isReady());
    EXPECT_EQ(m_clock->monotonicMs() - start, c.expectedMs);
    EXPECT_EQ(await(std::move(answer)), ExitAnswer::Exit);
    EXPECT_EQ(m_events.last(), QStringLiteral("idle"));
    // QStringList::contains compares whole entries, so the message must match to the last
    // character, and it must be absent when nothing hung.
    EXPECT_EQ(m_log.contains(QStringLiteral("DesktopExit: recorder did not finish in 12000 ms; closing anyway")),
              c.hungStep);
    EXPECT_EQ(m_log.contains(QStringLiteral("DesktopExit: database did not finish in 8000 ms; closing anyway")),
              c.hungDatabase);
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopExitHung,
                         ::testing::Values(HungCase{"NothingHangs", false, false, 0},
                                           HungCase{"StepHangs", true, false, 12'000},
                                           HungCase{"DatabaseHangs", false, true, 8'000},
                                           HungCase{"BothHang", true, true, 20'000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopExitTest, ClosesStepsThenDatabaseThenExits) {
    DesktopExit::addStep(QStringLiteral("recorder"), step(QStringLiteral("recorder")));
    // The unreachable co_return makes the lambda a coroutine, so the exception travels inside the
    // task rather than out of the call itself.
    DesktopExit::addStep(QStringLiteral("player"), []() -> QCoro::Task<> {
        throw std::runtime_error("engine gone");
        co_return;
    });
    DesktopExit::setDatabase(step(QStringLiteral("database")));
    auto answer = DesktopExit::handleExitRequest();
    settle();
    ASSERT_TRUE(answer.isReady());
    // The player throws before recording anything, so it is missing here, yet the database close
    // and the hard exit still follow.
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("busy"), QStringLiteral("recorder"), QStringLiteral("database"),
                                     QStringLiteral("hard-exit"), QStringLiteral("idle")}));
    EXPECT_TRUE(m_log.contains(QStringLiteral("DesktopExit: player failed (std::runtime_error); closing anyway")));
}

TEST_F(DesktopExitTest, SecondRequestGetsTheFirstAnswerWithoutASecondDialog) {
    for (const bool yes : {true, false}) {
        DesktopExit::reset();
        m_events.clear();
        // GoogleTest calls SetUp once per test, but this loop plays two rounds, so the hooks are
        // installed again by hand.
        SetUp();
        auto d = std::make_shared<Dialog>();
        d->yes = yes;
        DesktopExit::setConfirm(dialog(d));
        DesktopExit::addStep(QStringLiteral("recorder"), step(QStringLiteral("recorder")));
        auto first = DesktopExit::handleExitRequest();
        // Made while the first dialog is still open, so it has to join that request.
        auto second = DesktopExit::handleExitRequest();
        settle();
        EXPECT_FALSE(first.isReady());
        d->answered.set();
        settle();
        const ExitAnswer expected = yes ? ExitAnswer::Exit : ExitAnswer::Cancel;
        EXPECT_EQ(await(std::move(first)), expected);
        EXPECT_EQ(await(std::move(second)), expected);
        EXPECT_EQ(d->shown, 1);
        // A "no" must leave the steps untouched, while the busy state is lifted either way.
        EXPECT_EQ(m_events.contains(QStringLiteral("recorder")), yes);
        EXPECT_EQ(m_events.last(), QStringLiteral("idle"));
    }
}

TEST_F(DesktopExitTest, NoAsksAgainNextTimeAndFinishedCloseIsKept) {
    auto d = std::make_shared<Dialog>();
    d->yes = false;
    // Stays set, so both dialogs of this test answer without a wait.
    d->answered.set();
    DesktopExit::setConfirm(dialog(d));
    DesktopExit::addStep(QStringLiteral("recorder"), step(QStringLiteral("recorder")));
    EXPECT_EQ(await(DesktopExit::handleExitRequest()), ExitAnswer::Cancel);
    EXPECT_FALSE(m_events.contains(QStringLiteral("recorder")));

    d->yes = true;
    EXPECT_EQ(await(DesktopExit::handleExitRequest()), ExitAnswer::Exit);
    EXPECT_EQ(d->shown, 2);
    // The close is over but stays remembered: nothing runs twice.
    EXPECT_EQ(await(DesktopExit::handleExitRequest()), ExitAnswer::Exit);
    EXPECT_EQ(d->shown, 2);
    EXPECT_EQ(m_events.count(QStringLiteral("recorder")), 1);
}

TEST_F(DesktopExitTest, AskFirstYesClosesWithoutAskingAgain) {
    auto d = std::make_shared<Dialog>();
    d->answered.set();
    DesktopExit::setConfirm(dialog(d));
    EXPECT_TRUE(await(DesktopExit::askFirst()));
    // The earlier "yes" is used up here, so shown stays at 1.
    EXPECT_EQ(await(DesktopExit::handleExitRequest()), ExitAnswer::Exit);
    EXPECT_EQ(d->shown, 1);
    // While (or after) a close is in flight nothing more is asked ahead.
    EXPECT_FALSE(await(DesktopExit::askFirst()));
}

TEST_F(DesktopExitTest, AskFirstNoLeavesTheNextCloseAsking) {
    auto d = std::make_shared<Dialog>();
    d->yes = false;
    d->answered.set();
    DesktopExit::setConfirm(dialog(d));
    EXPECT_FALSE(await(DesktopExit::askFirst()));
    EXPECT_EQ(await(DesktopExit::handleExitRequest()), ExitAnswer::Cancel);
    // Asked once ahead and once by the request: a "no" is not carried over.
    EXPECT_EQ(d->shown, 2);
}

// A confirm that throws cannot block the close. The log line carries the exception's type, not its
// text.
TEST_F(DesktopExitTest, FailingConfirmCountsAsYes) {
    DesktopExit::setConfirm([]() -> QCoro::Task<bool> {
        throw std::logic_error("dialog gone");
        co_return false;
    });
    EXPECT_EQ(await(DesktopExit::handleExitRequest()), ExitAnswer::Exit);
    EXPECT_TRUE(m_log.contains(QStringLiteral("DesktopExit: confirm failed (std::logic_error); closing")));
}

TEST_F(DesktopExitTest, RemovedRegistrationsDoNotRun) {
    auto removeRecorder = DesktopExit::addStep(QStringLiteral("recorder"), step(QStringLiteral("recorder")));
    DesktopExit::addStep(QStringLiteral("player"), step(QStringLiteral("player")));
    auto clearOld = DesktopExit::setDatabase(step(QStringLiteral("old-db")));
    DesktopExit::setDatabase(step(QStringLiteral("database")));
    auto d = std::make_shared<Dialog>();
    auto clearConfirm = DesktopExit::setConfirm(dialog(d));
    // Dialog d is never answered, so if it were still registered the request below would wait
    // forever.
    DesktopExit::setConfirm(nullptr);
    removeRecorder();
    clearOld();     // no longer the database close: must not clear the newer one
    clearConfirm(); // likewise for the confirm hook
    EXPECT_EQ(DesktopExit::stepCount(), 1);
    EXPECT_EQ(await(DesktopExit::handleExitRequest()), ExitAnswer::Exit);
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("busy"), QStringLiteral("player"), QStringLiteral("database"),
                                     QStringLiteral("hard-exit"), QStringLiteral("idle")}));
}

// The second setBusy call is still made after the first one failed, and none of the three failures
// changes the answer.
TEST_F(DesktopExitTest, FailingBusyAndHardExitAreOnlyLogged) {
    DesktopExit::setBusy([](bool) -> QCoro::Task<> {
        throw std::runtime_error("no window");
        co_return;
    });
    DesktopExit::setHardExit([]() -> QCoro::Task<> {
        throw std::runtime_error("no window");
        co_return;
    });
    EXPECT_EQ(await(DesktopExit::handleExitRequest()), ExitAnswer::Exit);
    EXPECT_TRUE(m_log.contains(QStringLiteral("DesktopExit: setBusy(true) failed (std::runtime_error)")));
    EXPECT_TRUE(m_log.contains(QStringLiteral("DesktopExit: setBusy(false) failed (std::runtime_error)")));
    EXPECT_TRUE(
        m_log.contains(QStringLiteral("DesktopExit: hard exit failed (std::runtime_error); leaving it to the engine")));
}

// The counter belongs to a shared instance, so values are compared with the starting one: from 0,
// the calls answer 0 and 1 and leave 2.
TEST(RemoteClose, RequestCountsUpAndAnswersThePreviousValue) {
    const int before = RemoteClose::instance()->requested();
    EXPECT_EQ(RemoteClose::request(), before);
    EXPECT_EQ(RemoteClose::request(), before + 1);
    EXPECT_EQ(RemoteClose::instance()->requested(), before + 2);
}

} // namespace
