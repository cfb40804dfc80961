#pragma once

// Drives the program's window the way a person does, by keys and by the mouse, finds its items
// by object name and saves pictures of it. A test keeps its own waits, picture names and the
// checks it makes on every picture.

#include "app/MainWindowSuite.h"
#include "core/i18n/LocaleController.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <functional>
#include <iostream>
#include <memory>

namespace tarvo::test {

struct DriveStyle {
    QString shotPrefix;             // pictures are <prefix><name>.png, or <prefix><name>_<width>.png by shots()
    int keyWait{60};                // ms after a key
    int clickWait{100};             // ms after a click
    int shotWait{300};              // ms before a picture (after the resize, for shots())
    bool sameWindowOnly{true};      // an item counts only while it is in this window
    bool walkItemTree{false};       // also look through the item tree (delegates hang only there)
    bool typeIntoInputsOnly{false}; // typing asserts that the focus is an editable input
};

class WindowDriver {
public:
    virtual ~WindowDriver() = default;

protected:
    // What a test checks on every picture it takes (nothing by default).
    virtual void checkShot(const QImage& /*image*/, const QString& /*name*/) {}

    // The first visible item of that name.
    [[nodiscard]] QQuickItem* item(const QString& name) const {
        for (QQuickItem* i : window->findChildren<QQuickItem*>(name))
            if ((!drive.sameWindowOnly || i->window() == window) && i->isVisible()) return i;
        if (!drive.walkItemTree) return nullptr;
        std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* node) -> QQuickItem* {
            for (QQuickItem* child : node->childItems()) {
                if (child->objectName() == name && child->isVisible()) return child;
                if (QQuickItem* hit = walk(child)) return hit;
            }
            return nullptr;
        };
        return walk(window->contentItem());
    }
    [[nodiscard]] bool shown(const QString& name) const { return item(name) != nullptr; }
    // Waits up to `ms` for the item to show.
    [[nodiscard]] bool shows(const QString& name, int ms = 20'000) const {
        return waitUntil([&] { return shown(name); }, ms);
    }
    // Waits up to `ms` for the item to show with a size: a card made from a row shows before its
    // face is loaded and laid out, and a key or click then finds nothing to land on.
    [[nodiscard]] bool laysOut(const QString& name, int ms = 20'000) const {
        return waitUntil(
            [&] {
                QQuickItem* it = item(name);
                return it && it->width() > 0 && it->height() > 0;
            },
            ms);
    }
    [[nodiscard]] bool focused(const QQuickItem* target) const {
        QQuickItem* f = window->activeFocusItem();
        return target && f && (f == target || target->isAncestorOf(f));
    }
    [[nodiscard]] bool focusIn(const QString& name) const { return focused(item(name)); }
    // Waits up to `ms` for the focus to be inside the named item: where a key or a click moves
    // it, once the window has handled that, however busy the machine is.
    [[nodiscard]] bool focusComesTo(const QString& name, int ms = 30'000) const {
        return waitUntil([&] { return focusIn(name); }, ms);
    }
    // The object names from the focused item up to the window, for a failure message.
    [[nodiscard]] QString focusPath() const {
        QStringList names;
        for (QQuickItem* i = window->activeFocusItem(); i; i = i->parentItem())
            if (!i->objectName().isEmpty()) names << i->objectName();
        return names.join(QStringLiteral(" < "));
    }

