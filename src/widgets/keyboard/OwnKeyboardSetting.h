#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// Where the setting is kept while the app runs: its holder reads and stores it.
struct OwnKeyboardSource {
    std::function<bool()> read;
    std::function<void(bool)> write;
};

// Whether text entry uses the built-in on-screen keyboard ("use_own_keyboard"). Unset, it
// follows the device: on for a TV, off on a desktop PC. Fields watch `on` so they change form
// as soon as the setting changes; the keyboard's "Device keyboard" key stores false. The UI kit
// reads no app state: the app hands over the setting's holder (`bind`), so every screen sees the
// same value; until then (and in widget tests) it reads and writes the store.
class OwnKeyboardSetting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool on READ isOn WRITE set NOTIFY changed)
    Q_PROPERTY(bool tvDevice READ tvDevice CONSTANT)
public:
    static constexpr auto kKey = "use_own_keyboard";

    explicit OwnKeyboardSetting(QObject* parent = nullptr);
    ~OwnKeyboardSetting() override;
    static OwnKeyboardSetting* create(QQmlEngine*, QJSEngine*) { return new OwnKeyboardSetting; }

    // Reads `source` while `owner` lives (a restart of the app brings a new owner and source).
    static void bind(QObject* owner, OwnKeyboardSource source);
    // The bound holder's value changed: every instance tells its fields.
    static void notifyChanged();

    // Read fresh every time, so a one-off read never sees a stale value.
    [[nodiscard]] static bool current();
    [[nodiscard]] bool isOn() const { return current(); }
    [[nodiscard]] static bool tvDevice();
    // Always writes, even when the value is unchanged, so the choice is kept from now on.
    Q_INVOKABLE void set(bool on);
    Q_INVOKABLE void toggle() { set(!current()); }

Q_SIGNALS:
    void changed();
};

} // namespace tarvo::ui
