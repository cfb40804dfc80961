#include "app/QtWindowBridge.h"

#include "core/AsyncWait.h"
#include "core/utils/Log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QQuickWindow>

namespace tarvo::app {

namespace {

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// Sends one call to the desktop's screen saver and waits for its answer.
QCoro::Task<QDBusMessage> callScreenSaver(QString method, QVariantList arguments) {
    QDBusMessage msg = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService,
                                                      method);
    msg.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(msg, 5000));
    OneShot done;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done](QDBusPendingCallWatcher*) mutable { done.set(); });
    if (watcher->isFinished()) done.set();
    co_await done;
    const QDBusMessage reply = watcher->reply();
    watcher->deleteLater();
    co_return reply;
}

bool screenSaverPresent() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kScreenSaverService).value();
}

} // namespace

QtWindowBridge::QtWindowBridge(QQuickWindow* window, QObject* parent) : WindowBridge(parent), m_window(window) {
    if (!window) return;
    window->installEventFilter(this);
    m_maximisedBefore = window->visibility() == QWindow::Maximized;
    connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
        // What leaving full screen goes back to when the window entered it by itself. While our
        // own request runs, the window manager may echo older states on the way (maximised,
        // windowed, then full screen): the state seen at the request counts.
        if (!m_askedFullscreen) {
            if (v == QWindow::Maximized) m_maximisedBefore = true;
            else if (v == QWindow::Windowed) m_maximisedBefore = false;
        }
        Q_EMIT fullscreenChanged(QVariant(v == QWindow::FullScreen));
    });
}

QtWindowBridge::~QtWindowBridge() {
    if (m_window) m_window->removeEventFilter(this);
}

bool QtWindowBridge::windowIsFullscreen() const { return m_window && m_window->visibility() == QWindow::FullScreen; }

QCoro::Task<QVariant> QtWindowBridge::setFullscreen(bool on) {
    if (!m_window) throw std::runtime_error("the window is gone");
    if (on) {
        if (!windowIsFullscreen()) m_maximisedBefore = m_window->visibility() == QWindow::Maximized;
        m_askedFullscreen = true;
        m_window->showFullScreen();
    } else {
        m_askedFullscreen = false;
        // A window that is not full screen (left by the user meanwhile) is left as it is: a
        // maximised one stays maximised.
        if (windowIsFullscreen()) {
            if (m_maximisedBefore) m_window->showMaximized();
            else m_window->showNormal();
        }
    }
    co_return QVariant(windowIsFullscreen());
}

QCoro::Task<QVariant> QtWindowBridge::isFullscreen() {
    if (!m_window) throw std::runtime_error("the window is gone");
    co_return QVariant(windowIsFullscreen());
}

QCoro::Task<> QtWindowBridge::setKeepSystemAwake(bool on) {
    if (on == keepingAwake()) co_return;
    if (!screenSaverPresent()) {
        log::line(u"WINDOW", {{u"keep_awake", on ? QStringLiteral("on") : QStringLiteral("off")},
                              {u"result", QStringLiteral("no screen saver to ask")}});
        co_return;
    }
    if (on) {
        QCoro::Task<QDBusMessage> calling = callScreenSaver(
            QStringLiteral("Inhibit"), {QCoreApplication::applicationName(), QStringLiteral("Playing video")});
        const QDBusMessage reply = co_await std::move(calling);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            throw std::runtime_error(reply.errorMessage().toStdString());
        m_inhibitCookie = reply.arguments().constFirst().toUInt();
    } else {
        const uint cookie = std::exchange(m_inhibitCookie, 0);
        QCoro::Task<QDBusMessage> calling = callScreenSaver(QStringLiteral("UnInhibit"), {cookie});
        const QDBusMessage reply = co_await std::move(calling);
        if (reply.type() != QDBusMessage::ReplyMessage) throw std::runtime_error(reply.errorMessage().toStdString());
    }
}

QCoro::Task<> QtWindowBridge::setQuitInProgress(bool on) {
    m_quitting = on;
    co_return;
}

QCoro::Task<> QtWindowBridge::exitNow() {
    m_exiting = true;
    QCoreApplication::exit(0);
    co_return;
}

bool QtWindowBridge::eventFilter(QObject* watched, QEvent* event) {
    // The close button asks; the window only goes when the exit coordinator said so.
    if (watched == m_window && event->type() == QEvent::Close && !m_exiting) {
        event->ignore();
        Q_EMIT closeRequested();
        return true;
    }
    return WindowBridge::eventFilter(watched, event);
}

} // namespace tarvo::app
