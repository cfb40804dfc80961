/*
 * Turns the hints of a share into items from the receiver's own playlists. For each kind the
 * shared category is tried first; when that gives nothing, search texts derived from the title are
 * run one after another, and the results are picked by TMDB id, guide id, title or reference id.
 * The steps are templates over the kind, with ShareKind supplying what differs between channels,
 * films and series. resolveSharedItemLocally puts a time budget around it all by racing a detached
 * look-up against a timer on a shared state. The container is held weakly and tested again after
 * waits, because it can go away while a coroutine is suspended.
 */
#include "state/friends/ShareResolver.h"

#include "core/AsyncWait.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/AdultContent.h"
#include "data/domain/TitleMatch.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/cells/SettledValue.h"
#include "state/hidden/HiddenContent.h"
#include "state/hidden/HiddenKeys.h"
#include "state/search/CatalogueSearch.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::state {

namespace {

// A search may wait this long for its index; the whole resolution has its own budget anyway.
constexpr qint64 kResolverSearchBoundMs = kShareResolveBudgetMs;

// Matches a year from 1900 to 2099 and only inside parentheses, so a title such as "2012" keeps
// its number.
const QRegularExpression& shareYearInParentheses() {
    static const QRegularExpression re(u"\\((19|20)\\d{2}\\)"_s);
    return re;
}

// Two titles that differ only in their first bracketed year get the same key: "Dune (2021)" and
// "Dune (1984)" are equal here. The year gives way to a blank rather than to nothing, so
// "Heat(1995)HD" becomes "Heat HD" and its words don't run together before normalising.
QString shareYearlessKey(const QString& title) {
    QString t = title;
    const QRegularExpressionMatch m = shareYearInParentheses().match(t);
    if (m.hasMatch()) t.replace(m.capturedStart(), m.capturedLength(), u" "_s);
    return normaliseTitle(t);
}

// Keeps the order of insertion and the first spelling of a text. The order matters, since the
// callers search from the front and may stop early.
void shareAddQuery(QStringList& list, const QString& text) {
    if (text.isEmpty()) return;
    for (const QString& present : list)
        if (present.compare(text, Qt::CaseInsensitive) == 0) return;
    list.append(text);
}

// Per-kind accessors of the look-up steps.
template <class T>
struct ShareKind;

template <>
struct ShareKind<LiveChannel> {
    static QString name(const LiveChannel& c) { return c.name(); }
    static QString identity(const LiveChannel& c) { return c.streamId(); }
    static std::optional<QString> categoryId(const LiveChannel& c) { return c.categoryId(); }
    static std::optional<QString> playlistId(const LiveChannel& c) { return c.playlistId(); }
    static const QString& hiddenCategories() { return kHiddenLiveCategories; }
    // Switches on the second hidden list in shareHiddenOnMyLine; with false, that list stays
    // default-constructed.
    static constexpr bool hidesItems = true;
    // The repository is taken as a shared pointer by value, so the coroutine frame keeps it alive
    // while the list loads.
    static QCoro::Task<QList<LiveChannel>> ofCategory(std::shared_ptr<ContentRepository> repo, QString id) {
        auto loading = repo->liveStreams(ListOptions{.categoryId = id});
        QList<LiveChannel> out = co_await std::move(loading);
        co_return out;
    }
};

template <>
struct ShareKind<Movie> {
    static QString name(const Movie& m) { return m.name(); }
    static QString identity(const Movie& m) { return m.streamId(); }
    static std::optional<QString> categoryId(const Movie& m) { return m.categoryId(); }
    static std::optional<QString> playlistId(const Movie& m) { return m.playlistId(); }
    // Films and series have this accessor and search() below, and channels don't, so shareByTmdb
    // and shareTitleCandidates can't be instantiated for LiveChannel.
    static std::optional<qint64> tmdb(const Movie& m) { return m.tmdbId(); }
    static const QString& hiddenCategories() { return kHiddenVodCategories; }
    static constexpr bool hidesItems = false;
    static const Family<QString, FutureProvider<QList<Movie>>>& search() { return catalogMovieSearchProvider; }
    static QCoro::Task<QList<Movie>> ofCategory(std::shared_ptr<ContentRepository> repo, QString id) {
        auto loading = repo->vodStreams(ListOptions{.categoryId = id});
        QList<Movie> out = co_await std::move(loading);
        co_return out;
    }
};

template <>
struct ShareKind<Series> {
    static QString name(const Series& s) { return s.name(); }
    static QString identity(const Series& s) { return s.seriesId(); }
    static std::optional<QString> categoryId(const Series& s) { return s.categoryId(); }
    static std::optional<QString> playlistId(const Series& s) { return s.playlistId(); }
    static std::optional<qint64> tmdb(const Series& s) { return s.tmdbId(); }
    static const QString& hiddenCategories() { return kHiddenSeriesCategories; }
    static constexpr bool hidesItems = false;
    static const Family<QString, FutureProvider<QList<Series>>>& search() { return catalogSeriesSearchProvider; }
    static QCoro::Task<QList<Series>> ofCategory(std::shared_ptr<ContentRepository> repo, QString id) {
        auto loading = repo->series(ListOptions{.categoryId = id});
        QList<Series> out = co_await std::move(loading);
        co_return out;
    }
};

// What the receiver hid on their own line: a category of the kind's list and, for channels, a
// channel. A missing playlist id stands for the active playlist.
struct ShareHiddenOnMyLine {
    // Empty when no playlist is active.
    QString activeId;
    HiddenByPlaylist categories;
    HiddenByPlaylist items;
    [[nodiscard]] bool hides(const std::optional<QString>& playlistId, const QString& categoryId,
                             const QString& itemId) const {
        // An empty playlist id counts as a missing one. Either list alone is enough to hide the
        // item.
        const QString line = playlistId && !playlistId->isEmpty() ? *playlistId : activeId;
        return categories.hides(line, categoryId) || items.hides(line, itemId);
    }
};

// A list that can't be read counts as an empty one, so one failed read doesn't end the whole
// look-up.
HiddenByPlaylist shareHiddenListOf(Container& c, const QString& key) {
    try {
        return c.read(hiddenByPlaylistProvider, key);
    } catch (...) {
        log::caught(u"share resolver hidden list");
        return {};
    }
}

// Takes a snapshot: lists changed while a look-up is suspended aren't seen by it. The container
// must be alive, as it is passed by reference and read at once.
template <class T>
ShareHiddenOnMyLine shareHiddenOnMyLine(Container& c) {
    ShareHiddenOnMyLine h;
    h.activeId = activePlaylistId(c.read(activePlaylistProvider)).value_or(QString());
    h.categories = shareHiddenListOf(c, ShareKind<T>::hiddenCategories());
    if constexpr (ShareKind<T>::hidesItems) h.items = shareHiddenListOf(c, kHiddenChannels);
    return h;
}

// Tests the item against its own playlist where it names one. An item without a category is tested
// with an empty category id, which still leaves the item list to decide.
template <class T>
bool shareHiddenItem(const ShareHiddenOnMyLine& hidden, const T& item) {
    return hidden.hides(ShareKind<T>::playlistId(item), ShareKind<T>::categoryId(item).value_or(QString()),
                        ShareKind<T>::identity(item));
}

std::optional<QString> shareLanguageOf(const QString& title) { return languageTagOf(title); }

// The category-first match; every failure is none, so a broken category step only falls through
// to the search.
template <class T>
QCoro::Task<std::optional<T>> shareFromCategory(QPointer<Container> container, ShareLookup lookup) {
    try {
        // Without a category hint there is nothing to load, and none sends the caller on to the
        // search.
        if (!lookup.categoryId || !container) co_return std::nullopt;
        const ShareHiddenOnMyLine hidden = shareHiddenOnMyLine<T>(*container);
        // Tested before anything is loaded: a shared category the receiver hid isn't fetched at
        // all. Category ids in this step are taken to belong to the active playlist, hence no
        // playlist id.
        if (hidden.hides(std::nullopt, *lookup.categoryId, QString())) co_return std::nullopt;
        auto sourcing = settledValue(container, SettleBound{kResolverSearchBoundMs},
                                     contentRepoForActivePlaylistProvider);
        const std::optional<std::shared_ptr<ContentRepository>> repo = co_await std::move(sourcing);
        // Three cases end here: the provider gave no value, it gave a null repository, or the
        // container went away during the wait.
        if (!repo || !*repo || !container) co_return std::nullopt;
        auto loading = ShareKind<T>::ofCategory(*repo, *lookup.categoryId);
        const QList<T> items = co_await std::move(loading);
        if (!container) co_return std::nullopt;
        // Read after the list has loaded, so a change of the setting during the wait still counts.
        const bool adultHidden = container->read(adultVisibilityProvider) != AdultVisibility::visible;
        const AsyncValue<QSet<QString>>& adultIds = container->read(adultCategoryIdsProvider);
        // While the adult category ids have no data the set is empty, and the title test alone
        // filters.
        const QSet<QString> adult = adultIds.data.value_or(QSet<QString>{});
        QList<T> kept;
        for (const T& item : items) {
            // An item that names no category is taken to be in the one that was asked for.
            const QString category = ShareKind<T>::categoryId(item).value_or(*lookup.categoryId);
            if (hidden.hides(std::nullopt, category, ShareKind<T>::identity(item))) continue;
            if (adultHidden && (isAdultItemTitle(ShareKind<T>::name(item)) ||
                                adult.contains(ShareKind<T>::categoryId(item).value_or(QString()))))
                continue;
            kept.append(item);
        }
        // The reference id is tried before the title, but on the filtered list, so it can't bring
        // back a hidden item. It is accepted when the yearless titles agree, or when the shared
        // title leaves no key to compare.
        if (!lookup.referenceId.isEmpty()) {
            const QString wantedKey = shareYearlessKey(lookup.title);
            for (const T& item : kept) {
                if (ShareKind<T>::identity(item) != lookup.referenceId) continue;
                // The sender's id may name another title on this provider: then the title decides.
                if (wantedKey.isEmpty() || wantedKey == shareYearlessKey(ShareKind<T>::name(item))) co_return item;
                // The first item with this id settles the question; on a title mismatch the match
                // below goes over the whole list.
                break;
            }
        }
        const std::optional<QString> language = shareLanguageOf(lookup.title);
        std::optional<T> match = pickBestMatch(kept, ShareKind<T>::name, lookup.title, language);
        if (!match) co_return std::nullopt;
        const std::optional<QString> found = shareLanguageOf(ShareKind<T>::name(*match));
        // Two different language tags reject the match and leave it to the search to find a better
        // one. If either title has no tag, the match stands.
        if (language && found && *language != *found) co_return std::nullopt;
        co_return match;
    } catch (...) {
        log::caught(u"share resolver category");
        co_return std::nullopt;
    }
}

template <class T>
QCoro::Task<QList<T>> shareSearchOnce(QPointer<Container> container,
                                      const Family<QString, FutureProvider<QList<T>>>& family, QString text) {
    // Callers loop over several texts without testing the container themselves; once it is gone
    // their remaining rounds end here with empty results and no count.
    if (!container) co_return QList<T>{};
    container->read(shareSearchCountProvider); // built before it is bumped
    container->bump(shareSearchCountProvider);
    auto searching = settledValue(container, SettleBound{kResolverSearchBoundMs}, family, text);
    std::optional<QList<T>> found = co_await std::move(searching);
    // No settled value within the bound looks the same to the callers as a search without hits, so
    // they go on to the next text.
    co_return found.value_or(QList<T>{});
}

// A single item with the shared TMDB id is taken whatever its title. Among several the best title
// match wins, and if none matches, the first in pool order.
template <class T>
std::optional<T> shareByTmdb(const QList<T>& pool, const std::optional<qint64>& tmdb, const QString& title) {
    // This return is also needed for the comparison below: two empty optionals are equal, so
    // without it a share with no TMDB id would match the items that have none.
    if (!tmdb) return std::nullopt;
    QList<T> kept;
    for (const T& item : pool)
        if (ShareKind<T>::tmdb(item) == tmdb) kept.append(item);
    if (kept.isEmpty()) return std::nullopt;
    if (kept.size() == 1) return kept.first();
    if (auto best = pickBestMatch(kept, ShareKind<T>::name, title, shareLanguageOf(title))) return best;
    return kept.first();
}

// Here the title comes first and the reference id is the last resort, the reverse of the category
// step. An item found by its id is returned without comparing titles.
template <class T>
std::optional<T> sharePickFromPool(const QList<T>& pool, const QString& title, const QString& referenceId) {
    if (pool.isEmpty()) return std::nullopt;
    if (auto best = pickBestMatch(pool, ShareKind<T>::name, title, shareLanguageOf(title))) return best;
    if (!referenceId.isEmpty())
        for (const T& item : pool)
            if (ShareKind<T>::identity(item) == referenceId) return item;
    return std::nullopt;
}

// The search pool of films or series (first seen per id), searched text by text until it holds
// enough titles.
template <class T>
QCoro::Task<QList<T>> shareTitlePool(QPointer<Container> container, const QString& title) {
    // The title is a reference into the caller's frame, so the caller must await this task while
    // its own copy of the lookup is alive, as shareTitleCandidates does.
    QList<T> pool;
    QSet<QString> ids;
    for (const QString& text : shareQueries(title)) {
        auto searching = shareSearchOnce<T>(container, ShareKind<T>::search(), text);
        const QList<T> found = co_await std::move(searching);
        for (const T& item : found) {
            const QString id = ShareKind<T>::identity(item);
            if (ids.contains(id)) continue;
            ids.insert(id);
            pool.append(item);
        }
        // Tested after a whole result has been added, so the pool may exceed the limit: 10 titles
        // from the first text and 30 new ones from the second give 40, and then the search stops.
        if (pool.size() >= kShareTitleCandidates) break;
    }
    co_return pool;
}

// A category match ends the look-up with one item and no search. Otherwise the pool is asked by
// TMDB id first and then by title and reference id; the chosen item is at the front of the list,
// which callers rely on when they take the first.
template <class T>
QCoro::Task<QList<T>> shareTitleCandidates(QPointer<Container> container, ShareLookup lookup, bool withCopies) {
    auto fromShared = shareFromCategory<T>(container, lookup);
    const std::optional<T> inCategory = co_await std::move(fromShared);
    if (inCategory) co_return QList<T>{*inCategory};
    auto pooling = shareTitlePool<T>(container, lookup.title);
    const QList<T> pool = co_await std::move(pooling);
    std::optional<T> chosen = shareByTmdb(pool, lookup.tmdbId, lookup.title);
    if (!chosen) chosen = sharePickFromPool(pool, lookup.title, lookup.referenceId);
    if (!chosen) co_return QList<T>{};
    QList<T> out{*chosen};
    if (!withCopies) co_return out;
    // Copies are compared with the shared title, not with the chosen item's, which may differ when
    // the TMDB id decided. Years are ignored, so a remake of the same name counts as a copy too.
    const QString key = shareYearlessKey(lookup.title);
    for (const T& item : pool)
        if (ShareKind<T>::identity(item) != ShareKind<T>::identity(*chosen) &&
            shareYearlessKey(ShareKind<T>::name(item)) == key)
            out.append(item);
    co_return out;
}

QList<LiveChannel> shareVisibleChannels(const QList<LiveChannel>& found, const ShareHiddenOnMyLine& hidden) {
    QList<LiveChannel> out;
    for (const LiveChannel& c : found)
        if (!shareHiddenItem(hidden, c)) out.append(c);
    return out;
}

// A channel without a guide id is passed on with an empty one.
QList<ChannelMatch<LiveChannel>> shareChannelMatches(const QList<LiveChannel>& channels, const ShareLookup& lookup) {
    return matchChannels(
        channels, [](const LiveChannel& c) { return c.epgChannelId().value_or(QString()); },
        [](const LiveChannel& c) { return c.name(); }, lookup.title, lookup.epgId);
}

// Trimming here lets resolveSharedItemLocally treat a title of blanks as empty.
ShareLookup shareLookupOf(QString title, QString referenceId, const QVariantMap& extra) {
    return ShareLookup{title.trimmed(), std::move(referenceId), shareCategoryIdOf(extra), shareTmdbOf(extra),
                       shareEpgIdOf(extra)};
}

// Shared by the waiting coroutine, the timer and the detached look-up. Each holds a shared
// pointer, so a look-up that ends after the budget still writes into live memory. The flag tells
// the waiter which side set the event.
struct ShareRaceState {
    OneShot done;
    std::optional<LocalShareMatch> result;
    bool finished{false};
};

QCoro::Task<> shareResolveInto(std::shared_ptr<ShareRaceState> state, QPointer<Container> container, QString kind,
                               ShareLookup lookup) {
    try {
        if (kind == u"movie") {
            auto finding = shareMovieCandidates(container, lookup);
            const QList<Movie> films = co_await std::move(finding);
            if (!films.isEmpty()) state->result = films.first();
        } else if (kind == u"series") {
            auto finding = resolveSharedSeries(container, lookup);
            const std::optional<Series> series = co_await std::move(finding);
            // Any kind other than "movie" and "series" is looked up as a channel.
            if (series) state->result = *series;
        } else {
            auto finding = resolveSharedChannel(container, lookup);
            const std::optional<LiveChannel> channel = co_await std::move(finding);
            if (channel) state->result = *channel;
        }
    } catch (...) {
        log::caught(u"share resolver");
        // A failure still counts as finished with no result, so the waiter doesn't report it as
        // over budget.
        state->result.reset();
    }
    // Result and flag must be in place before the event is set, because the waiter reads both once
    // it resumes.
    state->finished = true;
    state->done.set();
}

} // namespace

