/*
 * Builds the hero film list in stages: the newest films are cut to candidates with usable artwork,
 * reordered by probing their streams, cut again, and merged behind the films the user can resume.
 * buildHeroMovies drives the stages and fetches their inputs from provider cells. The artwork
 * check, the probe and the login lookup reach the stages as callbacks, so each can be exchanged at
 * its cell. The login lookup and the probing can take long, so the ref is checked for cancellation
 * after them, before the build goes on.
 */
#include "state/home/HeroFilms.h"

#include "core/utils/Clock.h"
#include "data/domain/StreamUrl.h"
#include "data/domain/TitleMatch.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"
#include "state/home/ContinueWatching.h"
#include "state/home/HomePools.h"
#include "state/playback/PlayerServices.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tarvo::state {

QCoro::Task<QList<Movie>> buildHeroNewestFilms(std::shared_ptr<Ref> ref) {
    auto loading = awaitData(ref, recentlyAddedProvider);
    QList<Movie> newest = co_await std::move(loading);
    co_return newest;
}

QCoro::Task<QList<HeroResumeEntry>> buildHeroResumeEntries(std::shared_ptr<Ref> ref) {
    auto loading = awaitData(ref, continueWatchingProvider);
    const QList<ContinueItem> items = co_await std::move(loading);
    QList<HeroResumeEntry> entries;
    entries.reserve(items.size());
    // A series entry stays in the list with no film instead of being dropped here;
    // resumableHeroFilms skips it later.
    for (const ContinueItem& item : items)
        entries.append(HeroResumeEntry{item.series ? std::nullopt : item.movie, item.watchedAt});
    co_return entries;
}

// The lambda holds its own copy of the repository handle, because it is called long after this
// function has returned. Watching the cell, not just reading it, ties the lookup to the repository
// it was made from.
HeroLoginLookup reachableLoginLookup(Ref& ref) {
    auto repository = ref.watch(playlistRepositoryProvider);
    return
        [repository](db::Playlist playlist) { return repository->resolveReachableXtreamConfig(std::move(playlist)); };
}

// The check itself may be an empty function, and then no address counts as dead; calling it
// untested would throw.
bool artworkUsable(const std::optional<QString>& address, const ArtworkDeadCheck& dead) {
    return address && !address->isEmpty() && !(dead && dead(*address));
}

bool filmHasArt(const Movie& film, const ArtworkDeadCheck& dead) {
    return artworkUsable(film.backdrop(), dead) || artworkUsable(film.poster(), dead);
}

