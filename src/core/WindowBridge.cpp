/*
 * Carries fullscreen, keep-awake and quit requests to the window's bridge and keeps the state it
 * last reported. Fullscreen requests wait in one queue and end in setState, which tells listeners;
 * m_wanted holds the outcome asked for while requests are pending. On top of that sit counted
 * holds: the first player in asks for fullscreen and the last one out gives the earlier state
 * back, and the first and last keep-awake hold switch it on and off. Nothing here is locked, so
 * the calls belong on one thread.
 */
#include "core/WindowBridge.h"

#include "core/AsyncWait.h"
#include "core/utils/Log.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

namespace tarvo {

namespace {

QPointer<WindowBridge> g_bridge;

SerialQueue& requestQueue() {
    static SerialQueue queue;
    return queue;
}

// Keep-awake requests run one at a time of their own: an "off" sent while the "on" still waits
// for the desktop's answer would find nothing to release yet and leave the screen saver held.
SerialQueue& awakeQueue() {
    static SerialQueue queue;
    return queue;
}

// Holds now taken; a request goes out only on the step from 0 to 1 and back from 1 to 0.
int g_awakeHolds = 0;

void requestKeepAwake(bool on) {
    std::function<QCoro::Task<>()> job = [on] { return DesktopWindow::setKeepSystemAwake(on); };
    [[maybe_unused]] QCoro::Task<> queued = awakeQueue().run<void>(std::move(job));
}

// A bool, or the map's bool "fullscreen" member; nothing otherwise.
std::optional<bool> stateOf(const QVariant& reply) {
    // The type is tested first because toBool turns an empty reply into false, which would pass
    // for a windowed answer.
    if (reply.typeId() == QMetaType::Bool) return reply.toBool();
    if (reply.typeId() == QMetaType::QVariantMap) {
        const QVariant member = reply.toMap().value(QStringLiteral("fullscreen"));
        if (member.typeId() == QMetaType::Bool) return member.toBool();
    }
    return std::nullopt;
}

} // namespace

DesktopWindow* DesktopWindow::instance() {
    static DesktopWindow* window = new DesktopWindow();
    return window;
}

void DesktopWindow::setBridge(WindowBridge* bridge) {
    DesktopWindow* self = instance();
    // Without this, signals from the old bridge would go on changing the state. The new one is
    // connected by listen() with the next queued request.
    if (g_bridge) QObject::disconnect(g_bridge, nullptr, self, nullptr);
    g_bridge = bridge;
    self->m_listening = false;
}

void DesktopWindow::reset() {
    setBridge(nullptr);
    DesktopWindow* self = instance();
    // Written directly, so no signal goes out. m_count stays: requests still queued will count it
    // down as they end.
    self->m_fullscreen = false;
    self->m_wanted.reset();
}

bool DesktopWindow::fullscreen() { return instance()->m_fullscreen; }

bool DesktopWindow::wantsFullscreen() {
    const DesktopWindow* self = instance();
    return self->m_wanted.value_or(self->m_fullscreen);
}

void DesktopWindow::setState(bool on) {
    if (m_fullscreen == on) return;
    m_fullscreen = on;
    Q_EMIT fullscreenChanged(on);
}

void DesktopWindow::listen() {
    DesktopWindow* self = instance();
    if (self->m_listening || !g_bridge) return;
    QObject::connect(g_bridge, &WindowBridge::fullscreenChanged, self, &DesktopWindow::onWindowChanged);
    self->m_listening = true;
}

void DesktopWindow::onWindowChanged(const QVariant& state) {
    if (const auto on = stateOf(state)) setState(*on);
}

namespace {

// Every request is wrapped: its error is swallowed, and when it ends the pending count drops.
QCoro::Task<> runRequest(std::function<QCoro::Task<>()> request, std::function<void()> ended) {
    try {
        QCoro::Task<> running = request();
        co_await std::move(running);
    } catch (const std::exception& e) {
        log::line(u"WINDOW", {{u"request", QStringLiteral("failed")}, {u"error", QString::fromUtf8(e.what())}});
    } catch (...) {
        log::caught(u"runRequest");
    }
    // Reached after success and after both catches. If it were skipped, m_count would never return
    // to 0 and an old wish would outlive its request.
    ended();
}

QCoro::Task<> toggleRequest(QString why) {
    bool current = DesktopWindow::fullscreen();
    if (QPointer<WindowBridge> bridge = g_bridge) {
        try {
            QCoro::Task<QVariant> asking = bridge->isFullscreen();
            if (const auto answer = stateOf(co_await std::move(asking))) current = *answer;
        } catch (...) {
            log::caught(u"toggleRequest state");
            current = DesktopWindow::fullscreen();
        }
    }
    log::line(u"WINDOW", {{u"fullscreen", !current ? QStringLiteral("on") : QStringLiteral("off")}, {u"why", why}});
    QCoro::Task<> applying = DesktopWindow::apply(!current);
    co_await std::move(applying);
}

QCoro::Task<> setRequest(bool on, QString why) {
    log::line(u"WINDOW", {{u"fullscreen", on ? QStringLiteral("on") : QStringLiteral("off")}, {u"why", why}});
    QCoro::Task<> applying = DesktopWindow::apply(on);
    co_await std::move(applying);
}

QCoro::Task<> askRequest() {
    QPointer<WindowBridge> bridge = g_bridge;
    if (!bridge) co_return;
    QCoro::Task<QVariant> asking = bridge->isFullscreen();
    if (const auto answer = stateOf(co_await std::move(asking))) DesktopWindow::instance()->setState(*answer);
}

} // namespace

QCoro::Task<> DesktopWindow::enqueue(std::function<QCoro::Task<>()> request) {
    listen();
    // Counted before queueing. Two quick toggles from windowed make it 2 and the wish true, then
    // false; the first to end leaves 1 and keeps the wish, the second reaches 0 and clears it.
    ++instance()->m_count;
    std::function<void()> ended = [] {
        DesktopWindow* w = instance();
        if (--w->m_count == 0) w->m_wanted.reset();
    };
    std::function<QCoro::Task<>()> job = [request, ended] { return runRequest(request, ended); };
    QCoro::Task<> queued = requestQueue().run<void>(std::move(job));
    co_await std::move(queued);
}

QCoro::Task<> DesktopWindow::apply(bool on) {
    QPointer<WindowBridge> bridge = g_bridge;
    if (!bridge) co_return;
    QVariant reply;
    try {
        QCoro::Task<QVariant> setting = bridge->setFullscreen(on);
        reply = co_await std::move(setting);
    } catch (...) {
        log::caught(u"DesktopWindow.apply");
        co_return;
    }
    // The window's own answer wins: asked for fullscreen and replying false, it is stored as
    // windowed. A reply without a state counts as done as asked.
    instance()->setState(stateOf(reply).value_or(on));
}

QCoro::Task<> DesktopWindow::setFullscreen(bool on, QString why) {
    instance()->m_wanted = on;
    QCoro::Task<> queued = enqueue([on, why] { return setRequest(on, why); });
    co_await std::move(queued);
}

QCoro::Task<> DesktopWindow::toggleFullscreen(QString why) {
    instance()->m_wanted = !wantsFullscreen();
    QCoro::Task<> queued = enqueue([why] { return toggleRequest(why); });
    co_await std::move(queued);
}

QCoro::Task<bool> DesktopWindow::isFullscreen() {
    // Queued behind the requests already made, so the answer includes their effect. If asking
    // fails, the stored state is returned.
    QCoro::Task<> queued = enqueue([] { return askRequest(); });
    co_await std::move(queued);
    co_return fullscreen();
}

QCoro::Task<> DesktopWindow::setKeepSystemAwake(bool on) {
    QPointer<WindowBridge> bridge = g_bridge;
    if (!bridge) co_return;
    try {
        QCoro::Task<> keeping = bridge->setKeepSystemAwake(on);
        co_await std::move(keeping);
    } catch (...) {
        log::caught(u"DesktopWindow.setKeepSystemAwake");
        // Staying awake is a courtesy; the app works without it.
    }
}

// Unlike the requests above, this one does not hide a missing bridge or an error, and it skips the
// queue, so a slow window request cannot hold it up; exitNow does the same.
QCoro::Task<> DesktopWindow::setQuitInProgress(bool on) {
    QPointer<WindowBridge> bridge = g_bridge;
    if (!bridge) throw std::runtime_error("no window bridge");
    QCoro::Task<> marking = bridge->setQuitInProgress(on);
    co_await std::move(marking);
}

QCoro::Task<> DesktopWindow::exitNow() {
    QPointer<WindowBridge> bridge = g_bridge;
    if (!bridge) throw std::runtime_error("no window bridge");
    QCoro::Task<> exiting = bridge->exitNow();
    co_await std::move(exiting);
}

namespace {

QString stateName(bool fullscreen) { return fullscreen ? QStringLiteral("fullscreen") : QStringLiteral("windowed"); }

void requestFullscreen(bool on, QString why) {
    // Queued inside DesktopWindow; a player does not wait for the window.
    [[maybe_unused]] QCoro::Task<> queued = DesktopWindow::setFullscreen(on, std::move(why));
}

} // namespace

PlayerFullscreen* PlayerFullscreen::instance() {
    static PlayerFullscreen* holds = new PlayerFullscreen(); // lives as long as the process
    return holds;
}

// Only the first hold reads what to give back. From windowed, the first player stores false; a
// second one reading again would find the first one's wish, true, and the window would stay
// fullscreen at the end.
PlayerFullscreen::Hold PlayerFullscreen::enter() {
    // Read before the request below changes what the window is wanted to be.
    if (m_holds.empty()) m_givesBack = DesktopWindow::wantsFullscreen();
    // FullscreenHold uses 0 for no hold, so 0 must never be given out.
    const Hold hold = m_next++;
    m_holds.push_back(hold);
    Q_EMIT holdsChanged();
    requestFullscreen(true, QStringLiteral("player open, holds=") + QString::number(m_holds.size()) +
                                QStringLiteral(", gives back ") + stateName(m_givesBack));
    return hold;
}

void PlayerFullscreen::leave() {
    if (!m_holds.empty()) remove(m_holds.begin());
}

void PlayerFullscreen::leave(Hold hold) {
    const auto it = std::find(m_holds.begin(), m_holds.end(), hold);
    // An id already gone is ignored, such as one dropped by releaseStale whose owner lets go
    // later.
    if (it != m_holds.end()) remove(it);
}

void PlayerFullscreen::remove(std::deque<Hold>::iterator it) {
    m_holds.erase(it);
    Q_EMIT holdsChanged();
    // Tested after the signal, so a slot that enters a new hold keeps the window from being given
    // back.
    if (!m_holds.empty()) return;
    requestFullscreen(m_givesBack, QStringLiteral("last player closed, giving back ") + stateName(m_givesBack));
}

int PlayerFullscreen::releaseStale(const QString& reason) {
    const int dropped = holds();
    if (dropped == 0) return 0;
    // No request is sent: the window stays as it is, and m_givesBack is read anew by the next
    // first hold.
    m_holds.clear();
    log::line(u"WINDOW", {{u"holds_dropped", QString::number(dropped)}, {u"why", reason}});
    Q_EMIT holdsChanged();
    return dropped;
}

void PlayerFullscreen::reset() {
    m_holds.clear();
    m_givesBack = false;
}

FullscreenHold FullscreenHold::take() { return FullscreenHold(PlayerFullscreen::instance()->enter()); }

FullscreenHold& FullscreenHold::operator=(FullscreenHold&& other) noexcept {
    if (this != &other) {
        release();
        m_hold = std::exchange(other.m_hold, 0);
    }
    return *this;
}

void FullscreenHold::release() {
    if (const PlayerFullscreen::Hold hold = std::exchange(m_hold, 0)) PlayerFullscreen::instance()->leave(hold);
}

KeepAwakeHold KeepAwakeHold::take() {
    KeepAwakeHold hold;
    hold.m_held = true;
    if (g_awakeHolds++ == 0) requestKeepAwake(true);
    return hold;
}

KeepAwakeHold& KeepAwakeHold::operator=(KeepAwakeHold&& other) noexcept {
    if (this != &other) {
        release();
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

void KeepAwakeHold::release() {
    // After reset() older holds may still be alive; the test for 0 keeps their release from taking
    // the count to -1.
    if (!std::exchange(m_held, false) || g_awakeHolds == 0) return;
    if (--g_awakeHolds == 0) requestKeepAwake(false);
}

int KeepAwakeHold::holds() { return g_awakeHolds; }

void KeepAwakeHold::reset() { g_awakeHolds = 0; }

} // namespace tarvo
