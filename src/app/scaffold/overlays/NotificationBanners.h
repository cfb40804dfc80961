#pragma once

// Banners for friend requests, accepted requests and new shares. The first friends list and the
// first inbox only set the baselines, so what arrived while the app was closed raises nothing.

#include "app/scaffold/overlays/ScaffoldHooks.h"

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

struct Banner {
    QString message;
    QString icon;      // icon font name
    QString kindLabel; // fixed English, shown upper-cased; empty for none
    qint64 durationMs{5000};
    bool operator==(const Banner&) const = default;
};

class NotificationBanners : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ScaffoldOverlaysState")
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY changed)
public:
    NotificationBanners(state::Container* container, QObject* parent = nullptr);
    ~NotificationBanners() override;

    [[nodiscard]] bool visible() const { return m_current.has_value(); }
    [[nodiscard]] QString message() const { return m_current ? m_current->message : QString(); }
    [[nodiscard]] QString icon() const { return m_current ? m_current->icon : QString(); }
    [[nodiscard]] QString kindLabel() const { return m_current ? m_current->kindLabel.toUpper() : QString(); }
    [[nodiscard]] const std::optional<Banner>& current() const { return m_current; }
    // The last banners raised (up to 20), oldest first; each replaced the one before.
    [[nodiscard]] const std::vector<Banner>& raised() const { return m_raised; }

    // Fetches the friends list and the inbox and compares them with the last ones.
    QCoro::Task<void> poll();
    // A new value (none: it failed to load, and changes nothing).
    void onFriends(const std::optional<FriendList>& list);
    void onInbox(const std::optional<ShareInboxValue>& inbox);

    // Shows one banner, replacing the one shown now.
    void notify(Banner banner);
    // A swipe on the banner.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    state::Container* m_container;
    bool m_friendsSeen{false};
    QSet<QString> m_incoming;
    QSet<QString> m_outgoing;
    QSet<QString> m_friends;
    bool m_inboxSeen{false};
    int m_unseen{0};
    std::optional<Banner> m_current;
    std::vector<Banner> m_raised;
    quint64 m_timer{0};
};

} // namespace tarvo::app
