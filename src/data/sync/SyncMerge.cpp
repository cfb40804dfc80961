/*
 * Merges a pulled remote state into the local database and reports what changed. The database work
 * runs in one transaction whose steps build on each other: playlist ids are made canonical,
 * missing favourites, groups and members are added, and only then are list orders applied to the
 * rows now present. Pulled favourites, groups, members and hidden rows whose key is in userRemoved
 * are left out. Orders are guarded by a watermark per key, so an order already applied is not
 * applied again. Category and pin orders, new watermarks and hidden rows are not written here but
 * handed back in the result.
 */
#include "data/sync/SyncMerge.h"

#include "core/utils/Log.h"
#include "data/api/TarvonetReaders.h"
#include "data/database/ListOrder.h"
#include "data/database/Queries.h"
#include "data/database/SyncSignal.h"

#include <QUrl>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace tarvo::sync {

namespace {

using tarvonet::exactlyTrue;
using tarvonet::strictNumber;
using tarvonet::textOf;

// A text field: the value's text, empty when absent.
QString text(const QJsonObject& o, const QString& key) { return textOf(o.value(key)); }
// An optional text column: none when absent or null.
db::Field<QString> optionalColumn(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    // A missing key reads as undefined and a JSON null as null, so both are tested; an empty
    // string passes and is not turned into null here.
    if (v.isUndefined() || v.isNull()) return db::Field<QString>::null();
    return db::Field<QString>(textOf(v));
}

// The separator keeps different pairs apart: "1" with "23" gives "1|23", while "12" with "3" gives
// "12|3".
QString pairKey(const QString& contentId, const QString& playlistId) { return contentId + u'|' + playlistId; }

// Anything other than "movie" and "series" counts as live, which is how "channel" becomes "live".
QString catKindOf(const QString& contentType) {
    if (contentType == u"movie") return u"movie"_s;
    if (contentType == u"series") return u"series"_s;
    return u"live"_s;
}

// Ids listed twice count once, at their first place.
void appendOnce(QStringList& list, QSet<QString>& seen, const QString& id) {
    // Dropping empty ids lets callers pass the result of a failed hash lookup without testing it
    // first. `seen` has to travel with its list, as it is what stops a repeat.
    if (id.isEmpty() || seen.contains(id)) return;
    seen.insert(id);
    list.append(id);
}

// The working state of one merge. It only refers to the connection and the input, so it must not
// outlive the call that made it. `out.profileId` has to be set before the steps run, since they
// read and write under that profile.
struct Merge {
    db::Connection& c;
    const MergeInput& in;
    MergeResult out;
    int written{0};

    // Reports the running total, not the size of the last batch: three favourites followed by one
    // new group call afterInsert with 3 and then 4. It runs inside the transaction, and an empty
    // batch makes no call.
    void inserted(int rows = 1) {
        if (rows <= 0) return;
        written += rows;
        if (in.afterInsert) in.afterInsert(written);
    }

    // Takes over remote playlist names, but only for playlists that exist locally; a style for an
    // unknown id is passed over.
    void renamePlaylists() {
        if (in.state.playlistStyles.isEmpty()) return;
        QHash<QString, QString> names;
        for (const db::Playlist& p : db::q::allPlaylists(c)) names.insert(p.id, p.name);
        for (auto it = in.state.playlistStyles.cbegin(); it != in.state.playlistStyles.cend(); ++it) {
            const QString name = it.value().name.value_or(QString()).trimmed();
            // The remote name is compared after trimming, so " Home " against a local "Home"
            // writes nothing, and a blank remote name never wipes a local one.
            if (name.isEmpty() || !names.contains(it.key()) || names.value(it.key()) == name) continue;
            db::PlaylistsCompanion patch;
            patch.name = name;
            db::q::patchPlaylist(c, it.key(), patch);
            out.renamedPlaylists.insert(it.key());
        }
    }

