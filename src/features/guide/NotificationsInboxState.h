#pragma once

// The notifications inbox: one list of what asks for the user's attention (an available update,
// unseen shares from friends, incoming and sent friend requests, upcoming reminders), each a tile
// with its actions. Opening it
// marks the incoming friend requests as seen; leaving it acknowledges every current notification
// key, so the bell's badge drops to zero for them. Also the channel id a stream address names.

#include "core/SelfUpdate.h"
#include "core/utils/Clock.h"
#include "state/cells/Cell.h"
#include "state/guide/ReminderCells.h"
#include "state/lists/RowListModel.h"
#include "state/notifications/NotificationBadge.h"
#include "state/shares/SharedItems.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace tarvo::features::guide {

// The channel id in a stream address: its last path segment, cut before the last "." when that
// dot is not the segment's first character. None without a path or with a trailing slash.
[[nodiscard]] std::optional<QString> channelIdFromStreamUrl(const QString& address);

// Update notes as the tile shows them: the first 220 characters and "…" when longer.
[[nodiscard]] QString shownUpdateNotes(const QString& notes);

// A reminder's start relative to now: "today", "tomorrow" or the translated short weekday, then
// the clock; both instants are taken in local time.
[[nodiscard]] QString inboxReminderWhen(const QDateTime& start, const QDateTime& now);

// A share's title as its tile shows it: a channel's as sent, a film's or series' spelt out.
[[nodiscard]] QString shownShareTitle(const state::SharedItem& share);
// "From NAME", then the programme a channel was shared at, its times and how much of it is left.
[[nodiscard]] QString shareDetail(const state::SharedItem& share, const QDateTime& now);

// The friend-request actions of the account service, which is not wired in yet: each reports
// failure as false. Accepting asks the user for the two names first and is false when cancelled.
class FriendActions {
public:
    virtual ~FriendActions() = default;
    virtual QCoro::Task<bool> accept(QString code, QString displayName) = 0;
    virtual QCoro::Task<bool> decline(QString code) = 0;
    virtual QCoro::Task<bool> revoke(QString code) = 0;
};

// Null until the account service installs its actions: every action then does nothing.
extern const state::Provider<FriendActions*> friendActionsProvider;

// Downloads and starts the update installer; true when it started.
using UpdateInstall = std::function<QCoro::Task<bool>(QString url)>;
extern const state::Provider<UpdateInstall> updateInstallProvider;

// Opens the standalone guide on a channel's category and stream.
using OpenGuide = std::function<void(QString categoryId, QString streamId)>;

enum class InboxTileKind { Update, Share, FriendRequest, SentRequest, Reminder };

struct InboxTile {
    InboxTileKind kind{InboxTileKind::Update};
    QString section; // heading key: "update_available", "friend_requests", …
    QString icon;
    QString title;
    QString subtitle;
    QString primary;   // label key, "" for none
    QString secondary; // label key, "" for none
    QString dismiss;   // label key
    QString ref;       // the version, the share id, the request code or the reminder id
    QString categoryId;
    QString streamId;
    std::optional<state::SharedItem> share; // a share's tile
};

struct InboxInputs {
    const UpdateInfo* update{nullptr};
    const state::FriendList* friends{nullptr};
    const QSet<QString>* dismissedRequests{nullptr};
    const std::vector<state::UpcomingReminder>* reminders{nullptr};
    QDateTime now;
    const state::ShareInbox* shares{nullptr};
};

// The tiles in section order; absent inputs give nothing.
[[nodiscard]] std::vector<InboxTile> inboxTiles(const InboxInputs& in);

// One tile as the page shows it, its labels translated. Roles: "section", "heading" (set on the
// first tile of each section only), "icon", "title", "subtitle", "primary", "secondary",
// "dismiss" (strings; "" for a button the tile has not), "first" (bool, the list's first tile).
struct InboxTileRow {
    QString rowKey; // section and ref: one tile per thing it is about
    QString section;
    QString heading;
    QString icon;
    QString title;
    QString subtitle;
    QString primary;
    QString secondary;
    QString dismiss;
    bool first{false};
    bool operator==(const InboxTileRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    static std::vector<state::RowRole<InboxTileRow>> roles();
};

// The rows of the tiles, in their order.
[[nodiscard]] std::vector<InboxTileRow> inboxTileRows(const std::vector<InboxTile>& tiles);

class NotificationsInboxState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The tiles (InboxTileRow).
    Q_PROPERTY(QAbstractListModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool installing READ installing NOTIFY messageChanged)

public:
    explicit NotificationsInboxState(QObject* parent = nullptr);
    explicit NotificationsInboxState(state::Container* container, QObject* parent = nullptr);
    // Leaving the inbox acknowledges the keys taken last.
    ~NotificationsInboxState() override;

    [[nodiscard]] QAbstractListModel* tiles() { return &m_rows; }
    [[nodiscard]] const state::RowListModel<InboxTileRow>& tileRows() const { return m_rows; }
    [[nodiscard]] bool empty() const { return m_tiles.empty(); }
    [[nodiscard]] static QString emptyText();
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool installing() const { return m_installing; }
    [[nodiscard]] const std::vector<InboxTile>& tileList() const { return m_tiles; }

    void setOpenGuide(OpenGuide open) { m_openGuide = std::move(open); }

    // which: "primary", "secondary" or "dismiss".
    Q_INVOKABLE void act(int index, const QString& which);

Q_SIGNALS:
    void changed();
    void messageChanged();
    // The QML page pushes the standalone guide for this channel.
    void openGuideRequested(const QString& categoryId, const QString& streamId);

private:
    void rebuild();
    void say(const QString& text, int ms);
    void cancelMessageTimer();
    QCoro::Task<> installUpdate(QString url);
    QCoro::Task<> friendAction(InboxTileKind kind, bool primary, QString code, QString name);
    QCoro::Task<> shareAction(QString which, state::SharedItem share);
    QCoro::Task<> favouriteShare(state::SharedItem share);

    state::Container& m_container;
    std::vector<InboxTile> m_tiles;
    state::RowListModel<InboxTileRow> m_rows;
    QStringList m_keys;
    QString m_message;
    // Clears the message when its time on screen is up.
    Clock::TimerId m_messageTimer{0};
    bool m_installing{false};
    OpenGuide m_openGuide;
};

} // namespace tarvo::features::guide
