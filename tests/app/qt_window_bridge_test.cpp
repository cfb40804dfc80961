/*
 * Checks the bridge in both directions: calls on DesktopWindow must change a QQuickWindow's
 * visibility, and a change made on the window must come back as DesktopWindow's state. That state
 * is static and shared by the tests in the process, so the full-screen test resets it at both
 * ends.
 */
#include "app/QtWindowBridge.h"

#include "support/Async.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace tarvo;
using namespace tarvo::test;

namespace {

TEST(QtWindowBridge, CloseButtonAsksInsteadOfClosing) {
    QQuickWindow window;
    window.show();
    app::QtWindowBridge bridge(&window);
    QSignalSpy asked(&bridge, &app::QtWindowBridge::closeRequested);
    // One close attempt must give one signal and leave the window up, so whoever listens to the
    // signal decides what happens next.
    window.close();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(window.isVisible());
}

TEST(QtWindowBridge, FullScreenFollowsTheWindow) {
    QQuickWindow window;
    window.show();
    app::QtWindowBridge bridge(&window);
    DesktopWindow::reset();
    DesktopWindow::setBridge(&bridge);
    await(DesktopWindow::setFullscreen(true, QStringLiteral("test")));
    EXPECT_EQ(window.visibility(), QWindow::FullScreen);
    EXPECT_TRUE(DesktopWindow::fullscreen());
    await(DesktopWindow::toggleFullscreen());
    EXPECT_NE(window.visibility(), QWindow::FullScreen);
    EXPECT_FALSE(DesktopWindow::fullscreen());
    // A change made on the window's side reaches the shared state too.
    window.showFullScreen();
    // Polled, as nothing here can be awaited: the change starts at the window.
    EXPECT_TRUE(waitUntil([] { return DesktopWindow::fullscreen(); }));
    DesktopWindow::reset();
}

TEST(QtWindowBridge, QuitFlagAndKeepAwakeNeverFail) {
    QQuickWindow window;
    app::QtWindowBridge bridge(&window);
    await(bridge.setQuitInProgress(true));
    EXPECT_TRUE(bridge.quitInProgress());
    // Without a desktop screen saver on the bus this is a logged no-op.
    EXPECT_NO_THROW(await(DesktopWindow::setKeepSystemAwake(true)));
    EXPECT_NO_THROW(await(DesktopWindow::setKeepSystemAwake(false)));
    EXPECT_FALSE(bridge.keepingAwake());
}

} // namespace
