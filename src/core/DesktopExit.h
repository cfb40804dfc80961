#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

namespace tarvo {

enum class ExitAnswer { Exit, Cancel };

// Closes the app without losing work: recordings are finalised, players released and the
// database closed before the process ends, each under a time limit so a hung step cannot
// keep the app open. One close runs at a time; a second request gets the first one's answer.
class DesktopExit {
public:
    using Action = std::function<QCoro::Task<>()>;
    using Confirm = std::function<QCoro::Task<bool>()>;
    using Busy = std::function<QCoro::Task<>(bool)>;

    static constexpr qint64 kStepTimeoutMs = 12'000;
    static constexpr qint64 kDatabaseTimeoutMs = 8'000;

    // Sets the hard exit and the busy call to the window's, once per process.
    static void install();

    // Registers a close step; the returned function removes exactly that step.
    static std::function<void()> addStep(const QString& name, Action action);
    // Makes `close` the database close; the returned function clears it if it is still that one.
    static std::function<void()> setDatabase(Action close);
    // The question asked before a close (the main screen's); the returned function clears it
    // only while it is still this one.
    static std::function<void()> setConfirm(Confirm confirm);
    static void setHardExit(Action hardExit);
    static void setBusy(Busy busy);

    // Asks ahead of a close the app starts itself (the update installer).
    static QCoro::Task<bool> askFirst();
    // The answer to a request to close the app.
    static QCoro::Task<ExitAnswer> handleExitRequest();
    // Forgets an earlier yes of askFirst (a close that could not go ahead after all).
    static void clearConfirmedAhead();

    [[nodiscard]] static int stepCount();
    // Forgets every registration and the close in flight (tests).
    static void reset();
};

// Asks the app to close through the coordinator; when the answer is to exit, the event loop
// is ended too (in case the window's own exit did not).
void exitApp();

// The service can ask this device to close; the heartbeat host watches the counter.
class RemoteClose : public QObject {
    Q_OBJECT
    Q_PROPERTY(int requested READ requested NOTIFY requestedChanged)
public:
    [[nodiscard]] static RemoteClose* instance();
    [[nodiscard]] int requested() const { return m_requested; }
    // Adds 1 and answers the value before.
    static int request();

Q_SIGNALS:
    void requestedChanged(int requested);

private:
    RemoteClose() = default;
    int m_requested{0};
};

// The desktop build always lays screens out wide.
[[nodiscard]] constexpr bool useWideLayout() { return true; }

} // namespace tarvo
