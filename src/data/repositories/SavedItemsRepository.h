#pragma once

// What the repositories of saved items (favourites, media groups) share: the store, the profile
// their rows belong to, the queue that tells the next sync pass what the user removed, and the
// sync mark that every user edit raises.

#include "data/database/AppDatabase.h"
#include "data/repositories/ProfileSource.h"
#include "data/repositories/ServiceSeams.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace tarvo {

class SavedItemsRepository {
public:
    // `deletions` may be null (nothing is queued then).
    SavedItemsRepository(db::AppDatabase& db, ProfileFn profile, PendingDeletionQueue* deletions = nullptr)
        : m_db(db), m_profile(std::move(profile)), m_deletions(deletions) {}

protected:
    // `given` when there is one, else the current profile.
    [[nodiscard]] QCoro::Task<QString> rowsProfile(std::optional<QString> given = std::nullopt) const {
        return givenOrCurrentProfile(m_profile, std::move(given));
    }
    // Queues a removal for the next sync pass, when there is a queue.
    void queueDeletion(const QString& contentId, const QString& contentType, const QString& kind,
                       const QString& playlistId, const std::optional<QString>& groupKey = std::nullopt) const {
        if (m_deletions) m_deletions->add(contentId, contentType, kind, playlistId, groupKey);
    }

    db::AppDatabase& m_db;

private:
    ProfileFn m_profile;
    PendingDeletionQueue* m_deletions{nullptr};
};

} // namespace tarvo
