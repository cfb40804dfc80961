/*
 * Pure functions that turn a series, its list item and the show information into what the page
 * displays. guardSeries() comes first, and the other functions work on the series it returns. The
 * season functions choose a season and give its episodes, from which the span and the sort texts
 * follow. The text functions share one pattern: the provider's own value is used when it is not
 * blank, and the show information fills the gap.
 */
#include "features/detail/SeriesDetailRules.h"

#include "core/Artwork.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/TextUtils.h"
#include "data/domain/EpisodeNaming.h"
#include "data/domain/TitleMatch.h"
#include "features/detail/MovieDetailRules.h"
#include "state/vod/NextEpisode.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::detail {

namespace {

QString rulesTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// Makes a missing text and a blank one the same empty string, so callers need a single test.
QString seriesTrimmed(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

} // namespace

Series guardSeries(const Series& loaded, const Series& listed) {
    const QString listedName = listed.name().trimmed();
    // The year is searched along with the name, so a quality mark that ended up in either one
    // counts.
    const bool highRes = looksHighRes(listed.name() + u" "_s + listed.year().value_or(QString()));
    // Trimming serves the blank and "unknown" tests only; the comparison with the record and the
    // name that is kept use the list's text as it stands.
    const bool keepName = !listedName.isEmpty() && listedName.compare(u"unknown"_s, Qt::CaseInsensitive) != 0 &&
                          listed.name() != loaded.name();
    Series::Data d = loaded.data();
    if (!highRes && !keepName) {
        if (!d.categoryId) d.categoryId = listed.categoryId();
        return Series(std::move(d));
    }
    if (keepName) d.name = listed.name();
    if (!d.tmdbId) d.tmdbId = listed.tmdbId();
    // With the list's category at 40 and the record's at 12, a high-resolution copy gets 40 and
    // any other series 12. Either way the second one steps in when the first is missing.
    d.categoryId = highRes ? (listed.categoryId() ? listed.categoryId() : loaded.categoryId())
                           : (loaded.categoryId() ? loaded.categoryId() : listed.categoryId());
    if (!d.playlistId) d.playlistId = listed.playlistId();
    return Series(std::move(d));
}

std::optional<qint64> defaultSeason(const Series& series) {
    const QList<qint64> seasons = series.seasons();
    if (seasons.isEmpty()) return std::nullopt;
    // Takes the first match in the order the series lists its seasons: 0, 1, 2 gives 1, while a
    // lone 0 falls through to the line below.
    for (const qint64 s : seasons)
        if (s > 0) return s;
    return seasons.first();
}

OpeningSeason openingSeason(const Series& series, const std::optional<QString>& resumeEpisodeId,
                            std::optional<qint64> resumeSeconds) {
    // A resume request counts only if its episode's season is among those listed, otherwise the
    // page would open on a season that cannot be selected.
    if (const auto resume = state::resumeOverride(series, resumeEpisodeId, resumeSeconds);
        resume && series.seasons().contains(resume->episode.season()))
        return {resume->episode.season(), true};
    return {defaultSeason(series), false};
}

QList<Episode> seasonEpisodes(const Series& series, std::optional<qint64> season, bool descending) {
    if (!season) return {};
    // value() gives an empty list for an unknown season, and the result is a copy, so reversing it
    // leaves the series' own order untouched.
    QList<Episode> out = series.episodes().value(*season);
    if (descending) std::reverse(out.begin(), out.end());
    return out;
}

EpisodeSpan episodeSpan(const QList<Episode>& episodes) {
    std::optional<qint64> low;
    std::optional<qint64> high;
    for (const Episode& e : episodes) {
        // Episodes without a number are skipped: 3, none and 10 give 3 to 10.
        if (!e.episodeNum()) continue;
        low = low ? std::min(*low, *e.episodeNum()) : *e.episodeNum();
        high = high ? std::max(*high, *e.episodeNum()) : *e.episodeNum();
    }
    // low and high are always set together, so testing one is enough. Eight unnumbered episodes
    // give 1 to 8, and an empty list gives 1 to 0.
    if (!low) return {1, episodes.size()};
    return {*low, *high};
}

QString rangeText(const EpisodeSpan& span, bool descending) {
    const qint64 a = descending ? span.high : span.low;
    const qint64 b = descending ? span.low : span.high;
    // The translation decides where the two numbers go; it only has to contain {a} and {b}.
    return rulesTr(u"episode_range"_s).replace(u"{a}"_s, QString::number(a)).replace(u"{b}"_s, QString::number(b));
}

QString sortLabel(const EpisodeSpan& span, bool descending, double screenWidth) {
    if (screenWidth >= 480) return rulesTr(u"sort"_s) + u": "_s + rangeText(span, descending);
    const qint64 a = descending ? span.high : span.low;
    const qint64 b = descending ? span.low : span.high;
    return QString::number(a) + u" - "_s + QString::number(b);
}

QString episodeCountText(qsizetype count) {
    if (count <= 0) return {};
    if (count == 1) return rulesTr(u"count_episode_one"_s);
    return rulesTr(u"count_episodes"_s).replace(u"{n}"_s, QString::number(count));
}

QString episodeCode(const Episode& episode) {
    // The season is left out too, because a season without an episode number would not single out
    // the row.
    if (!episode.episodeNum()) return rulesTr(u"episode"_s);
    return rulesTr(u"season_abbr"_s) + QString::number(episode.season()) + u" "_s + rulesTr(u"episode_abbr"_s) +
           QString::number(*episode.episodeNum());
}

EpisodeRowText episodeRowText(const Episode& episode, const std::optional<TvmazeEpisode>& info, const Series& series) {
    EpisodeRowText row;
    const std::optional<QString> lookupTitle = info ? std::optional<QString>(info->title) : std::nullopt;
    const auto title = episodeRowTitle(episode.episodeNum(), episode.title(), lookupTitle, episode.season(),
                                       series.name());
    row.title = title ? displayTitle(title) : QString();
    // Covers both no title at all and one that displayTitle() reduces to nothing.
    if (row.title.isEmpty()) row.title = rulesTr(u"episode"_s);
    row.code = episodeCode(episode);

    // The episode's own length is in seconds and wins from 1 s on. The show information gives
    // minutes, so 45 becomes 2,700 before formatting.
    if (episode.durationSecs().value_or(0) >= 1) row.facts.append(DurationFormatter::compact(episode.durationSecs()));
    else if (info && info->runtime > 0) row.facts.append(DurationFormatter::compact(info->runtime * 60));
    if (info && !info->airedYear().isEmpty()) row.facts.append(info->airedYear());

    row.image = seriesTrimmed(episode.stillImage());
    if (row.image.isEmpty() && info) row.image = info->image.trimmed();
    // Last in line after the episode's still and the show information's image, so a row has no
    // picture only when the series has no cover either.
    if (row.image.isEmpty()) row.image = series.cover().value_or(QString());

    row.plot = seriesTrimmed(episode.plot());
    if (row.plot.isEmpty() && info) row.plot = info->plot.trimmed();
    return row;
}

QStringList seriesGenres(const Series& series, const TvmazeShow& show) {
    const QStringList own = splitGenres(series.genre());
    return own.isEmpty() ? show.genres.mid(0, 4) : own;
}

QStringList seriesFacts(const Series& series, const TvmazeShow& show, bool wide) {
    QStringList facts;
    const QString year = seriesTrimmed(series.year());
    if (!year.isEmpty()) facts.append(year);
    else if (!show.premieredYear().isEmpty()) facts.append(show.premieredYear());
    if (const qsizetype n = series.seasons().size(); n > 0)
        facts.append(QString::number(n) + u" "_s + rulesTr(n == 1 ? u"season_singular"_s : u"season_plural"_s));
    auto rating = ratingFact(series.rating());
    // ratingFact() gives none for 0 as well as for a missing rating, so an unrated series takes
    // the show's rating.
    if (!rating) rating = ratingFact(show.rating);
    if (rating) facts.append(*rating);
    if (!show.network.isEmpty()) facts.append(show.network);
    if (wide) facts.append(seriesGenres(series, show).mid(0, 2));
    return facts;
}

QString seriesPlot(const Series& series, const TvmazeShow& show) {
    const QString own = seriesTrimmed(series.plot());
    return own.isEmpty() ? show.plot : own;
}

QString seriesCast(const Series& series, const TvmazeShow& show) {
    // Text that is not blank after trimming proves the optional is set, which makes the
    // dereference valid. The cast is returned untrimmed.
    if (!seriesTrimmed(series.cast()).isEmpty()) return *series.cast();
    QStringList names;
    for (const TvmazeCastMember& member : show.cast) {
        if (names.size() == 6) break;
        names.append(member.name);
    }
    return names.join(u", "_s);
}

bool hasEpisodes(const Series& series) {
    const auto& seasons = series.episodes();
    // A season can be listed with no episodes in it, so counting seasons would not be enough.
    return std::any_of(seasons.cbegin(), seasons.cend(), [](const QList<Episode>& s) { return !s.isEmpty(); });
}

} // namespace tarvo::features::detail
