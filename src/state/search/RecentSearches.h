#pragma once

// The texts the user searched for, per profile, newest first (at most 10), kept in the content
// cache under "recent_search_" + the profile id ("default" without a current profile).

#include "state/cells/Cell.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

namespace tarvo::state {

inline constexpr int kRecentSearchesKept = 10;

// The list after searching `text`: it first, then the older entries that differ from it other
// than by case, at most 10. Unchanged for a blank text.
[[nodiscard]] QStringList withRecentSearch(const QStringList& older, const QString& text);
// A stored payload read back: its text entries in order; empty when it is not a JSON array.
[[nodiscard]] QStringList recentSearchesOf(const QString& payload);

// Reads the database and the current profile at each call; holds nothing else.
class RecentSearchRepository {
public:
    explicit RecentSearchRepository(Container& container) : m_container(&container) {}

    // Storage errors are passed on.
    [[nodiscard]] QCoro::Task<> add(QString text);
    [[nodiscard]] QCoro::Task<QStringList> load();
    [[nodiscard]] QCoro::Task<> clear();

    [[nodiscard]] static QString keyFor(const QString& profileId);
    [[nodiscard]] QString profileId() const;

private:
    [[nodiscard]] QCoro::Task<QStringList> loadFrom(QString key);

    QPointer<Container> m_container;
};

extern const Provider<std::shared_ptr<RecentSearchRepository>> recentSearchRepositoryProvider;

// Bumped by the screen after every add and clear.
extern const StateProvider<int> recentSearchRevisionProvider;

QCoro::Task<QStringList> buildRecentSearches(std::shared_ptr<Ref> ref);
// The current profile's list, read again on every revision and profile change.
extern const FutureProvider<QStringList> recentSearchesProvider;

} // namespace tarvo::state
