/*
 * Turns the favourites and group lists of channels, films and series into lookups of picture, name
 * and year, and produces the counts and titles shown with them. A SeenListKey picks the source
 * list: favourites when it names no group, else that group's members. "Not loaded yet" stays apart
 * from "empty" throughout, as none against an empty map or 0. A kind other than "movie" or
 * "series" is treated as channels.
 */
#include "state/favourites/ManageLists.h"

#include "core/i18n/LocaleController.h"
#include "data/domain/TitleMatch.h"
#include "state/groups/MediaGroupCells.h"
#include "state/live/LiveListSeams.h"
#include "state/vod/VodTabSeams.h"

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// The list's value, or the last one while it is computed again; none before the first.
template <typename V>
const auto* listOf(const V& value) {
    // The pointer aims into `value`, so it is good only as long as that object; the callers use it
    // at once.
    if (const auto* list = value.value()) return list;
    return value.data ? &*value.data : nullptr;
}

// The three overloads differ in which fields they read. Channels have no year to give, and a
// missing playlist id goes into the key as an empty string.
SeenMap seenOf(const QList<LiveChannel>& channels) {
    SeenMap out;
    out.reserve(channels.size());
    for (const LiveChannel& ch : channels)
        out.insert(hubKey(ch.playlistId().value_or(QString()), ch.streamId()), {ch.icon(), ch.name(), std::nullopt});
    return out;
}

SeenMap seenOf(const QList<Movie>& films) {
    SeenMap out;
    out.reserve(films.size());
    for (const Movie& m : films)
        out.insert(hubKey(m.playlistId().value_or(QString()), m.streamId()), {m.poster(), m.name(), m.year()});
    return out;
}

SeenMap seenOf(const QList<Series>& series) {
    SeenMap out;
    out.reserve(series.size());
    for (const Series& s : series)
        out.insert(hubKey(s.playlistId().value_or(QString()), s.seriesId()), {s.cover(), s.name(), s.year()});
    return out;
}

template <typename P>
std::optional<SeenMap> seenFrom(Ref& ref, const P& provider) {
    const auto* list = listOf(ref.watch(provider));
    if (!list) return std::nullopt;
    return seenOf(*list);
}

template <typename F>
std::optional<SeenMap> seenFrom(Ref& ref, const F& family, const QString& key) {
    const auto* list = listOf(ref.watch(family, key));
    if (!list) return std::nullopt;
    return seenOf(*list);
}

// With `groupMustExist` the kind's groups are consulted first: none while they are unknown, an
// empty map once they are known and lack the group. Only then are the members looked up, so a
// deleted group cannot show members from a list still held.
std::optional<SeenMap> buildSeen(Ref& ref, const SeenListKey& key) {
    if (key.groupId.isEmpty()) {
        if (key.kind == u"movie") return seenFrom(ref, favouriteMoviesProvider);
        if (key.kind == u"series") return seenFrom(ref, favouriteSeriesProvider);
        return seenFrom(ref, favouriteChannelsProvider);
    }
    if (key.groupMustExist) {
        const auto* groups = listOf(ref.watch(mediaGroupsProvider, key.kind));
        if (!groups) return std::nullopt;
        const bool exists = std::any_of(groups->begin(), groups->end(),
                                        [&](const db::MediaGroup& g) { return g.id == key.groupId; });
        if (!exists) return SeenMap{};
    }
    if (key.kind == u"movie") return seenFrom(ref, moviesInGroupProvider, key.groupId);
    if (key.kind == u"series") return seenFrom(ref, seriesInGroupProvider, key.groupId);
    return seenFrom(ref, channelsInGroupProvider, key.groupId);
}

// None means the list has never loaded; a loaded group without members gives 0.
template <typename F>
std::optional<int> countOf(Container& container, const F& family, const QString& groupId) {
    const auto* list = listOf(container.read(family, groupId));
    if (!list) return std::nullopt;
    return int(list->size());
}

} // namespace

const Family<SeenListKey, Provider<std::optional<SeenMap>>> seenListProvider{
    "seenListProvider",
    [](const SeenListKey& key) { return [key](Ref& ref) -> std::optional<SeenMap> { return buildSeen(ref, key); }; }};

std::optional<int> visibleGroupItemCount(Container& container, const QString& kind, const QString& groupId) {
    if (kind == u"movie") return countOf(container, moviesInGroupProvider, groupId);
    if (kind == u"series") return countOf(container, seriesInGroupProvider, groupId);
    return countOf(container, channelsInGroupProvider, groupId);
}

// Only exactly 1 takes the singular, so 0 gives "0 movies" and 5 gives "5 movies" in the fallback
// wording.
QString groupCountLabel(const QString& kind, int n) {
    const bool one = n == 1;
    QString key;
    QString fallback;
    if (kind == u"movie") {
        key = one ? u"count_movie_one"_s : u"count_movies"_s;
        fallback = one ? u"1 movie"_s : u"{n} movies"_s;
    } else if (kind == u"series") {
        key = one ? u"count_show_one"_s : u"count_shows"_s;
        fallback = one ? u"1 show"_s : u"{n} shows"_s;
    } else {
        key = one ? u"count_channel_one"_s : u"count_channels"_s;
        fallback = one ? u"1 channel"_s : u"{n} channels"_s;
    }
    QString text = i18n::trKey(key);
    // An empty text, or the key handed back, counts as having no translation. The number goes in
    // afterwards, so translated and fallback texts are filled alike.
    if (text.isEmpty() || text == key) text = fallback;
    return text.replace(u"{n}"_s, QString::number(n));
}

// Channel names pass through unchanged; only film and series titles go through displayTitle.
QString favouriteTitle(const QString& kind, const QString& title) {
    if (kind == u"movie" || kind == u"series") return displayTitle(title);
    return title;
}

} // namespace tarvo::state
