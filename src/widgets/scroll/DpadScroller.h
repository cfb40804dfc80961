#pragma once

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace tarvo::ui {

// Arrow-key scrolling of a Flickable holding mostly text: Up and Down step through it and let
// focus leave at either end; Page Up and Page Down move a screenful.
class DpadScroller : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(qreal step READ step WRITE setStep NOTIFY stepChanged)
public:
    static constexpr qreal kPageStepPx = 780;
    static constexpr int kScrollMs = 180;
    // Within this distance of an end counts as being there.
    static constexpr qreal kEdgePx = 1;

    explicit DpadScroller(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] QQuickItem* flickable() const { return m_flickable; }
    void setFlickable(QQuickItem* f);
    [[nodiscard]] qreal step() const { return m_step; }
    void setStep(qreal s);

    // For key-down and key-repeat events: true when the key was handled.
    Q_INVOKABLE bool handleKey(int key);
    Q_INVOKABLE void scrollBy(qreal delta);

Q_SIGNALS:
    void flickableChanged();
    void stepChanged();

private:
    QPointer<QQuickItem> m_flickable;
    qreal m_step{260};
};

// Scrolls a whole group (a result row) into view when focus enters it from outside: right
// after the next frame and once more 200 ms later, end first and then start.
class GroupRevealer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* group READ group WRITE setGroup NOTIFY groupChanged)
public:
    static constexpr int kRevealMs = 140;
    static constexpr qint64 kSecondRevealMs = 200;

    explicit GroupRevealer(QObject* parent = nullptr) : QObject(parent) {}
    ~GroupRevealer() override;

    [[nodiscard]] QQuickItem* group() const { return m_group; }
    void setGroup(QQuickItem* g);

    // Brings the group into view now (what the scheduled reveals run).
    void reveal();

Q_SIGNALS:
    void groupChanged();
    void revealed();

private:
    void attach();
    void onFocusChanged();
    void scheduleReveals();

    QPointer<QQuickItem> m_group;
    QPointer<QQuickWindow> m_window;
    bool m_inside{false};
    quint64 m_pending{0};
};

} // namespace tarvo::ui
