/*
 * Gathers an available update, unseen shares, friend requests and reminders into one list of tiles
 * and carries out the buttons on them. A change in a followed cell queues rebuild, which collects
 * pointers to the current values, makes tiles with inboxTiles and turns those into translated rows
 * with inboxTileRows. Tiles and rows keep the same order, so the index handed to act picks the
 * matching tile. Longer actions run as coroutines that may outlive the object; some report through
 * say, others invalidate a provider so its data is read again. The badge keys taken at the last
 * rebuild are acknowledged on destruction.
 */
#include "NotificationsInboxState.h"

#include "UpcomingRemindersState.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/DateWords.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Log.h"
#include "data/domain/TitleMatch.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "state/playback/Favourites.h"
#include "state/prefs/PrefHolders.h"

#include <QUrl>

#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::features::guide {

using state::ackedNotificationKeysProvider;
using state::dismissedFriendRequestsProvider;
using state::Friend;
using state::FriendList;
using state::friendsListProvider;
using state::notificationBadgeKeysProvider;
using state::seenFriendRequestsProvider;
using state::updateBadgeKey;
using state::updateCheckProvider;

namespace {

constexpr qsizetype kInboxNotesShown = 220;
// An upper limit: installUpdate clears the message as soon as the download ends, and a longer
// download goes on without it.
constexpr int kInboxDownloadingMs = 20'000;
constexpr int kInboxDownloadFailedMs = 8'000;
constexpr int kInboxShareMessageMs = 4'000;

QString inboxTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// A name of nothing but spaces counts as missing and gets the translated placeholder.
QString inboxFriendTitle(const Friend& f) {
    const QString name = f.name.trimmed();
    return name.isEmpty() ? inboxTr(u"inbox_unnamed_friend"_s) : name;
}

// A kind that is neither channel nor series falls through to the film icon.
QString shareIcon(const QString& kind) {
    if (kind == u"channel"_s) return u"live_tv"_s;
    if (kind == u"series"_s) return u"collections"_s;
    return u"movie"_s;
}

// "50m" under an hour (at least 1m), else "1h 30m".
QString shareTimeLeftText(qint64 seconds) {
    // A negative remainder counts as zero, so the text never shows negative minutes.
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    // 30 s gives "1m" and 3599 s gives "59m"; from 3600 s the other form takes over with "1h 0m",
    // and 5400 s gives "1h 30m".
    if (seconds < 3600) return QString::number(std::max<qint64>(1, minutes)) + u'm';
    return u"%1h %2m"_s.arg(minutes / 60).arg(minutes % 60);
}

// What is known of the share in the user's playlists, as a favourite.
FavouriteItem favouriteOf(const state::LocalShareMatch& match, const QString& playlistId) {
    FavouriteItem item;
    item.playlistId = playlistId;
    if (const auto* movie = std::get_if<Movie>(&match)) {
        item.contentType = u"movie"_s;
        item.contentId = movie->streamId();
        item.title = movie->name();
        item.imageUrl = movie->poster();
        item.year = movie->year();
        item.categoryId = movie->categoryId();
    } else if (const auto* series = std::get_if<Series>(&match)) {
        item.contentType = u"series"_s;
        item.contentId = series->seriesId();
        item.title = series->name();
        item.imageUrl = series->cover();
        item.year = series->year();
        item.categoryId = series->categoryId();
    } else {
        const auto& channel = std::get<LiveChannel>(match);
        item.contentType = u"channel"_s;
        item.contentId = channel.streamId();
        item.title = channel.name();
        item.imageUrl = channel.icon();
        item.categoryId = channel.categoryId();
    }
    return item;
}

} // namespace

// Both the tile and the messages of favouriteShare take the title from here, so they name a share
// alike.
QString shownShareTitle(const state::SharedItem& share) {
    return share.kind == u"channel"_s ? share.title : displayTitle(share.title);
}

