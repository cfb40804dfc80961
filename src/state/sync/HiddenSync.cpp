/*
 * Keeps the hidden lists and their hide times in the preferences, and converts between them and
 * the rows exchanged with other devices. Each list is a JSON array under its own key, with its
 * times in a second preference that `stampKeyFor` names, so code that changes a list has to update
 * the stamps too. Incoming hides go through `apply`, which groups rows by list key, unites them
 * with the stored ids and then stamps them. Incoming removals go through `unhide`, which shortens
 * the list and prunes its stamps. `collect` goes the other way and builds rows from lists and
 * stamps without writing.
 */
#include "state/sync/HiddenSync.h"

#include "core/utils/Log.h"
#include "data/api/TarvonetReaders.h"
#include "state/hidden/HiddenKeys.h"

#include <QJsonDocument>

#include <map>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// A missing or non-array value reads as an empty list. Non-strings are dropped and repeats
// collapse onto their first position, so ["a", "b", "a", 7] gives a, b; callers rely on this when
// they compare sizes.
QStringList storedIds(const Preferences& prefs, const QString& key) {
    QStringList out;
    const auto v = prefs.value(key);
    if (!v || !v->isArray()) return out;
    for (const QJsonValue& item : v->toArray())
        if (item.isString() && !out.contains(item.toString())) out.append(item.toString());
    return out;
}

// A missing, empty or unreadable value gives an empty map; null entries are skipped, and any
// other value that is not a number makes the whole map unreadable (it is rewritten on the next
// stamp rather than trusted in part).
QHash<QString, qint64> readStamps(const Preferences& prefs, const QString& stampKey) {
    QHash<QString, qint64> out;
    const auto v = prefs.value(stampKey);
    QJsonObject o;
    if (v && v->isObject()) {
        o = v->toObject();
    } else if (v && v->isString() && !v->toString().isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(v->toString().toUtf8());
        if (doc.isObject()) o = doc.object();
    }
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.value().isNull()) continue;
        // Returns a fresh empty map, so entries already collected in `out` are dropped as well.
        if (!it.value().isDouble()) return {};
        out.insert(it.key(), static_cast<qint64>(it.value().toDouble()));
    }
    return out;
}

void writeStamps(Preferences& prefs, const QString& stampKey, const QHash<QString, qint64>& stamps) {
    // Reached when pruning took the last id.
    if (stamps.isEmpty()) {
        prefs.remove(stampKey);
        return;
    }
    QJsonObject o;
    for (auto it = stamps.cbegin(); it != stamps.cend(); ++it) o.insert(it.key(), it.value());
    prefs.setValue(stampKey, o);
}

// Kinds with an empty `syncType` are passed over, so an empty wire type can't match one of them.
// The result is also the key of the type's bare list, which `unhide` relies on; empty means
// unknown type.
QString kindOfWireType(const QString& wireType) {
    for (const HiddenKind& kind : kHiddenKinds)
        if (!kind.syncType.isEmpty() && kind.syncType == wireType) return kind.baseKey;
    return {};
}

const QString kStampPrefix = u"hidden_at::"_s;

} // namespace

QString HiddenSync::stampKeyFor(const QString& listKey) { return kStampPrefix + listKey; }

bool HiddenSync::isHiddenKey(const QString& key) { return isSyncedHiddenKey(key); }

// Inserting comes before pruning, so an id in `ids` but absent from `keepOnly` ends without a
// stamp. An id already stamped gets the new time. No `keepOnly` leaves other stamps alone, while
// an empty set removes them all.
void HiddenSync::stamp(Preferences& prefs, const QString& listKey, const QStringList& ids,
                       const std::optional<QSet<QString>>& keepOnly, const QHash<QString, qint64>& times,
                       qint64 nowMs) {
    if (!isHiddenKey(listKey)) return;
    const QString stampKey = stampKeyFor(listKey);
    QHash<QString, qint64> stamps = readStamps(prefs, stampKey);
    for (const QString& id : ids) stamps.insert(id, times.contains(id) ? times.value(id) : nowMs);
    if (keepOnly) {
        for (auto it = stamps.begin(); it != stamps.end();) {
            // `erase` already returns the next position, so the iterator advances by hand only
            // when the entry stays.
            if (keepOnly->contains(it.key())) ++it;
            else it = stamps.erase(it);
        }
    }
    writeStamps(prefs, stampKey, stamps);
}

