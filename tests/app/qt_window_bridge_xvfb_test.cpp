// Player window holds on a real X window: the window goes full screen for the first hold, stays
// so through a nested one and gets its former place, size and maximised state back at the last
// release.
#include "app/QtWindowBridge.h"

#include "support/Async.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// Full screen, maximising and putting a window back are the window manager's work: the test
// display gets one of its own.
class WindowHolds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        s_manager = new QProcess;
        s_manager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!s_manager->waitForStarted(5000)) return;
        // Running once it has claimed the screen; give it a moment to settle.
        QTest::qWait(500);
    }
    static void TearDownTestSuite() {
        if (!s_manager) return;
        s_manager->terminate();
        s_manager->waitForFinished(3000);
        delete s_manager;
        s_manager = nullptr;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        ASSERT_EQ(s_manager ? s_manager->state() : QProcess::NotRunning, QProcess::Running)
            << "the window manager (openbox, installed by scripts/setup) did not start";
        DesktopWindow::reset();
        PlayerFullscreen::instance()->reset();
        m_bridge = std::make_unique<app::QtWindowBridge>(&m_window);
        DesktopWindow::setBridge(m_bridge.get());
    }
    void TearDown() override {
        PlayerFullscreen::instance()->reset();
        DesktopWindow::reset();
    }
    void showAt(const QRect& geometry) {
        m_window.setGeometry(geometry);
        m_window.show();
        // Framed: the window manager has taken the window on.
        ASSERT_TRUE(waitUntil([&] {
            return m_window.isExposed() && m_window.frameMargins().top() > 0 && m_window.geometry() == geometry;
        })) << "shown at "
            << m_window.geometry().x() << "," << m_window.geometry().y() << " " << m_window.width() << "x"
            << m_window.height();
    }
    // Runs every queued window request.
    static void settle() { await(DesktopWindow::isFullscreen()); }
    [[nodiscard]] bool coversTheScreen() const {
        return m_window.visibility() == QWindow::FullScreen && m_window.geometry() == m_window.screen()->geometry();
    }

    static inline QProcess* s_manager = nullptr;
    QQuickWindow m_window;
    std::unique_ptr<app::QtWindowBridge> m_bridge;
};

TEST_F(WindowHolds, NestedHoldsRestorePlaceAndSizeOnlyAtTheLastRelease) {
    const QRect before(120, 90, 800, 500);
    showAt(before);
    FullscreenHold first = FullscreenHold::take();
    settle();
    ASSERT_TRUE(waitUntil([&] { return coversTheScreen(); }));
    FullscreenHold second = FullscreenHold::take();
    first.release();
    settle();
    QTest::qWait(200);
    EXPECT_TRUE(coversTheScreen()) << "one hold is left";
    second.release();
    settle();
    EXPECT_TRUE(waitUntil([&] { return m_window.visibility() == QWindow::Windowed && m_window.geometry() == before; }))
        << "back at " << m_window.geometry().x() << "," << m_window.geometry().y() << " " << m_window.width() << "x"
        << m_window.height() << " visibility " << m_window.visibility();
    EXPECT_FALSE(DesktopWindow::fullscreen());
}

TEST_F(WindowHolds, AMaximisedWindowIsMaximisedAgain) {
    showAt(QRect(100, 100, 640, 400));
    m_window.showMaximized();
    ASSERT_TRUE(waitUntil([&] { return m_window.visibility() == QWindow::Maximized; }));
    {
        FullscreenHold hold = FullscreenHold::take();
        settle();
        ASSERT_TRUE(waitUntil([&] { return coversTheScreen(); }));
        // The window manager may still pass through older states on the way; a player stays
        // open far longer than that.
        QTest::qWait(300);
        ASSERT_TRUE(coversTheScreen());
    }
    settle();
    EXPECT_TRUE(waitUntil([&] { return m_window.visibility() == QWindow::Maximized; }))
        << "visibility " << m_window.visibility();
    // Asking a window that is not full screen to leave it does not take the maximising away.
    await(DesktopWindow::setFullscreen(false, QStringLiteral("back on the shell")));
    QTest::qWait(200);
    EXPECT_EQ(m_window.visibility(), QWindow::Maximized);
}

} // namespace
