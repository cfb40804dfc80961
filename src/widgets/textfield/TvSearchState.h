#pragma once

#include "core/utils/Clock.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

// When a TV search field edits and when it stops: editing ends on submit, on Up or Down in the
// field, when the soft keyboard closes, or 400 ms after the field lost focus (unless focus came
// back or a soft keyboard is still up). At the end the trimmed query is submitted when it is
// not empty. The QML field draws the layers and carries out the focus requests.
class TvSearchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(bool softKeyboardSeen READ softKeyboardSeen NOTIFY softKeyboardSeenChanged)
    // Overrides the stored setting (tests, screens that always use one kind); -1 follows it.
    Q_PROPERTY(int forceOwnKeyboard READ forceOwnKeyboard WRITE setForceOwnKeyboard NOTIFY controllerChanged)
public:
    static constexpr qint64 kBlurEndMs = 400;

    explicit TvSearchState(QObject* parent = nullptr);
    ~TvSearchState() override;

    [[nodiscard]] QObject* controller() const { return m_controller; }
    void setController(QObject* c);
    [[nodiscard]] bool editing() const { return m_editing; }
    [[nodiscard]] bool softKeyboardSeen() const { return m_softKeyboardSeen; }
    [[nodiscard]] int forceOwnKeyboard() const { return m_forceOwn; }
    void setForceOwnKeyboard(int v);
    [[nodiscard]] Q_INVOKABLE bool useOwnKeyboard() const;
    [[nodiscard]] Q_INVOKABLE QString query() const;

    // Select on the button. Does nothing while editing.
    Q_INVOKABLE void startEditing();
    // The on-screen keyboard opened by startEditing has closed.
    Q_INVOKABLE void keyboardClosed();
    Q_INVOKABLE void stopEditing();
    // The text field's focus changed.
    Q_INVOKABLE void fieldFocusChanged(bool hasFocus);
    // The window's bottom inset (a soft keyboard) changed.
    Q_INVOKABLE void bottomInsetChanged(qreal inset);
    // Up or Down in the text field while editing: true when taken (editing ends and the field
    // asks the screen to move on after two frames).
    Q_INVOKABLE bool fieldArrow(int key);

Q_SIGNALS:
    void controllerChanged();
    void editingChanged();
    void softKeyboardSeenChanged();
    void submitted(const QString& query);
    // Requests the QML side carries out.
    void openOwnKeyboard();
    void focusFieldRequested();
    void restoreFocusRequested();
    void leftFieldWith(bool down);

private:
    void setEditing(bool on);
    void setSoftSeen(bool on);
    void submitTrimmed();
    void cancelBlurTimer();

    QPointer<QObject> m_controller;
    bool m_editing{false};
    bool m_softKeyboardSeen{false};
    bool m_fieldFocused{false};
    qreal m_bottomInset{0};
    int m_forceOwn{-1};
    Clock::TimerId m_blurTimer{0};
};

} // namespace tarvo::ui