// Builds the line from left to right and stops after the sender when the share carries no
// programme.
QString shareDetail(const state::SharedItem& share, const QDateTime& now) {
    QString detail = inboxTr(u"shared_by"_s).replace(u"%s"_s, share.fromName);
    const auto programme = share.programme();
    if (!programme) return detail;
    const auto clock = [](const QDateTime& t) { return state::formatClockTime(t.toLocalTime().time()); };
    detail += u"  ·  "_s + programme->title + u"  "_s + clock(programme->start) + u" – "_s + clock(programme->end);
    // Stays empty when the programme has not ended and reports no time left; the separator is then
    // left out as well.
    QString status;
    if (programme->hasEnded(now)) status = inboxTr(u"programme_ended"_s);
    else if (const auto left = programme->timeLeft(now))
        status = inboxTr(u"programme_time_left"_s).replace(u"%s"_s, shareTimeLeftText(*left));
    if (!status.isEmpty()) detail += u"  ·  "_s + status;
    return detail;
}

// The path excludes any query, so "/live/a/b/123.ts?x=1" gives "123". "/live/" ends in an empty
// segment and gives nothing, while ".ts" has its dot at position 0 and is kept whole.
std::optional<QString> channelIdFromStreamUrl(const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    const QString path = url.path();
    if (path.isEmpty() || path == u"/"_s) return std::nullopt;
    QString last = path.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot > 0) last.truncate(dot);
    if (last.isEmpty()) return std::nullopt;
    return last;
}

QString shownUpdateNotes(const QString& notes) {
    // The limit applies to the notes alone: 221 characters become 220 plus the ellipsis, which is
    // again 221.
    if (notes.size() <= kInboxNotesShown) return notes;
    return notes.left(kInboxNotesShown) + u"…"_s;
}

QString inboxReminderWhen(const QDateTime& start, const QDateTime& now) {
    const QDateTime localStart = start.toLocalTime();
    // Counts calendar days, not spans of 24 hours: at 23:50 a start at 00:10 is one day ahead and
    // reads as tomorrow.
    const qint64 days = now.toLocalTime().date().daysTo(localStart.date());
    const QString clock = state::formatClockTime(localStart.time());
    // A start on an earlier day gives a negative count and also reads as today.
    if (days <= 0) return inboxTr(u"today"_s) + u' ' + clock;
    if (days == 1) return inboxTr(u"tomorrow"_s) + u' ' + clock;
    return i18n::weekdayName(localStart.date().dayOfWeek(), i18n::NameForm::short_) + u' ' + clock;
}

