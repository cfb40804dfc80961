/*
 * Drives the PIN prompt against a real database file: wrong PINs and the timed lock, a check that
 * fails, and the choice of a new PIN. Each test builds a PromptWorld on a file in a temporary
 * directory, opens a prompt from it, sends PINs through enter() and then reads the message, the
 * title or the answer. The lock test runs on a fake clock, so seconds pass when the test says so.
 * It also lets the first world end before a second one opens the same file, so what the second
 * prompt knows of the lock cannot come from the first container.
 */
#include "features/parental/PinPromptState.h"

#include "data/database/AppDatabase.h"
#include "data/repositories/ProfileRepository.h"
#include "state/StateTestUtil.h"
#include "state/adult/PinLockout.h"
#include "state/app/RepositoryCells.h"
#include "support/FakeClock.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::features::parental::PinPromptState;
using tarvo::test::await;
using tarvo::test::waitUntil;

namespace {

// A state container over a database file, so that a second container can open what the first
// one left, as the next start of the program does.
struct PromptWorld {
    test::StateFixture fx;

    explicit PromptWorld(const QString& path) {
        // The factory runs when the provider is read, after the constructor's argument may be
        // gone, so the path is captured by copy. The captured handle lets it leave the opened
        // database with the fixture.
        fx.container.overrideWith(state::appDatabaseProvider, [opened = fx.gone.opened, path](state::Ref& ref) {
            auto database = state::openAppDatabase(ref, {path});
            *opened = database;
            return database;
        });
    }

    std::unique_ptr<PinPromptState> open(PinPromptState::Mode mode = PinPromptState::Mode::verify) {
        const QString title = mode == PinPromptState::Mode::verify ? u"enter_pin_adult"_s : u"set_pin_adult"_s;
        auto prompt = std::make_unique<PinPromptState>(&fx.container, mode, u"default"_s, title);
        // A locked prompt does not report ready, so waiting for ready alone would time out when
        // the stored lock is still running.
        EXPECT_TRUE(waitUntil([&] { return prompt->ready() || prompt->locked(); }));
        return prompt;
    }
    ProfileRepository& profiles() { return *fx.container.read(state::profileRepositoryProvider); }
};

// Submits and waits for the check to end.
void enter(PinPromptState& prompt, const QString& pin) {
    // Waiting for the task here means the message, lock and answer can be read right after enter()
    // returns.
    await(prompt.submitTask(pin));
    ASSERT_FALSE(prompt.verifying());
}

} // namespace

TEST(PinPrompt, CountsWrongPinsLocksOnTheThirdAndTheLockOutlivesARestart) {
    // Declared first so that it outlives both worlds; the second start sees the same time line as
    // the first.
    test::ScopedFakeClock clock;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"store.sqlite"_s);
    {
        // The inner block closes this world before the file is opened again. The prompt, declared
        // later, goes first, as it points into the world's container.
        PromptWorld world(path);
        ASSERT_EQ(await(world.profiles().setPin(u"default"_s, u"1234"_s)), 1);
        auto prompt = world.open();
        QSignalSpy cleared(prompt.get(), &PinPromptState::fieldCleared);

        // Short or non-digit input is not a wrong PIN.
        struct Step {
            const char* pin;
            const char* message;
            bool locked;
        } const steps[] = {
            {"123", "Enter 4 digits.", false},
            {"12a4", "Enter 4 digits.", false},
            {"0000", "Incorrect PIN. 2 attempts left", false},
            {"9999", "Incorrect PIN. 1 attempts left", false},
            {"1111", "Too many attempts. Try again in 30s.", true},
        };
        // The two malformed inputs use up no attempt: the first real miss, "0000", still leaves 2,
        // "9999" leaves 1, and "1111" is the third and locks for 30 s.
        for (const Step& step : steps) {
            SCOPED_TRACE(step.pin);
            enter(*prompt, QString::fromLatin1(step.pin));
            EXPECT_EQ(prompt->message(), QString::fromUtf8(step.message));
            EXPECT_EQ(prompt->locked(), step.locked);
        }
        EXPECT_EQ(cleared.count(), 3) << "each wrong PIN empties the field, short input does not";
        EXPECT_FALSE(prompt->ready());
        // Locked: even the right PIN is not checked.
        enter(*prompt, u"1234"_s);
        EXPECT_TRUE(prompt->locked());
        EXPECT_FALSE(prompt->answer());

        // The message follows the clock: 30 s less 1 is 29, and 9 more seconds leave 20.
        clock->advance(1000);
        EXPECT_EQ(prompt->message(), u"Too many attempts. Try again in 29s."_s);
        clock->advance(9000);
        EXPECT_EQ(prompt->message(), u"Too many attempts. Try again in 20s."_s);
    }
    // The program starts again 10 s into the lock: the same profile is still locked for 20 s.
    PromptWorld again(path);
    auto prompt = again.open();
    EXPECT_TRUE(prompt->locked());
    EXPECT_EQ(prompt->message(), u"Too many attempts. Try again in 20s."_s);
    // Exactly the time left, so the lock has to end on its last second and not after it. The open
    // prompt unlocks by itself, without a new submit.
    clock->advance(20'000);
    EXPECT_FALSE(prompt->locked());
    EXPECT_TRUE(prompt->message().isEmpty());
    EXPECT_TRUE(prompt->ready());

    // After the lock a wrong PIN starts a new count; the right one clears it and answers yes.
    enter(*prompt, u"0000"_s);
    // Two attempts left, not an immediate lock, shows that the three earlier misses no longer
    // count.
    EXPECT_EQ(prompt->message(), u"Incorrect PIN. 2 attempts left"_s);
    QSignalSpy finished(prompt.get(), &PinPromptState::finished);
    enter(*prompt, u"1234"_s);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(prompt->answer());
    // Compares with a default state, so both the failure count and the lock must be gone from
    // memory; the next lines check the same for the database.
    EXPECT_EQ(again.fx.container.read(state::pinLockoutProvider).stateFor(u"default"_s), state::PinLockoutState{});
    const auto stored = await(again.fx.container.read(state::appDatabaseProvider)->pinLockouts());
    EXPECT_TRUE(stored.empty()) << "a right PIN leaves no count behind";
}

