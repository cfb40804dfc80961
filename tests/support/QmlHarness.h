#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QQmlEngine;

namespace tarvo::test {

// Loads one QML page headless with the TarvoTV module, drives it with keys and the mouse,
// waits for animations and saves screenshots, so UI tests can assert on geometry and focus
// and leave PNGs in the build folder for review.
class QmlHarness {
public:
    explicit QmlHarness(QSize size = {1280, 720});
    ~QmlHarness();
    QmlHarness(const QmlHarness&) = delete;
    QmlHarness& operator=(const QmlHarness&) = delete;

    // A page (an Item, or a Window) from a file or from text; false with errors() on failure.
    // `properties` are set before the page completes (its fake data).
    bool loadFile(const QString& path, const QVariantMap& properties = {});
    bool loadData(const QByteArray& qml, const QUrl& baseUrl = QUrl(QStringLiteral("qrc:/harness/Page.qml")),
                  const QVariantMap& properties = {});
    [[nodiscard]] QString errors() const { return m_errors; }

    [[nodiscard]] QQmlEngine& engine() const;
    [[nodiscard]] QQuickWindow* window() const;
    [[nodiscard]] QQuickItem* root() const { return m_root; }

    // Finds an object by objectName anywhere under the page.
    [[nodiscard]] QQuickItem* item(const QString& objectName) const;
    template <typename T>
    [[nodiscard]] T* object(const QString& objectName) const {
        return m_root ? m_root->findChild<T*>(objectName) : nullptr;
    }

    [[nodiscard]] QQuickItem* focused() const;
    // objectName of the focused item, or of its nearest named ancestor ("" when none).
    [[nodiscard]] QString focusedName() const;
    // Whether the focused item is the named item or lies inside it (a field's inner input counts).
    [[nodiscard]] bool focusIsIn(const QString& objectName) const;
    // Presses `key` until focus is inside the named item, at most `limit` times; true when it got there.
    bool moveFocusTo(const QString& objectName, int key = Qt::Key_Down, int limit = 12, int settleMs = 40);
    // The rectangle of an item in window coordinates.
    [[nodiscard]] static QRectF sceneRect(const QQuickItem* item);

    // A key press and release (the press delivered as an auto-repeat when asked).
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void keyDown(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false);
    void keyUp(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Presses every key in order ("Down,Down,Return"), letting each settle briefly.
    void pressKeys(const QString& keys, int settleMs = 30);
    // Key names as in QKeySequence ("Down", "Return", "F11", "Shift+F10"); false when unknown.
    static bool parseKey(const QString& name, int& key, Qt::KeyboardModifiers& mods);

    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton);
    void clickAt(QPoint windowPos, Qt::MouseButton button = Qt::LeftButton);
    void hover(QQuickItem* item);

    // Runs the event loop for `ms` of real time so animations finish and frames are drawn.
    void settle(int ms = 300);

    [[nodiscard]] QImage grab();
    // Grabs the window and returns the path of its picture under shotDir(); empty when the
    // window could not be grabbed, or when the file was wanted and could not be written. The file
    // is written only when screenshotsWanted(): a test that checks pixels grabs them itself.
    QString shot(const QString& name);
    // Grabs the window and returns the picture, written as shot `name` when screenshotsWanted(),
    // so a test checks what it keeps for review (null when nothing could be grabbed or written).
    QImage snap(const QString& name);
    [[nodiscard]] static QString shotDir();
    // TARVO_SHOTS=1: tests write their screenshots (to look at them); otherwise they only grab.
    [[nodiscard]] static bool screenshotsWanted();

private:
    bool finishLoad(QObject* created);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    QQuickItem* m_root{nullptr};
    QString m_errors;
};

} // namespace tarvo::test