// Adds one section after another, which keeps the tiles of a section together; inboxTileRows
// relies on that to give a section a single heading. The initialisers are positional and must
// follow the field order of InboxTile. The tiles hold copies, so they stay valid after the
// pointers in the inputs do not.
std::vector<InboxTile> inboxTiles(const InboxInputs& in) {
    std::vector<InboxTile> out;
    // The version name serves as title and as ref, so an update without one gets no tile.
    if (in.update && in.update->available && !in.update->versionName.isEmpty()) {
        out.push_back({InboxTileKind::Update,
                       u"update_available"_s,
                       u"system_update"_s,
                       u"TarvoTV "_s + in.update->versionName,
                       shownUpdateNotes(in.update->notes),
                       u"update"_s,
                       {},
                       u"dismiss"_s,
                       in.update->versionName,
                       {},
                       {}});
    }
    if (in.shares) {
        for (const state::SharedItem& share : in.shares->items) {
            if (share.seen) continue;
            InboxTile tile{InboxTileKind::Share,
                           u"shared_with_me"_s,
                           shareIcon(share.kind),
                           shownShareTitle(share),
                           shareDetail(share, in.now),
                           u"watch"_s,
                           u"favourite"_s,
                           u"dismiss"_s,
                           QString::number(share.id),
                           {},
                           {}};
            // The tile keeps the whole share because opening, deleting and favouriting work from
            // it, and the inbox it came from may have been reloaded by then.
            tile.share = share;
            out.push_back(std::move(tile));
        }
    }
    // One set of codes covers incoming and sent requests alike. Without a set nothing counts as
    // dismissed.
    const auto dismissed = [&](const Friend& f) {
        return in.dismissedRequests && in.dismissedRequests->contains(f.code);
    };
    if (in.friends) {
        for (const Friend& f : in.friends->incoming)
            if (!dismissed(f))
                out.push_back({InboxTileKind::FriendRequest,
                               u"friend_requests"_s,
                               u"person_add"_s,
                               inboxFriendTitle(f),
                               f.code,
                               u"accept"_s,
                               u"decline"_s,
                               u"dismiss"_s,
                               f.code,
                               {},
                               {}});
        for (const Friend& f : in.friends->outgoing)
            if (!dismissed(f))
                out.push_back({InboxTileKind::SentRequest,
                               u"sent_requests"_s,
                               u"outbox"_s,
                               inboxFriendTitle(f),
                               f.code + u" · "_s + inboxTr(u"awaiting_reply"_s),
                               u"revoke"_s,
                               {},
                               u"hide"_s,
                               f.code,
                               {},
                               {}});
    }
    if (in.reminders) {
        for (const state::UpcomingReminder& e : *in.reminders) {
            // The reminder holds its start in seconds and Qt wants milliseconds: 1,000 becomes
            // 1,000,000.
            const QDateTime start = QDateTime::fromMSecsSinceEpoch(e.reminder.startTime * 1000);
            QStringList parts;
            // A reminder whose channel is not found shows just its time and gets an empty primary
            // label, which makes act ignore that button.
            if (e.channel) parts << e.channel->name();
            parts << inboxReminderWhen(start, in.now);
            InboxTile tile{InboxTileKind::Reminder,
                           u"upcoming_reminders"_s,
                           u"notifications_active"_s,
                           e.reminder.title,
                           parts.join(u" · "_s),
                           e.channel ? u"view"_s : QString(),
                           {},
                           u"cancel"_s,
                           e.reminder.id,
                           {},
                           {}};
            if (e.channel) {
                // These two ids are what act passes on to open the guide; a channel without a
                // category gives an empty one.
                tile.categoryId = e.channel->categoryId().value_or(QString());
                tile.streamId = e.channel->streamId();
            }
            out.push_back(std::move(tile));
        }
    }
    return out;
}

std::vector<state::RowRole<InboxTileRow>> InboxTileRow::roles() {
    return {{"section", &InboxTileRow::section},     {"heading", &InboxTileRow::heading},
            {"icon", &InboxTileRow::icon},           {"title", &InboxTileRow::title},
            {"subtitle", &InboxTileRow::subtitle},   {"primary", &InboxTileRow::primary},
            {"secondary", &InboxTileRow::secondary}, {"dismiss", &InboxTileRow::dismiss},
            {"first", &InboxTileRow::first}};
}

// Makes one row for each tile without skipping or sorting, because act looks up a row's index in
// the tile list.
std::vector<InboxTileRow> inboxTileRows(const std::vector<InboxTile>& tiles) {
    std::vector<InboxTileRow> out;
    out.reserve(tiles.size());
    QString section;
    const auto label = [](const QString& key) { return key.isEmpty() ? QString() : inboxTr(key); };
    for (const InboxTile& t : tiles) {
        // Compares with the previous tile alone, so sections that were not contiguous would repeat
        // their heading. The first tile differs from the empty start value and gets one.
        const bool heading = t.section != section;
        section = t.section;
        // The key joins section and ref, as in "shared_with_me|42", so equal refs in different
        // sections stay apart. The last argument is evaluated before the row is added and is
        // therefore true for the first row alone.
        out.push_back({t.section + u'|' + t.ref, t.section, heading ? inboxTr(t.section) : QString(), t.icon, t.title,
                       t.subtitle, label(t.primary), label(t.secondary), label(t.dismiss), out.empty()});
    }
    return out;
}