    // Adds the remote favourites that the profile lacks and leaves existing rows as they are.
    // Identities and position counters are read for every type first, so the loop over remote rows
    // can decide without further queries.
    void favourites() {
        QSet<QString> identities;
        QHash<QString, qint64> counters;
        for (const QString& type : favouriteTypes()) {
            const auto rows = db::q::favouritesFor(c, out.profileId, type);
            qint64 highest = -1;
            for (const db::Favourite& f : rows) {
                identities.insert(type + u'|' + pairKey(f.contentId, f.playlistId));
                highest = std::max(highest, f.position);
            }
            // Seeds the counter that is raised before each use: an empty list starts at 0 and its
            // first addition gets 1, while a highest position of 4 gives 5 and the first addition
            // gets 6. New rows therefore land behind the existing ones.
            counters.insert(type, rows.empty() ? 0 : highest + 1);
        }
        // Ascending "position", stable for equal ones.
        std::vector<std::pair<qint64, const QJsonObject*>> ordered;
        // A row without a usable position sorts as 0. Pointers into the input spare a copy of each
        // object and hold because the input stays unchanged during the merge.
        for (const QJsonObject& row : in.state.favourites)
            ordered.emplace_back(strictNumber(row, u"position"_s).value_or(0), &row);
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<db::FavouritesCompanion> added;
        for (const auto& [_, rowPtr] : ordered) {
            const QJsonObject& row = *rowPtr;
            const QString type = text(row, u"content_type"_s);
            // Tested before the playlist match, so a row of an unknown type is dropped without
            // counting as skipped.
            if (!favouriteTypes().contains(type)) continue;
            if (!exactlyTrue(row.value(u"playlist_matched"))) {
                ++out.skipped;
                continue;
            }
            const QString contentId = text(row, u"content_id"_s);
            const QString playlistId = text(row, u"playlist_id"_s);
            const std::optional<qint64> addedAt = strictNumber(row, u"added_at"_s);
            if (contentId.isEmpty() || playlistId.isEmpty()) continue;
            // Without this test a favourite removed on this device would come back with the next
            // pull.
            if (in.userRemoved.contains(SyncSignal::favouriteKey(out.profileId, type, contentId, playlistId))) continue;
            const QString identity = type + u'|' + pairKey(contentId, playlistId);
            if (identities.contains(identity)) continue;
            // Recording the identity at once also catches a row listed twice in the same pull; the
            // repeat uses up no position.
            identities.insert(identity);
            const qint64 position = ++counters[type];
            // A row without a usable added_at takes the merge's own time, which also places it
            // when applySharedFavouriteOrder() sorts by that field.
            added.push_back(db::FavouritesCompanion::insert(
                out.profileId, type, contentId, playlistId, addedAt.value_or(in.nowMs),
                exactlyTrue(row.value(u"is_adult")), optionalColumn(row, u"title"_s),
                optionalColumn(row, u"image_url"_s), optionalColumn(row, u"year"_s),
                optionalColumn(row, u"container_ext"_s), optionalColumn(row, u"category_id"_s), position));
        }
        // One checked batch over one prepared statement.
        c.upsertAll<db::FavouritesTable>(added);
        out.favouritesAdded = static_cast<int>(added.size());
        inserted(static_cast<int>(added.size()));
    }

