#pragma once

// How fresh the catalogue is kept: the user's refresh choice, the refresh tick that list cells
// watch, the bridge that turns background revalidations into ticks, and which categories load first.

#include "core/DeviceFacts.h"
#include "state/cells/Cell.h"
#include "state/prefs/PrefHolders.h"

#include <QRegularExpression>

#include <optional>
#include <utility>
#include <vector>

namespace tarvo::state {

// Stored as its index in "catalog_refresh_interval".
enum class CatalogRefresh { Auto = 0, Daily = 1, Every2Days = 2, Weekly = 3 };

// How long cached catalogue lists stay fresh under the choice.
[[nodiscard]] qint64 listLifetimeSeconds(CatalogRefresh choice);

class CatalogRefreshNotifier : public Notifier {
    Q_OBJECT
public:
    explicit CatalogRefreshNotifier(Preferences& prefs);
    [[nodiscard]] CatalogRefresh state() const { return m_state; }
    void set(CatalogRefresh choice);

private:
    Preferences& m_prefs;
    CatalogRefresh m_state{CatalogRefresh::Daily};
};

extern const NotifierProvider<CatalogRefreshNotifier> catalogRefreshProvider;

// Bumped to make the live tab, the catalogue, Home and the search index fetch their lists again.
extern const StateProvider<int> catalogueRefreshTickProvider;

// Bumped whenever a background revalidation brought new data; the bridge also follows the
// content repositories' process-wide counter (ContentRepository::revalidated()) directly.
extern const StateProvider<int> contentRevalidatedProvider;

// Ticks from revalidation come at least this far apart, and never sooner than kMinWaitMs after
// the signal, so a burst of revalidations refetches the screens once.
inline constexpr qint64 kRevalidationSpacingMs = 60'000;
inline constexpr qint64 kRevalidationMinWaitMs = 2'000;

// The delay before the next tick, given the monotonic time of the last one (none before the first).
[[nodiscard]] qint64 revalidationWait(std::optional<qint64> lastBumpMs, qint64 nowMs);

// Listens to the content repositories' revalidation counter (and contentRevalidatedProvider) and
// bumps catalogueRefreshTickProvider, spaced out.
class RevalidationBridge : public QObject {
    Q_OBJECT
public:
    explicit RevalidationBridge(Container& container);
    ~RevalidationBridge() override;
    [[nodiscard]] bool scheduled() const { return m_timer != 0; }

private:
    void onRevalidated();

    Container& m_container;
    std::optional<qint64> m_lastBumpMs;
    quint64 m_timer{0};
};

// Has no value of its own: the app root keeps it alive for the run so the bridge listens.
extern const Provider<bool> catalogueRevalidationBridgeProvider;

// How many fresh categories (new, recently added, sports) load first: fewer on low-memory devices.
[[nodiscard]] int maxFreshCategories();

[[nodiscard]] const QRegularExpression& freshNamePattern();

// The fresh items first (at most maxFreshCategories(), in input order) and the rest second.
template <typename Item, typename NameOf>
std::pair<std::vector<Item>, std::vector<Item>> splitFreshCategories(const std::vector<Item>& items, NameOf nameOf,
                                                                     int limit = maxFreshCategories()) {
    std::pair<std::vector<Item>, std::vector<Item>> out;
    for (const auto& item : items) {
        if (static_cast<int>(out.first.size()) < limit && freshNamePattern().match(nameOf(item)).hasMatch())
            out.first.push_back(item);
        else out.second.push_back(item);
    }
    return out;
}

} // namespace tarvo::state