NotificationsInboxState::NotificationsInboxState(QObject* parent)
    : NotificationsInboxState(ui::appContainer(), parent) {}

// The container is dereferenced at once and kept as a reference: it must not be null and must
// outlive this object.
NotificationsInboxState::NotificationsInboxState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(*container) {
    const auto follow = [this](state::CellBase& cell) {
        // Queued, so rebuild runs from the event loop and not in the middle of a cell's own
        // notification, where it would read other cells.
        connect(&cell, &state::CellBase::changed, this, &NotificationsInboxState::rebuild, Qt::QueuedConnection);
    };
    follow(m_container.cell(updateCheckProvider));
    follow(m_container.cell(state::shareInboxProvider));
    follow(m_container.cell(friendsListProvider));
    follow(m_container.cell(dismissedFriendRequestsProvider));
    follow(m_container.cell(notificationBadgeKeysProvider));
    follow(m_container.cell(state::upcomingRemindersProvider));
    // Its rows' texts are made here: a change of language makes them again.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &NotificationsInboxState::rebuild);
    // Opening: read the reminders afresh and mark the incoming requests as seen.
    m_container.invalidate(state::upcomingRemindersProvider);
    // Copies the codes out of the list first; with no incoming requests the call is skipped.
    if (const FriendList* friends = m_container.read(friendsListProvider).value(); friends) {
        QStringList codes;
        for (const Friend& f : friends->incoming) codes << f.code;
        if (!codes.isEmpty()) m_container.read(seenFriendRequestsProvider).markSeen(codes);
    }
    // Fills the list before the constructor returns, as the queued connections deliver nothing
    // until the event loop runs.
    rebuild();
}

// Acknowledges the keys as rebuild last stored them and does not read them again: a key that
// turned up since then was not yet on the list and stays unacknowledged.
NotificationsInboxState::~NotificationsInboxState() {
    cancelMessageTimer();
    if (!m_keys.isEmpty()) m_container.read(ackedNotificationKeysProvider).markSeen(m_keys);
}

QString NotificationsInboxState::emptyText() { return inboxTr(u"no_notifications"_s); }

// Takes a snapshot of the followed cells. The pointers are used within this call alone, and a null
// one, as for a value not loaded yet, just yields no tiles. Tiles and rows are replaced together
// so that their indexes keep matching, and the keys are taken in the same pass so that they belong
// to what is shown.
void NotificationsInboxState::rebuild() {
    InboxInputs in;
    in.update = m_container.read(updateCheckProvider).value();
    in.friends = m_container.read(friendsListProvider).value();
    in.dismissedRequests = &m_container.read(dismissedFriendRequestsProvider).state();
    in.reminders = m_container.read(state::upcomingRemindersProvider).value();
    in.shares = m_container.read(state::shareInboxProvider).value();
    // Times left and day words are worked out from this instant and stay as they are until the
    // next rebuild.
    in.now = QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs());
    m_tiles = inboxTiles(in);
    m_rows.setRows(inboxTileRows(m_tiles));
    m_keys = m_container.read(notificationBadgeKeysProvider);
    Q_EMIT changed();
}

void NotificationsInboxState::cancelMessageTimer() {
    // Sets the id to 0 while handing the old one over, so a second call does nothing.
    if (m_messageTimer != 0) Clock::instance().cancel(std::exchange(m_messageTimer, 0));
}

// Replaces the message at once. An empty text clears it and starts no timer, whatever the
// duration.
void NotificationsInboxState::say(const QString& text, int ms) {
    // A new message gets its own full time; the last one's timer must not cut it short.
    cancelMessageTimer();
    m_message = text;
    if (!text.isEmpty())
        m_messageTimer = Clock::instance().callLater(ms, this, [this] {
            // The timer has fired, so its id is dropped before anyone could cancel it.
            m_messageTimer = 0;
            m_message.clear();
            Q_EMIT messageChanged();
        });
    Q_EMIT messageChanged();
}

