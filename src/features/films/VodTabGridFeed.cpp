/*
 * Turns a tab's films or series into the list its catalogue grid shows, and maps a tile back to
 * its title. An update compares the wanted source with the shown, pending and recent ones in that
 * order, and sorts it, here or on a worker, when none matches. Finished builds go through show,
 * which retires the previous list and hands the new one to the grid. The generation number ties a
 * worker's result to the request that started it, so an overtaken result is dropped.
 */
#include "features/films/VodTabGridFeed.h"

#include "core/utils/Detached.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

namespace {

// A title without a playlist belongs to the stamp's.
template <typename T>
T stampedTitle(const T& title, const QString& stamp) {
    if (!title.playlistId() || title.playlistId()->isEmpty()) return title.withPlaylist(stamp);
    return title;
}

} // namespace

// Compares the lists by shared storage, not by content, so it costs the same for any size; equal
// titles in separately built lists count as a different list.
bool VodTabGridFeed::Source::sameList(const Source& other) const {
    return movies.isSharedWith(other.movies) && series.isSharedWith(other.series) && sort == other.sort &&
           reverse == other.reverse && stamp == other.stamp;
}

VodTabGridFeed::BuildPtr VodTabGridFeed::sortAndPrepare(const Source& source) {
    auto build = std::make_shared<Build>();
    std::vector<CatalogueGridTitle> titles;
    const bool stamps = !source.stamp.trimmed().isEmpty();
    const auto add = [&](const auto& list) {
        titles.reserve(build->order.size());
        for (const qsizetype i : build->order) {
            CatalogueGridTitle title = catalogueGridTitle(list.at(i));
            if (title.playlistId.isEmpty() && stamps) title.playlistId = source.stamp;
            titles.push_back(std::move(title));
        }
    };
    // Series win when both lists hold titles; the order then holds positions in that list alone.
    if (!source.series.isEmpty()) {
        build->order = seriesSortOrder(source.series, source.sort, source.reverse);
        add(source.series);
    } else {
        build->order = movieSortOrder(source.movies, source.sort, source.reverse);
        add(source.movies);
    }
    build->list = std::make_shared<const CatalogueGridList>(CatalogueGridState::prepare(std::move(titles)));
    return build;
}

// A list already shown, being prepared or shown a moment ago is not sorted again; a small one is
// sorted here, a large one on a worker while the grid keeps what it shows (as loading when it
// showed another category, search or group).
void VodTabGridFeed::update(Source wanted) {
    if (m_shown && m_shown->sameList(wanted)) {
        ++m_generation; // a build still running is not wanted any more
        m_pending.reset();
        m_shown->selection = wanted.selection;
        m_shown->loading = wanted.loading;
        m_grid.setLoading(wanted.loading);
        return;
    }
    // Worked out before the pending check, since both the pending and the worker path show loading
    // while tiles of another selection are still on screen.
    const bool otherSelection = !m_shown || m_shown->selection != wanted.selection;
    if (m_pending && m_pending->sameList(wanted)) {
        m_pending->selection = wanted.selection;
        m_pending->loading = wanted.loading;
        m_grid.setLoading(wanted.loading || otherSelection);
        return;
    }
    ++m_generation;
    m_pending.reset();
    const auto recent = std::find_if(m_recent.begin(), m_recent.end(),
                                     [&](const auto& entry) { return entry.first.sameList(wanted); });
    if (recent != m_recent.end()) {
        BuildPtr build = std::move(recent->second);
        m_recent.erase(recent);
        // wanted.loading has to be read before the next line moves wanted away.
        m_grid.setLoading(wanted.loading);
        show(std::move(wanted), std::move(build));
        return;
    }
    if (wanted.movies.size() + wanted.series.size() < kOnWorkerFrom) {
        ++m_builds;
        BuildPtr made = sortAndPrepare(wanted);
        m_grid.setLoading(wanted.loading);
        show(std::move(wanted), std::move(made));
        return;
    }
    m_grid.setLoading(wanted.loading || otherSelection);
    m_pending = wanted;
    runDetached(buildOnWorker(std::move(wanted), m_generation), u"tab grid list"_s);
}

void VodTabGridFeed::show(Source source, BuildPtr build) {
    if (m_shown && m_build) {
        m_recent.insert(m_recent.begin(), {std::move(*m_shown), std::move(m_build)});
        qsizetype titles = 0;
        int kept = 0;
        // Counts from the newest back. Lists of 150,000 and 60,000 titles add up to 210,000, over
        // kRecentTitles, so just the first is kept; a newest list that is over the limit alone
        // leaves none.
        for (const auto& [from, made] : m_recent) {
            titles += qsizetype(made->order.size());
            if (kept == kRecentLists || titles > kRecentTitles) break;
            ++kept;
        }
        m_recent.resize(size_t(kept));
    }
    m_shown = std::move(source);
    m_build = std::move(build);
    m_grid.setList(m_build->list);
}

QCoro::Task<> VodTabGridFeed::buildOnWorker(Source source, quint64 generation) {
    QPointer<VodTabGridFeed> self(this);
    // The worker gets its own copy of source and calls a static method, so it touches no member of
    // the feed, which may be destroyed meanwhile.
    QFuture<BuildPtr> building = QtConcurrent::run([source] { return sortAndPrepare(source); });
    BuildPtr build = co_await building;
    if (!self || generation != m_generation || !m_pending) co_return;
    // The pending entry holds the latest selection and loading state of the same list.
    ++m_builds;
    Source shown = std::move(*m_pending);
    m_pending.reset();
    m_grid.setLoading(shown.loading);
    show(std::move(shown), std::move(build));
}

std::optional<qsizetype> VodTabGridFeed::listIndex(int source) const {
    if (source < 0 || !m_shown || !m_build || size_t(source) >= m_build->order.size()) return std::nullopt;
    return m_build->order[size_t(source)];
}

std::optional<Movie> VodTabGridFeed::filmAt(int source) const {
    const auto at = listIndex(source);
    // With a series list shown and no films, the size check fails, so the result is empty rather
    // than a wrong title.
    if (!at || *at >= m_shown->movies.size()) return std::nullopt;
    return stampedTitle(m_shown->movies.at(*at), m_shown->stamp);
}

std::optional<Series> VodTabGridFeed::seriesAt(int source) const {
    const auto at = listIndex(source);
    if (!at || *at >= m_shown->series.size()) return std::nullopt;
    return stampedTitle(m_shown->series.at(*at), m_shown->stamp);
}

} // namespace tarvo::ui
