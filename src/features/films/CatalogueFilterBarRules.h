#pragma once

// The rules of the catalogue's filter bar: the count badge's number and percent, the number
// format they share with other screens, the category selector's label and the sort menu's
// entries. Pure functions: the grid state and the views call them.

#include "data/domain/CatalogSort.h"
#include "data/repositories/CatalogueStats.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvo::ui {

// An entry the category selector can name: a category or a media group.
struct NamedChoice {
    QString id;
    QString name;
    bool operator==(const NamedChoice&) const = default;
};

// How far the background counter got, in percent, only strictly between 0 and 100; none
// without statistics, without categories, before the first category or once all are counted.
[[nodiscard]] std::optional<int> countingPercent(const std::optional<CatalogueStats>& stats);

// The titles of a category (none: of the whole scope) when above 0; none otherwise.
[[nodiscard]] std::optional<qint64> displayCount(const std::optional<CatalogueStats>& stats,
                                                 const std::optional<QString>& categoryId);

// Decimal digits with "," before every group of three from the right (1234567 gives
// "1,234,567"); no locale rules.
[[nodiscard]] QString formatCatalogueCount(qint64 n);

// What the badge is handed, apart from the filtered list.
struct BadgeInputs {
    QString query;
    std::optional<QString> selectedCategoryId;
    std::optional<CatalogueStats> stats;
    std::optional<qint64> scopeTotal;
    std::optional<int> scopeProgress;
};

// The badge number: the matches of a search, nothing for a media group, the scope's total
// without statistics or category, else the statistics' count.
[[nodiscard]] std::optional<qint64> badgeCount(const BadgeInputs& in, qsizetype filteredCount);
// The badge percent: the counter's own progress, else the scope's.
[[nodiscard]] std::optional<int> badgePercent(const BadgeInputs& in);

// The category selector's text; the "all" text for no selection and for anything not found.
// `cinemaLabel` names the cinema selection, which counts only while `showCinemaEntry`.
[[nodiscard]] QString categorySelectorLabel(const std::optional<QString>& selectedId,
                                            const QList<NamedChoice>& categories, const QList<NamedChoice>& groups,
                                            bool showCinemaEntry, const QString& allLabel, const QString& cinemaLabel);

// One entry of the sort menu, in the orders' index order.
struct SortMenuEntry {
    CatalogSort sort{CatalogSort::recentlyAdded};
    QString labelKey;
    bool current{false};
    // Only for the current entry: the arrow points up.
    bool arrowUp{false};
    bool operator==(const SortMenuEntry&) const = default;
};
[[nodiscard]] QList<SortMenuEntry> sortMenuEntries(CatalogSort current, bool reverse);

} // namespace tarvo::ui
