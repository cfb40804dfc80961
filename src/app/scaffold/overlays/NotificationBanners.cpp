/*
 * Turns successive friends lists and inboxes into banners by comparing each with the one before.
 * poll() fetches both in turn and hands them to onFriends() and onInbox(), which call notify() for
 * what is new and then store the new baseline. One banner shows at a time, and a single timer on
 * the app clock takes it down through dismiss().
 */
#include "app/scaffold/overlays/NotificationBanners.h"

#include "app/scaffold/overlays/OverlayText.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/domain/TitleMatch.h"
#include "state/cells/Cell.h"

#include <QPointer>

namespace tarvo::app {

namespace {
constexpr qint64 kLongBannerMs = 30'000;

QSet<QString> codesOf(const std::vector<FriendEntry>& people) {
    QSet<QString> codes;
    for (const auto& person : people) codes.insert(person.shareCode);
    return codes;
}

struct KindLook {
    QString icon;
    QString label;
};

// A null share or an unknown kind gets the general "Shared" look.
KindLook lookOf(const SharedEntry* share) {
    const QString kind = share ? share->kind : QString();
    if (kind == u"movie") return {QStringLiteral("movie"), QStringLiteral("Movie")};
    if (kind == u"series") return {QStringLiteral("tv"), QStringLiteral("Series")};
    if (kind == u"channel") return {QStringLiteral("live_tv"), QStringLiteral("Live")};
    return {QStringLiteral("movie_filter"), QStringLiteral("Shared")};
}
} // namespace

NotificationBanners::NotificationBanners(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {}

NotificationBanners::~NotificationBanners() {
    // The callback uses this object, so a pending timer must not outlive it.
    if (m_timer) Clock::instance().cancel(m_timer);
}

QCoro::Task<void> NotificationBanners::poll() {
    QPointer self(this);
    SharesSeam* seam = m_container ? m_container->read(sharesSeamProvider) : nullptr;
    // The null seam stands in, so the code below needs no check of its own.
    if (!seam) seam = nullShares();
    std::optional<FriendList> friends;
    try {
        auto fetch = seam->fetchFriends();
        friends = co_await fetch;
    } catch (...) {
        log::caught(u"NotificationBanners.poll friends");
        // A failed fetch is passed on as no value, which keeps the old baseline; the inbox is
        // still fetched.
        friends.reset();
    }
    // The object may have been destroyed during the wait, so members are off limits until this
    // check has passed.
    if (!self) co_return;
    onFriends(friends);
    std::optional<ShareInboxValue> inbox;
    try {
        auto fetch = seam->fetchInbox();
        inbox = co_await fetch;
    } catch (...) {
        log::caught(u"NotificationBanners.poll inbox");
        inbox.reset();
    }
    if (!self) co_return;
    onInbox(inbox);
}

void NotificationBanners::onFriends(const std::optional<FriendList>& list) {
    if (!list) return;
    // Without a baseline every pending request would look new.
    if (m_friendsSeen) {
        for (const auto& request : list->incoming) {
            if (m_incoming.contains(request.shareCode)) continue;
            notify({fillFirst(overlayTr("friend_request_from"), QStringLiteral("%s"), request.displayName()),
                    QStringLiteral("person_add"), QStringLiteral("Friend request"), kLongBannerMs});
        }
        for (const auto& buddy : list->friends) {
            // Only someone in the last outgoing list counts as having accepted. If A was outgoing
            // and is now a friend, a banner rises; a friend who was never outgoing, such as one
            // whose request the user accepted, raises none.
            if (m_friends.contains(buddy.shareCode) || !m_outgoing.contains(buddy.shareCode)) continue;
            notify({fillFirst(overlayTr("friend_accepted"), QStringLiteral("%s"), buddy.displayName()),
                    QStringLiteral("people"), QString(), 5000});
        }
    }
    // Replaced only after the comparisons above, which need the previous sets. A request that
    // vanishes and later returns is announced again.
    m_incoming = codesOf(list->incoming);
    m_outgoing = codesOf(list->outgoing);
    m_friends = codesOf(list->friends);
    m_friendsSeen = true;
}

void NotificationBanners::onInbox(const std::optional<ShareInboxValue>& inbox) {
    if (!inbox) return;
    // Only a rise counts: from 2 to 5 unseen gives n = 3 and the summary banner, from 2 to 3 gives
    // n = 1 and the detailed one.
    if (m_inboxSeen && inbox->unseen > m_unseen) {
        const int n = inbox->unseen - m_unseen;
        const SharedEntry* first = nullptr;
        // The first unseen item in the inbox's own order supplies sender, title and kind; if there
        // is none, the fallbacks below apply.
        for (const auto& item : inbox->items) {
            if (!item.seen) {
                first = &item;
                break;
            }
        }
        Banner banner;
        banner.durationMs = kLongBannerMs;
        if (n == 1) {
            const QString sender = first && !first->senderName.isEmpty() ? first->senderName
                                                                         : QStringLiteral("A friend");
            QString title;
            // Channel names are shown unchanged; only other kinds go through displayTitle().
            if (first) title = first->kind == u"channel" ? first->title : displayTitle(first->title);
            banner.message = fillFirst(fillFirst(overlayTr("shared_with_you"), QStringLiteral("%s"), sender),
                                       QStringLiteral("%t"), title);
            const auto look = lookOf(first);
            banner.icon = look.icon;
            banner.kindLabel = look.label;
        } else {
            banner.message = fillFirst(overlayTr("shares_arrived"), QStringLiteral("%n"), QString::number(n));
            banner.icon = QStringLiteral("movie_filter");
            banner.kindLabel = QStringLiteral("Shared");
        }
        notify(std::move(banner));
    }
    // Follows drops too: after 5 falls to 1, a rise to 2 raises a banner again.
    m_unseen = inbox->unseen;
    m_inboxSeen = true;
}

void NotificationBanners::notify(Banner banner) {
    // The old banner's timer would otherwise take the new one down early.
    if (m_timer) Clock::instance().cancel(m_timer);
    m_raised.push_back(banner);
    // Drops the oldest entry, so the history stays at 20.
    if (m_raised.size() > 20) m_raised.erase(m_raised.begin());
    // Read before the banner is moved from.
    const qint64 duration = banner.durationMs;
    m_current = std::move(banner);
    m_timer = Clock::instance().callLater(duration, this, [this] {
        // This timer has already fired, so the id is cleared to keep dismiss() from cancelling it.
        m_timer = 0;
        dismiss();
    });
    Q_EMIT changed();
}

void NotificationBanners::dismiss() {
    if (m_timer) {
        Clock::instance().cancel(m_timer);
        m_timer = 0;
    }
    if (!m_current) return;
    m_current.reset();
    Q_EMIT changed();
}

} // namespace tarvo::app
