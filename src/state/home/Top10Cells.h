#pragma once

// The home's "Top 10": our web service's trending film titles, kept only where the active
// playlist holds the title. Titles are matched to the home film and series lists by their
// "name|year" key, a few unmatched ones are looked up in the playlist's search index and
// catalogue, and with fewer than three matches the user's most-watched films stand in.

#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"
#include "state/hidden/HiddenContent.h"
#include "state/vod/CatalogueSeams.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tarvo::state {

inline constexpr int kTop10Cap = 30;
inline constexpr int kTop10LookedUp = 12;
inline constexpr int kTop10Enough = 3;
inline constexpr int kTop10IndexRows = 400;

// One trending entry: a film or a series of the playlist, never both.
class TrendingItem {
public:
    [[nodiscard]] static TrendingItem ofMovie(Movie film) { return TrendingItem(std::move(film)); }
    [[nodiscard]] static TrendingItem ofSeries(Series series) { return TrendingItem(std::move(series)); }

    [[nodiscard]] const Movie* movie() const { return std::get_if<Movie>(&m_title); }
    [[nodiscard]] const Series* series() const { return std::get_if<Series>(&m_title); }
    [[nodiscard]] const CatalogueTitle& title() const { return m_title; }

    // "S" + series id or "M" + stream id: one entry per title.
    [[nodiscard]] QString uid() const;
    // The series' cover or the film's poster, trimmed, is not empty.
    [[nodiscard]] bool hasArtwork() const;

private:
    explicit TrendingItem(CatalogueTitle title) : m_title(std::move(title)) {}
    CatalogueTitle m_title;
};

// The catalogue's title look-up by name (films, or series when `series`), from the index alone;
// the app's is the catalogue search cells, waited for without depending on them. Empty on failure.
using TrendingTitleSearch =
    std::function<QCoro::Task<QList<CatalogueTitle>>(std::shared_ptr<Ref> ref, QString query, bool series)>;
[[nodiscard]] QCoro::Task<QList<CatalogueTitle>> catalogueTitleSearch(std::shared_ptr<Ref> ref, QString query,
                                                                      bool series);
extern const Provider<TrendingTitleSearch> trendingTitleSearchProvider;

// The text an unmatched trending title is looked up by: its plain search title without its
// first bracketed year, blanks folded. Shorter than 3 characters: not looked up.
[[nodiscard]] QString trendingLookupQuery(const QString& title);

// One unmatched title looked up in the active playlist's search index (with the year when the
// title brackets one, then without), then in the catalogue; adult and hidden titles are passed by.
[[nodiscard]] QCoro::Task<std::optional<TrendingItem>> findTrendingInCatalogue(std::shared_ptr<Ref> ref, QString title,
                                                                               QString key,
                                                                               HiddenByPlaylist hiddenFilms,
                                                                               HiddenByPlaylist hiddenSeries);

QCoro::Task<QList<TrendingItem>> buildTop10(std::shared_ptr<Ref> ref);

// At most 30 entries for the active playlist, kept for the run; computed again (and the service
// asked again) when the active playlist, the hidden film or series categories or the home film
// or series lists change. Never fails.
extern const FutureProvider<QList<TrendingItem>> top10Provider;

} // namespace tarvo::state
