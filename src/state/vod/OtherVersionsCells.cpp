/*
 * Turns one title into a ranked list of its sibling copies, and degrades to an empty list when
 * something it needs is missing. A look-up first collects what must be filtered out (hidden, adult
 * and high-resolution categories), then runs one index probe and passes each decoded row through a
 * single RowFilters object that also remembers the ids already taken. Only the rows kept are
 * ranked. The database, the index build and the device check are reached through cells and hooks,
 * and screens subscribe through a family keyed by the whole title description.
 */
#include "state/vod/OtherVersionsCells.h"

#include "core/Artwork.h"
#include "core/AsyncWait.h"
#include "core/DeviceFacts.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/domain/AdultContent.h"
#include "data/domain/TitleMatch.h"
#include "data/search/SearchIndexReadiness.h"
#include "data/search/SearchSummary.h"
#include "data/sources/XtreamTypes.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/hidden/HiddenContent.h"
#include "state/search/SearchIndexCells.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>

namespace tarvo::state {

namespace {

// Shared by every look-up of the run: the first probes are always logged, later ones when slow.
int g_loggedProbes = 0;

// A failing hidden set counts as nothing hidden. Watched: hiding or showing a category recomputes.
HiddenByPlaylist hiddenOrNone(Ref& ref, const QString& baseKey) {
    try {
        return ref.watch(hiddenByPlaylistProvider, baseKey);
    } catch (const BuildCancelled&) {
        // A cancelled build must not be mistaken for "nothing hidden", or the look-up would carry
        // on for a result nobody takes.
        throw;
    } catch (...) {
        log::caught(u"otherVersionsHidden");
        return {};
    }
}

// The high-resolution category ids at once when known, else within 10 s; a failure or time-out
// gives none on a low-memory device (which must hide them) and the empty set elsewhere.
QCoro::Task<std::optional<QSet<QString>>> highResIdsFor(std::shared_ptr<Ref> ref, bool lowRam) {
    if (const auto* known = ref->read(highResCategoryIdsProvider).value()) co_return *known;
    auto got = std::make_shared<std::optional<QSet<QString>>>();
    auto work = [ref, got]() -> QCoro::Task<> {
        auto waiting = awaitData(ref, highResCategoryIdsProvider);
        *got = co_await waiting;
    };
    bool inTime = false;
    try {
        auto racing = finishWithin(work, kVersionIdsLimitMs);
        inTime = co_await racing;
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"otherVersionsHighRes");
    }
    // *got tests whether an answer arrived, not whether it has entries: an empty set that came in
    // time is a valid answer and is returned as such.
    if (inTime && *got) co_return *got;
    // The empty optional makes otherVersionsOf give up. The empty set is enough elsewhere because
    // RowFilters consults these ids only when lowRam is set.
    std::optional<QSet<QString>> fallback;
    if (!lowRam) fallback.emplace();
    co_return fallback;
}

QString quotedTerm(const QString& term) { return u'"' + term + u'"'; }

// Slow probes raise the same counter as the first ones, so they use up part of the allowance of
// unconditional lines.
void logProbe(double tookMs, qsizetype rows, const QString& term, int kind) {
    if (tookMs >= kSlowProbeMs || g_loggedProbes <= kLoggedProbes) {
        ++g_loggedProbes;
        log::line(u"PROBECOST", QStringLiteral("sql=%1ms n=%2 rows=%3 term=%4 kind=%5")
                                    .arg(QString::number(tookMs, 'f', 1))
                                    .arg(g_loggedProbes)
                                    .arg(rows)
                                    .arg(quotedTerm(term))
                                    .arg(kind));
    }
    // A full 300 rows means the limit may have cut the answer, so copies beyond it would not be
    // seen.
    if (rows >= kVersionProbeRows)
        log::line(u"PROBECUT", QStringLiteral("rows=%1 term=%2 kind=%3").arg(rows).arg(quotedTerm(term)).arg(kind));
}

// The item of one index row, or none when the row does not decode.
std::optional<std::variant<Movie, Series>> itemOfRow(const QString& summary, bool series) {
    // Everything thrown while parsing or decoding stays in here, so one broken row costs only
    // itself and the loop goes on with the next.
    try {
        const JsonDocument doc = JsonDocument::parse(summary.toUtf8());
        if (!doc.isObject()) return std::nullopt;
        const json::JsonValue value(doc.root());
        if (series) return Series::fromJson(value);
        return Movie::fromStream(value);
    } catch (...) {
        return std::nullopt;
    }
}

const QString& versionIdOf(const Movie& film) { return film.streamId(); }
const QString& versionIdOf(const Series& series) { return series.seriesId(); }

// The state of one look-up's filtering. `seen` starts with the source title's own id, which keeps
// the title out of its own list, and grows as rows are accepted; the other sets stay fixed.
struct RowFilters {
    QSet<QString> seen;
    QList<KeyYear> sourceKeys;
    QSet<QString> adultIds;
    QSet<QString> highResIds;
    QSet<QString> hidden;
    bool lowRam{false};