// Runs one button of a tile. An index outside the current list is ignored, which covers a press
// that arrives after the list has shrunk. Any word other than "primary" or "secondary" is treated
// as dismiss.
void NotificationsInboxState::act(int index, const QString& which) {
    if (index < 0 || index >= static_cast<int>(m_tiles.size())) return;
    // A copy, because an action can lead to a rebuild that replaces the list while the tile is
    // still in use.
    const InboxTile tile = m_tiles[static_cast<size_t>(index)];
    const bool primary = which == u"primary"_s;
    const bool secondary = which == u"secondary"_s;
    // A button without a label is not on the tile. Updates and reminders have no secondary label,
    // so their else branches below are reached by dismiss alone.
    if ((primary && tile.primary.isEmpty()) || (secondary && tile.secondary.isEmpty())) return;
    switch (tile.kind) {
    case InboxTileKind::Update:
        if (primary) {
            // The tile does not carry the download address, so it is read from the cell, which may
            // have lost its value by now.
            const UpdateInfo* update = m_container.read(updateCheckProvider).value();
            if (update) installUpdate(update->url);
        } else {
            m_container.read(ackedNotificationKeysProvider).markSeen({updateBadgeKey(tile.ref)});
        }
        return;
    case InboxTileKind::Share:
        if (tile.share) shareAction(which, *tile.share);
        return;
    case InboxTileKind::FriendRequest:
    case InboxTileKind::SentRequest:
        // Dismissing sends nothing to the friend service; it marks the code in the set that
        // inboxTiles filters by.
        if (primary || secondary) friendAction(tile.kind, primary, tile.ref, tile.title);
        else m_container.read(dismissedFriendRequestsProvider).markSeen({tile.ref});
        return;
    case InboxTileKind::Reminder:
        if (primary) {
            // The callback is optional; the signal goes out whether or not one is set.
            if (m_openGuide) m_openGuide(tile.categoryId, tile.streamId);
            Q_EMIT openGuideRequested(tile.categoryId, tile.streamId);
        } else {
            removeUpcomingReminder(m_container, tile.ref, this);
        }
        return;
    }
}

// Takes its argument by value, like the coroutines below, because act does not wait and its locals
// are gone after the first suspension.
QCoro::Task<> NotificationsInboxState::installUpdate(QString url) {
    // One download at a time: a second press while one is running does nothing.
    if (m_installing) co_return;
    QPointer<NotificationsInboxState> self(this);
    // Set before say, whose messageChanged is also the notification for the installing property.
    m_installing = true;
    say(inboxTr(u"downloading_update"_s), kInboxDownloadingMs);
    // Held in a local so that the callable lives until the download has finished.
    const UpdateInstall install = m_container.read(updateInstallProvider);
    bool ok = false;
    try {
        auto running = install(std::move(url));
        ok = co_await std::move(running);
    } catch (...) {
        // An exception leaves ok false and is reported like a failed download.
        log::caught(u"inboxInstallUpdate");
    }
    // The inbox may have been closed during the download; from here on members are used, so this
    // check has to come first.
    if (!self) co_return;
    m_installing = false;
    // Removes the download message early and, through the same signal, announces that installing
    // is over. On success nothing replaces it.
    say({}, 0);
    if (!ok) say(inboxTr(u"couldnt_download_update"_s), kInboxDownloadFailedMs);
}

QCoro::Task<> NotificationsInboxState::friendAction(InboxTileKind kind, bool primary, QString code, QString name) {
    QPointer<NotificationsInboxState> self(this);
    QPointer<state::Container> container(&m_container);
    FriendActions* actions = m_container.read(friendActionsProvider);
    if (!actions) co_return;
    try {
        // The kind is tested before the button because the primary button of a sent request means
        // revoke, not accept.
        if (kind == InboxTileKind::SentRequest) {
            auto t = actions->revoke(code);
            co_await std::move(t);
        } else if (primary) {
            auto t = actions->accept(code, name);
            co_await std::move(t);
        } else {
            auto t = actions->decline(code);
            co_await std::move(t);
        }
    } catch (...) {
        log::caught(u"inboxFriendAction");
    }
    // The list follows the friends list.
    if (self && container) container->invalidate(friendsListProvider);
}

