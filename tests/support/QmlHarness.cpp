/*
 * Loads a QML page into a real window and drives it with key and mouse events, so a test can find
 * items, follow the focus and grab pictures. loadFile and loadData create the page and pass it to
 * finishLoad, which takes ownership, finds or makes the window and waits until it is exposed.
 * Input, focus and grab calls go through that window and do nothing useful before a load.
 * Everything runs on the calling thread, so timers and animations advance only while events are
 * processed, which is what settle is for.
 */
#include "support/QmlHarness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QThread>

#include <functional>

namespace tarvo::test {

// Owns the engine, the page and, for a page that is a plain Item, the window around it. The engine
// is declared before them so that it is destroyed after them. `window` owns nothing: it points to
// ownWindow or to the page itself.
struct QmlHarness::Impl {
    QSize size;
    std::unique_ptr<QQmlEngine> engine{std::make_unique<QQmlEngine>()};
    std::unique_ptr<QQuickWindow> ownWindow;
    QQuickWindow* window{nullptr};
    std::unique_ptr<QObject> created;
};

QmlHarness::QmlHarness(QSize size) : m_impl(std::make_unique<Impl>()) {
    m_impl->size = size;
    m_impl->engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

// The page goes before the window whose content item is its visual parent; the engine follows when
// m_impl is destroyed.
QmlHarness::~QmlHarness() {
    m_root = nullptr;
    m_impl->created.reset();
    m_impl->ownWindow.reset();
}

QQmlEngine& QmlHarness::engine() const { return *m_impl->engine; }
QQuickWindow* QmlHarness::window() const { return m_impl->window; }

bool QmlHarness::loadFile(const QString& path, const QVariantMap& properties) {
    QQmlComponent component(m_impl->engine.get(), QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (component.isError()) {
        m_errors = component.errorString();
        return false;
    }
    // Initial properties are set before the page completes, which also satisfies its required
    // properties.
    QObject* obj = component.createWithInitialProperties(properties);
    if (!obj) {
        m_errors = component.errorString();
        return false;
    }
    return finishLoad(obj);
}

bool QmlHarness::loadData(const QByteArray& qml, const QUrl& baseUrl, const QVariantMap& properties) {
    QQmlComponent component(m_impl->engine.get());
    // baseUrl is what relative imports and file names in the QML text are resolved against.
    component.setData(qml, baseUrl);
    QObject* obj = component.isError() ? nullptr : component.createWithInitialProperties(properties);
    if (!obj) {
        m_errors = component.errorString();
        return false;
    }
    return finishLoad(obj);
}

bool QmlHarness::finishLoad(QObject* created) {
    // Ownership is taken before anything can fail, so the early returns below do not leak the
    // page. This also destroys a page loaded earlier.
    m_impl->created.reset(created);
    if (auto* w = qobject_cast<QQuickWindow*>(created)) {
        m_impl->window = w;
        w->resize(m_impl->size);
        m_root = w->contentItem();
    } else if (auto* item = qobject_cast<QQuickItem*>(created)) {
        m_impl->ownWindow = std::make_unique<QQuickWindow>();
        m_impl->window = m_impl->ownWindow.get();
        m_impl->window->resize(m_impl->size);
        m_impl->window->setColor(QColor(0x0b, 0x12, 0x20));
        // Sets the visual parent only; the item still belongs to `created`.
        item->setParentItem(m_impl->window->contentItem());
        item->setSize(QSizeF(m_impl->size));
        m_root = item;
    } else {
        m_errors = QStringLiteral("the page is neither an Item nor a Window");
        return false;
    }
    m_impl->window->show();
    m_impl->window->requestActivate();
    // Exposure is required for a load to succeed. Activation is merely waited for afterwards, for
    // up to 2 seconds, and its result is ignored.
    if (!QTest::qWaitForWindowExposed(m_impl->window, 5000)) {
        m_errors = QStringLiteral("the window was never exposed");
        return false;
    }
    (void)QTest::qWaitForWindowActive(m_impl->window, 2000);
    settle(50);
    return true;
}

QQuickItem* QmlHarness::item(const QString& objectName) const {
    if (!m_root) return nullptr;
    if (m_root->objectName() == objectName) return m_root;
    // Follows QObject ownership at any depth. The walk further down is the fallback, and because
    // it starts at the window's content item it also reaches items outside m_root.
    if (auto* found = m_root->findChild<QQuickItem*>(objectName)) return found;
    // Items created later (routes, delegates) are reparented visually but not as QObjects.
    std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* node) -> QQuickItem* {
        for (QQuickItem* child : node->childItems()) {
            if (child->objectName() == objectName) return child;
            if (QQuickItem* hit = walk(child)) return hit;
        }
        return nullptr;
    };
    return m_impl->window ? walk(m_impl->window->contentItem()) : nullptr;
}

QQuickItem* QmlHarness::focused() const { return m_impl->window ? m_impl->window->activeFocusItem() : nullptr; }

QString QmlHarness::focusedName() const {
    // Climbs from the focused item to the nearest one with a name, so focus on an unnamed inner
    // part is reported under its named container.
    for (QQuickItem* it = focused(); it; it = it->parentItem())
        if (!it->objectName().isEmpty()) return it->objectName();
    return {};
}

bool QmlHarness::focusIsIn(const QString& objectName) const {
    QQuickItem* target = item(objectName);
    QQuickItem* f = focused();
    return target && f && (f == target || target->isAncestorOf(f));
}

bool QmlHarness::moveFocusTo(const QString& objectName, int key, int limit, int settleMs) {
    // Focus is checked before each press, so no key is sent if it is already there, and at most
    // `limit` presses are made. A limit of 0 only checks.
    for (int i = 0; i < limit && !focusIsIn(objectName); ++i) {
        press(key);
        settle(settleMs);
    }
    return focusIsIn(objectName);
}

QRectF QmlHarness::sceneRect(const QQuickItem* item) {
    if (!item) return {};
    // Only the top left corner is mapped; the size is the item's own, without any scale applied to
    // it.
    return QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
}

void QmlHarness::keyDown(int key, Qt::KeyboardModifiers mods, bool autoRepeat) {
    if (!m_impl->window) return;
    // Qt's codes for printable keys match ASCII, so Key_A (0x41) carries the text "a". Keys such
    // as Return or the arrows lie outside the range and carry no text.
    const QString text = (key >= 0x20 && key < 0x7f) ? QString(QChar(key)).toLower() : QString();
    QKeyEvent ev(QEvent::KeyPress, key, mods, text, autoRepeat);
    QCoreApplication::sendEvent(m_impl->window, &ev);
}

void QmlHarness::keyUp(int key, Qt::KeyboardModifiers mods) {
    if (!m_impl->window) return;
    QKeyEvent ev(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(m_impl->window, &ev);
}

void QmlHarness::press(int key, Qt::KeyboardModifiers mods) {
    keyDown(key, mods);
    keyUp(key, mods);
    // sendEvent has already delivered both events; this runs the work that their handlers queued.
    QCoreApplication::processEvents();
}

bool QmlHarness::parseKey(const QString& name, int& key, Qt::KeyboardModifiers& mods) {
    const QKeySequence seq = QKeySequence::fromString(name.trimmed());
    // On failure `key` and `mods` are left untouched. Only the first combination of a sequence is
    // used: "Ctrl+A" yields Key_A with the control modifier.
    if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown) return false;
    key = seq[0].key();
    mods = seq[0].keyboardModifiers();
    return true;
}

void QmlHarness::pressKeys(const QString& keys, int settleMs) {
    // Takes a list such as "Down, Down, Return". Names that cannot be parsed are skipped without a
    // report, and the comma key cannot be given as a literal comma.
    for (const QString& name : keys.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int key = 0;
        Qt::KeyboardModifiers mods;
        if (!parseKey(name, key, mods)) continue;
        press(key, mods);
        settle(settleMs);
    }
}

void QmlHarness::clickAt(QPoint pos, Qt::MouseButton button) {
    if (!m_impl->window) return;
    QTest::mouseClick(m_impl->window, button, Qt::NoModifier, pos);
    QCoreApplication::processEvents();
}

void QmlHarness::click(QQuickItem* item, Qt::MouseButton button) {
    if (!item) return;
    // Aims at the centre: an item of 100x40 at (20,10) in the scene is clicked at (70,30).
    clickAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(), button);
}

void QmlHarness::hover(QQuickItem* item) {
    if (!item || !m_impl->window) return;
    QTest::mouseMove(m_impl->window, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    QCoreApplication::processEvents();
}

void QmlHarness::settle(int ms) {
    QDeadlineTimer deadline(ms);
    // Asks for a new frame, so that changes made so far are drawn during the wait.
    if (m_impl->window) m_impl->window->update();
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Yields the processor between rounds, as processEvents returns early when nothing is
        // pending. The extra round after the loop means that even settle(0) processes events once.
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
}

QImage QmlHarness::grab() { return m_impl->window ? m_impl->window->grabWindow() : QImage(); }

QString QmlHarness::shotDir() { return QDir::cleanPath(QStringLiteral(TARVO_BIN_DIR "/../shots")); }

bool QmlHarness::screenshotsWanted() { return qEnvironmentVariable("TARVO_SHOTS") == QLatin1String("1"); }

QString QmlHarness::shot(const QString& name) {
    const QImage image = grab();
    if (image.isNull()) return {};
    const QString path = shotDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    // The path is returned even though no file is written when screenshots are off. An empty
    // string means that the grab failed or the file could not be saved.
    if (!screenshotsWanted()) return path;
    QDir().mkpath(shotDir());
    return image.save(path, "PNG") ? path : QString();
}

QImage QmlHarness::snap(const QString& name) {
    const QImage image = grab();
    if (image.isNull() || !screenshotsWanted()) return image;
    QDir().mkpath(shotDir());
    // A failed save gives a null image, so a caller that checks the result notices it just like a
    // failed grab.
    return image.save(shotDir() + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG") ? image : QImage();
}

} // namespace tarvo::test
