#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// Whether text entry uses the built-in on-screen keyboard ("use_own_keyboard"). Unset, it
// follows the device: on for a TV, off on a desktop PC. Fields watch `on` so they change form
// as soon as the setting changes; the keyboard's "Device keyboard" key stores false. Reads and
// writes go through the app's holder of the setting (ownKeyboardProvider) once the state
// container exists, so every screen sees the same value; before that, through the store.
class OwnKeyboardSetting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool on READ isOn WRITE set NOTIFY changed)
    Q_PROPERTY(bool tvDevice READ tvDevice CONSTANT)
public:
    static constexpr auto kKey = "use_own_keyboard";

    explicit OwnKeyboardSetting(QObject* parent = nullptr);
    static OwnKeyboardSetting* create(QQmlEngine*, QJSEngine*) { return new OwnKeyboardSetting; }

    // Read fresh every time, so a one-off read never sees a stale value.
    [[nodiscard]] static bool current();
    [[nodiscard]] bool isOn() const;
    [[nodiscard]] static bool tvDevice();
    // Always writes, even when the value is unchanged, so the choice is kept from now on.
    Q_INVOKABLE void set(bool on);
    Q_INVOKABLE void toggle() { set(!current()); }

Q_SIGNALS:
    void changed();

private:
    // Connects to the holder's cell of the current container (a restart brings a new one).
    void followHolder() const;
    mutable QPointer<QObject> m_followed;
};

} // namespace tarvo::ui