std::optional<QString> shareCategoryIdOf(const QVariantMap& extra) {
    const QVariant v = extra.value(u"categoryId"_s);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    // An id stored as a number is accepted as well: 7 becomes "7".
    const QString text = v.toString();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<qint64> shareTmdbOf(const QVariantMap& extra) {
    const QVariant v = extra.value(u"tmdb"_s);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    qint64 n = 0;
    // Integers are read directly, without a detour through text or a floating value. Types other
    // than these and double go through their text, so " 603 " gives 603 while "603.5" fails to
    // parse.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        n = v.toLongLong(&ok);
    } else if (v.typeId() != QMetaType::Double) {
        n = v.toString().trimmed().toLongLong(&ok);
    } else {
        // A real number: only a whole one counts as an id.
        const double d = v.toDouble();
        ok = d == static_cast<double>(static_cast<qint64>(d));
        n = static_cast<qint64>(d);
    }
    if (!ok || n < 1) return std::nullopt;
    return n;
}

std::optional<QString> shareEpgIdOf(const QVariantMap& extra) {
    const QVariant v = extra.value(u"epgId"_s);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    const QString text = v.toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The most literal text comes first and the loosest last. For "EN - Dune (2021)" the list starts
// with that title, then "Dune (2021)", then the two plain forms as far as they differ from what is
// already there.
QStringList shareQueries(const QString& title) {
    // Two or three letters and a separator count as a tag even when they are part of the name:
    // "Ad-Vitam" gives "Vitam". The full title is still searched before it.
    static const QRegularExpression leadingTag(u"^\\s*[A-Za-z]{2,3}\\s*[-:|]\\s*"_s);
    static const QRegularExpression blanks(u"\\s+"_s);
    QStringList out;
    shareAddQuery(out, title);
    QString untagged = title;
    const QRegularExpressionMatch tag = leadingTag.match(untagged);
    if (tag.hasMatch()) untagged.remove(tag.capturedStart(), tag.capturedLength());
    shareAddQuery(out, untagged.trimmed());
    shareAddQuery(out, plainSearchTitle(title));
    QString yearless = title;
    const QRegularExpressionMatch year = shareYearInParentheses().match(yearless);
    if (year.hasMatch()) yearless.remove(year.capturedStart(), year.capturedLength());
    // Taking the year out of "Heat (1995) HD" leaves two blanks in a row. They are collapsed so
    // that spacing alone doesn't make a second query.
    shareAddQuery(out, plainSearchTitle(yearless).replace(blanks, u" "_s).trimmed());
    return out;
}

QStringList shareChannelQueries(const QString& title) {
    QStringList out = shareQueries(title);
    const ChannelNameKey key = channelNameKey(title);
    // With no words in the key there is no longest word to add.
    if (key.words.isEmpty()) return out;
    // The longest word; of equally long ones the first in the title.
    const QString lower = title.toLower();
    QString longest;
    qsizetype longestAt = -1;
    for (const QString& word : key.words) {
        // This is -1 when the key's word doesn't occur literally in the title.
        const qsizetype at = lower.indexOf(word);
        // With "sport" at 0 and "kanal" at 6, both of five letters, "sport" wins in whichever
        // order the key lists them. A word not found in the title never displaces one of equal
        // length.
        if (word.size() > longest.size() ||
            (word.size() == longest.size() && at >= 0 && (longestAt < 0 || at < longestAt))) {
            longest = word;
            longestAt = at;
        }
    }
    shareAddQuery(out, longest);
    return out;
}

bool shareNeedsConfirming(const QString& sharedTitle, const QString& foundTitle) {
    const std::optional<QString> a = languageTagOf(sharedTitle);
    const std::optional<QString> b = languageTagOf(foundTitle);
    return a && b && *a != *b;
}

QCoro::Task<QList<LiveChannel>> shareChannelCandidates(QPointer<Container> container, ShareLookup lookup) {
    QList<LiveChannel> out;
    QSet<QString> seen;
    // Needed before the hidden lists are read, which dereferences the container.
    if (!container) co_return out;
    const ShareHiddenOnMyLine hidden = shareHiddenOnMyLine<LiveChannel>(*container);
    // Every channel goes through here, whichever step found it, so hidden ones and repeats are
    // dropped in one place and the first find keeps its position. The captured locals live in the
    // coroutine frame and stay valid across the waits.
    const auto add = [&](const LiveChannel& c) {
        if (shareHiddenItem(hidden, c) || seen.contains(c.streamId())) return;
        seen.insert(c.streamId());
        out.append(c);
    };
    auto fromShared = shareFromCategory<LiveChannel>(container, lookup);
    const std::optional<LiveChannel> inCategory = co_await std::move(fromShared);
    // Unlike resolveSharedChannel, a category match doesn't end the look-up; it only takes the
    // first place among the candidates.
    if (inCategory) add(*inCategory);
    for (const QString& text : shareChannelQueries(lookup.title)) {
        auto searching = shareSearchOnce<LiveChannel>(container, catalogLiveSearchProvider, text);
        const QList<LiveChannel> found = co_await std::move(searching);
        for (const auto& match : shareChannelMatches(found, lookup)) add(match.item);
        if (!lookup.referenceId.isEmpty())
            for (const LiveChannel& c : found)
                if (c.streamId() == lookup.referenceId) add(c);
        // The limit is tested between searches, so one rich result can take the list beyond it.
        if (out.size() >= kShareChannelCandidates) break;
    }
    co_return out;
}

QCoro::Task<std::optional<LiveChannel>> resolveSharedChannel(QPointer<Container> container, ShareLookup lookup) {
    auto fromShared = shareFromCategory<LiveChannel>(container, lookup);
    std::optional<LiveChannel> inCategory = co_await std::move(fromShared);
    if (inCategory) co_return inCategory;
    // The container may have gone during the category step, and the next line dereferences it.
    if (!container) co_return std::nullopt;
    const ShareHiddenOnMyLine hidden = shareHiddenOnMyLine<LiveChannel>(*container);
    for (const QString& text : shareChannelQueries(lookup.title)) {
        auto searching = shareSearchOnce<LiveChannel>(container, catalogLiveSearchProvider, text);
        const QList<LiveChannel> results = co_await std::move(searching);
        // Hidden channels are removed before matching; otherwise a hidden one could take the first
        // place and keep a visible match from being returned.
        const QList<LiveChannel> found = shareVisibleChannels(results, hidden);
        const auto matches = shareChannelMatches(found, lookup);
        if (!matches.isEmpty()) co_return matches.first().item;
        // Tried for each text before the next one is searched, so an id hit on an early text wins
        // over a name match on a later one.
        if (!lookup.referenceId.isEmpty())
            for (const LiveChannel& c : found)
                if (c.streamId() == lookup.referenceId) co_return c;
    }
    co_return std::nullopt;
}

QCoro::Task<QList<Movie>> shareMovieCandidates(QPointer<Container> container, ShareLookup lookup) {
    auto finding = shareTitleCandidates<Movie>(std::move(container), std::move(lookup), true);
    QList<Movie> out = co_await std::move(finding);
    co_return out;
}

QCoro::Task<std::optional<Series>> resolveSharedSeries(QPointer<Container> container, ShareLookup lookup) {
    // No copies are asked for, since the first item alone is used.
    auto finding = shareTitleCandidates<Series>(std::move(container), std::move(lookup), false);
    const QList<Series> found = co_await std::move(finding);
    if (found.isEmpty()) co_return std::nullopt;
    co_return found.first();
}

QCoro::Task<std::optional<LocalShareMatch>> resolveSharedItemLocally(QPointer<Container> container, QString kind,
                                                                     QString title, QString referenceId,
                                                                     QVariantMap extra) {
    const ShareLookup lookup = shareLookupOf(std::move(title), std::move(referenceId), extra);
    // An empty title gives none even if the share has other hints.
    if (lookup.title.isEmpty() || !container) co_return std::nullopt;
    auto state = std::make_shared<ShareRaceState>();
    // The look-up runs on; past the budget its answer is no longer wanted.
    const Clock::TimerId timer = Clock::instance().callLater(kShareResolveBudgetMs, nullptr,
                                                             [state] { state->done.set(); });
    // Detached, because this coroutine must be able to return at the budget while the look-up is
    // still suspended. The look-up gets its own copies of all it needs.
    runDetached(shareResolveInto(state, container, std::move(kind), lookup), u"share resolver"_s);
    co_await state->done;
    // Drops the pending callback once the look-up has won; its capture would otherwise hold the
    // state until the budget ran out.
    Clock::instance().cancel(timer);
    // The event was set but the look-up hasn't ended, so it was the timer.
    if (!state->finished) {
        log::line(u"SHARE", {{u"resolve", u"over budget"_s}});
        co_return std::nullopt;
    }
    std::optional<LocalShareMatch> out = state->result;
    co_return out;
}

// Unpacks a stored share for the overload above; the same budget and the same cases of none apply.
QCoro::Task<std::optional<LocalShareMatch>> resolveSharedItemLocally(QPointer<Container> container, SharedItem item) {
    auto resolving = resolveSharedItemLocally(std::move(container), item.kind, item.title, item.referenceId,
                                              item.extras);
    std::optional<LocalShareMatch> out = co_await std::move(resolving);
    co_return out;
}

} // namespace tarvo::state

namespace tarvo::state {

// The extern declaration in the header gives this constant external linkage, which a const at
// namespace scope wouldn't have by itself.
const StateProvider<int> shareSearchCountProvider{"shareSearchCountProvider", [](Ref&) { return 0; }};

} // namespace tarvo::state