bool isLatinScriptTitle(const QString& title) {
    // A double negation: the class matches a character that is a letter and is not Latin. "Ж"
    // matches, while "é", digits and punctuation do not.
    static const QRegularExpression nonLatinLetter(QStringLiteral("[^\\P{L}\\p{Latin}]"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
    // A title made of digits alone has no foreign letter and would pass the first pattern. Asking
    // for a letter in the normalised title keeps such titles out of the comparison by title.
    static const QRegularExpression latinLetter(QStringLiteral("[a-z]"));
    return !nonLatinLetter.match(title).hasMatch() && latinLetter.match(normaliseTitle(title)).hasMatch();
}

QList<Movie> heroCandidates(const QList<Movie>& newest, const ArtworkDeadCheck& dead) {
    QList<Movie> withArt;
    for (const Movie& film : newest) {
        // Tested before the artwork check, so a full list ends the scan and the remaining films
        // are never examined. The order of the incoming list is kept.
        if (withArt.size() == kHeroCandidates) break;
        if (filmHasArt(film, dead)) withArt.append(film);
    }
    if (!withArt.isEmpty()) return withArt;
    return newest.mid(0, kHeroCandidates);
}

QCoro::Task<QList<Movie>> probeHeroCandidates(QList<Movie> candidates, HeroProbeAddress addressOf,
                                              HeroStreamProbe probe) {
    QList<Movie> playable;
    QList<Movie> doubtful;
    // Marks the candidates the loop has looked at. A dead film is marked but joins neither list,
    // which is how it drops out, while an unmarked film is appended at the end.
    QList<bool> handled(candidates.size(), false);
    int probes = 0;
    const qint64 started = Clock::instance().monotonicMs();
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        // The limits are tested only between films, so a probe already under way can run past the
        // time budget.
        if (playable.size() >= kHeroEnoughAlive || probes >= kHeroMaxProbes ||
            Clock::instance().monotonicMs() - started > kHeroProbeBudgetMs)
            break;
        auto finding = addressOf(candidates[i]);
        const std::optional<QString> address = co_await std::move(finding);
        handled[i] = true;
        // Without an address there is nothing to probe. The film counts towards the answering ones
        // but not towards the probes, so five such films end the loop with no probe made.
        if (!address) {
            playable.append(candidates[i]);
            continue;
        }
        auto probing = probe(*address);
        const ProbeVerdict verdict = co_await std::move(probing);
        ++probes;
        if (verdict == ProbeVerdict::alive) playable.append(candidates[i]);
        else if (verdict == ProbeVerdict::unknown) doubtful.append(candidates[i]);
    }
    // With A dead, B unknown, C alive and D never reached, the result is C, B, D.
    QList<Movie> reordered = playable + doubtful;
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (!handled[i]) reordered.append(candidates[i]);
    // Of three candidates with two dead ones, a single film would be left, so all three come back
    // in their old order.
    if (reordered.size() >= 2) co_return reordered;
    co_return candidates;
}

QList<Movie> resumableHeroFilms(QList<HeroResumeEntry> entries, const ArtworkDeadCheck& dead) {
    // The sort is stable, so entries viewed at the same time keep the order of the
    // continue-watching list.
    std::stable_sort(entries.begin(), entries.end(), [](const HeroResumeEntry& a, const HeroResumeEntry& b) {
        return a.lastViewedMs > b.lastViewedMs;
    });
    QList<Movie> taken;
    for (const HeroResumeEntry& entry : entries) {
        if (taken.size() == kHeroResumeFilms) break;
        if (!entry.film) continue;
        const Movie& film = *entry.film;
        // An empty backdrop text is a backdrop that failed, not a missing one: no poster instead.
        const bool usable = film.backdrop() ? artworkUsable(film.backdrop(), dead) : artworkUsable(film.poster(), dead);
        if (usable) taken.append(film);
    }
    return taken;
}

namespace {
// Stream ids are only compared together with their playlist, so stream 42 of two playlists gives
// two keys. A film that names no playlist gets an empty first part, as in "|42".
QString heroCopyKey(const Movie& film) { return film.playlistId().value_or(QString()) + u'|' + film.streamId(); }
} // namespace

QList<Movie> heroFilmsWithResumesFirst(const QList<Movie>& resumable, const QList<Movie>& hero) {
    // Both sets are filled from the resumable films alone, so hero films are compared with those
    // and not with one another.
    QSet<QString> keys;
    QSet<QString> titles;
    for (const Movie& film : resumable) {
        keys.insert(heroCopyKey(film));
        // A title in another script is left out of the set, and such a film is matched by its copy
        // key only.
        if (isLatinScriptTitle(film.name())) titles.insert(normaliseTitle(film.name()));
    }
    QList<Movie> merged = resumable;
    for (const Movie& film : hero) {
        if (keys.contains(heroCopyKey(film))) continue;
        if (isLatinScriptTitle(film.name()) && titles.contains(normaliseTitle(film.name()))) continue;
        merged.append(film);
    }
    return merged;
}

QCoro::Task<std::optional<QString>> heroProbeUrl(std::shared_ptr<Ref> ref, Movie film) {
    if (film.streamUrl() && !film.streamUrl()->isEmpty()) co_return std::nullopt;
    const std::optional<db::Playlist> active = activePlaylistRow(ref->read(activePlaylistProvider));
    if (!active) co_return std::nullopt;
    // A film of another playlist is played with that playlist's login, so it is probed with it too.
    std::optional<db::Playlist> owner = active;
    const QString ownId = film.playlistId().value_or(QString()).trimmed();
    // A film that names no playlist, or names the active one, goes on with the active row and
    // needs no search.
    if (!ownId.isEmpty() && ownId != active->id) {
        owner.reset();
        if (const auto* rows = ref->read(playlistsProvider).value()) {
            for (const db::Playlist& row : *rows)
                if (row.id == ownId) owner = row;
        }
        // A playlist that is not in the loaded rows gives no address, and probeHeroCandidates then
        // treats the film as answering.
        if (!owner) co_return std::nullopt;
    }
    const HeroLoginLookup lookup = ref->read(heroLoginLookupProvider);
    auto resolving = lookup(*owner);
    const std::optional<XtreamConfig> login = co_await std::move(resolving);
    // The build may have been dropped during the login lookup; throwing unwinds the whole probing
    // loop instead of going on to the next film.
    if (ref->cancelled()) throw BuildCancelled();
    if (!login) co_return std::nullopt;
    const QString extension = film.containerExtension().value_or(QString()).trimmed();
    std::optional<QString> address = StreamUrlBuilder::vod(login->base, login->username, login->password,
                                                           film.streamId(),
                                                           extension.isEmpty() ? QStringLiteral("mp4") : extension);
    co_return address;
}

namespace {
QCoro::Task<QList<Movie>> withJumpBackIn(std::shared_ptr<Ref> ref, QList<Movie> films) {
    QList<HeroResumeEntry> entries;
    try {
        auto loading = awaitData(ref, heroResumeEntriesProvider);
        entries = co_await std::move(loading);
    } catch (const BuildCancelled&) {
        // Passed on so that a cancelled build ends here; any other standard exception merely costs
        // the hero its resumable films.
        throw;
    } catch (const std::exception&) {
        co_return films;
    }
    const QList<Movie> resumable = resumableHeroFilms(entries, ref->read(artworkDeadCheckProvider));
    if (resumable.isEmpty()) co_return films;
    co_return heroFilmsWithResumesFirst(resumable, films);
}
} // namespace

QCoro::Task<QList<Movie>> buildHeroMovies(std::shared_ptr<Ref> ref) {
    auto loading = awaitData(ref, heroNewestFilmsProvider);
    const QList<Movie> newest = co_await std::move(loading);
    // With no newest films the hero stays empty, even if there are films to resume.
    if (newest.isEmpty()) co_return QList<Movie>{};
    QList<Movie> candidates = heroCandidates(newest, ref->read(artworkDeadCheckProvider));
    // Nothing is probed while a stream plays: the probe would compete with it for the line.
    if (!ref->read(nowWatchingProvider)) {
        // The lambda holds the shared ref, which keeps it alive for as long as the probing task
        // can ask for addresses.
        HeroProbeAddress addressOf = [ref](Movie film) { return heroProbeUrl(ref, std::move(film)); };
        auto probing = probeHeroCandidates(candidates, std::move(addressOf), ref->read(heroStreamProbeProvider));
        candidates = co_await std::move(probing);
        if (ref->cancelled()) throw BuildCancelled();
    }
    // Cut before merging, so the resumable films take no places from the new ones: five new and
    // four resumable films make nine at most.
    auto merging = withJumpBackIn(ref, candidates.mid(0, kHeroFilms));
    QList<Movie> hero = co_await std::move(merging);
    co_return hero;
}

} // namespace tarvo::state

namespace tarvo::state {

const FutureProvider<QList<Movie>> heroNewestFilmsProvider{"heroNewestFilmsProvider", buildHeroNewestFilms};

const FutureProvider<QList<HeroResumeEntry>> heroResumeEntriesProvider{"heroResumeEntriesProvider",
                                                                       buildHeroResumeEntries};

// This check answers false for every address, so artwork is judged by being non-empty alone as
// long as the cell holds it.
const Provider<ArtworkDeadCheck> artworkDeadCheckProvider{
    "artworkDeadCheckProvider", [](Ref&) -> ArtworkDeadCheck { return [](const QString&) { return false; }; }};

const Provider<HeroStreamProbe> heroStreamProbeProvider{
    "heroStreamProbeProvider", [](Ref&) -> HeroStreamProbe { return [](QString a) { return probeStream(a); }; }};

const Provider<HeroLoginLookup> heroLoginLookupProvider{"heroLoginLookupProvider", reachableLoginLookup};

const FutureProvider<QList<Movie>> heroMoviesProvider{"heroMoviesProvider", buildHeroMovies};

} // namespace tarvo::state
