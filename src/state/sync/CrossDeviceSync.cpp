/*
 * Runs one synchronisation pass between this device and the service. run() admits a single pass at
 * a time and turns a thrown failure into an empty outcome, while pass() fixes the order: apply the
 * service's deletions, take over linked playlists, publish the deletions queued here, push local
 * state, then pull and merge. Deletions go first in both directions, so that a row removed on one
 * side is not pushed or merged back from the other. Database work runs as jobs given to the
 * database, and preference writes follow once their job has answered. The counters for held passes
 * and failed pushes carry over from one pass to the next.
 */
#include "state/sync/CrossDeviceSync.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/api/TarvonetReaders.h"
#include "data/database/ListOrder.h"
#include "data/database/Queries.h"
#include "data/database/SyncSignal.h"
#include "state/app/PlaylistStyles.h"
#include "state/categories/CategoryRails.h"
#include "state/sync/HiddenSync.h"

#include <QDateTime>
#include <QJsonDocument>

#include <exception>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// Preference holding the cursor of the last deletion page applied here; applyDeletions() sends it
// so that the service can answer with what came after.
inline const QString kDeleteCursorKey = u"xdev_delete_cursor_v1"_s;

// Rethrows to recover the exception's type, since an exception_ptr cannot be inspected directly.
// The pointer must not be null; the callers here pass std::current_exception() from inside a catch
// block.
QString syncFailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

// Both an unset and an empty profile id become "default", so the reading, deleting and counting
// jobs agree on which rows belong to the current profile.
QString syncProfileOf(db::Connection& c) {
    const QString id = db::q::getSettings(c).currentProfileId.value_or(QString());
    return id.isEmpty() ? u"default"_s : id;
}

// Leaves the key out altogether for an unset or empty value, so an empty title and a missing one
// look the same to the service.
void putOptional(QJsonObject& o, const QString& key, const std::optional<QString>& value) {
    if (value && !value->isEmpty()) o.insert(key, *value);
}

// The database part of a push. push() adds the hidden items itself, because they come from the
// preferences.
struct PushState {
    QJsonArray favourites;
    QJsonArray groups;
    QJsonArray members;
};

// This device's favourites, groups and members as the push sends them, read in one job.
PushState readPushState(db::Connection& c) {
    PushState out;
    const QString profile = syncProfileOf(c);
    for (const QString& type : sync::favouriteTypes()) {
        for (const db::Favourite& f : db::q::favouritesFor(c, profile, type)) {
            QJsonObject o{{u"profile_id"_s, f.profileId}, {u"content_type"_s, f.contentType},
                          {u"content_id"_s, f.contentId}, {u"playlist_id"_s, f.playlistId},
                          {u"added_at"_s, f.addedAt},     {u"is_adult"_s, f.isAdult},
                          {u"position"_s, f.position}};
            putOptional(o, u"title"_s, f.title);
            putOptional(o, u"image_url"_s, f.imageUrl);
            putOptional(o, u"year"_s, f.year);
            putOptional(o, u"container_ext"_s, f.containerExt);
            putOptional(o, u"category_id"_s, f.categoryId);
            out.favourites.append(o);
        }
    }
    for (const QString& type : sync::groupTypes()) {
        for (const db::MediaGroup& g : db::q::mediaGroupsFor(c, profile, type)) {
            out.groups.append(QJsonObject{{u"id"_s, g.id},
                                          {u"profile_id"_s, g.profileId},
                                          {u"content_type"_s, g.contentType},
                                          {u"name"_s, g.name},
                                          {u"position"_s, g.position},
                                          {u"created_at"_s, g.createdAt}});
            // Members go into one flat array beside the groups, not inside them; group_id is what
            // ties a member to its group. Groups of other profiles or types are not visited, so
            // their members are not sent either.
            for (const db::MediaGroupMember& m : db::order::groupMembersFor(c, g.id)) {
                QJsonObject o{{u"group_id"_s, m.groupId},       {u"content_id"_s, m.contentId},
                              {u"playlist_id"_s, m.playlistId}, {u"added_at"_s, m.addedAt},
                              {u"is_adult"_s, m.isAdult},       {u"position"_s, m.position}};
                putOptional(o, u"title"_s, m.title);
                putOptional(o, u"image_url"_s, m.imageUrl);
                putOptional(o, u"year"_s, m.year);
                putOptional(o, u"container_ext"_s, m.containerExt);
                putOptional(o, u"category_id"_s, m.categoryId);
                out.members.append(o);
            }
        }
    }
    return out;
}

