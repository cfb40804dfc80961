/*
 * Closes the application through one coroutine that overlapping exit requests share. It marks the
 * window busy, asks the confirm hook, runs the registered steps, closes the database and calls the
 * hard-exit hook. All of this lives in one static state; registering a step, the database or the
 * confirm hook returns a function that takes it out again. A step that fails or overruns its limit
 * is logged, and the close goes on.
 */
#include "core/DesktopExit.h"

#include "core/AsyncWait.h"
#include "core/WindowBridge.h"
#include "core/utils/Log.h"

#include <QCoreApplication>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

namespace tarvo {

namespace {

struct Step {
    quint64 id;
    QString name;
    DesktopExit::Action action;
};

// Shared by the running close and the callers waiting for it. The answer has to be written before
// `done` is set, because waiters read it as soon as they resume.
struct Close {
    OneShot done;
    ExitAnswer answer{ExitAnswer::Exit};
};

struct State {
    std::vector<Step> steps;
    // Ids start at 1, so 0 can stand for nothing registered.
    quint64 nextId{1};
    DesktopExit::Confirm confirm;
    quint64 confirmId{0};
    DesktopExit::Action database;
    quint64 databaseId{0};
    DesktopExit::Action hardExit;
    DesktopExit::Busy busy;
    // Cleared when a close is cancelled but kept after a yes, so later requests get the same
    // answer instead of starting a second close.
    std::shared_ptr<Close> inFlight;
    // A yes obtained by askFirst(); the next close uses it up instead of running the confirm hook
    // again.
    bool confirmedAhead{false};
    bool installed{false};
};

State& state() {
    static State s;
    return s;
}

void say(const QString& text) { log::line(u"DesktopExit:", text); }

QString typeName(std::exception_ptr error) {
    const std::type_info* type = nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // For a polymorphic type, typeid gives the class actually thrown. Type information lasts
        // as long as the program, so the pointer may outlive the catch block.
        type = &typeid(e);
    } catch (...) {
        return QStringLiteral("unknown");
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type->name());
    // The demangler allocates with malloc, so the caller frees the result; freeing null after a
    // failure does nothing.
    std::free(demangled);
    return name;
}

QCoro::Task<> setBusy(bool on) {
    const auto busy = state().busy;
    if (!busy) co_return;
    try {
        QCoro::Task<> marking = busy(on);
        co_await std::move(marking);
    } catch (...) {
        say(QStringLiteral("setBusy(%1) failed (%2)").arg(on ? u"true" : u"false", typeName(std::current_exception())));
    }
}

// A confirm hook that fails counts as yes.
QCoro::Task<bool> ask(DesktopExit::Confirm confirm) {
    try {
        QCoro::Task<bool> asking = confirm();
        co_return co_await std::move(asking);
    } catch (...) {
        say(QStringLiteral("confirm failed (%1); closing").arg(typeName(std::current_exception())));
        co_return true;
    }
}

// A timeout and an exception both end as a log line, so runClose() gets past every step. An action
// that overran its limit is not stopped and may still be running.
QCoro::Task<> runLimited(QString name, DesktopExit::Action action, qint64 limitMs) {
    try {
        QCoro::Task<bool> limited = finishWithin(std::move(action), limitMs);
        const bool inTime = co_await std::move(limited);
        if (!inTime) say(QStringLiteral("%1 did not finish in %2 ms; closing anyway").arg(name).arg(limitMs));
    } catch (...) {
        say(QStringLiteral("%1 failed (%2); closing anyway").arg(name, typeName(std::current_exception())));
    }
}

QCoro::Task<> runClose(std::shared_ptr<Close> close) {
    State& s = state();
    QCoro::Task<> busy = setBusy(true);
    co_await std::move(busy);

    bool go = true;
    if (!s.confirmedAhead && s.confirm) {
        QCoro::Task<bool> asking = ask(s.confirm);
        go = co_await std::move(asking);
    }
    s.confirmedAhead = false;
    if (!go) {
        // Cleared before the waiters hear Cancel, so a new request can start a fresh close. The
        // comparison spares a different close that was stored after a reset().
        if (s.inFlight == close) s.inFlight.reset();
        QCoro::Task<> idle = setBusy(false);
        co_await std::move(idle);
        close->answer = ExitAnswer::Cancel;
        close->done.set();
        co_return;
    }

    // Steps run side by side; the database closes only after all of them, so none writes to it closed.
    // A copy: a step may remove itself (a player released) while the close starts them.
    const std::vector<Step> steps = s.steps;
    std::vector<QCoro::Task<>> running;
    for (const Step& step : steps) running.push_back(runLimited(step.name, step.action, DesktopExit::kStepTimeoutMs));
    // The tasks are already running, so awaiting them in turn takes as long as the slowest: steps
    // of 100, 200 and 300 ms need about 300 ms, not 600.
    for (auto& task : running) co_await std::move(task);

    // Taking the hook out of the state means it runs once, and its remove function then finds
    // another id and does nothing.
    if (auto database = std::exchange(s.database, nullptr)) {
        s.databaseId = 0;
        QCoro::Task<> closing = runLimited(QStringLiteral("database"), std::move(database),
                                           DesktopExit::kDatabaseTimeoutMs);
        co_await std::move(closing);
    }

    if (const auto hardExit = s.hardExit) {
        try {
            QCoro::Task<> exiting = hardExit();
            co_await std::move(exiting);
        } catch (...) {
            say(QStringLiteral("hard exit failed (%1); leaving it to the engine")
                    .arg(typeName(std::current_exception())));
        }
    }
    // Reached when there is no hard exit, or when it returned or failed; requestExit() then quits
    // through Qt.
    QCoro::Task<> idle = setBusy(false);
    co_await std::move(idle);
    close->answer = ExitAnswer::Exit;
    close->done.set();
}

} // namespace

