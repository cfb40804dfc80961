#pragma once

// What the discover views of the Movies and Series tabs share: the mood query of each tab, the
// mood chips and loading phrases, the poster-card rows of a mixed list of films and series, the
// column rule of the full-screen results grid, and opening a title or a whole list from a card.

#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"
#include "state/vod/CatalogueSeams.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvo::features::discover {

// The mood query of each tab; kept for the whole run, so a query survives leaving the tab.
extern const state::StateProvider<QString> moviesSmartSearchQueryProvider;
extern const state::StateProvider<QString> seriesSmartSearchQueryProvider;

struct MoodChip {
    QString emoji;
    // The key of the label, which the pill translates.
    QString label;
    // The query the chip sets.
    QString query;
};
// The eight chips in showing order.
[[nodiscard]] const QList<MoodChip>& moodChips();
// The keys of the phrases of the loading line, in turn (the loading line translates them).
[[nodiscard]] const QStringList& moodLoadingPhrases();

// A rating with one decimal (7.84 -> "7.8"); none when missing, not a number or not above 0.
[[nodiscard]] std::optional<QString> chipRating(std::optional<double> rating);

// "Because you watched " and the seed as titles are shown, in the interface language.
[[nodiscard]] QString becauseHeading(const QString& seedTitle);

// The full-screen results grid: 170 px per column, 3 to 8 columns, 16 px margins and 12 px gaps.
struct DiscoveryGridLayout {
    int columns{3};
    double cardWidth{0};
};
[[nodiscard]] DiscoveryGridLayout discoveryGridLayout(double screenWidth);

// One poster card of a film or series. Roles: "cardKey", "title", "poster", "year", "rating",
// "itemId", "isSeries".
struct MixedCardRow {
    QString cardKey; // "m" + stream id or "s" + series id
    QString title;
    QString poster;
    QString year;
    QString rating;
    QString itemId;
    bool isSeries{false};
    bool operator==(const MixedCardRow&) const = default;
    [[nodiscard]] const QString& key() const { return cardKey; }
    static std::vector<state::RowRole<MixedCardRow>> roles();
};
[[nodiscard]] std::vector<MixedCardRow> mixedCardRows(const QList<state::CatalogueTitle>& titles);

// Opens the title's page on the next turn: on top of the current page, or with `replace` in its
// place (the current page is closed first).
void openMixedResult(QPointer<state::Container> container, const state::CatalogueTitle& title, bool replace = false);

// Pushes the full-screen grid of a list under its title.
void openDiscoveryGrid(QPointer<state::Container> container, const QString& title,
                       const QList<state::CatalogueTitle>& items);

} // namespace tarvo::features::discover
