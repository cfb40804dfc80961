/*
 * Picks the profile to start on and makes it the current one in the repository. The choice is a
 * pure function over a list; the coroutine feeds it the stored profiles and writes only when the
 * choice differs from the current profile.
 */
#include "MainProfile.h"

#include "data/repositories/ProfileRepository.h"

#include <algorithm>

namespace tarvo::app {

std::optional<db::Profile> mainProfileOf(std::vector<db::Profile> profiles) {
    if (profiles.empty()) return std::nullopt;
    // Oldest first, so the searches below stop at the oldest match; profiles created at the same
    // time keep their incoming order.
    std::stable_sort(profiles.begin(), profiles.end(),
                     [](const db::Profile& a, const db::Profile& b) { return a.createdAt < b.createdAt; });
    const auto seeded = std::find_if(profiles.begin(), profiles.end(),
                                     [](const db::Profile& p) { return p.id == QStringLiteral("default"); });
    if (seeded != profiles.end() && !seeded->isKid) return *seeded;
    const auto grownUp = std::find_if(profiles.begin(), profiles.end(), [](const db::Profile& p) { return !p.isKid; });
    if (grownUp != profiles.end()) return *grownUp;
    if (seeded != profiles.end()) return *seeded;
    return profiles.front();
}

QCoro::Task<std::optional<QString>> ensureMainProfileActive(ProfileRepository& profiles) {
    QCoro::Task<std::vector<db::Profile>> listing = profiles.list();
    const auto main = mainProfileOf(co_await std::move(listing));
    if (!main) co_return std::nullopt;
    QCoro::Task<std::optional<db::Profile>> reading = profiles.current();
    const auto current = co_await std::move(reading);
    // Already current: skipping the write lets callers read a returned id as a real change.
    if (current && current->id == main->id) co_return std::nullopt;
    QCoro::Task<> writing = profiles.setCurrent(main->id);
    co_await std::move(writing);
    co_return main->id;
}

} // namespace tarvo::app
