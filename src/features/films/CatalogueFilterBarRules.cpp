/*
 * Works out the texts and numbers of the filter bar from plain arguments, with no state kept
 * between calls. The badge functions build on the two statistics readers: badgeCount falls through
 * to displayCount, badgePercent to countingPercent. An empty optional means there is nothing to
 * show, so callers turn it into an empty text instead of a zero.
 */
#include "features/films/CatalogueFilterBarRules.h"

#include "state/groups/MediaGroupCells.h"
#include "state/vod/CatalogueLists.h"

namespace tarvo::ui {

// The division rounds down: 1 of 300 categories gives 0 and so no percent, 299 of 300 gives 99.
std::optional<int> countingPercent(const std::optional<CatalogueStats>& stats) {
    if (!stats) return std::nullopt;
    const qint64 c = stats->categories.size();
    const qint64 k = stats->counted;
    if (c <= 0 || k <= 0 || k >= c) return std::nullopt;
    const qint64 p = k * 100 / c;
    if (p <= 0 || p >= 100) return std::nullopt;
    return static_cast<int>(p);
}

std::optional<qint64> displayCount(const std::optional<CatalogueStats>& stats,
                                   const std::optional<QString>& categoryId) {
    if (!stats) return std::nullopt;
    const qint64 n = categoryId ? stats->forId(*categoryId) : stats->total;
    if (n > 0) return n;
    return std::nullopt;
}

QString formatCatalogueCount(qint64 n) {
    const bool negative = n < 0;
    const QString digits = QString::number(negative ? -n : n);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: with seven digits, before
        // index 1 (six left) and index 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) out += u',';
        out += digits.at(i);
    }
    return negative ? u'-' + out : out;
}

std::optional<qint64> badgeCount(const BadgeInputs& in, qsizetype filteredCount) {
    // The query is tested first, so a search inside a media group still shows its matches, 0
    // included.
    if (!in.query.trimmed().isEmpty()) return filteredCount;
    if (in.selectedCategoryId && state::isGroupSel(*in.selectedCategoryId)) return std::nullopt;
    if (!in.stats && !in.selectedCategoryId) return in.scopeTotal;
    return displayCount(in.stats, in.selectedCategoryId);
}

std::optional<int> badgePercent(const BadgeInputs& in) {
    if (const auto p = countingPercent(in.stats)) return p;
    return in.scopeProgress;
}

QString categorySelectorLabel(const std::optional<QString>& selectedId, const QList<NamedChoice>& categories,
                              const QList<NamedChoice>& groups, bool showCinemaEntry, const QString& allLabel,
                              const QString& cinemaLabel) {
    if (!selectedId) return allLabel;
    // While the cinema entry is hidden its id goes through the ordinary lookup below, ending at
    // the "all" text if no name is found.
    if (*selectedId == state::kCinemaSelectionId && showCinemaEntry) return cinemaLabel;
    const bool group = state::isGroupSel(*selectedId);
    const QString id = group ? state::groupIdOf(*selectedId) : *selectedId;
    for (const NamedChoice& choice : group ? groups : categories)
        if (choice.id == id) return choice.name;
    return allLabel;
}

QList<SortMenuEntry> sortMenuEntries(CatalogSort current, bool reverse) {
    QList<SortMenuEntry> out;
    for (const CatalogSort s :
         {CatalogSort::recentlyAdded, CatalogSort::titleAZ, CatalogSort::year, CatalogSort::rating})
        out.push_back({s, QString::fromLatin1(catalogSortLabelKey(s)), s == current, s == current && reverse});
    return out;
}

} // namespace tarvo::ui