    static void settle(int ms) { QTest::qWait(ms); }
    // Brings the window to the front and waits until it takes the keys.
    void activate() {
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        ASSERT_TRUE(waitUntil([&] { return window->isExposed() && window->isActive(); }, 10'000));
    }
    void press(int key) {
        // Without a window manager a full-screen switch can leave the window inactive, and then
        // no item holds the active focus: keys go to the window as a viewer's would, so it is
        // brought to the front again first.
        if (!window->isActive()) {
            window->requestActivate();
            (void)waitUntil([&] { return window->isActive(); }, 2'000);
        }
        // A person presses on once the screen has answered the key: two frames drawn after it (a
        // busy machine draws them later), or a second when the key changed nothing on screen.
        // The count outlives this call: a frame queued before the disconnect still arrives.
        const auto frames = std::make_shared<int>(0);
        const QMetaObject::Connection drawn = QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [frames] { ++*frames; }, Qt::QueuedConnection);
        QTest::keyClick(window, Qt::Key(key));
        settle(drive.keyWait);
        (void)waitUntil([&] { return *frames >= 2; }, 1'000);
        QObject::disconnect(drawn);
    }
    // A person clicks what stands still on the screen: the click waits (up to a second) until the
    // target's place holds over two looks 50 ms apart, so a list still scrolling or a layout not yet
    // drawn does not move the target from under it.
    void click(QQuickItem* target, const QString& what = {}) {
        ASSERT_NE(target, nullptr) << what.toStdString();
        const QPointer<QQuickItem> guarded(target);
        const auto centreOf = [&] { return guarded->mapToScene(QPointF(guarded->width() / 2, guarded->height() / 2)); };
        QPointF centre = centreOf();
        for (int look = 0; look < 20; ++look) {
            settle(50);
            ASSERT_FALSE(guarded.isNull()) << what.toStdString() << " went away before the click";
            const QPointF again = centreOf();
            if (again == centre) break;
            centre = again;
        }
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        settle(drive.clickWait);
    }
    void click(const QString& name) { click(item(name), name); }
    // Holds the mouse down on an item long enough for a long press.
    void longPress(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, centre);
        settle(1'000);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centre);
        settle(drive.clickWait);
    }
    // Presses one key until the named item holds the focus (looked up afresh after each key).
    bool moveTo(const QString& name, int key = Qt::Key_Down, int limit = 14) {
        return moveUntil([&] { return focusIn(name); }, key, limit);
    }
    bool moveTo(const QQuickItem* target, int key, int limit = 14) {
        return moveUntil([&] { return focused(target); }, key, limit);
    }
    // Focuses the field with the arrows and types into it.
    void typeInto(const QString& field, const QString& text) {
        ASSERT_TRUE(moveTo(field)) << field.toStdString() << " never took the focus";
        if (drive.typeIntoInputsOnly) {
            QQuickItem* f = window->activeFocusItem();
            ASSERT_TRUE(f && f->inherits("QQuickTextInput")) << field.toStdString() << " is not an editable input";
        }
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        settle(drive.keyWait);
    }
    // The window as it is.
    void shot(const QString& name) {
        settle(drive.shotWait);
        saveAndCheck(name, drive.shotPrefix + name + QStringLiteral(".png"));
    }
    // The window at 1920x1080, at 1280x720 and at 1280x720 right to left (Arabic), each after
    // `settleMs` for the pages to lay out again; it ends at 1280x720 in the language it had.
    void threeShots(const QString& name, int settleMs = 600) {
        window->resize(1920, 1080);
        settle(settleMs);
        shot(name + QStringLiteral("_1920"));
        window->resize(1280, 720);
        settle(settleMs);
        shot(name + QStringLiteral("_1280"));
        auto& locale = i18n::LocaleController::instance();
        const QString chosen = locale.chosenCode();
        locale.setLanguage(QStringLiteral("ar"));
        settle(settleMs);
        shot(name + QStringLiteral("_rtl_1280"));
        // Back from right to left every page lays out again: as long as after the other changes.
        locale.setLanguage(chosen);
        settle(settleMs);
    }
    // The window at 1920x1080 and at 1280x720 (it stays at 1280x720).
    void shots(const QString& name) {
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
            window->resize(size);
            settle(drive.shotWait);
            saveAndCheck(name, drive.shotPrefix + name + u'_' + QString::number(size.width()) + QStringLiteral(".png"));
        }
    }

    QQuickWindow* window{nullptr};
    DriveStyle drive;

private:
    bool moveUntil(const std::function<bool()>& there, int key, int limit) {
        for (int i = 0; i < limit && !there(); ++i) {
            press(key);
            if (qEnvironmentVariableIsSet("E2E_TRACE")) qInfo() << "at" << focusPath();
        }
        if (!there()) std::cerr << "focus is at " << focusPath().toStdString() << std::endl;
        return there();
    }
    void saveAndCheck(const QString& name, const QString& file) {
        const QImage image = window->grabWindow();
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        if (QmlHarness::screenshotsWanted()) {
            EXPECT_TRUE(image.save(screenshotDir() + u'/' + file)) << name.toStdString();
        }
        checkShot(image, name);
    }
};

} // namespace tarvo::test
