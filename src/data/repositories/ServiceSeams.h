#pragma once

// What the per-profile repositories need from the maker's service side. The account service
// implements these; until it is wired in, a repository given none simply skips the step.

#include <QJsonArray>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tarvo {

// The queue of deletions that the next cross-device sync pass sends.
class PendingDeletionQueue {
public:
    virtual ~PendingDeletionQueue() = default;
    // Never fails (the queue logs and swallows its own errors).
    virtual void add(const QString& contentId, const QString& contentType, const QString& kind,
                     const QString& playlistId, const std::optional<QString>& groupKey = std::nullopt) = 0;
};

// Removal of items from the household's synchronised data.
class HouseholdSyncRemover {
public:
    virtual ~HouseholdSyncRemover() = default;
    // Number the service removed, or none when nothing could be sent. Never throws.
    virtual QCoro::Task<std::optional<int>> syncRemove(QString kind, QJsonArray items) = 0;
};

} // namespace tarvo
