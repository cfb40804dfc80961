#pragma once

// "Because you watched": one row of the active playlist's films and series related to a title
// the profile watched recently there (the seed). Candidates come from the seed's franchise (our
// related-titles feed), other copies of it, titles sharing its themes (our title-themes feed,
// turned into titles by the TMDB title search) or, for a film without themes, its main genre,
// sequels in its category, titles whose genres overlap its own, and last filler from its
// category. One gate keeps watched, adult, hidden and unplayable items out and the best score
// per item; the picks are ranked by band, artwork, score and first acceptance, at most two
// copies of the seed's own franchise get in, and a row of fewer than 4 items is not shown.
// Adult content never shows here, whatever the profile may see. Rows are computed on demand
// and never stored.

#include "data/sources/TitleThemesService.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"
#include "state/vod/CatalogueSeams.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <tuple>

namespace tarvo::state {

inline constexpr int kBecauseMinItems = 4;
inline constexpr int kBecauseMaxItems = 20;
inline constexpr int kBecauseFranchiseCopies = 2;

// Which belt asks: `skip` selects the slot (0 the first belt, 1 the second), `nudge` rotates the
// seed, `moviesOnly` and `seriesOnly` restrict the seeds to one kind.
struct BecauseKey {
    bool moviesOnly{false};
    int nudge{0};
    bool seriesOnly{false};
    int skip{0};
    bool operator==(const BecauseKey&) const = default;
    bool operator<(const BecauseKey& o) const {
        return std::tie(moviesOnly, nudge, seriesOnly, skip) < std::tie(o.moviesOnly, o.nudge, o.seriesOnly, o.skip);
    }
};

struct BecauseRow {
    // As stored in the watch history.
    QString seedTitle;
    // 4 to 20 films and series of the active playlist, in display order.
    QList<CatalogueTitle> items;
};

// Where a candidate came from, strongest first.
enum class BecauseTier { franchise, sameTitle, sequel, theme, genreWide, genre, category };
[[nodiscard]] QString becauseTierName(BecauseTier tier);

// The franchise base of a title: its normalised key without a trailing year (the key itself
// when fewer than 4 characters would stay), without a leading "the" when longer than 6. Empty
// for a title without letters a to z or digits.
[[nodiscard]] QString becauseFranchiseBase(const QString& title);
// The genre words of a text without junk words ("null", "n/a", "unknown"…), in order.
[[nodiscard]] QStringList becauseRealGenres(const std::optional<QString>& genreText);
// 1 for broad genres ("drama", "action"), 3 for telling ones ("horror", "anime"), else 2.
[[nodiscard]] int becauseGenreWeight(const QString& genre);
// 2 for the ten generic themes, a genre word's weight for a theme that is one (also with "-"
// read as a space), else 4.
[[nodiscard]] int becauseThemeSpecificity(const QString& theme);
// At most two themes, the most specific first, list order among equals.
[[nodiscard]] QStringList becauseChooseThemes(const QStringList& themes);
// The single title-search term of a film seed without themes: its heaviest genre that is no
// adult word, written as the search knows it, when it weighs at least 2.
[[nodiscard]] std::optional<QString> becauseGenreTerm(const QStringList& seedGenres);
// 3 from score 80, 2 from 60, 1 from 30, else 0.
[[nodiscard]] int becauseBand(int score);

// skip + "|" + seriesOnly + "|" + moviesOnly, the flags written true or false.
[[nodiscard]] QString becauseSlotKey(bool moviesOnly, bool seriesOnly, int skip);

// Whether the item's category is hidden for its playlist (the active one when it names none):
// a film's among the hidden film categories, a series' among the hidden series categories.
[[nodiscard]] bool becauseCandidateHidden(const CatalogueTitle& item, const QString& activePlaylistId,
                                          const HiddenByPlaylist& hiddenSeries, const HiddenByPlaylist& hiddenVod);

// The client of the title-themes feed on the build's service address.
[[nodiscard]] std::shared_ptr<const TitleThemesService> makeTitleThemesService();
extern const Provider<std::shared_ptr<const TitleThemesService>> titleThemesServiceProvider;

// Raised by a belt (keyed by its slot key) to ask for another seed; kept for the whole run.
extern const Family<QString, StateProvider<int>> becauseSeedNudgeProvider;

QCoro::Task<std::optional<BecauseRow>> buildBecauseYouWatched(std::shared_ptr<Ref> ref, BecauseKey key);

// The row of one belt slot, or none when there is no row to show.
extern const Family<BecauseKey, FutureProvider<std::optional<BecauseRow>>> becauseYouWatchedAtProvider;

} // namespace tarvo::state