// Works in two phases: all rows are read and grouped first, and only then are preferences written.
// An exception from a bad row therefore leaves the lists and stamps as they were.
int HiddenSync::apply(Preferences& prefs, const QList<QJsonObject>& rows, qint64 nowMs,
                      const std::function<void()>& listChanged) {
    if (rows.isEmpty()) return 0;
    // Keys in first-seen order, each with its wanted ids in arrival order.
    std::vector<QString> keys;
    std::map<QString, QStringList> wanted;
    QHash<QString, QHash<QString, qint64>> times;
    int unmatched = 0;
    int unknownType = 0;
    for (const QJsonObject& row : rows) {
        const QString type = tarvonet::textOf(row.value(u"content_type"));
        const QString id = tarvonet::textOf(row.value(u"content_id"));
        const QString playlistId = tarvonet::textOf(row.value(u"playlist_id"));
        // Parsed ahead of the filters below, so a bad value throws even on a row that would have
        // been skipped.
        const std::optional<qint64> addedAt = tarvonet::strictNumber(row, u"added_at"_s);
        const QJsonValue matched = row.value(u"playlist_matched");
        // Only an explicit false rejects the row; an absent or non-boolean value lets it through.
        if (matched.isBool() && !matched.toBool()) {
            ++unmatched;
            continue;
        }
        if (id.isEmpty()) continue;
        const QString kind = kindOfWireType(type);
        if (kind.isEmpty()) {
            ++unknownType;
            continue;
        }
        const QString listKey = hiddenSetKey(kind, playlistId);
        // The test must precede `wanted[listKey]`, which creates the entry; the other way round,
        // the key would never reach `keys` and its ids would be ignored.
        if (!wanted.count(listKey)) keys.push_back(listKey);
        QStringList& ids = wanted[listKey];
        if (!ids.contains(id)) ids.append(id);
        // If an id comes twice for one list, the last positive time wins. Without a positive time
        // it gets no entry here, and `stamp` falls back to `nowMs`.
        if (addedAt && *addedAt > 0) times[listKey].insert(id, *addedAt);
    }
    int total = 0;
    QStringList perKey;
    for (const QString& listKey : keys) {
        const QStringList& ids = wanted[listKey];
        // Counts the distinct ids received for the list, not the newly hidden ones.
        perKey.append(listKey + u'=' + QString::number(ids.size()));
        QStringList united = storedIds(prefs, listKey);
        const qsizetype before = united.size();
        for (const QString& id : ids)
            if (!united.contains(id)) united.append(id);
        // Ids are only appended, so equal size means nothing new: no write, no stamp, no callback.
        // With a, b stored and b, c received, the list becomes a, b, c and adds 3 - 2 = 1 to the
        // total.
        if (united.size() == before) continue;
        prefs.setValue(listKey, QJsonArray::fromStringList(united));
        // Passes all received ids, so one that was hidden before is stamped again when its list
        // grows. Stamps of ids that were not received stay, as no `keepOnly` is given.
        stamp(prefs, listKey, ids, std::nullopt, times.value(listKey), nowMs);
        if (listChanged) listChanged();
        total += static_cast<int>(united.size() - before);
    }
    log::line(u"HIDDENSYNC", u"received=%1 newly=%2 unmatched=%3 unknownType=%4 keys=%5"_s.arg(rows.size())
                                 .arg(total)
                                 .arg(unmatched)
                                 .arg(unknownType)
                                 .arg(perKey.join(u' ')));
    return total;
}

QHash<QString, qint64> HiddenSync::stamps(const Preferences& prefs, const QString& listKey) {
    return readStamps(prefs, stampKeyFor(listKey));
}

QJsonArray HiddenSync::collect(const Preferences& prefs) {
    QJsonArray rows;
    for (const QString& key : prefs.keys()) {
        // Stamp maps, and keys ending in "::at", are no hidden lists (a playlist id of "at" would
        // read as one).
        if (key.startsWith(kStampPrefix) || key.endsWith(u"::at")) continue;
        // The id is left empty because only the list's type and playlist are needed here. A key
        // that yields no identity is some other preference and is skipped.
        const auto identity = hiddenEntryIdentity(QString(), key);
        if (!identity) continue;
        const QHash<QString, qint64> stamped = stamps(prefs, key);
        for (const QString& id : storedIds(prefs, key)) {
            if (id.isEmpty()) continue;
            QJsonObject row{{u"content_type"_s, identity->contentType},
                            {u"content_id"_s, id},
                            {u"playlist_id"_s, identity->playlistId}};
            // An id without a stamp is still sent, just without a time.
            if (const auto it = stamped.constFind(id); it != stamped.constEnd()) row.insert(u"added_at"_s, *it);
            rows.append(row);
        }
    }
    return rows;
}

bool HiddenSync::unhide(Preferences& prefs, const QString& wireType, const QString& contentId,
                        const QString& playlistId, const std::function<void()>& revisionBump) {
    if (contentId.isEmpty()) return false;
    const QString kind = kindOfWireType(wireType);
    if (kind.isEmpty()) return false;
    QStringList keys{hiddenSetKey(kind, playlistId)};
    // Avoids handling the same list twice should the playlist's key equal the bare one.
    if (!keys.contains(kind)) keys.append(kind);
    bool changed = false;
    for (const QString& listKey : keys) {
        QStringList ids = storedIds(prefs, listKey);
        // Nothing removed means this list and its stamps stay untouched.
        if (!ids.removeAll(contentId)) continue;
        prefs.setValue(listKey, QJsonArray::fromStringList(ids));
        // With no ids to stamp, this call only prunes to the ids still listed, so the time of 0 is
        // never stored.
        stamp(prefs, listKey, {}, QSet<QString>(ids.begin(), ids.end()), {}, 0);
        changed = true;
    }
    // Runs after both lists are written, so a reader woken by it sees the final state.
    if (changed && revisionBump) revisionBump();
    return changed;
}

QJsonObject HiddenSync::tombstone(const QString& id, const QString& listKey) {
    const auto entry = hiddenEntryIdentity(id, listKey);
    return QJsonObject{{u"content_type"_s, entry ? entry->contentType : QString()},
                       {u"content_id"_s, id},
                       {u"playlist_id"_s, entry ? entry->playlistId : QString()}};
}

} // namespace tarvo::state