// Sends secondary to favouriteShare, primary to open, and treats the rest as dismiss. No member is
// touched after a suspension, so a guarded container pointer is enough and this needs no guard.
QCoro::Task<> NotificationsInboxState::shareAction(QString which, state::SharedItem share) {
    if (which == u"secondary"_s) {
        auto favouriting = favouriteShare(std::move(share));
        co_await std::move(favouriting);
        co_return;
    }
    QPointer<state::Container> container(&m_container);
    state::ShareActions* actions = m_container.read(state::shareActionsProvider);
    if (!actions) co_return;
    try {
        if (which == u"primary"_s) {
            auto opening = actions->open(std::move(share));
            co_await std::move(opening);
            // Leaves without reloading the inbox, since that step belongs to dismissing.
            co_return;
        }
        auto deleting = actions->deleteShare(share.id);
        co_await std::move(deleting);
    } catch (...) {
        log::caught(u"inboxShareAction");
    }
    // A dismissed share leaves the list (and the bell) once the inbox has loaded again.
    if (container) container->invalidate(state::shareInboxProvider);
}

// Looks the share up in the user's own playlists, stores the match as a favourite and reports the
// outcome. Without an active playlist or share actions it ends with no message.
QCoro::Task<> NotificationsInboxState::favouriteShare(state::SharedItem share) {
    QPointer<NotificationsInboxState> self(this);
    const auto playlistId = state::activePlaylistId(m_container.read(state::activePlaylistProvider));
    state::ShareActions* actions = m_container.read(state::shareActionsProvider);
    if (!playlistId || !actions) co_return;
    // Taken now because the share is moved away in the lookup, while the messages still need its
    // title.
    const QString title = shownShareTitle(share);
    QString text;
    try {
        auto resolving = actions->resolveLocally(std::move(share));
        const auto match = co_await std::move(resolving);
        if (!self) co_return;
        if (!match) {
            text = i18n::fillPlaceholder(inboxTr(u"inbox_share_not_in_playlist"_s), u"%s"_s, title);
        } else {
            const FavouriteItem item = favouriteOf(*match, *playlistId);
            auto repository = m_container.read(state::favouritesRepositoryProvider);
            auto adding = repository->add(item);
            co_await std::move(adding);
            // Checked again after the second wait, as m_container is reached through this object.
            if (!self) co_return;
            // Makes the favourite flag for exactly this item be read again; the reference must
            // hold the same type, id and playlist as the item just added.
            m_container
                .cell(state::isFavouriteProvider,
                      state::FavouriteRef{item.contentType, item.contentId, item.playlistId})
                .invalidate();
            text = i18n::fillPlaceholder(inboxTr(u"inbox_share_added_to_favourites"_s), u"%s"_s, title);
        }
    } catch (...) {
        log::caught(u"inboxFavouriteShare");
        text = inboxTr(u"inbox_share_couldnt_add"_s);
    }
    // The catch branch arrives here without having checked whether the inbox still exists.
    if (self) say(text, kInboxShareMessageMs);
}

} // namespace tarvo::features::guide

namespace tarvo::features::guide {

const state::Provider<FriendActions*> friendActionsProvider{"friendActionsProvider",
                                                            [](state::Ref&) -> FriendActions* { return nullptr; }};

const state::Provider<UpdateInstall> updateInstallProvider{
    "updateInstallProvider", [](state::Ref&) -> UpdateInstall {
        // Not a coroutine itself: it moves the address on and returns the installer's own task.
        return [](QString url) { return ApkInstaller::downloadAndInstall(std::move(url)); };
    }};

} // namespace tarvo::features::guide
