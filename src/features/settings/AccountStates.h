#pragma once

// The account page (this device's name, the parental entry's subtitle) and the parental page
// (unlock and re-lock adult content for this run, change the profile's PIN). Messages go out as
// text keys for the page's snack bar; a flow whose page has gone ends quietly.

#include "state/cells/Cell.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tarvo::db {
struct Profile;
}

namespace tarvo::features::settings {

// The parental entry's subtitle key: empty without a profile.
[[nodiscard]] QString parentalSubtitleKey(const std::optional<db::Profile>& profile);
// The message after a rename: none (refused), an empty name (cleared), else saved.
[[nodiscard]] QString renameMessageKey(const std::optional<QString>& stored);

class AccountState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    Q_PROPERTY(QString parentalSubtitleKey READ parentalSubtitle NOTIFY changed)
    Q_PROPERTY(int maxNameLength READ maxNameLength CONSTANT)

public:
    static constexpr int kMaxNameLength = 60;

    explicit AccountState(QObject* parent = nullptr);
    explicit AccountState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString deviceName() const;
    [[nodiscard]] QString parentalSubtitle() const;
    [[nodiscard]] int maxNameLength() const { return kMaxNameLength; }

    // Save in the device-name dialog, with the text exactly as typed.
    Q_INVOKABLE void saveDeviceName(const QString& name);
    QCoro::Task<> saveDeviceNameTask(QString name);
    // The account-and-device page.
    Q_INVOKABLE void openLinkDevice();

Q_SIGNALS:
    void changed();
    void message(const QString& key);
    // A flow ended, whatever came of it (tests wait on it).
    void flowDone();

private:
    QPointer<state::Container> m_container;
};

class ParentalState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "none" (no current profile), "kid" or "adult".
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(bool adultVisible READ adultVisible NOTIFY changed)
    Q_PROPERTY(int pinLength READ pinLength CONSTANT)

public:
    explicit ParentalState(QObject* parent = nullptr);
    explicit ParentalState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QString mode() const;
    [[nodiscard]] bool adultVisible() const;
    [[nodiscard]] static int pinLength() { return 4; }

    // The unlock row, with the visibility it showed when selected.
    Q_INVOKABLE void toggleUnlock(bool visibleNow);
    // The change-PIN row.
    Q_INVOKABLE void changePin();
    // Save in the new-PIN dialog: false (the dialog stays, saying four digits are wanted) unless
    // the text is exactly four digits; then the PIN is stored.
    Q_INVOKABLE bool submitNewPin(const QString& pin);
    // The new-PIN dialog closed without a PIN.
    Q_INVOKABLE void cancelNewPin();

    QCoro::Task<> toggleUnlockTask(bool visibleNow);
    QCoro::Task<> changePinTask();
    QCoro::Task<> storePinTask(QString profileId, QString pin);

Q_SIGNALS:
    void changed();
    void message(const QString& key);
    // The current PIN was right (or the profile has none): the view asks for the new one.
    void newPinWanted();
    void flowDone();

private:
    [[nodiscard]] std::optional<db::Profile> profile() const;

    QPointer<state::Container> m_container;
    QString m_pinProfileId; // the profile whose new PIN is being asked for
};

} // namespace tarvo::features::settings
