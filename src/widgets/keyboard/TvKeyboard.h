#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// One open keyboard (sheet or device-keyboard dialog): the pending result of TvKeyboard.show.
// `closed` fires once, however it was closed (Done, Escape, the barrier, the back action).
class TvKeyboardSession : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool finished READ finished NOTIFY closed)
    Q_PROPERTY(bool ownKeyboard READ ownKeyboard CONSTANT)
    Q_PROPERTY(QQuickItem* view READ view CONSTANT)
public:
    TvKeyboardSession(bool ownKeyboard, QObject* parent = nullptr);

    [[nodiscard]] bool finished() const { return m_finished; }
    [[nodiscard]] bool ownKeyboard() const { return m_ownKeyboard; }
    [[nodiscard]] QQuickItem* view() const { return m_view; }
    void attach(QQuickItem* view, bool onNavigator, QQuickItem* returnFocus = nullptr);

public Q_SLOTS:
    // Closes the view (a no-op once closed).
    void close();

Q_SIGNALS:
    void closed();

private:
    void finish();

    bool m_ownKeyboard{false};
    bool m_finished{false};
    bool m_onNavigator{false};
    QPointer<QQuickItem> m_view;
    QPointer<QQuickItem> m_returnFocus;
};

// The entry point of text entry on the ten-foot screens (QML singleton `TvKeyboard`):
// the built-in keyboard sheet while "use_own_keyboard" is on, else a small dialog with an
// ordinary field for the device's keyboard. Either way the caller's controller is edited live
// and `onChanged` hears every new text; closing never reverts anything.
class TvKeyboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit TvKeyboard(QObject* parent = nullptr) : QObject(parent) {}

    // options: hint, onChanged (function(text)), label, maxLength (absent or < 0: no limit),
    // numeric, obscure, startUppercase. `controller` is any object with a `text` property.
    // Null when nothing could be shown (no window).
    Q_INVOKABLE tarvo::ui::TvKeyboardSession* show(QQuickItem* context, QObject* controller,
                                                   const QJSValue& options = {});
    // Always the device-keyboard dialog, whatever the setting.
    Q_INVOKABLE tarvo::ui::TvKeyboardSession* showDeviceKeyboard(QQuickItem* context, QObject* controller,
                                                                 const QJSValue& options = {});

    // Any modal view of this module (a URL under qrc:/qt/qml/TarvoTV/) shown the same way; the
    // view emits closeRequested() to close.
    Q_INVOKABLE tarvo::ui::TvKeyboardSession* openView(QQuickItem* context, const QUrl& url,
                                                       const QVariantMap& properties);

private:
    TvKeyboardSession* open(QQuickItem* context, QObject* controller, const QJSValue& options, bool own);
    TvKeyboardSession* present(QQuickItem* context, const QUrl& url, QVariantMap props, bool own);
};

} // namespace tarvo::ui
