/*
 * Keeps each profile's recent search texts as one compact JSON array in the database cache and
 * offers them to the screens as a provider. The repository picks the cache key from the current
 * profile, reads the array through loadFrom(), and add() merges the new text in with
 * withRecentSearch() before writing the whole list back. Nothing is cached in memory, so
 * recentSearchesProvider has to be run again after a change. It is tied to the revision counter
 * and to the profile id for that.
 */
#include "state/search/RecentSearches.h"

#include "data/database/AppDatabase.h"
#include "state/app/AppCells.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <stdexcept>

namespace tarvo::state {

namespace {

// A hundred years of 365 days (100 × 31,536,000 s), so a stored list does not drop out because of
// its age.
constexpr std::chrono::seconds kRecentMaxAge{3'153'600'000LL};

// Throws both when the container is gone and when it has no database; load(), add() and clear()
// pass that error to their caller.
std::shared_ptr<db::AppDatabase> recentDatabase(const QPointer<Container>& container) {
    auto database = container ? container->read(appDatabaseProvider) : nullptr;
    if (!database) throw std::runtime_error("no database for the recent searches");
    return database;
}

QString recentPayload(const QStringList& list) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

} // namespace

// For example, " news " added to ["News", "Sport"] gives ["news", "Sport"]: the new spelling
// replaces the old one and moves to the front.
QStringList withRecentSearch(const QStringList& older, const QString& text) {
    const QString entry = text.trimmed();
    if (entry.isEmpty()) return older;
    const QString lower = entry.toLower();
    QStringList out{entry};
    for (const QString& old : older) {
        // Tested before each append, so with ten older entries and a new text the last, oldest one
        // falls off.
        if (out.size() >= kRecentSearchesKept) break;
        if (old.toLower() != lower) out.append(old);
    }
    return out;
}

QStringList recentSearchesOf(const QString& payload) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    QStringList out;
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return out;
    for (const QJsonValue& v : doc.array())
        if (v.isString()) out.append(v.toString());
    return out;
}

QString RecentSearchRepository::keyFor(const QString& profileId) {
    return QStringLiteral("recent_search_") + profileId;
}

QString RecentSearchRepository::profileId() const {
    if (m_container) {
        // A profile cell without a value yet, a null profile and an empty id end alike in the
        // "default" list.
        const auto* current = m_container->read(currentProfileProvider).value();
        if (current && *current && !(*current)->id.isEmpty()) return (*current)->id;
    }
    return QStringLiteral("default");
}

QCoro::Task<QStringList> RecentSearchRepository::load() {
    auto loading = loadFrom(keyFor(profileId()));
    co_return co_await std::move(loading);
}

QCoro::Task<QStringList> RecentSearchRepository::loadFrom(QString key) {
    const auto database = recentDatabase(m_container);
    auto reading = database->getCache(key, kRecentMaxAge);
    const std::optional<QString> payload = co_await std::move(reading);
    QStringList out = payload ? recentSearchesOf(*payload) : QStringList{};
    co_return out;
}

QCoro::Task<> RecentSearchRepository::add(QString text) {
    if (text.trimmed().isEmpty()) co_return;
    // Fixed before the first wait, so a profile switch during the load cannot store one profile's
    // list under another's key.
    const QString key = keyFor(profileId());
    auto loading = loadFrom(key);
    // If this load throws, nothing is written and the stored list stays as it was.
    const QStringList older = co_await std::move(loading);
    const auto database = recentDatabase(m_container);
    auto storing = database->putCache(key, recentPayload(withRecentSearch(older, text)));
    co_await std::move(storing);
}

QCoro::Task<> RecentSearchRepository::clear() {
    const auto database = recentDatabase(m_container);
    // The entry is overwritten, not deleted; "[]" reads back as an empty list.
    auto storing = database->putCache(keyFor(profileId()), QStringLiteral("[]"));
    co_await std::move(storing);
}

// load() takes the profile from the container, which does not tie this provider to it. The two
// calls at the top do that, and their results are dropped on purpose.
QCoro::Task<QStringList> buildRecentSearches(std::shared_ptr<Ref> ref) {
    (void)ref->watch(recentSearchRevisionProvider);
    (void)ref->select(currentProfileProvider, [](const auto& current) {
        const auto* p = current.value();
        return p && *p ? (*p)->id : QString();
    });
    const auto repository = ref->watch(recentSearchRepositoryProvider);
    auto loading = repository->load();
    QStringList out = co_await std::move(loading);
    co_return out;
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<std::shared_ptr<RecentSearchRepository>> recentSearchRepositoryProvider{
    "recentSearchRepositoryProvider",
    [](Ref& ref) { return std::make_shared<RecentSearchRepository>(ref.container()); }};

const StateProvider<int> recentSearchRevisionProvider{"recentSearchRevisionProvider", [](Ref&) { return 0; }};

const FutureProvider<QStringList> recentSearchesProvider{"recentSearchesProvider", buildRecentSearches};

} // namespace tarvo::state
