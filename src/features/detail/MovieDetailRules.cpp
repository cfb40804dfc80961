/*
 * Rules behind a film's page, kept free of any page or network: merging two records of one film,
 * choosing the resume position, and building the play label, fact line and log line. Apart from
 * the log line, which remembers the films it has reported, results depend on the arguments alone.
 */
#include "features/detail/MovieDetailRules.h"

#include "core/utils/TextUtils.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace tarvo::features::detail {

namespace {

template <typename T>
std::optional<T> firstPresent(const std::optional<T>& a, const std::optional<T>& b) {
    return a ? a : b;
}

} // namespace

// Takes each field from `full` and fills gaps from `listed`, with exceptions for name, category
// and rating. An optional that is set but holds an empty string counts as present and is not
// replaced.
Movie mergeMovie(const Movie& full, const Movie& listed) {
    const Movie::Data f = full.data();
    const Movie::Data l = listed.data();
    Movie::Data m;
    m.streamId = f.streamId.isEmpty() ? l.streamId : f.streamId;
    const QString listedName = l.name.trimmed();
    // The listed name wins unless it is blank or "unknown" in any letter case. The trimmed copy
    // serves the test only; the name is kept as it was.
    m.name = !listedName.isEmpty() && listedName.compare(u"unknown"_s, Qt::CaseInsensitive) != 0 ? l.name : f.name;
    m.poster = firstPresent(f.poster, l.poster);
    m.year = firstPresent(f.year, l.year);
    m.containerExtension = firstPresent(f.containerExtension, l.containerExtension);
    m.added = firstPresent(f.added, l.added);
    m.plot = firstPresent(f.plot, l.plot);
    m.genre = firstPresent(f.genre, l.genre);
    m.director = firstPresent(f.director, l.director);
    m.cast = firstPresent(f.cast, l.cast);
    m.durationSecs = firstPresent(f.durationSecs, l.durationSecs);
    m.trailer = firstPresent(f.trailer, l.trailer);
    m.backdrop = firstPresent(f.backdrop, l.backdrop);
    m.playlistId = firstPresent(f.playlistId, l.playlistId);
    // A zero rating counts as a gap: 0 in `full` and 7.2 in `listed` give 7.2, while 0 and nothing
    // give 0.
    m.rating = f.rating.value_or(0) > 0 ? f.rating : (l.rating ? l.rating : f.rating);
    // The order is reversed here, so the category the film was listed under is kept.
    m.categoryId = firstPresent(l.categoryId, f.categoryId);
    m.subtitles = f.subtitles.isEmpty() ? l.subtitles : f.subtitles;
    // Without these the shared film has no TMDB id and play looks its address up again.
    m.tmdbId = firstPresent(f.tmdbId, l.tmdbId);
    m.streamUrl = firstPresent(f.streamUrl, l.streamUrl);
    return Movie(std::move(m));
}

PlayPosition playPosition(const std::optional<db::WatchHistoryData>& row, std::optional<qint64> carried) {
    PlayPosition p;
    const bool completed = row && row->completed;
    if (row && !completed) p.own = row->positionSeconds;
    // The carried position counts only when it is ahead of the stored one: with 600 stored, 900 is
    // carried over and 300 is dropped. A completed row blocks both, so the film starts afresh.
    if (!completed && carried && *carried > 0 && *carried > p.own.value_or(0)) p.carryTo = carried;
    return p;
}

QString playLabel(const PlayPosition& position, const QString& playText, const QString& resumeText) {
    if (!position.resumable()) return playText;
    // Relies on `shown()` holding a value whenever `resumable()` is true.
    return resumeText + u" · "_s + DurationFormatter::clock(*position.shown());
}

std::optional<QString> ratingFact(const std::optional<double>& rating) {
    // Written as a negated comparison so that NaN is turned away along with zero and negatives.
    if (!rating || !(*rating > 0)) return std::nullopt;
    return u"★ "_s + QString::number(*rating, 'f', 1);
}

QStringList splitGenres(const std::optional<QString>& genre) {
    QStringList out;
    if (!genre) return out;
    static const QRegularExpression separators(u"[,/|]"_s);
    // Blank pieces don't use up the limit of four: "Drama, /Crime|War" gives Drama, Crime and War.
    for (const QString& piece : genre->split(separators)) {
        const QString t = piece.trimmed();
        if (t.isEmpty()) continue;
        out.append(t);
        if (out.size() == 4) break;
    }
    return out;
}

QStringList movieFacts(const Movie& movie, bool wide) {
    QStringList facts;
    if (movie.year() && !movie.year()->trimmed().isEmpty()) facts.append(*movie.year());
    if (movie.durationSecs().value_or(0) > 0) facts.append(DurationFormatter::compact(movie.durationSecs()));
    if (const auto rating = ratingFact(movie.rating())) facts.append(*rating);
    if (wide) facts.append(splitGenres(movie.genre()).mid(0, 2));
    return facts;
}

// Gives a line the first time a playlist and stream id pair is seen in this process, and nothing
// after that, even if the plot has changed since.
std::optional<QString> plotLogLineOnce(const Movie& movie) {
    static QMutex mutex;
    static QSet<QString> seen;
    const QString playlist = movie.playlistId().value_or(QString()).isEmpty() ? u"?"_s : *movie.playlistId();
    {
        // Lookup and insert share one lock, so of two threads asking about the same film only one
        // gets the line. The text is built after the lock is released.
        QMutexLocker lock(&mutex);
        const QString key = playlist + u"|"_s + movie.streamId();
        if (seen.contains(key)) return std::nullopt;
        seen.insert(key);
    }
    const QString plot = movie.plot().value_or(QString()).trimmed();
    const QString category = movie.categoryId().value_or(QString()).isEmpty() ? u"?"_s : *movie.categoryId();
    return u"PLOTSEEN "_s + (plot.isEmpty() ? u"MISSING"_s : u"have"_s) + u" playlist="_s + playlist + u" cat="_s +
           category + u" len="_s + QString::number(plot.size());
}

} // namespace tarvo::features::detail
