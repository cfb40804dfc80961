#pragma once

// The tombstones of what the user removed here, kept in the preferences until the service took
// them ("xdev_pending_deletions_v1": a JSON list of {kind, content_type, content_id, playlist_id,
// group_key}, oldest first, at most 500), so a removal made offline still reaches the other
// devices. The cross-device sync sends them kind by kind and clears only the kinds it delivered.

#include "core/Preferences.h"
#include "data/repositories/ServiceSeams.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tarvo::state {

inline const QString kPendingDeletionsKey = QStringLiteral("xdev_pending_deletions_v1");

// The queue read at one moment: each kind with its tombstones (without their "kind"), in queue
// order; kinds in the order of their first tombstone.
using TombstoneSnapshot = std::vector<std::pair<QString, QList<QJsonObject>>>;

class PendingDeletions final : public PendingDeletionQueue {
public:
    static constexpr int kMaxQueued = 500;

    struct Tombstone {
        QString contentId;
        QString contentType;
        QString kind;
        QString playlistId;
        std::optional<QString> groupKey;
    };

    explicit PendingDeletions(Preferences& prefs) : m_prefs(&prefs) {}

    // Nothing without a content id or a playlist id (the service could not match it). A repeat
    // of a queued tombstone moves to the end instead of doubling; past 500 the oldest go.
    void add(const QString& contentId, const QString& contentType, const QString& kind, const QString& playlistId,
             const std::optional<QString>& groupKey = std::nullopt) override;
    // The same for many, in order, with one write of the queue.
    void addAll(const QList<Tombstone>& tombstones);

    [[nodiscard]] TombstoneSnapshot peek() const;
    // Every tombstone of these kinds leaves the queue; the preference goes with the last one.
    void clearKinds(const QSet<QString>& kinds);

    // The stored queue's objects in order; anything unreadable reads as an empty queue.
    [[nodiscard]] static QList<QJsonObject> read(const Preferences& prefs);
    [[nodiscard]] QJsonArray queued() const;

private:
    void store(const QList<QJsonObject>& rows);

    QPointer<Preferences> m_prefs;
};

} // namespace tarvo::state