    // Remote group id -> local group id.
    QHash<QString, QString> groups() {
        // Groups are matched by type and trimmed, lower-case name rather than by id, so a local
        // "News" and a remote " news " of the same type are one group. The map returned is what
        // lets members(), whose rows name groups by remote id, find the local ones.
        QHash<QString, QString> byIdentity;
        for (const QString& type : groupTypes())
            for (const db::MediaGroup& g : db::q::mediaGroupsFor(c, out.profileId, type))
                byIdentity.insert(type + u'|' + g.name.trimmed().toLower(), g.id);
        QHash<QString, QString> remoteToLocal;
        for (const QJsonObject& row : in.state.groups) {
            const QString name = text(row, u"name"_s).trimmed();
            const QString type = text(row, u"content_type"_s);
            const QString remoteId = text(row, u"id"_s);
            const std::optional<qint64> position = strictNumber(row, u"position"_s);
            const std::optional<qint64> createdAt = strictNumber(row, u"created_at"_s);
            if (name.isEmpty() || type.isEmpty() || remoteId.isEmpty()) continue;
            // Leaving here also keeps the remote id out of the map, so members() finds no local
            // group for its rows and drops them.
            if (in.userRemoved.contains(SyncSignal::groupKey(out.profileId, type, name))) continue;
            const QString identity = type + u'|' + name.toLower();
            QString local = byIdentity.value(identity);
            if (local.isEmpty()) {
                // The time is the same for the whole merge, so the remote id is what keeps new
                // groups apart: time 1700 and remote id "g7" give "sync-1700-g7".
                local = u"sync-"_s + QString::number(in.nowMicros) + u'-' + remoteId;
                db::q::upsertMediaGroup(c, db::MediaGroupsCompanion::insert(local, out.profileId, type, name,
                                                                            createdAt.value_or(in.nowMs),
                                                                            position.value_or(0)));
                // A later remote group with the same type and name now maps to this one instead of
                // creating a second.
                byIdentity.insert(identity, local);
                ++out.groupsAdded;
                inserted();
            }
            remoteToLocal.insert(remoteId, local);
        }
        return remoteToLocal;
    }

    // Adds the remote members missing from the mapped groups, then puts each of those groups into
    // its default order. It needs the map from groups() and has to run after the groups are
    // written.
    void members(const QHash<QString, QString>& remoteToLocal) {
        QSet<QString> identities;
        QSet<QString> localGroups;
        for (const QString& local : remoteToLocal) {
            // Several remote ids can map to one local group; its members are read only once.
            if (localGroups.contains(local)) continue;
            localGroups.insert(local);
            for (const db::MediaGroupMember& m : db::order::groupMembersFor(c, local))
                identities.insert(local + u'|' + pairKey(m.contentId, m.playlistId));
        }
        std::vector<db::MediaGroupMembersCompanion> added;
        for (const QJsonObject& row : in.state.groupMembers) {
            if (!exactlyTrue(row.value(u"playlist_matched"))) {
                ++out.skipped;
                continue;
            }
            // An unknown or dropped group gives an empty id here and is sorted out by the test for
            // empty fields below.
            const QString local = remoteToLocal.value(text(row, u"group_id"_s));
            const QString contentId = text(row, u"content_id"_s);
            const QString playlistId = text(row, u"playlist_id"_s);
            const std::optional<qint64> addedAt = strictNumber(row, u"added_at"_s);
            const std::optional<qint64> position = strictNumber(row, u"position"_s);
            if (local.isEmpty() || contentId.isEmpty() || playlistId.isEmpty()) continue;
            if (in.userRemoved.contains(SyncSignal::memberKey(local, contentId, playlistId))) continue;
            const QString identity = local + u'|' + pairKey(contentId, playlistId);
            if (identities.contains(identity)) continue;
            // Covers repeats within the pull as well as members already stored.
            identities.insert(identity);
            added.push_back(db::MediaGroupMembersCompanion::insert(
                local, contentId, playlistId, addedAt.value_or(in.nowMs), exactlyTrue(row.value(u"is_adult")),
                position.value_or(0), optionalColumn(row, u"title"_s), optionalColumn(row, u"image_url"_s),
                optionalColumn(row, u"year"_s), optionalColumn(row, u"container_ext"_s),
                optionalColumn(row, u"category_id"_s)));
        }
        c.upsertAll<db::MediaGroupMembersTable>(added);
        out.membersAdded = static_cast<int>(added.size());
        inserted(static_cast<int>(added.size()));
        // Read again after the insert so that new members take part, and done even when none were
        // added. Custom orders follow later in orders(), so this sort does not overwrite them
        // within the same merge.
        for (const QString& local : localGroups) {
            auto list = db::order::groupMembersFor(c, local);
            if (list.size() < 2) continue;
            std::stable_sort(list.begin(), list.end(),
                             [](const db::MediaGroupMember& a, const db::MediaGroupMember& b) {
                                 if (a.addedAt != b.addedAt) return a.addedAt < b.addedAt;
                                 // The key breaks ties between equal times, so the result does not
                                 // depend on the order the rows were read in.
                                 return pairKey(a.contentId, a.playlistId) < pairKey(b.contentId, b.playlistId);
                             });
            db::order::writeGroupMemberPositions(c, list, false);
        }
    }

