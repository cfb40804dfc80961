#pragma once

// Opens the account-and-device page and the linked-devices page as full pages on the root
// navigator; each is left with Back. The app installs them over `state::openLinkDeviceProvider`
// and `state::openLinkedDevicesProvider`.

#include "state/cells/Cell.h"

#include <QObject>
#include <QQuickItem>

#include <QCoroTask>

namespace tarvo::features::devices {

class LinkDeviceState;
class LinkedDevicesState;

class DevicesPresenter : public QObject {
    Q_OBJECT

public:
    explicit DevicesPresenter(state::Container& container, QObject* parent = nullptr);

    // Each pushes its page and completes when it closes (at once when it could not be shown).
    QCoro::Task<> showLinkDevice();
    QCoro::Task<> showLinkedDevices();

Q_SIGNALS:
    // A page is up (tests and screenshots reach its state through these).
    void linkDeviceShown(tarvo::features::devices::LinkDeviceState* state, QQuickItem* page);
    void linkedDevicesShown(tarvo::features::devices::LinkedDevicesState* state, QQuickItem* page);

private:
    state::Container& m_container;
};

} // namespace tarvo::features::devices