    // Decides on one row without changing anything: the caller must add an accepted id to `seen`
    // itself, or a repeated row would be kept twice.
    [[nodiscard]] bool keeps(const QString& id, const QString& name, const std::optional<QString>& year,
                             const std::optional<QString>& categoryId) const {
        if (id.isEmpty() || seen.contains(id)) return false;
        // The probe matches only on a term, so it also brings other titles that contain it;
        // comparing the spellings is what confirms the same title.
        if (!isSameTitleVersion(versionSpellings(name, year), sourceKeys)) return false;
        // isAdultItemTitle covers a leading "[x]" / "(x)" and the XXX filing tags.
        if (isAdultItemTitle(name) || (categoryId && adultIds.contains(*categoryId))) return false;
        if (categoryId && !categoryId->isEmpty() && hidden.contains(*categoryId)) return false;
        // The name decides first. A name that says nothing about resolution is dropped inside a
        // high-resolution category but kept in another one; a name that is definitely not high
        // resolution is kept in both.
        if (lowRam) {
            if (looksHighRes(name)) return false;
            if (categoryId && highResIds.contains(*categoryId) && !looksDefinitelyNotHighRes(name)) return false;
        }
        return true;
    }
};

} // namespace

OtherVersionsHooks defaultOtherVersionsHooks() {
    OtherVersionsHooks hooks;
    hooks.query = [](std::shared_ptr<db::AppDatabase> database, QString playlistId, int kind, QString term,
                     int limit) -> QCoro::Task<QStringList> {
        // `database` is a by-value parameter, so the coroutine's frame holds the database open
        // until the rows are in.
        auto querying = database->searchIndexProbe(playlistId, kind, term, limit);
        QStringList rows = co_await std::move(querying);
        co_return rows;
    };
    hooks.ensureIndex = [](Container& container, const QString& playlistId) {
        ensureSearchIndexFor(container, playlistId);
    };
    hooks.lowRam = [] { return DeviceTier::isLowRam(); };
    return hooks;
}