    // One order applied to a database list; false: not applied (no watermark).
    bool applyDbOrder(const QString& scope, const QString& type, const QJsonObject& order,
                      const QList<QJsonObject>& entries) {
        // Named playlists come first and the others follow in their current order: with A, B, C, D
        // stored and entries C, X, A, the unknown X is ignored and the result is C, A, B, D.
        if (scope == u"playlists") {
            QStringList all;
            for (const db::Playlist& p : db::q::allPlaylists(c)) all.append(p.id);
            QStringList ids;
            QSet<QString> seen;
            for (const QJsonObject& e : entries) {
                const QString id = e.contains(u"playlist_id") ? text(e, u"playlist_id"_s) : text(e, u"content_id"_s);
                if (all.contains(id)) appendOnce(ids, seen, id);
            }
            // With no known playlist named, false keeps the watermark back, so the order can be
            // applied by a later pull.
            if (ids.isEmpty()) return false;
            for (const QString& id : all) appendOnce(ids, seen, id);
            db::q::writePlaylistPositions(c, ids);
            return true;
        }
        // Group ids differ between devices, so the entries name groups by their text, taken from
        // content_id or, without that key, from name.
        if (scope == u"groups") {
            const auto groups = db::q::mediaGroupsFor(c, out.profileId, type);
            QHash<QString, QString> byName;
            for (const db::MediaGroup& g : groups) {
                const QString name = g.name.trimmed().toLower();
                // The first of several groups with the same name takes the named place; the others
                // are appended with the unnamed ones.
                if (!byName.contains(name)) byName.insert(name, g.id);
            }
            QStringList ids;
            QSet<QString> seen;
            for (const QJsonObject& e : entries) {
                const QString name =
                    (e.contains(u"content_id") ? text(e, u"content_id"_s) : text(e, u"name"_s)).trimmed().toLower();
                // A name without a local group looks up as an empty id, which appendOnce() drops.
                appendOnce(ids, seen, byName.value(name));
            }
            if (ids.isEmpty()) return false;
            for (const db::MediaGroup& g : groups) appendOnce(ids, seen, g.id);
            db::q::writeMediaGroupPositions(c, ids);
            return true;
        }
        if (scope == u"items") {
            const QString playlistId = text(order, u"playlist_id"_s);
            const QString categoryId = text(order, u"category_id"_s);
            // The order belongs to one category of one playlist, so it cannot be stored when
            // either is missing.
            if (playlistId.isEmpty() || categoryId.isEmpty()) return false;
            QStringList ids;
            QSet<QString> seen;
            // These ids are not checked against stored channels; the list is passed on as the
            // entries give it.
            for (const QJsonObject& e : entries) appendOnce(ids, seen, text(e, u"content_id"_s));
            if (ids.isEmpty()) return false;
            db::q::writeChannelOrder(c, playlistId, catKindOf(type), categoryId, ids);
            return true;
        }
        if (scope == u"group") {
            const QString key = text(order, u"group_key"_s).trimmed().toLower();
            if (key.isEmpty()) return false;
            // Stays false when no group has this name, when the matching ones hold fewer than two
            // members, or when no entry names a member. The watermark is then held back and the
            // order gets another chance once members have arrived.
            bool rewritten = false;
            for (const db::MediaGroup& g : db::q::mediaGroupsFor(c, out.profileId, type)) {
                if (g.name.trimmed().toLower() != key) continue;
                auto current = db::order::groupMembersFor(c, g.id);
                if (current.size() < 2) continue;
                if (reorderByEntries(current, entries)) {
                    db::order::writeGroupMemberPositions(c, current, true);
                    rewritten = true;
                }
            }
            return rewritten;
        }
        if (scope == u"favourites") {
            auto current = db::q::favouritesFor(c, out.profileId, type);
            if (current.size() > 1 && reorderByEntries(current, entries)) {
                db::order::writeFavouritePositions(c, current, true);
                // Counted here because this scope returns true even when nothing moved, which the
                // caller could not tell apart.
                ++out.ordersApplied;
            }
            return true; // the watermark is stored whether or not anything matched
        }
        return false;
    }

