#pragma once

// The two pages that join this device to the service and to the household's other devices: the
// account-and-device page and the linked-devices page. The settings open them through these
// cells; the devices feature installs the real pages, and until then the defaults open nothing.
// The manual sync the linked-devices page runs is a cell of its own: until the cross-device sync
// is installed it never reaches the service (its outcome is not completed).

#include "state/cells/Cell.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

namespace tarvo::state {

// Pushes the page and completes when it closes.
using OpenLinkPage = std::function<QCoro::Task<>()>;

extern const Provider<OpenLinkPage> openLinkDeviceProvider;
extern const Provider<OpenLinkPage> openLinkedDevicesProvider;
// The friends page (the settings' Friends entry and the share sheet's "Add friends").
extern const Provider<OpenLinkPage> openFriendsPageProvider;

// What a manual sync pass brought, as the linked-devices page reports it.
struct ManualSyncOutcome {
    int favouritesAdded{0};
    int groupsAdded{0};
    int membersAdded{0};
    int skipped{0};
    bool completed{false};
    QStringList playlistsAdded;
};

struct ManualSync {
    // Whether a pass (this one or the automatic one) is running now.
    std::function<bool()> busy;
    // One manual pass; never fails.
    std::function<QCoro::Task<ManualSyncOutcome>()> run;
};

extern const Provider<ManualSync> manualSyncProvider;

} // namespace tarvo::state