QCoro::Task<QList<TitleVersion>> otherVersionsOf(std::shared_ptr<Ref> ref, OtherVersionsArgs args) {
    const QList<TitleVersion> none;
    const QString playlistId = args.playlistId.trimmed();
    if (playlistId.isEmpty()) co_return none;
    const QString term = versionProbeTerm(args.title);
    if (term.isEmpty()) co_return none;
    try {
        // Watched ahead of the exits below, so a look-up that ends early for want of a database or
        // index still recomputes when the hidden categories change.
        const HiddenByPlaylist hidden = hiddenOrNone(*ref,
                                                     args.series ? kHiddenSeriesCategories : kHiddenVodCategories);
        const std::shared_ptr<db::AppDatabase> database = ref->read(appDatabaseProvider);
        const OtherVersionsHooks hooks = ref->read(otherVersionsHooksProvider);
        if (!database) co_return none;

        auto checking = database->searchIndexHasRows(playlistId);
        const bool indexed = co_await std::move(checking);
        // The build may have been cancelled during a wait, so each resume in this function checks
        // that before going on.
        if (ref->cancelled()) co_return none;
        if (!indexed) {
            hooks.ensureIndex(ref->container(), playlistId);
            co_return none;
        }

        const bool lowRam = hooks.lowRam();
        auto adultWait = adultIdsWithin(ref, playlistId, kVersionIdsLimitMs);
        const PlaylistAdultIds adultIds = co_await std::move(adultWait);
        // Without the adult ids nothing can be screened by category, so the title gets no versions
        // rather than unscreened ones.
        if (ref->cancelled() || !adultIds) co_return none;
        auto highResWait = highResIdsFor(ref, lowRam);
        const std::optional<QSet<QString>> highResIds = co_await std::move(highResWait);
        if (ref->cancelled() || !highResIds) co_return none;

        RowFilters filters{{args.id},   versionSpellings(args.title, args.year), *adultIds,
                           *highResIds, hidden.forPlaylist(playlistId),          lowRam};
        if (filters.sourceKeys.isEmpty()) co_return none;
        const std::optional<QString> sourceTag = languageTagOf(args.title);
        // A year written in the title wins over the separate year field, which only fills the gap.
        std::optional<int> sourceYear = yearOfTitle(args.title);
        if (!sourceYear) sourceYear = yearNumberOf(args.year);
        const int kind = args.series ? search::kSeriesKind : search::kFilmKind;

        // The budget starts after the waits for ids but includes the query: a query of 2 s leaves
        // about 1 s of the 3 s for going through the rows.
        const qint64 started = Clock::instance().monotonicMs();
        QElapsedTimer sqlTime;
        sqlTime.start();
        auto querying = hooks.query(database, playlistId, kind, term, kVersionProbeRows);
        const QStringList rows = co_await std::move(querying);
        if (ref->cancelled()) co_return none;
        // Nanoseconds are turned into fractional milliseconds: 7,400,000 ns is logged as 7.4.
        logProbe(static_cast<double>(sqlTime.nsecsElapsed()) / 1e6, rows.size(), term, kind);

        QList<TitleVersion> versions;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (versions.size() >= kMaxVersions) break;
            // Pauses before rows 50, 100 and so on, at most six times for 300 rows, so a long list
            // does not hold the thread in one stretch.
            if ((i + 1) % kVersionYieldEvery == 0) {
                auto yielding = sleepFor(0);
                co_await yielding;
                if (ref->cancelled()) co_return none;
            }
            // Running out of time ends the loop but keeps the versions found so far.
            if (Clock::instance().monotonicMs() - started > kVersionBudgetMs) break;
            const auto item = itemOfRow(rows[i], args.series);
            if (!item) continue;
            const int order = static_cast<int>(versions.size());
            std::optional<TitleVersion> version;
            std::visit(
                [&](const auto& it) {
                    if (filters.keeps(versionIdOf(it), it.name(), it.year(), it.categoryId()))
                        version = titleVersionOf(it.withPlaylist(playlistId), order);
                },
                *item);
            if (!version) continue;
            // Uses the converted version's id, which has to equal the id that keeps() tests for
            // duplicates to be caught.
            filters.seen.insert(version->id);
            versions.append(std::move(*version));
        }

        // Also reached when rows were found but all were filtered out or the budget ran out; only
        // an index that was never complete is worth building again.
        if (versions.isEmpty()) {
            auto completing = search::searchIndexCompleteEver(*database, playlistId);
            const bool completeEver = co_await std::move(completing);
            if (!ref->cancelled() && !completeEver) hooks.ensureIndex(ref->container(), playlistId);
            co_return none;
        }
        // The limit of 25 was applied in row order, so ranking only rearranges the versions
        // already taken and does not choose among all matches.
        std::stable_sort(versions.begin(), versions.end(), [&](const TitleVersion& a, const TitleVersion& b) {
            return rankVersion(a, sourceTag, sourceYear) > rankVersion(b, sourceTag, sourceYear);
        });
        co_return versions;
    } catch (const BuildCancelled&) {
        throw;
    } catch (...) {
        log::caught(u"otherVersionsOf");
    }
    co_return none;
}

QList<TitleVersion> watchOtherVersions(Ref& ref, const QString& id, const std::optional<QString>& playlistId,
                                       bool series, const QString& name, const std::optional<QString>& year) {
    if (!playlistId || playlistId->isEmpty()) return {};
    // All five arguments form the key: callers with equal ones share a look-up, while another name
    // or year for the same id starts a separate one.
    const auto& versions = ref.watch(otherVersionsProvider, OtherVersionsArgs{id, *playlistId, series, name, year});
    const auto* value = versions.value();
    // A value can still be present while a recompute runs. It is held back, since it may list
    // versions from a category that was just hidden.
    if (!value || versions.isLoading()) return {};
    return *value;
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<OtherVersionsHooks> otherVersionsHooksProvider{"otherVersionsHooksProvider",
                                                              [](Ref&) { return defaultOtherVersionsHooks(); }};

const Family<OtherVersionsArgs, FutureProvider<QList<TitleVersion>>> otherVersionsProvider{
    "otherVersionsProvider", [](const OtherVersionsArgs& args) {
        return [args](std::shared_ptr<Ref> ref) { return otherVersionsOf(std::move(ref), args); };
    }};

} // namespace tarvo::state