    // The rows the entries name (content id + "|" + playlist id) first, once each, then the
    // others in their current order. False when no entry named a row.
    template <typename Row>
    static bool reorderByEntries(std::vector<Row>& rows, const QList<QJsonObject>& entries) {
        // Rows are copied rather than moved, because the second pass still reads the full list to
        // append what was not taken.
        std::vector<Row> front;
        QSet<QString> taken;
        for (const QJsonObject& e : entries) {
            const QString key = pairKey(text(e, u"content_id"_s), text(e, u"playlist_id"_s));
            if (taken.contains(key)) continue;
            const auto it = std::find_if(rows.begin(), rows.end(),
                                         [&](const Row& r) { return pairKey(r.contentId, r.playlistId) == key; });
            if (it == rows.end()) continue;
            taken.insert(key);
            front.push_back(*it);
        }
        // `rows` is still untouched here, so a caller that gets false keeps its list as it was.
        if (front.empty()) return false;
        for (const Row& r : rows)
            if (!taken.contains(pairKey(r.contentId, r.playlistId))) front.push_back(r);
        rows = std::move(front);
        return true;
    }

    // Goes through the remote orders, passing over those without a key, time or type and those no
    // newer than their watermark. Database lists are rearranged at once, while category and pin
    // orders are collected for the caller.
    void orders() {
        for (const QJsonObject& order : in.state.orders) {
            const QString key = text(order, u"key"_s);
            const qint64 updatedAt = strictNumber(order, u"updated_at"_s).value_or(0);
            const QString type = text(order, u"content_type"_s);
            const QJsonValue itemsValue = order.value(u"items");
            // A missing or null list counts as empty, but any other type throws out of the
            // transaction's callback. This is tested before the skips below, so even an order that
            // would be passed over stops the merge.
            if (!itemsValue.isUndefined() && !itemsValue.isNull() && !itemsValue.isArray())
                throw std::runtime_error("shared order: \"items\" is not a list");
            if (key.isEmpty() || updatedAt <= 0 || type.isEmpty()) continue;
            // An equal time counts as already applied: with a watermark of 500, an order stamped
            // 500 is skipped and one stamped 501 goes on.
            if (in.watermarks.value(key, 0) >= updatedAt) continue;
            QString scope = text(order, u"scope"_s);
            if (scope.isEmpty()) scope = u"favourites"_s;
            QList<QJsonObject> entries;
            for (const QJsonValue& e : itemsValue.toArray())
                if (e.isObject()) entries.append(e.toObject());
            // An order without usable entries is marked as seen and changes nothing. Pins are
            // exempt: an empty pin list is passed on as a pin order with no ids.
            if (entries.isEmpty() && scope != u"pins") {
                out.watermarks.insert(key, updatedAt);
                continue;
            }
            // No watermark is recorded for these; the key and time travel with the order instead,
            // since it has not been applied yet.
            if (scope == u"categories" || scope == u"pins") {
                PrefOrder pref;
                pref.kind = scope == u"pins" ? PrefOrder::Kind::pins : PrefOrder::Kind::categories;
                pref.key = key;
                pref.updatedAt = updatedAt;
                pref.catKind = catKindOf(type);
                QSet<QString> seen;
                for (const QJsonObject& e : entries) appendOnce(pref.ids, seen, text(e, u"content_id"_s));
                pref.entries = entries;
                // A categories order naming no category is not applied and waits for a later pull.
                if (pref.kind == PrefOrder::Kind::pins || !pref.ids.isEmpty()) out.prefOrders.append(pref);
                continue;
            }
            // Skipping the watermark is what leaves an order open for a later pull when its rows
            // are not there yet.
            if (!applyDbOrder(scope, type, order, entries)) continue;
            // "favourites" counts itself only when it rearranged something.
            if (scope != u"favourites") ++out.ordersApplied;
            out.watermarks.insert(key, updatedAt);
        }
    }
};

} // namespace

