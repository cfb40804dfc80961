#pragma once

// The hidden lists that travel between linked devices (live categories, channels, film and
// series categories, per playlist), with a companion preference of stamps per list that tells
// when each id was hidden. Operations over the preferences store; no state of their own.

#include "core/Preferences.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarvo::state {

class HiddenSync {
public:
    // "hidden_at::" + list key: a JSON object of id -> epoch ms, present only while non-empty.
    [[nodiscard]] static QString stampKeyFor(const QString& listKey);
    [[nodiscard]] static bool isHiddenKey(const QString& key);

    // Records hide times: each id gets times[id] when given, else `nowMs`; with keepOnly, stamps
    // of ids not in it go. Nothing for a key that is not a synced list.
    static void stamp(Preferences& prefs, const QString& listKey, const QStringList& ids,
                      const std::optional<QSet<QString>>& keepOnly, const QHash<QString, qint64>& times, qint64 nowMs);

    // Adds the ids other devices hid; the number newly hidden. `listChanged` is called once per
    // list that grew. An "added_at" that is not a number throws.
    static int apply(Preferences& prefs, const QList<QJsonObject>& rows, qint64 nowMs,
                     const std::function<void()>& listChanged);

    // One push row per hidden id of every synced list, in the store's key order: content_type,
    // content_id, playlist_id (empty for a bare list) and added_at when a stamp knows the id.
    // Reads only.
    [[nodiscard]] static QJsonArray collect(const Preferences& prefs);

    // The stamps of one list: id -> epoch ms.
    [[nodiscard]] static QHash<QString, qint64> stamps(const Preferences& prefs, const QString& listKey);

    // A removal from another device: the id leaves the playlist's list and the bare list of its
    // type, their stamps are pruned, and `revisionBump` runs once when anything changed. True
    // when it was hidden here.
    static bool unhide(Preferences& prefs, const QString& wireType, const QString& contentId, const QString& playlistId,
                       const std::function<void()>& revisionBump = {});

    // {content_type, content_id, playlist_id} of an id of the list stored under `listKey`; the
    // type and playlist are empty for a key that is not a synced list.
    [[nodiscard]] static QJsonObject tombstone(const QString& id, const QString& listKey);
};

} // namespace tarvo::state
