/*
 * Stores removals as a queue of JSON objects in one preference until they are delivered. There is
 * no copy in memory: adding and clearing each read the whole queue, change it and write it back
 * through `store`. `peek` groups the queue by kind for sending, and `clearKinds` then drops the
 * delivered kinds. Failures in these three are caught, so callers see no exception from them.
 */
#include "state/sync/PendingDeletions.h"

#include "core/utils/Log.h"

#include <QJsonDocument>

#include <exception>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// Serves as the identity of a tombstone. QJsonObject keeps its keys sorted, so equal rows give
// equal text whatever order their fields were inserted in.
QByteArray tombstoneText(const QJsonObject& row) { return QJsonDocument(row).toJson(QJsonDocument::Compact); }

} // namespace

QList<QJsonObject> PendingDeletions::read(const Preferences& prefs) {
    QList<QJsonObject> out;
    const auto v = prefs.value(kPendingDeletionsKey);
    if (!v) return out;
    QJsonArray array;
    if (v->isArray()) {
        array = v->toArray();
    } else if (v->isString() && !v->toString().isEmpty()) {
        // Older stores kept the queue as JSON text.
        const QJsonDocument doc = QJsonDocument::fromJson(v->toString().toUtf8());
        if (!doc.isArray()) return out;
        array = doc.array();
    }
    // Entries that are not objects are skipped here, and so vanish from the preference at the next
    // `store`.
    for (const QJsonValue& item : array)
        if (item.isObject()) out.append(item.toObject());
    return out;
}

QJsonArray PendingDeletions::queued() const {
    QJsonArray out;
    if (!m_prefs) return out;
    for (const QJsonObject& row : read(*m_prefs)) out.append(row);
    return out;
}

// Uses `m_prefs` unchecked; callers must have tested it first, as `addAll` and `clearKinds` do.
void PendingDeletions::store(const QList<QJsonObject>& rows) {
    if (rows.isEmpty()) {
        m_prefs->remove(kPendingDeletionsKey);
        return;
    }
    QJsonArray array;
    for (const QJsonObject& row : rows) array.append(row);
    m_prefs->setValue(kPendingDeletionsKey, array);
}

void PendingDeletions::add(const QString& contentId, const QString& contentType, const QString& kind,
                           const QString& playlistId, const std::optional<QString>& groupKey) {
    addAll({Tombstone{contentId, contentType, kind, playlistId, groupKey}});
}

void PendingDeletions::addAll(const QList<Tombstone>& tombstones) {
    try {
        if (!m_prefs) return;
        QList<QJsonObject> rows = read(*m_prefs);
        QSet<QByteArray> texts;
        for (const QJsonObject& row : rows) texts.insert(tombstoneText(row));
        bool added = false;
        for (const Tombstone& t : tombstones) {
            if (t.contentId.isEmpty() || t.playlistId.isEmpty()) continue;
            QJsonObject row{{u"kind"_s, t.kind},
                            {u"content_type"_s, t.contentType},
                            {u"content_id"_s, t.contentId},
                            {u"playlist_id"_s, t.playlistId}};
            // An empty group key is left out like a missing one, so both forms count as the same
            // tombstone.
            if (t.groupKey && !t.groupKey->isEmpty()) row.insert(u"group_key"_s, *t.groupKey);
            const QByteArray text = tombstoneText(row);
            // Removing the queued twin before appending moves it to the end: adding A to A, B
            // gives B, A. That also makes it the last to be trimmed.
            if (texts.contains(text))
                rows.removeIf([&](const QJsonObject& queued) { return tombstoneText(queued) == text; });
            texts.insert(text);
            rows.append(row);
            added = true;
        }
        if (!added) return;
        // Trimmed once, after all additions: 498 queued plus 5 new ones make 503, so the first 3
        // go.
        if (rows.size() > kMaxQueued) rows.erase(rows.begin(), rows.begin() + (rows.size() - kMaxQueued));
        store(rows);
    } catch (const std::exception& e) {
        log::line(u"PENDINGDEL", u"not queued: "_s + QString::fromUtf8(e.what()));
    } catch (...) {
        log::line(u"PENDINGDEL", u"not queued: unknown error"_s);
    }
}

TombstoneSnapshot PendingDeletions::peek() const {
    TombstoneSnapshot out;
    if (!m_prefs) return out;
    try {
        // Takes each row by value, since its "kind" is removed below. Rows without a kind are left
        // out of the snapshot but stay queued.
        for (QJsonObject row : read(*m_prefs)) {
            const QString kind = row.value(u"kind").toString();
            if (kind.isEmpty()) continue;
            row.remove(u"kind");
            // A linear search over a vector keeps kinds in order of first appearance: rows of
            // kinds x, y, x give x with two rows, then y with one.
            auto it = std::find_if(out.begin(), out.end(), [&](const auto& entry) { return entry.first == kind; });
            if (it == out.end()) out.emplace_back(kind, QList<QJsonObject>{std::move(row)});
            else it->second.append(std::move(row));
        }
    } catch (...) {
        return {};
    }
    return out;
}

// Works by kind, not by row, so tombstones of these kinds queued after a `peek` go too.
// `CrossDeviceSync::kindsThatGrew` finds such kinds by comparing two snapshots.
void PendingDeletions::clearKinds(const QSet<QString>& kinds) {
    if (!m_prefs || kinds.isEmpty()) return;
    try {
        QList<QJsonObject> rows = read(*m_prefs);
        rows.removeIf([&](const QJsonObject& row) { return kinds.contains(row.value(u"kind").toString()); });
        store(rows);
    } catch (...) {
        log::caught(u"PendingDeletions.clearKinds");
    }
}

} // namespace tarvo::state