// Serves both as the list of favourites to read and as the filter for remote rows, so a type
// absent here is neither read nor merged.
const QStringList& favouriteTypes() {
    static const QStringList types{u"channel"_s, u"movie"_s, u"series"_s, u"watchlist_movie"_s, u"watchlist_series"_s};
    return types;
}

const QStringList& groupTypes() {
    static const QStringList types{u"channel"_s, u"movie"_s, u"series"_s};
    return types;
}

QString orderWatermarkKey(const QString& orderKey) {
    // Encoding leaves only ASCII characters, which makes the Latin-1 conversion lossless: "a|b"
    // becomes "order_applied_a%7Cb".
    return u"order_applied_"_s + QString::fromLatin1(QUrl::toPercentEncoding(orderKey));
}

// Moves favourites from playlist ids that have a canonical counterpart to that id. It has to run
// before remote favourites are compared, because the playlist id is part of their identity and a
// row under the old id would be added a second time.
int canonicalisePlaylists(db::Connection& c, const QString& profileId, const QHash<QString, QString>& canonical) {
    if (canonical.isEmpty()) return 0;
    int count = 0;
    for (const QString& type : favouriteTypes()) {
        for (const db::Favourite& f : db::q::favouritesFor(c, profileId, type)) {
            const QString target = canonical.value(f.playlistId);
            if (target.isEmpty() || target == f.playlistId) continue;
            // When the favourite already exists under the canonical id, the old row is removed, as
            // moving it would produce the same favourite twice. Both outcomes count as one
            // canonicalised row.
            if (db::q::isFavourite(c, profileId, type, f.contentId, target))
                db::q::removeFavourite(c, profileId, type, f.contentId, f.playlistId);
            else db::q::moveFavouritePlaylist(c, f.contentId, type, f.playlistId, profileId, target);
            ++count;
        }
    }
    if (count > 0) log::line(u"XSYNC", u"canonicalised — %1 row(s)"_s.arg(count));
    return count;
}

// Sorts each type's favourites by the time they were added, oldest first, with content and
// playlist id as the tie-break. Devices holding the same rows and times thus arrive at the same
// order.
void applySharedFavouriteOrder(db::Connection& c, const QString& profileId) {
    for (const QString& type : favouriteTypes()) {
        auto rows = db::q::favouritesFor(c, profileId, type);
        if (rows.size() < 2) continue;
        std::stable_sort(rows.begin(), rows.end(), [](const db::Favourite& a, const db::Favourite& b) {
            if (a.addedAt != b.addedAt) return a.addedAt < b.addedAt;
            return pairKey(a.contentId, a.playlistId) < pairKey(b.contentId, b.playlistId);
        });
        // Passes false where an explicit remote order passes true to the same function.
        db::order::writeFavouritePositions(c, rows, false);
    }
}

MergeResult mergeRemoteState(db::Connection& c, const MergeInput& input) {
    Merge merge{c, input, {}};
    c.transaction([&] {
        merge.out.profileId = db::q::getSettings(c).currentProfileId.value_or(u"default"_s);
        // value_or() above covers only an absent profile; an id that is present but empty needs
        // this second test.
        if (merge.out.profileId.isEmpty()) merge.out.profileId = u"default"_s;
        merge.out.canonicalised = canonicalisePlaylists(c, merge.out.profileId, input.state.canonicalPlaylistIds);
        merge.renamePlaylists();
        merge.favourites();
        // Groups go before members because the map is needed there, and orders come after both so
        // that they can also place rows added in this merge.
        const QHash<QString, QString> remoteToLocal = merge.groups();
        merge.members(remoteToLocal);
        merge.orders();
        applySharedFavouriteOrder(c, merge.out.profileId);
    });
    // Filters the hidden rows outside the transaction, since nothing is written for them here.
    for (const QJsonObject& row : input.state.hidden) {
        const QString key = SyncSignal::hiddenKey(text(row, u"content_type"_s), text(row, u"content_id"_s),
                                                  text(row, u"playlist_id"_s));
        if (!input.userRemoved.contains(key)) merge.out.hidden.append(row);
    }
    return merge.out;
}

} // namespace tarvo::sync
