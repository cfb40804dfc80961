/*
 * Answers the scaffold's friends and inbox queries by waiting, for a bounded time, on the matching
 * state cell and copying its value into the scaffold's own types. An empty optional means no value
 * was obtained, which differs from a present answer whose lists are empty.
 */
#include "app/startup/AppShares.h"

#include "state/cells/SettledValue.h"
#include "state/notifications/NotificationBadge.h"

namespace tarvo::app {

namespace {

// Past this the poll gives the banners nothing this round; the next poll asks again.
constexpr qint64 kBannerWaitMs = 30'000;

// Keeps the input order and carries over just the name and code.
std::vector<FriendEntry> entriesOf(const std::vector<state::Friend>& friends) {
    std::vector<FriendEntry> out;
    out.reserve(friends.size());
    for (const state::Friend& f : friends) out.push_back(FriendEntry{f.name, f.code});
    return out;
}

} // namespace

QCoro::Task<std::optional<FriendList>> AppShares::fetchFriends() {
    auto settling = state::settledValue(m_container, state::SettleBound{kBannerWaitMs}, state::friendsListProvider);
    const std::optional<state::FriendList> list = co_await std::move(settling);
    if (!list) co_return std::nullopt;
    // All three lists come from one settled value, so they belong to the same answer.
    co_return FriendList{entriesOf(list->friends), entriesOf(list->incoming), entriesOf(list->outgoing)};
}

QCoro::Task<std::optional<ShareInboxValue>> AppShares::fetchInbox() {
    auto settling = state::settledValue(m_container, state::SettleBound{kBannerWaitMs}, state::shareInboxProvider);
    const std::optional<state::ShareInbox> inbox = co_await std::move(settling);
    if (!inbox) co_return std::nullopt;
    ShareInboxValue out;
    // Taken as the inbox reports it, not recounted from the items' seen flags.
    out.unseen = inbox->unseen;
    for (const state::SharedItem& item : inbox->items)
        out.items.push_back(SharedEntry{item.kind, item.title, item.seen, item.fromName});
    co_return out;
}

} // namespace tarvo::app
