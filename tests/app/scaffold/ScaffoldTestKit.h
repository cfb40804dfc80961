/*
 * Builds a MainScaffoldState whose outward calls end in plain counters. The fixture's constructor
 * sets its container overrides first, then creates the state, connects its dialog signal and
 * mounts it, so the first reads already meet the fakes. A test then acts on the shell and reads
 * the hooks, the seams and the recorded dialogs. Pending holds a task that is stopped at such a
 * dialog, so the test can answer it and look at the result afterwards.
 */
#pragma once

// A scaffold state over a test container, with fakes of the overlays' hooks and of the shell's
// seams that count what the scaffold asked of them.

#include "app/scaffold/MainScaffoldState.h"
#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "core/DesktopExit.h"
#include "state/StateTestUtil.h"
#include "state/app/ContentCells.h"
#include "state/notifications/NotificationBadge.h"
#include "support/FakeClock.h"

#include <QCoreApplication>

#include <memory>
#include <optional>
#include <vector>

namespace tarvo::test {

struct RecordingHooks final : app::ScaffoldHooks {
    int reminders{0};
    int armed{0};
    int cancelled{0};
    int shares{0};
    int rechecks{0};
    int resumes{0};
    std::vector<UpdateInfo> offered;

    void checkDueReminders() override { ++reminders; }
    void armRecordingSoon() override { ++armed; }
    void cancelRecordingSoon() override { ++cancelled; }
    void pollShares() override { ++shares; }
    void recheckUpdate() override { ++rechecks; }
    void offerUpdate(const UpdateInfo& update) override { offered.push_back(update); }
    void resumed() override { ++resumes; }
};

// The scaffold reads player and recordings, which a test sets beforehand; the two int counters are
// written by the calls. exitApp() only counts, so the test process goes on.
struct FakeShellSeams final : state::ShellSeams {
    int recordings{0};
    bool player{false};
    int adultLocks{0};
    int exits{0};
    [[nodiscard]] bool playerOpen() const override { return player; }
    [[nodiscard]] int runningRecordings() const override { return recordings; }
    void lockAdult() override { ++adultLocks; }
    void exitApp() override { ++exits; }
};

struct DialogAsk {
    int id{0};
    QString title;
    QString message;
};

struct ScaffoldFixture {
    ScopedFakeClock clock;
    RecordingHooks hooks;
    app::ScopedScaffoldHooks hookScope{&hooks};
    FakeShellSeams seams;
    StateFixture state;
    std::unique_ptr<app::MainScaffoldState> shell;
    std::vector<DialogAsk> dialogs;

    explicit ScaffoldFixture(bool withPlaylist = true, bool homeLoading = false) {
        DesktopExit::reset();
        // The container gets the bare address of a member. seams is declared before state, so it
        // is destroyed after the container that points at it.
        state.container.overrideValue(state::shellSeamsProvider, static_cast<state::ShellSeams*>(&seams));
        // The scaffold also starts the catalogue warm-up and the bell's update check: neither
        // reaches out of a scaffold test.
        state.container.overrideWith(state::contentPrefetchProvider,
                                     [](std::shared_ptr<state::Ref>) -> QCoro::Task<bool> { co_return true; });
        state.container.overrideWith(
            state::updateCheckProvider,
            [](std::shared_ptr<state::Ref>) -> QCoro::Task<UpdateInfo> { co_return UpdateInfo::none(); });
        // Holds the home page at loading from the first read on, which is why it is set before the
        // shell exists.
        if (homeLoading) state.container.overrideValue(state::homeReadyProvider, state::AsyncValue<bool>::loading());
        if (withPlaylist) state.setPlaylists({playlistRow(QStringLiteral("p1"), true)});
        shell = std::make_unique<app::MainScaffoldState>(&state.container, nullptr);
        // Connected before mount(), so a dialog asked for during mounting is recorded too.
        QObject::connect(shell.get(), &app::MainScaffoldState::dialogRequested,
                         [this](int id, const QString& t, const QString& m) {
                             dialogs.push_back({id, t, m});
                         });
        shell->mount();
        QCoreApplication::processEvents();
    }
    // The shell goes first, while everything it uses is alive. Left to member order, dialogs would
    // be destroyed before the shell whose signal writes into it.
    ~ScaffoldFixture() {
        shell.reset();
        DesktopExit::reset();
    }

    [[nodiscard]] state::Container& cells() { return state.container; }
};

// Starts a task and keeps its answer once it has one (the task waits for a dialog answer).
class Pending {
public:
    // m_answer is declared before m_runner and so is ready when run() copies it.
    explicit Pending(QCoro::Task<bool> task)
        : m_answer(std::make_shared<std::optional<bool>>()), m_runner(run(std::move(task), m_answer)) {}
    // Empty while the task still waits, which keeps "no answer yet" apart from an answer of false.
    [[nodiscard]] std::optional<bool> answer() const { return *m_answer; }

private:
    // Static, with both arguments by value: the coroutine's frame owns them and needs no pointer
    // to the Pending.
    static QCoro::Task<> run(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
        const bool value = co_await task;
        *out = value;
    }
    std::shared_ptr<std::optional<bool>> m_answer;
    QCoro::Task<> m_runner;
};

} // namespace tarvo::test
