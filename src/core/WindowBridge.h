#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>

#include <deque>
#include <optional>
#include <utility>

namespace tarvo {

// The native side that owns the window: full screen, keeping the system awake, telling the
// window a close is running, and ending the process. Calls fail by throwing.
class WindowBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WindowBridge() override = default;

    // Answers the new state: a bool, or a map with "fullscreen" (bool) and "detail" (text),
    // or nothing when the window gives no state back.
    virtual QCoro::Task<QVariant> setFullscreen(bool on) = 0;
    virtual QCoro::Task<QVariant> isFullscreen() = 0;
    virtual QCoro::Task<> setKeepSystemAwake(bool on) = 0;
    virtual QCoro::Task<> setQuitInProgress(bool on) = 0;
    virtual QCoro::Task<> exitNow() = 0;

Q_SIGNALS:
    // The window changed full screen on its own side (a bool or the same map as above).
    void fullscreenChanged(const QVariant& state);
};

// The app's one window, as far as the rest of the code needs it. Full-screen requests are
// queued and run one at a time so that one never overtakes an earlier one.
class DesktopWindow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool fullscreen READ isFullscreenNow NOTIFY fullscreenChanged)
public:
    [[nodiscard]] static DesktopWindow* instance();

    // The window's native side (not owned); nullptr: there is none and full screen is a no-op.
    static void setBridge(WindowBridge* bridge);

    [[nodiscard]] static bool fullscreen();
    [[nodiscard]] bool isFullscreenNow() const { return m_fullscreen; }
    // The state most recently asked for while requests are pending, else `fullscreen`, so
    // a key handler can toggle again before the window answered.
    [[nodiscard]] static bool wantsFullscreen();
    // Queued requests; each completes when it has run. `why` only shows in diagnostics.
    static QCoro::Task<> setFullscreen(bool on, QString why);
    static QCoro::Task<> toggleFullscreen(QString why = QStringLiteral("toggle"));
    static QCoro::Task<bool> isFullscreen();
    // Listens to the window's own full-screen changes (once).
    static void listen();
    // Failures are ignored.
    static QCoro::Task<> setKeepSystemAwake(bool on);
    // Failures reach the caller.
    static QCoro::Task<> setQuitInProgress(bool on);
    static QCoro::Task<> exitNow();

    // Forgets the bridge and every state (tests).
    static void reset();

    // Steps of queued requests: send the state to the window and take its answer, or take a
    // state the window reported.
    static QCoro::Task<> apply(bool on);
    void setState(bool on);

Q_SIGNALS:
    void fullscreenChanged(bool fullscreen);

private:
    DesktopWindow() = default;
    static QCoro::Task<> enqueue(std::function<QCoro::Task<>()> request);
    void onWindowChanged(const QVariant& state);

    bool m_fullscreen{false};
    std::optional<bool> m_wanted;
    int m_count{0};
    bool m_listening{false};
};

// Window holds of open player screens. The window is full screen while at least one hold
// exists; when the last one goes it gets back the full-screen state it had before the first
// was taken. Main thread only.
class PlayerFullscreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(int holds READ holds NOTIFY holdsChanged)
public:
    using Hold = qint64;

    [[nodiscard]] static PlayerFullscreen* instance();

    // Adds a hold and asks for full screen; the first hold remembers the state to give back.
    Q_INVOKABLE Hold enter();
    // Removes the oldest hold; removing the last one gives the window its state back. Without
    // a hold nothing happens.
    Q_INVOKABLE void leave();
    // Removes exactly `hold` when it is still there (a hold dropped as stale is not replaced by
    // a newer player's one), with the same give-back as leave().
    Q_INVOKABLE void leave(Hold hold);
    // Drops every hold without touching the window (the shell leaves full screen itself);
    // answers how many were dropped.
    Q_INVOKABLE int releaseStale(const QString& reason);

    [[nodiscard]] int holds() const { return static_cast<int>(m_holds.size()); }
    [[nodiscard]] bool givesBackFullscreen() const { return m_givesBack; }

    // Forgets every hold and the remembered state (tests).
    void reset();

Q_SIGNALS:
    void holdsChanged();

private:
    PlayerFullscreen() = default;
    void remove(std::deque<Hold>::iterator it);

    std::deque<Hold> m_holds; // oldest first
    Hold m_next{1};
    bool m_givesBack{false};
};

// One window hold for as long as it lives (or until release()); movable, not copyable.
class FullscreenHold {
public:
    FullscreenHold() = default;
    [[nodiscard]] static FullscreenHold take();
    FullscreenHold(FullscreenHold&& other) noexcept : m_hold(std::exchange(other.m_hold, 0)) {}
    FullscreenHold& operator=(FullscreenHold&& other) noexcept;
    FullscreenHold(const FullscreenHold&) = delete;
    FullscreenHold& operator=(const FullscreenHold&) = delete;
    ~FullscreenHold() { release(); }

    [[nodiscard]] bool held() const { return m_hold != 0; }
    void release();

private:
    explicit FullscreenHold(PlayerFullscreen::Hold hold) : m_hold(hold) {}
    PlayerFullscreen::Hold m_hold{0};
};

// The system kept awake (no screen saver, no sleep) while at least one hold exists: every open
// player screen holds one. The window is asked once when the first hold is taken and once when
// the last one goes, in the order the requests were made. Main thread only.
class KeepAwakeHold {
public:
    KeepAwakeHold() = default;
    [[nodiscard]] static KeepAwakeHold take();
    KeepAwakeHold(KeepAwakeHold&& other) noexcept : m_held(std::exchange(other.m_held, false)) {}
    KeepAwakeHold& operator=(KeepAwakeHold&& other) noexcept;
    KeepAwakeHold(const KeepAwakeHold&) = delete;
    KeepAwakeHold& operator=(const KeepAwakeHold&) = delete;
    ~KeepAwakeHold() { release(); }

    [[nodiscard]] bool held() const { return m_held; }
    void release();

    [[nodiscard]] static int holds();
    // Forgets every hold without asking the window (tests).
    static void reset();

private:
    bool m_held{false};
};

} // namespace tarvo
