#pragma once

// The tombstones of what the user removed here, kept in the preferences until the service took
// them ("xdev_pending_deletions_v1": a JSON list of {kind, content_type, content_id, playlist_id,
// group_key}), so a removal made offline still reaches the other devices.

#include "core/Preferences.h"
#include "data/repositories/ServiceSeams.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QPointer>

#include <functional>
#include <optional>

namespace tarvo::state {

inline const QString kPendingDeletionsKey = QStringLiteral("xdev_pending_deletions_v1");

class PendingDeletions final : public PendingDeletionQueue {
public:
    // Sends one kind's items; the number removed, or none when it could not be delivered.
    using Sender = std::function<QCoro::Task<std::optional<qint64>>(QString kind, QJsonArray items)>;

    explicit PendingDeletions(Preferences& prefs) : m_prefs(&prefs) {}

    // A repeat of a queued tombstone is not queued twice.
    void add(const QString& contentId, const QString& contentType, const QString& kind, const QString& playlistId,
             const std::optional<QString>& groupKey = std::nullopt) override;

    [[nodiscard]] QJsonArray queued() const;

    // Sends the queue kind by kind; a kind delivered leaves the queue (tombstones added meanwhile
    // stay). True when the queue is empty afterwards or every kind was delivered.
    QCoro::Task<bool> flush(Sender send);

private:
    QPointer<Preferences> m_prefs;
};

} // namespace tarvo::state
