/*
 * Connects one FriendsPresenter to the sharing providers of the container. Each callback installed
 * there holds a guarded pointer and starts a small coroutine or a direct call, which does nothing
 * once its presenter is gone. The inbox takes another way in: it reaches the presenter through
 * AppFriendActions, whose answers are plain booleans.
 */
#include "app/startup/AppFriends.h"

#include "features/detail/DetailPresenter.h"
#include "state/account/LinkPages.h"
#include "state/shares/ShareCells.h"
#include "state/shares/ShareSheet.h"
#include "state/shares/SharedItems.h"

#include <QPointer>

namespace tarvo::app {

using features::friends::FriendsPresenter;

QCoro::Task<bool> AppFriendActions::accept(QString code, QString displayName) {
    // With the presenter gone the answer is false and no request is sent; decline and revoke
    // follow the same rule.
    if (!m_presenter) co_return false;
    auto answering = m_presenter->acceptRequest(std::move(code), std::move(displayName));
    co_return co_await std::move(answering);
}

QCoro::Task<bool> AppFriendActions::decline(QString code) {
    if (!m_presenter) co_return false;
    auto answering = m_presenter->declineRequest(std::move(code));
    co_return co_await std::move(answering);
}

QCoro::Task<bool> AppFriendActions::revoke(QString code) {
    if (!m_presenter) co_return false;
    auto answering = m_presenter->revokeRequest(std::move(code));
    co_return co_await std::move(answering);
}

namespace {
// Coroutines of their own, so nothing they use lives in a lambda's captures.
QCoro::Task<> popupVia(QPointer<FriendsPresenter> presenter, QString kind) {
    // Arguments are taken by value, so the coroutine frame owns them while the call is suspended.
    // A guarded pointer that is already null ends it here.
    if (!presenter) co_return;
    auto showing = presenter->showNewShares(std::move(kind));
    co_await std::move(showing);
}
QCoro::Task<> sharedVia(QPointer<FriendsPresenter> presenter, state::SharedItem item) {
    if (!presenter) co_return;
    auto opening = presenter->openSharedItem(std::move(item));
    co_await std::move(opening);
}
QCoro::Task<> friendsVia(QPointer<FriendsPresenter> presenter) {
    if (!presenter) co_return;
    auto showing = presenter->showFriends();
    co_await std::move(showing);
}
// Carries the sender through to the title page, which is how the page learns who shared the movie;
// seriesVia does the same for a series.
QCoro::Task<> movieVia(QPointer<features::detail::DetailPresenter> detail, Movie movie, QString sender) {
    if (!detail) co_return;
    auto showing = detail->showMovie(std::move(movie), std::nullopt, std::move(sender));
    co_await std::move(showing);
}
QCoro::Task<> seriesVia(QPointer<features::detail::DetailPresenter> detail, Series series, QString sender) {
    if (!detail) co_return;
    auto showing = detail->showSeries(std::move(series), std::nullopt, std::nullopt, std::move(sender));
    co_await std::move(showing);
}
} // namespace

// The actions are built from *m_presenter, so m_presenter has to stay declared before m_actions.
// Destruction runs the other way round, and the actions go first.
AppFriends::AppFriends(state::Container& container, features::detail::DetailPresenter* detail)
    : m_presenter(std::make_unique<FriendsPresenter>(container)),
      m_actions(std::make_unique<AppFriendActions>(*m_presenter)) {
    QPointer<FriendsPresenter> presenter(m_presenter.get());
    QPointer<features::detail::DetailPresenter> details(detail);
    // A null detail presenter is accepted: the title page callbacks are still installed, and
    // calling them opens nothing.
    m_presenter->setTitlePages(
        {[details](Movie movie, QString sender) { return movieVia(details, std::move(movie), std::move(sender)); },
         [details](Series series, QString sender) {
             return seriesVia(details, std::move(series), std::move(sender));
         }});
    container.overrideValue(
        state::shareToFriendSheetProvider,
        state::ShareToFriendSheet([presenter](state::ShareableContent content, state::ShareSay say) {
            if (presenter) presenter->showSheet(std::move(content), std::move(say));
        }));
    // Stored as a plain pointer, as are the friend actions below, unlike the guarded callbacks
    // around them. This object therefore has to outlive every use of these two providers.
    container.overrideValue(state::shareActionsProvider, static_cast<state::ShareActions*>(m_presenter.get()));
    container.overrideValue(state::newSharesPopupProvider,
                            state::NewSharesPopup([presenter](QString kind) { return popupVia(presenter, kind); }));
    container.overrideValue(state::openSharedItemProvider,
                            state::OpenSharedItem([presenter](QObject*, state::SharedItem item) {
                                // The QObject the caller passes is ignored; the presenter opens
                                // the item without it.
                                return sharedVia(presenter, std::move(item));
                            }));
    container.overrideValue(state::openFriendsPageProvider,
                            state::OpenLinkPage([presenter] { return friendsVia(presenter); }));
    container.overrideValue(features::guide::friendActionsProvider,
                            static_cast<features::guide::FriendActions*>(m_actions.get()));
}

AppFriends::~AppFriends() = default;

} // namespace tarvo::app
