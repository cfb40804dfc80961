#pragma once

// Multi-select of the Movies and Series tabs' continue-watching and recently-watched lists: select
// mode, the picked entries (by their selection key) and the busy state of a bulk action, with what
// each bulk action writes for a picked entry, and the writes themselves. The tab wires it to its
// cells and views.

#include "data/repositories/FavouritesRepository.h"
#include "data/repositories/HistoryRemoval.h"
#include "state/cells/Cell.h"
#include "state/vod/VodTabSeams.h"

#include <QCoroTask>
#include <QPointer>

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace tarvo::ui {

class VodTabSelection {
public:
    explicit VodTabSelection(bool series = false) : m_series(series) {}

    void setSeries(bool on) { m_series = on; }
    [[nodiscard]] bool active() const { return m_active; }
    [[nodiscard]] int count() const { return int(m_picks.size()); }
    [[nodiscard]] const QSet<QString>& picks() const { return m_picks; }
    [[nodiscard]] bool busy() const { return m_busy; }

    // The multi-select key of an entry.
    [[nodiscard]] QString keyOf(const state::VodContinueEntry& entry) const;
    [[nodiscard]] bool isPicked(const state::VodContinueEntry& entry) const { return m_picks.contains(keyOf(entry)); }

    // Select mode on, or off with the picks forgotten.
    void toggleMode();
    void exit();
    // Picks the entry, or unpicks it when it was picked.
    void toggle(const state::VodContinueEntry& entry);
    // The picked ones among `entries` (the list shown now), in its order.
    [[nodiscard]] QList<state::VodContinueEntry> picked(const QList<state::VodContinueEntry>& entries) const;

    // A bulk action starts; it ends with `finish`: after a success the picks are emptied and select
    // mode left, after a failure the picks stay so the user can try again.
    void begin() { m_busy = true; }
    void finish(bool failed);

    // The favourites row (of `contentType`) a picked entry adds; none for an entry without a playlist.
    [[nodiscard]] std::optional<FavouriteItem> favouriteOf(const state::VodContinueEntry& entry,
                                                           const QString& contentType) const;
    // The history row a picked entry removes (a series' row stands for all its episodes).
    [[nodiscard]] std::optional<HistoryRemoval> removalOf(const state::VodContinueEntry& entry) const;

private:
    bool m_series{false};
    bool m_active{false};
    bool m_busy{false};
    QSet<QString> m_picks;
};

// What a bulk action did: how many rows it wrote, and whether it stopped on a failure.
struct VodBulkOutcome {
    int count{0};
    bool failed{false};
};

// Adds the favourites rows one by one, stopping at the first failure; the marks of those written
// are read again. Those written before a failure stay.
QCoro::Task<VodBulkOutcome> addVodFavourites(QPointer<state::Container> container, std::vector<FavouriteItem> items,
                                             QString contentType);
// Removes the history rows of this profile and tells the household; the continue-watching lists
// load again, also after a failure (rows removed before it stay removed).
QCoro::Task<VodBulkOutcome> removeVodHistory(QPointer<state::Container> container, std::vector<HistoryRemoval> rows);

} // namespace tarvo::ui