// What applyDeletionRows() hands back. `applied` starts with the database removals, and
// applyDeletions() adds to it for the entries in `hidden`, which can be carried out only on the
// preferences after the job.
struct DeletionEffects {
    int applied{0};
    QList<QJsonObject> hidden;
};

// The groups of this profile and type whose name is `name`, letter case aside.
std::vector<db::MediaGroup> groupsNamed(db::Connection& c, const QString& profile, const QString& type,
                                        const QString& name) {
    std::vector<db::MediaGroup> out;
    // Both sides are trimmed as well as lowered, so " Films" and "films " name the same group.
    // More than one group can match, and callers act on every match.
    const QString wanted = name.trimmed().toLower();
    for (db::MediaGroup& g : db::q::mediaGroupsFor(c, profile, type))
        if (g.name.trimmed().toLower() == wanted) out.push_back(std::move(g));
    return out;
}

// The database side of the service's deletions, in one transaction. Each deletion counts when
// it removed something here; one naming what this device never had changes nothing.
DeletionEffects applyDeletionRows(db::Connection& c, const QList<QJsonObject>& rows) {
    using tarvonet::textOf;
    DeletionEffects out;
    c.transaction([&] {
        // Deletions carry no profile that is read here: they act on the profile current when the
        // job runs, looked up once for the whole page.
        const QString profile = syncProfileOf(c);
        for (const QJsonObject& d : rows) {
            const QString kind = textOf(d.value(u"kind"));
            const QString type = textOf(d.value(u"content_type"));
            const QString contentId = textOf(d.value(u"content_id"));
            const QString playlistId = textOf(d.value(u"playlist_id"));
            if (kind == u"group") {
                // A group travels by its name, in content_id.
                if (type.isEmpty() || contentId.isEmpty()) continue;
                // The group's id is not used, since a group made separately on two devices can
                // share a name but not an id. With "Kids" and "kids" both present, a deletion of
                // "KIDS" removes the two and adds 2 to the count.
                for (const db::MediaGroup& g : groupsNamed(c, profile, type, contentId)) {
                    db::q::deleteMediaGroup(c, g.id);
                    ++out.applied;
                }
                continue;
            }
            // Hidden items live in the preferences, which this database job does not touch, so the
            // deletion is passed back to applyDeletions(). This comes before the playlist check,
            // so a hidden deletion without a playlist is still passed on.
            if (kind == u"hidden") {
                out.hidden.append(d);
                continue;
            }
            // Every other kind is matched within a playlist.
            if (playlistId.isEmpty()) continue;
            if (kind == u"history") {
                const QString series = textOf(d.value(u"series_id"));
                // A missing type is taken as "movie", and an empty series id is passed as no
                // series at all. The deletion adds 1 however many rows it removed: 12 rows gone in
                // one call still count as one.
                const int n = db::q::removeFromHistory(
                    c, contentId, type.isEmpty() ? u"movie"_s : type, playlistId, profile,
                    series.isEmpty() ? std::nullopt : std::optional<QString>(series));
                if (n > 0) ++out.applied;
            } else if (kind == u"favourite") {
                if (contentId.isEmpty() || type.isEmpty()) continue;
                if (c.execute(u"DELETE FROM favourites WHERE profile_id = ? AND content_type = ? AND content_id = ? "
                              "AND playlist_id = ?"_s,
                              {profile, type, contentId, playlistId}) > 0)
                    ++out.applied;
            } else if (kind == u"group_member") {
                // A member deletion names its group by name in group_key, as content_id already
                // holds the member. The item is removed from each group of that name, and the
                // count rises once for each group that held it.
                const QString groupKey = textOf(d.value(u"group_key"));
                if (contentId.isEmpty() || type.isEmpty() || groupKey.isEmpty()) continue;
                for (const db::MediaGroup& g : groupsNamed(c, profile, type, groupKey))
                    if (c.execute(u"DELETE FROM media_group_members WHERE group_id = ? AND content_id = ? AND "
                                  "playlist_id = ?"_s,
                                  {g.id, contentId, playlistId}) > 0)
                        ++out.applied;
            }
        }
    });
    return out;
}

