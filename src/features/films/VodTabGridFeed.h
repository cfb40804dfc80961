#pragma once

// Feeds a tab's catalogue grid the list of what the tab shows (a category, a group or a search):
// the list sorted and turned into grid titles once, on a worker from kOnWorkerFrom titles, while
// the grid keeps what it shows; a list shown a moment ago, or the same list again, is not sorted
// again. It also tells which title a grid tile stands for.

#include "data/domain/CatalogSort.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "features/films/CatalogueGridState.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo::ui {

class VodTabGridFeed : public QObject {
    Q_OBJECT
public:
    // Lists from this many titles are sorted and prepared on a worker.
    static constexpr qsizetype kOnWorkerFrom = 5'000;
    // At most this many lists shown before the current one are kept, and of those no more titles
    // than kRecentTitles.
    static constexpr int kRecentLists = 2;
    static constexpr qsizetype kRecentTitles = 200'000;

    // What the grid's list is made of: the cell's list itself (shared with the cell, so the same
    // list is known again without comparing titles), the order, and the playlist that stamps
    // titles without one.
    struct Source {
        QList<Movie> movies;
        QList<Series> series;
        CatalogSort sort{CatalogSort::recentlyAdded};
        bool reverse{false};
        QString stamp;
        // What the list stands for (a search, a group or a category) and whether its cell was
        // loading; neither changes what the grid's list is.
        QString selection;
        bool loading{false};
        [[nodiscard]] bool sameList(const Source& other) const;
    };

    explicit VodTabGridFeed(CatalogueGridState& grid) : m_grid(grid) {}

    // The list the grid should show now.
    void update(Source wanted);
    // The title of the grid's tile `source` (its index in the grid's list), with the stamp's
    // playlist when it has none; none when no list is shown there.
    [[nodiscard]] std::optional<Movie> filmAt(int source) const;
    [[nodiscard]] std::optional<Series> seriesAt(int source) const;
    // How many lists were sorted and turned into grid titles.
    [[nodiscard]] int builds() const { return m_builds; }

private:
    struct Build {
        std::vector<qsizetype> order; // grid position -> position in the cell's list
        std::shared_ptr<const CatalogueGridList> list;
    };
    using BuildPtr = std::shared_ptr<const Build>;
    [[nodiscard]] static BuildPtr sortAndPrepare(const Source& source);
    void show(Source source, BuildPtr build);
    QCoro::Task<> buildOnWorker(Source source, quint64 generation);
    [[nodiscard]] std::optional<qsizetype> listIndex(int source) const;

    CatalogueGridState& m_grid;
    // The grid's list as shown, and the one being prepared on a worker.
    std::optional<Source> m_shown;
    std::optional<Source> m_pending;
    quint64 m_generation{0};
    BuildPtr m_build;
    // The lists shown last before the current one, newest first, so a switch back to one of
    // them sorts nothing.
    std::vector<std::pair<Source, BuildPtr>> m_recent;
    int m_builds{0};
};

} // namespace tarvo::ui