void DesktopExit::install() {
    State& s = state();
    if (s.installed) return;
    s.installed = true;
    // Replaces hooks set before install(); those set afterwards stay, because a second call
    // returns early.
    s.hardExit = [] { return DesktopWindow::exitNow(); };
    s.busy = [](bool on) { return DesktopWindow::setQuitInProgress(on); };
}

std::function<void()> DesktopExit::addStep(const QString& name, Action action) {
    State& s = state();
    const quint64 id = s.nextId++;
    s.steps.push_back({id, name, std::move(action)});
    return [id] { std::erase_if(state().steps, [id](const Step& st) { return st.id == id; }); };
}

std::function<void()> DesktopExit::setDatabase(Action close) {
    State& s = state();
    const quint64 id = s.nextId++;
    s.database = std::move(close);
    s.databaseId = id;
    return [id] {
        State& st = state();
        // If one owner registered with id 4 and another replaced it with id 5, the first one's
        // remove function leaves the newer hook in place.
        if (st.databaseId != id) return;
        st.database = nullptr;
        st.databaseId = 0;
    };
}

std::function<void()> DesktopExit::setConfirm(Confirm confirm) {
    State& s = state();
    const quint64 id = s.nextId++;
    s.confirm = std::move(confirm);
    s.confirmId = id;
    return [id] {
        State& st = state();
        if (st.confirmId != id) return;
        st.confirm = nullptr;
        st.confirmId = 0;
    };
}

void DesktopExit::setHardExit(Action hardExit) { state().hardExit = std::move(hardExit); }
void DesktopExit::setBusy(Busy busy) { state().busy = std::move(busy); }
void DesktopExit::clearConfirmedAhead() { state().confirmedAhead = false; }
int DesktopExit::stepCount() { return int(state().steps.size()); }

void DesktopExit::reset() { state() = State{}; }

QCoro::Task<bool> DesktopExit::askFirst() {
    State& s = state();
    if (s.inFlight) co_return false;
    bool yes = true;
    if (s.confirm) {
        QCoro::Task<bool> asking = ask(s.confirm);
        yes = co_await std::move(asking);
    }
    // A no is stored as well, which wipes out an earlier yes.
    state().confirmedAhead = yes;
    co_return yes;
}

QCoro::Task<ExitAnswer> DesktopExit::handleExitRequest() {
    State& s = state();
    std::shared_ptr<Close> close = s.inFlight;
    if (close) {
        // This caller joins the close already running, so a yes given ahead must not carry over to
        // a later one.
        s.confirmedAhead = false;
    } else {
        close = std::make_shared<Close>();
        // Stored before runClose() starts, because that runs at once up to its first wait and
        // compares itself with this field when cancelled.
        s.inFlight = close;
        // Runs on its own: a caller that goes away does not stop the close.
        [[maybe_unused]] auto running = runClose(close);
    }
    co_await close->done;
    co_return close->answer;
}

namespace {
QCoro::Task<> requestExit() {
    QCoro::Task<ExitAnswer> handling = DesktopExit::handleExitRequest();
    if (co_await std::move(handling) == ExitAnswer::Exit) QCoreApplication::quit();
}
} // namespace

void exitApp() { [[maybe_unused]] auto running = requestExit(); }

RemoteClose* RemoteClose::instance() {
    static RemoteClose* counter = new RemoteClose();
    return counter;
}

int RemoteClose::request() {
    RemoteClose* self = instance();
    // The caller gets the count from before its own request: with m_requested at 2, the signal
    // carries 3 and the answer is 2.
    const int before = self->m_requested++;
    Q_EMIT self->requestedChanged(self->m_requested);
    return before;
}

} // namespace tarvo