// The rows a push of this profile would send from the database.
int databaseRowsInUse(db::Connection& c) {
    // Uses the same profile and type lists as readPushState(); a type added to one query but not
    // the other would make the count differ from what is sent.
    const QString profile = syncProfileOf(c);
    qint64 rows = 0;
    for (const QString& type : sync::favouriteTypes())
        rows += c.scalarInt(u"SELECT COUNT(*) FROM favourites WHERE profile_id = ? AND content_type = ?"_s,
                            {profile, type});
    for (const QString& type : sync::groupTypes()) {
        rows += c.scalarInt(u"SELECT COUNT(*) FROM media_groups WHERE profile_id = ? AND content_type = ?"_s,
                            {profile, type});
        rows += c.scalarInt(u"SELECT COUNT(*) FROM media_group_members m JOIN media_groups g ON g.id = m.group_id "
                            "WHERE g.profile_id = ? AND g.content_type = ?"_s,
                            {profile, type});
    }
    return static_cast<int>(rows);
}

} // namespace

CrossDeviceSync::CrossDeviceSync(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

// A call that arrives during a pass, or an automatic one too soon after the last, gets an empty
// outcome at once and does not wait. A call with `automatic` false ignores the spacing but not the
// busy flag.
QCoro::Task<SyncOutcome> CrossDeviceSync::run(bool automatic) {
    if (m_busy) co_return SyncOutcome{};
    const qint64 now = Clock::instance().monotonicMs();
    if (automatic && m_lastAutomaticMs && now - *m_lastAutomaticMs < kAutoSpacingMs) co_return SyncOutcome{};
    // Set before the first suspension, so a second call entering while this one waits sees it. The
    // code below the try block must be reached on failure too, or no later pass could start.
    m_busy = true;
    SyncOutcome outcome;
    try {
        QCoro::Task<SyncOutcome> passing = pass(automatic);
        outcome = co_await std::move(passing);
    } catch (...) {
        log::line(u"XSYNC", u"skipped: "_s + syncFailureText(std::current_exception()));
        outcome = SyncOutcome{};
    }
    // pass() lowers this flag itself on its normal path, but a throw from pull() leaves it raised,
    // so it is lowered again here for both cases.
    SyncSignal::setApplying(false);
    SyncSignal::passEnded();
    m_busy = false;
    co_return outcome;
}

QCoro::Task<SyncOutcome> CrossDeviceSync::pass(bool automatic) {
    const auto keep = m_services.database;
    // The applying flag is raised around applyDeletions() and around pull(), the two steps that
    // carry the service's state into this device, and is down while local state is sent.
    SyncSignal::setApplying(true);
    QCoro::Task<int> deleting = applyDeletions();
    const int removed = co_await std::move(deleting);
    SyncSignal::setApplying(false);

    QCoro::Task<QStringList> takingOver = m_services.repository->syncPlaylistsFromLinked();
    const QStringList added = co_await std::move(takingOver);

    QCoro::Task<bool> flushing = flushPendingDeletions();
    const bool delivered = co_await std::move(flushing);
    SyncOutcome outcome;
    // Pulling while the service still lists items deleted here could bring them back, so the pass
    // stops before the push and pull. The wait is bounded: with a limit of 3, say, three
    // undelivered passes are held, and the fourth goes on and sets the count back to 0.
    if (!delivered && m_heldPasses < kMaxHeldPasses) {
        ++m_heldPasses;
        log::line(u"XSYNC", u"pull held — tombstones undelivered (%1/%2)"_s.arg(m_heldPasses).arg(kMaxHeldPasses));
        outcome = SyncOutcome{}.withRemoved(removed, added);
    } else {
        m_heldPasses = 0;
        // Cleared before the push reads the database. A change marked while the push is under way
        // then stays marked for a later pass; clearing afterwards would wipe that mark although
        // the change was not sent.
        SyncSignal::clearDirty();
        bool pushed = false;
        try {
            QCoro::Task<bool> pushing = push();
            pushed = co_await std::move(pushing);
        } catch (...) {
            // A throw is counted like a refused push and then passed on to run(), so the styles
            // and the pull are skipped. A push that merely answers false is counted too, but the
            // pass continues to the pull.
            countFailedPush();
            throw;
        }
        if (pushed) {
            m_pushFailures = 0;
            m_pushOwed = false;
        } else {
            countFailedPush();
        }
        QCoro::Task<> styling = pushPlaylistStyles();
        co_await std::move(styling);
        SyncSignal::setApplying(true);
        QCoro::Task<SyncOutcome> pulling = pull();
        const SyncOutcome pulled = co_await std::move(pulling);
        SyncSignal::setApplying(false);
        // Taken at the end of a completed automatic pass, so the spacing runs from there. A held
        // pass or one that threw does not set it and so does not delay the next automatic attempt.
        if (automatic) m_lastAutomaticMs = Clock::instance().monotonicMs();
        outcome = pulled.withRemoved(removed, added);
    }
    // The totals are updated before the signal, so a directly connected slot reads the new values.
    // A held pass can get here as well, since deletions and taken-over playlists are applied
    // before the hold.
    if (outcome.changedAnything()) {
        m_lastRemoved = outcome.removed;
        ++m_changes;
        // Rows another device removed may be among the other devices' history shown here too.
        if (outcome.removed > 0 && m_services.historyRemoved) m_services.historyRemoved();
        Q_EMIT changed();
    }
    co_return outcome;
}

// The push stays owed through kMaxOwedFailures failures in a row. If that limit were 3, failures 1
// to 3 would leave it owed and the fourth would drop it. The equality test logs that moment once,
// not at each later failure.
void CrossDeviceSync::countFailedPush() {
    ++m_pushFailures;
    m_pushOwed = m_pushFailures <= kMaxOwedFailures;
    if (m_pushFailures == kMaxOwedFailures + 1)
        log::line(u"XSYNC",
                  u"push failed %1 times in a row — no more retries until the next change"_s.arg(m_pushFailures));
}

QCoro::Task<int> CrossDeviceSync::applyDeletions() {
    try {
        Preferences* prefs = m_services.prefs.data();
        // The cursor is read back as a double, which is exact for whole numbers up to 2^53. With
        // no preference stored it is 0.
        const qint64 cursor = prefs ? static_cast<qint64>(prefs->value(kDeleteCursorKey).value_or(0).toDouble()) : 0;
        QCoro::Task<std::optional<tarvonet::DeletionPage>> asking = m_services.repository->syncDeletions(cursor);
        const std::optional<tarvonet::DeletionPage> page = co_await std::move(asking);
        // The cursor only moves forward: an answer behind what was applied here (a service
        // restored from a backup) would otherwise bring back deletions already carried out, and
        // remove rows added again since.
        auto advance = [&] {
            if (page && prefs && page->cursor > cursor) prefs->setValue(kDeleteCursorKey, page->cursor);
        };
        // An empty page can still carry a newer cursor, so it is stored even though there is
        // nothing to apply. With no page at all, advance() does nothing.
        if (!page || page->deletions.isEmpty()) {
            advance();
            co_return 0;
        }
        QList<QJsonObject> rows = page->deletions;
        QCoro::Task<DeletionEffects> applying = m_services.database->run(
            [rows](db::Connection& c) { return applyDeletionRows(c, rows); });
        DeletionEffects effects = co_await std::move(applying);
        // The preferences are checked again through the member, because they may have gone away
        // while the database job ran. An entry counts when unhide() reports true.
        if (m_services.prefs) {
            for (const QJsonObject& d : effects.hidden) {
                if (HiddenSync::unhide(*m_services.prefs, tarvonet::textOf(d.value(u"content_type")),
                                       tarvonet::textOf(d.value(u"content_id")),
                                       tarvonet::textOf(d.value(u"playlist_id")), m_services.hiddenChanged))
                    ++effects.applied;
            }
        }
        // Moved last, after both the database and the preference side. If either throws, the old
        // cursor stays and the next pass asks for the same deletions again. The failure is
        // answered as 0, so the rest of the pass still runs.
        advance();
        log::line(u"XSYNC", u"deletions applied — %1"_s.arg(effects.applied));
        co_return effects.applied;
    } catch (...) {
        log::line(u"XSYNC", u"deletions skipped: "_s + syncFailureText(std::current_exception()));
        co_return 0;
    }
}

// Names the kinds with at least one item in `later` that `earlier` lacks. From favourite [A] to
// favourite [A, B] and group [C], the result is favourite and group; a kind that only lost items
// is not named. Objects are compared by compact JSON text, which works because QJsonObject keeps
// its keys sorted.
QSet<QString> CrossDeviceSync::kindsThatGrew(const TombstoneSnapshot& earlier, const TombstoneSnapshot& later) {
    auto textOf = [](const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    QSet<QString> grew;
    for (const auto& [kind, items] : later) {
        QSet<QByteArray> known;
        for (const auto& [earlierKind, earlierItems] : earlier)
            if (earlierKind == kind)
                for (const QJsonObject& o : earlierItems) known.insert(textOf(o));
        for (const QJsonObject& o : items) {
            if (!known.contains(textOf(o))) {
                grew.insert(kind);
                break;
            }
        }
    }
    return grew;
}

// Answers true when nothing remains to deliver, including when there is no queue, and false when
// any kind must be sent again. pass() decides from this whether to hold the pull.
QCoro::Task<bool> CrossDeviceSync::flushPendingDeletions() {
    const std::shared_ptr<PendingDeletions> queue = m_services.tombstones;
    const auto repository = m_services.repository;
    if (!queue) co_return true;
    try {
        const TombstoneSnapshot first = queue->peek();
        if (first.empty()) co_return true;
        QSet<QString> published;
        QStringList kept;
        qint64 removedTotal = 0;
        int queuedTotal = 0;
        for (const auto& [kind, items] : first) {
            queuedTotal += static_cast<int>(items.size());
            // A kind with no items needs no request; marking it published lets clearKinds() drop
            // it with the others.
            if (items.isEmpty()) {
                published.insert(kind);
                continue;
            }
            QJsonArray array;
            for (const QJsonObject& o : items) array.append(o);
            QCoro::Task<std::optional<qint64>> sending = repository->syncRemove(kind, array);
            const std::optional<qint64> removed = co_await std::move(sending);
            // No value means the service did not take this kind, so it stays queued and the
            // remaining kinds are still tried. A value of 0 is a success: the service knew none of
            // the items.
            if (!removed) {
                if (!kept.contains(kind)) kept.append(kind);
                continue;
            }
            removedTotal += *removed;
            published.insert(kind);
        }
        // A removal the user made while the service was being told is not in what was sent: its
        // kind stays queued whole for the next pass.
        const TombstoneSnapshot second = queue->peek();
        // Say favourite [A] was sent and B was removed meanwhile, so the second look shows [A, B].
        // Clearing works on whole kinds and would lose B, so favourite moves from published to
        // kept, and A is sent once more along with B.
        const QSet<QString> grew = kindsThatGrew(first, second);
        for (const auto& [kind, items] : second) {
            if (!grew.contains(kind)) continue;
            published.remove(kind);
            if (!kept.contains(kind)) kept.append(kind);
        }
        // Reached only after the requests have been answered. A throw earlier leaves the whole
        // queue as it was, so kinds the service had already accepted are sent again too.
        queue->clearKinds(published);
        if (!kept.isEmpty()) {
            log::line(u"XSYNC",
                      u"tombstones: %1 kind(s) published, %2 kept for the next pass (%3)"_s.arg(published.size())
                          .arg(kept.size())
                          .arg(kept.join(u", "_s)));
        } else {
            log::line(u"XSYNC", u"tombstones published — %1 (removed %2)"_s.arg(queuedTotal).arg(removedTotal));
        }
        co_return kept.isEmpty();
    } catch (...) {
        log::line(u"XSYNC", u"tombstones kept for next pass: "_s + syncFailureText(std::current_exception()));
        co_return false;
    }
}

// Counts what a push would send now: database rows plus hidden items. If counting fails, the
// answer is the ceiling itself and not 0, so a failure does not look like plenty of room.
QCoro::Task<int> CrossDeviceSync::rowsInUse() {
    try {
        QCoro::Task<int> counting = m_services.database->run([](db::Connection& c) { return databaseRowsInUse(c); });
        int rows = co_await std::move(counting);
        if (m_services.prefs) rows += static_cast<int>(HiddenSync::collect(*m_services.prefs).size());
        co_return rows;
    } catch (...) {
        log::caught(u"CrossDeviceSync.rowsInUse");
        co_return kRowCeiling;
    }
}

// True means that pass() has nothing to retry, which is not quite the same as accepted: see the
// last return.
QCoro::Task<bool> CrossDeviceSync::push() {
    // Pruned before the read, so that orphaned rows are not sent to the other devices.
    QCoro::Task<int> pruning = m_services.database->pruneOrphanedRows();
    const int pruned = co_await std::move(pruning);
    if (pruned > 0) log::line(u"XSYNC", u"pruned %1 orphaned row(s)"_s.arg(pruned));
    QCoro::Task<PushState> reading = m_services.database->run([](db::Connection& c) { return readPushState(c); });
    const PushState state = co_await std::move(reading);
    const QJsonArray hidden = m_services.prefs ? HiddenSync::collect(*m_services.prefs) : QJsonArray{};
    const int rows = static_cast<int>(state.favourites.size() + state.groups.size() + state.members.size() +
                                      hidden.size());
    QCoro::Task<bool> sending = m_services.repository->syncPushState(QJsonObject{{u"favourites"_s, state.favourites},
                                                                                 {u"groups"_s, state.groups},
                                                                                 {u"group_members"_s, state.members},
                                                                                 {u"hidden"_s, hidden}});
    const bool accepted = co_await std::move(sending);
    if (accepted) co_return true;
    log::line(u"XSYNC", u"push failed (%1 rows) — %2"_s.arg(rows).arg(
                            pushStillOwed(rows) ? u"retried next tick"_s : u"over the server ceiling, not retried"_s));
    // A refused push above the ceiling answers true, so it is not counted as a failure or retried
    // with the same rows. Exactly at the ceiling the answer is false and the push stays owed.
    co_return rows > kRowCeiling;
}

// Failures stay inside this method, unlike those of push(), so the pull still runs when the styles
// could not be published.
QCoro::Task<> CrossDeviceSync::pushPlaylistStyles() {
    try {
        QCoro::Task<std::vector<db::Playlist>> listing = m_services.database->allPlaylists();
        const std::vector<db::Playlist> playlists = co_await std::move(listing);
        const QHash<QString, int> colours = allPlaylistColours(m_services.prefs.data());
        const QHash<QString, int> icons = allPlaylistIcons(m_services.prefs.data());
        QMap<QString, tarvonet::PlaylistStyle> styles;
        // Looks for the key first, because QHash::value() gives 0 for a missing one: a stored 0 is
        // sent as 0, and an unset colour or icon as no value.
        auto optionalOf = [](const QHash<QString, int>& map, const QString& id) -> std::optional<qint64> {
            if (!map.contains(id)) return std::nullopt;
            return map.value(id);
        };
        for (const db::Playlist& p : playlists)
            styles.insert(p.id, tarvonet::PlaylistStyle{optionalOf(colours, p.id), optionalOf(icons, p.id), p.name});
        // Adds ids that have a colour or icon but no playlist row, with an empty name. An id in
        // both maps is listed twice, and the contains() check keeps it from being inserted again.
        for (const QString& id : colours.keys() + icons.keys())
            if (!styles.contains(id))
                styles.insert(id, tarvonet::PlaylistStyle{optionalOf(colours, id), optionalOf(icons, id), {}});
        if (styles.isEmpty()) co_return;
        QCoro::Task<int> sending = m_services.repository->pushPlaylistStyles(std::move(styles));
        co_await std::move(sending);
    } catch (...) {
        log::line(u"XSYNC", u"styles not published: "_s + syncFailureText(std::current_exception()));
    }
}

QCoro::Task<SyncOutcome> CrossDeviceSync::pull() {
    QCoro::Task<std::optional<tarvonet::RemoteSyncState>> pulling = m_services.repository->syncPullState();
    std::optional<tarvonet::RemoteSyncState> state = co_await std::move(pulling);
    // `reached` stays false in this outcome, which tells no answer apart from an answer that
    // changed nothing.
    if (!state) co_return SyncOutcome{};
    Preferences* prefs = m_services.prefs.data();

    // Shared between this coroutine and the database job; the preference steps below still read
    // the styles and the time from it after the merge.
    auto input = std::make_shared<sync::MergeInput>();
    input->state = std::move(*state);
    // Read after the service has answered, so a removal recorded during the request is also known
    // to the merge.
    input->userRemoved = SyncSignal::removedKeys();
    for (const QJsonObject& order : input->state.orders) {
        const QString key = tarvonet::textOf(order.value(u"key"));
        if (key.isEmpty() || !prefs) continue;
        // The job works from this copy of the watermarks and does not read the preferences itself.
        // An order not applied here before gets 0.
        input->watermarks.insert(
            key, static_cast<qint64>(prefs->value(sync::orderWatermarkKey(key)).value_or(0).toDouble()));
    }
    input->nowMs = Clock::instance().nowMs();
    input->nowMicros = input->nowMs * 1000;
    input->afterInsert = m_mergeHook;
    QCoro::Task<sync::MergeResult> merging = m_services.database->run(
        [input](db::Connection& c) { return sync::mergeRemoteState(c, *input); });
    const sync::MergeResult merged = co_await std::move(merging);

    // The preference side, once the database side has committed.
    QSet<QString> restyled = merged.renamedPlaylists;
    if (prefs && !input->state.playlistStyles.isEmpty()) {
        const QHash<QString, int> colours = allPlaylistColours(prefs);
        const QHash<QString, int> icons = allPlaylistIcons(prefs);
        for (auto it = input->state.playlistStyles.cbegin(); it != input->state.playlistStyles.cend(); ++it) {
            auto stored = [](const QHash<QString, int>& map, const QString& id) -> std::optional<qint64> {
                if (!map.contains(id)) return std::nullopt;
                return map.value(id);
            };
            // A negative value from the service means unset. With colour -1 and icon 4 arriving,
            // and no colour and icon 4 stored here, both sides compare equal and nothing is
            // written; had colour 2 been stored, the style would be applied with no colour.
            auto wanted = [](const std::optional<qint64>& v) -> std::optional<qint64> {
                if (v && *v < 0) return std::nullopt;
                return v;
            };
            const std::optional<qint64> colour = wanted(it.value().colour);
            const std::optional<qint64> icon = wanted(it.value().icon);
            if (stored(colours, it.key()) == colour && stored(icons, it.key()) == icon) continue;
            applyRemotePlaylistStyle(prefs, it.key(),
                                     colour ? std::optional<int>(static_cast<int>(*colour)) : std::nullopt,
                                     icon ? std::optional<int>(static_cast<int>(*icon)) : std::nullopt);
            // The set already holds the renamed playlists, so one that was both renamed and
            // restyled is logged once.
            restyled.insert(it.key());
        }
    }
    if (!restyled.isEmpty()) log::line(u"XSYNC", u"playlist identity applied — %1"_s.arg(restyled.size()));

    int hiddenAdded = 0;
    if (prefs) hiddenAdded = HiddenSync::apply(*prefs, merged.hidden, input->nowMs, m_services.hiddenChanged);
    if (hiddenAdded > 0) log::line(u"XSYNC", u"hidden — %1 newly hidden"_s.arg(hiddenAdded));

    int ordersApplied = merged.ordersApplied;
    bool categoriesTouched = false;
    if (prefs) {
        for (const sync::PrefOrder& order : merged.prefOrders) {
            if (order.kind == sync::PrefOrder::Kind::categories) {
                // A category order replaces the stored list for its kind and counts as applied
                // without comparing the two; pins below count only when the call reports true.
                prefs->setValue(
                    u"category_order_"_s + order.catKind,
                    QString::fromUtf8(
                        QJsonDocument(QJsonArray::fromStringList(order.ids)).toJson(QJsonDocument::Compact)));
                ++ordersApplied;
                categoriesTouched = true;
            } else {
                std::vector<PinnedCategory> pins;
                for (const QJsonObject& e : order.entries) {
                    const QString playlistId = tarvonet::textOf(e.value(u"playlist_id"));
                    const QString categoryId = tarvonet::textOf(e.value(u"content_id"));
                    if (playlistId.isEmpty() || categoryId.isEmpty()) continue;
                    // The presence of "title" decides, not its content: an entry with an empty
                    // title and the name "News" gets the empty title.
                    const QString name = e.contains(u"title") ? tarvonet::textOf(e.value(u"title"))
                                                              : tarvonet::textOf(e.value(u"name"));
                    pins.push_back(PinnedCategory{playlistId, categoryId, name});
                }
                if (applyRemotePinnedCategories(*prefs, pins)) {
                    ++ordersApplied;
                    categoriesTouched = true;
                }
            }
            // Written after the order itself, so an interruption between the two leads to the
            // order being applied again, not lost. It is also written for pins that changed
            // nothing, so that the same order does not count as new next time.
            prefs->setValue(sync::orderWatermarkKey(order.key), order.updatedAt);
        }
        // Further watermarks reported by the merge. They come last, so for a key that is also in
        // the loop above this value is the one that stays.
        for (auto it = merged.watermarks.cbegin(); it != merged.watermarks.cend(); ++it)
            prefs->setValue(sync::orderWatermarkKey(it.key()), it.value());
    }
    // Called once after the preference writes, so a listener that reads them back sees the
    // finished state however many orders arrived.
    if (categoriesTouched && m_services.categoriesChanged) m_services.categoriesChanged();
    if (ordersApplied > 0) log::line(u"XSYNC", u"order — %1 list(s) rearranged"_s.arg(ordersApplied));
    log::line(u"XSYNC", u"merged — %1 fav, %2 groups, %3 members, %4 skipped"_s.arg(merged.favouritesAdded)
                            .arg(merged.groupsAdded)
                            .arg(merged.membersAdded)
                            .arg(merged.skipped));
    SyncOutcome outcome;
    outcome.favouritesAdded = merged.favouritesAdded;
    outcome.groupsAdded = merged.groupsAdded;
    outcome.membersAdded = merged.membersAdded;
    outcome.skipped = merged.skipped;
    outcome.reached = true;
    outcome.hiddenAdded = hiddenAdded;
    outcome.ordersApplied = ordersApplied;
    co_return outcome;
}

} // namespace tarvo::state
