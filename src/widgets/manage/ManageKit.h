#pragma once

// What the pages that manage favourites and named groups share beyond their look: the width test
// of their compact layout, the scroll that brings a focused control on screen, the guard that
// keeps a select key still held from the previous page from pressing a control here, and the
// yes-or-no question those pages ask before they remove something.

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>

#include <QCoroTask>

namespace tarvo::ui {

class ManageKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr double kCompactBelowPx = 640;
    static constexpr double kRevealMarginPx = 24;
    static constexpr int kRevealMs = 150;

    explicit ManageKit(QObject* parent = nullptr) : QObject(parent) {}

    // A window narrower than 640 px; exactly 640, or no width yet, counts as wide.
    Q_INVOKABLE [[nodiscard]] static bool compact(double windowWidth);
    // Scrolls the scroll views around the item so it shows with 24 px to spare; nothing when the
    // item is gone, not laid out or not in a window.
    Q_INVOKABLE static void revealFocus(QQuickItem* item);
};

// Sees the keys of every focused control inside it without ever taking the focus: a select key
// (Select, Enter, Return, Space) that went down while this page held the focus lets its repeats
// through; the repeats of one that went down elsewhere (the key that opened this page, or one
// held while a dialog above it closed) are swallowed until it is released and pressed again.
class HeldOkGuard : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool okDown READ okDown NOTIFY okDownChanged)
public:
    explicit HeldOkGuard(QQuickItem* parent = nullptr);
    ~HeldOkGuard() override;

    [[nodiscard]] bool okDown() const { return m_okDown; }
    [[nodiscard]] static bool isSelectKey(int key);

Q_SIGNALS:
    void okDownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void watchWindow(QQuickWindow* window);
    void onFocusMoved();
    void setOkDown(bool on);
    [[nodiscard]] bool holdsFocus() const;

    QPointer<QQuickWindow> m_window;
    bool m_okDown{false};
};

// The question a manage page asks before it removes an entry: a title, a body, Cancel and a red
// confirm button; `confirmFirst` gives the confirm button the first focus.
class ManageConfirmState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by askManageConfirm")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    Q_PROPERTY(bool confirmFirst READ confirmFirst CONSTANT)
    // The label of the button that answers no ("" for "cancel").
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
public:
    ManageConfirmState(QString title, QString body, QString confirmText, bool confirmFirst, QObject* parent = nullptr);
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString body() const { return m_body; }
    [[nodiscard]] QString confirmText() const { return m_confirmText; }
    [[nodiscard]] bool confirmFirst() const { return m_confirmFirst; }
    [[nodiscard]] QString cancelText() const { return m_cancelText; }
    void setCancelText(QString text) { m_cancelText = std::move(text); }
    [[nodiscard]] bool confirmed() const { return m_confirmed; }

    // The first answer counts.
    Q_INVOKABLE void answer(bool yes);

Q_SIGNALS:
    void finished();

private:
    QString m_title;
    QString m_body;
    QString m_confirmText;
    QString m_cancelText;
    bool m_confirmFirst{false};
    bool m_confirmed{false};
    bool m_done{false};
};

// Shows the question on the root navigator and answers whether the user confirmed (false when
// dismissed, or when no page can be shown).
// `cancelText` labels the no button ("" for "cancel").
QCoro::Task<bool> askManageConfirm(QString title, QString body, QString confirmText, bool confirmFirst,
                                   QString cancelText = {});

} // namespace tarvo::ui
