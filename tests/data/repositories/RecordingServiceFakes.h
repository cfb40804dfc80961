/*
 * Keeps each call to the deletion queue and the sync remover in a public vector, in call order, so
 * a test can compare what it was sent without a real service.
 */
#pragma once

// Recording stand-ins for the service side of the repositories.

#include "data/repositories/ServiceSeams.h"

#include <vector>

namespace tarvo::test {

class RecordingDeletionQueue final : public PendingDeletionQueue {
public:
    struct Entry {
        QString contentId, contentType, kind, playlistId;
        std::optional<QString> groupKey;
        // Compares all five fields, so a test can match a whole entry at once.
        bool operator==(const Entry&) const = default;
    };
    void add(const QString& contentId, const QString& contentType, const QString& kind, const QString& playlistId,
             const std::optional<QString>& groupKey) override {
        entries.push_back({contentId, contentType, kind, playlistId, groupKey});
    }
    std::vector<Entry> entries;
};

class RecordingSyncRemover final : public HouseholdSyncRemover {
public:
    struct Call {
        QString kind;
        QJsonArray items;
    };
    QCoro::Task<std::optional<int>> syncRemove(QString kind, QJsonArray items) override {
        calls.push_back({kind, items});
        // Reports every item as removed and never answers with the empty optional.
        co_return static_cast<int>(items.size());
    }
    std::vector<Call> calls;
};

} // namespace tarvo::test
