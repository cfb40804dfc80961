#pragma once

// The friends feature in the running program: one presenter per container, installed over the
// sharing seams (the share sheet, opening a share, the new-shares popup, the friends page and
// the notifications inbox's request answers), with the title pages that show who shared them.

#include "features/friends/FriendsPresenter.h"
#include "features/guide/NotificationsInboxState.h"
#include "state/cells/Cell.h"

#include <memory>

namespace tarvo::features::detail {
class DetailPresenter;
}

namespace tarvo::app {

// The inbox's friend-request answers over the presenter.
class AppFriendActions final : public features::guide::FriendActions {
public:
    explicit AppFriendActions(features::friends::FriendsPresenter& presenter) : m_presenter(&presenter) {}
    QCoro::Task<bool> accept(QString code, QString displayName) override;
    QCoro::Task<bool> decline(QString code) override;
    QCoro::Task<bool> revoke(QString code) override;

private:
    QPointer<features::friends::FriendsPresenter> m_presenter;
};

class AppFriends {
public:
    AppFriends(state::Container& container, features::detail::DetailPresenter* detail);
    ~AppFriends();
    [[nodiscard]] features::friends::FriendsPresenter& presenter() { return *m_presenter; }

private:
    std::unique_ptr<features::friends::FriendsPresenter> m_presenter;
    std::unique_ptr<AppFriendActions> m_actions;
};

} // namespace tarvo::app
