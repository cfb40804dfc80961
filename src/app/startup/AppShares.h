#pragma once

// The scaffold's banners read the friends and the share inbox through the app's friends cells:
// the friends poll invalidates those cells and the banners wait for the same fresh answers, so
// one poll asks the service once.

#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "state/cells/Cell.h"

#include <QPointer>

namespace tarvo::app {

class AppShares final : public SharesSeam {
public:
    explicit AppShares(state::Container& container) : m_container(&container) {}
    QCoro::Task<std::optional<FriendList>> fetchFriends() override;
    QCoro::Task<std::optional<ShareInboxValue>> fetchInbox() override;

private:
    QPointer<state::Container> m_container;
};

} // namespace tarvo::app