TEST(PinPrompt, AFailedCheckCountsNothingAndCancelAnswersNo) {
    QTemporaryDir dir;
    PromptWorld world(dir.filePath(u"store.sqlite"_s));
    ASSERT_EQ(await(world.profiles().setPin(u"default"_s, u"1234"_s)), 1);
    auto prompt = world.open();
    // The database goes away under the sheet: the check fails, nothing is counted.
    await(world.fx.container.read(state::appDatabaseProvider)->close());
    // "0000" would be a wrong PIN if it could be checked, so a failure count of 0 shows that an
    // error is kept apart from a miss.
    enter(*prompt, u"0000"_s);
    EXPECT_EQ(prompt->message(), u"Verification failed. Try again."_s);
    EXPECT_EQ(world.fx.container.read(state::pinLockoutProvider).stateFor(u"default"_s).failures, 0);
    EXPECT_TRUE(prompt->ready()) << "the user may try again";

    QSignalSpy finished(prompt.get(), &PinPromptState::finished);
    // The second cancel must be ignored: whoever waits for the prompt gets a single finished
    // signal.
    prompt->cancel();
    prompt->cancel();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(prompt->answer());
}

TEST(PinPrompt, AProfileWithoutAPinChoosesOneEnteredTwice) {
    QTemporaryDir dir;
    PromptWorld world(dir.filePath(u"store.sqlite"_s));
    auto prompt = world.open(PinPromptState::Mode::choose);
    EXPECT_EQ(prompt->title(), u"Choose a PIN to view adult content"_s);
    enter(*prompt, u"12"_s);
    EXPECT_EQ(prompt->message(), u"Enter 4 digits."_s);
    // The first valid entry is only remembered; the changed title asks for it again and nothing is
    // stored yet.
    enter(*prompt, u"4321"_s);
    EXPECT_EQ(prompt->title(), u"Enter the new PIN again"_s);
    // One digit off from 4321. The mismatch drops the first entry too, and verifyPin below
    // confirms that it was not saved.
    enter(*prompt, u"4322"_s);
    EXPECT_EQ(prompt->message(), u"The PINs don't match. Try again."_s);
    EXPECT_EQ(prompt->title(), u"Choose a PIN to view adult content"_s) << "a mismatch starts over";
    EXPECT_FALSE(await(world.profiles().verifyPin(u"default"_s, u"4321"_s)));

    // After the mismatch both entries are needed again; the second, equal one stores the PIN and
    // answers yes.
    enter(*prompt, u"4321"_s);
    enter(*prompt, u"4321"_s);
    EXPECT_TRUE(prompt->answer());
    EXPECT_TRUE(await(world.profiles().verifyPin(u"default"_s, u"4321"_s)));
    EXPECT_FALSE(await(world.profiles().verifyPin(u"default"_s, u"8529"_s)));
}
