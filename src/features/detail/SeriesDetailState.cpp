/*
 * Keeps what a series' page shows and plays or marks its episodes. The full record, once merged,
 * places the season and starts the cells for the show information and the next episode, and
 * rebuildRows() turns the chosen season into rows and follows that season's watched shares. A
 * resume request, explicit or from the household's list, ranks above the next episode for the
 * label, the play target and the row's bar. Plays end in openEpisode(), which refreshes the
 * history cells through the container after the player closes. The coroutines guard the page and
 * the container with QPointers, as both can go away during a wait.
 */
#include "features/detail/SeriesDetailState.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"

#include "data/domain/TitleMatch.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/home/ContinueWatching.h"
#include "state/playback/ContentActions.h"
#include "state/playback/EpisodeQueue.h"
#include "state/playback/Favourites.h"
#include "state/playback/OpenPlayer.h"
#include "state/scope/Scopes.h"
#include "state/search/TitleLookup.h"
#include "state/vod/DetailSeams.h"
#include "state/vod/ShowInfoCells.h"
#include "state/vod/ViewAllSeams.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace tarvo::features::detail {

namespace {

QString seriesTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

const QString kSeriesType = u"series"_s;
// Time left for the closed player to write its last position before refreshAfterPlayer() queues
// its database job.
constexpr int kPlayerWriteGraceMs = 300;
const QString kSeriesWatchListType = u"watchlist_series"_s;

// After a play or a watched mark: the play label, the watched bars and the home belt follow the
// new history. Through the container, so it also runs when the page has gone.
void refreshAfterHistory(state::Container& container, const state::TitleKey& nextKey) {
    container.cell(state::nextToWatchProvider, nextKey).invalidate();
    container.bump(state::seasonProgressTickProvider);
    // Nothing to refresh when nobody has built the list yet (and no reason to start it here).
    if (container.contains(state::continueWatchingProvider)) container.invalidate(state::continueWatchingProvider);
}

// The player writes its last position when its screen state is deleted, a moment after the
// route has closed; after that turn of the event loop, a round trip through the database's one
// worker lets the write land before the cells read the history again.
QCoro::Task<> refreshAfterPlayer(QPointer<state::Container> container, state::TitleKey nextKey) {
    // Both arguments are taken by value, since the page that asked may be gone before the first
    // wait ends.
    if (!container) co_return;
    // Bound by no object: the refresh is owed to the container, whichever page asked for it.
    auto grace = sleepFor(kPlayerWriteGraceMs);
    co_await grace;
    if (!container) co_return;
    // Without a database there is no queue to wait for, and the refresh below follows directly.
    if (const auto database = container->read(state::appDatabaseProvider)) {
        try {
            // The job does no work of its own; what counts is that it finishes after the jobs
            // queued before it.
            auto settling = database->run([](db::Connection&) { return 0; });
            (void)co_await std::move(settling);
        } catch (...) {
            // A failed round trip is only logged: the refresh still runs, at worst reading the
            // history a little early.
            log::caught(u"series page history settle");
        }
    }
    if (container) refreshAfterHistory(*container, nextKey);
}

std::optional<state::EpisodeQueue> queueFor(const Series& series, const Episode& episode) {
    QList<Episode> flat = state::flatEpisodes(series);
    const auto index = state::flatIndexOf(flat, episode.id());
    // An episode outside the series has no place in the queue, so the player is opened without
    // one.
    if (!index) return std::nullopt;
    return state::EpisodeQueue(series, std::move(flat), *index);
}

// Gives the bar's play action a task that completes at once when the series has no episodes to
// play.
QCoro::Task<> playNothing() { co_return; }

// What Play says when the next episode could not be worked out.
QString nextFailureText(const state::NextToWatchOutcome& outcome) {
    if (outcome.failedStage == state::NextEpisodeError::Stage::SeriesInfo) return seriesTr(u"couldnt_load_series"_s);
    if (outcome.failedStage == state::NextEpisodeError::Stage::History)
        return seriesTr(u"couldnt_read_watch_history"_s);
    return seriesTr(u"unable_to_play"_s);
}

} // namespace

std::vector<state::RowRole<EpisodeRow>> EpisodeRow::roles() {
    return {{"episodeId", &EpisodeRow::id},     {"title", &EpisodeRow::title}, {"code", &EpisodeRow::code},
            {"facts", &EpisodeRow::facts},      {"image", &EpisodeRow::image}, {"plot", &EpisodeRow::plot},
            {"progress", &EpisodeRow::progress}};
}

QString SeriesDetailState::activityLabel() const {
    return TitleDetailCore::activityLabel(u"📺"_s, m_series.name(), i18n::trKey(u"series"_s));
}

// Matched to DetailTitle's fields by position, as on the film page. The empty value in the middle
// stands where a film gives its container extension, which a series does not have as a whole.
DetailTitle SeriesDetailState::detailTitle() const {
    return {kSeriesType,
            kSeriesWatchListType,
            true,
            u"series"_s,
            m_series.seriesId(),
            m_series.name(),
            m_series.cover(),
            m_series.year(),
            m_series.categoryId(),
            std::nullopt,
            m_series.trailer(),
            m_series.playlistId(),
            state::isAdultItemTitle(m_series.name()),
            m_series.tmdbId()};
}

SeriesDetailState::SeriesDetailState(state::Container* container, Series listed, std::optional<QString> resumeEpisodeId,
                                     std::optional<qint64> resumeSeconds, QString sharerName, QObject* parent)
    : QObject(parent), m_container(container), m_listed(listed), m_series(std::move(listed)),
      m_explicitEpisodeId(std::move(resumeEpisodeId)), m_explicitSeconds(resumeSeconds),
      m_sharerName(std::move(sharerName)),
      m_core(this, container, m_series.playlistId(),
             {[this] { Q_EMIT changed(); }, [this] { Q_EMIT moreLikeChanged(); }, [this] { Q_EMIT trailerEnded(); },
              [this](const QString& id) { Q_EMIT actionEnded(id); },
              [this](const QString& text) { Q_EMIT snack(text); }}) {
    if (!m_container) return;
    // An explicit request is fixed for the life of the page, and applyHousehold() leaves it alone.
    // m_resume has to be settled before followInfo(), because a record that is already loaded
    // places the season at once and reads it.
    if (m_explicitEpisodeId) m_resume = state::HouseholdResume{m_explicitEpisodeId->trimmed(), m_explicitSeconds};
    else followHousehold();
    m_core.followFavourites(detailTitle());
    followAttribution();
    followInfo();
}

// infoKey() comes from the list item and stays the same, so a retry reaches the cell being
// followed. nextKey() comes from the merged series, whose ids may be the record's.
state::TitleKey SeriesDetailState::infoKey() const { return {m_listed.seriesId(), m_listed.playlistId()}; }
state::TitleKey SeriesDetailState::nextKey() const { return {m_series.seriesId(), m_series.playlistId()}; }

// ---- loading ------------------------------------------------------------------------------------

void SeriesDetailState::followInfo() {
    m_infoCell = &m_container->cell(state::seriesInfoProvider, infoKey());
    connect(m_infoCell, &state::CellBase::changed, this, &SeriesDetailState::applyInfo);
    applyInfo();
}

void SeriesDetailState::applyInfo() {
    if (!m_infoCell) return;
    const auto& value = m_infoCell->get();
    if (const Series* full = value.value()) {
        // Compared before m_series is overwritten, and only after a first load, since until then
        // m_series is just the list item.
        const bool otherSeries = m_loaded && full->seriesId() != m_series.seriesId();
        m_series = guardSeries(*full, m_listed);
        // A missing or empty id does not replace the one the core already has.
        if (m_series.playlistId() && !m_series.playlistId()->isEmpty()) m_core.setPlaylistId(m_series.playlistId());
        m_failed = false;
        m_loaded = true;
        if (otherSeries) {
            // A season and sort order picked for one series mean nothing for another, so
            // placeSeason() chooses afresh.
            m_season.reset();
            m_descending = false;
        }
        // Comes before followShow(), which can rebuild the rows at once when the show information
        // is already there and needs a season to build them from.
        placeSeason();
        followShow();
        m_core.followMoreLike(detailTitle(), state::moreLikeSeriesProvider);
        m_core.lookForVersions(detailTitle());
        followNext();
        rebuildRows();
    } else if (value.hasError()) {
        m_failed = true;
    }
    // While loading (a retry too) the page keeps what it shows.
    Q_EMIT changed();
}

void SeriesDetailState::retry() {
    // The reread normally finds the cell loading, which changes neither the page's content nor
    // m_failed; the outcome arrives through the cell's signal.
    if (m_infoCell) m_infoCell->invalidate();
    applyInfo();
}

// ---- the season ---------------------------------------------------------------------------------

void SeriesDetailState::placeSeason() {
    const QList<qint64> seasons = m_series.seasons();
    const bool unset = !m_season && !seasons.isEmpty();
    const bool gone = m_season && !seasons.contains(*m_season);
    // A season the user picked survives a reload as long as it is still listed. If 3 was chosen
    // and the new record has only 1 and 2, the page goes back to its opening season.
    if (!unset && !gone) return;
    const OpeningSeason opening = openingSeason(m_series, m_resume ? std::optional(m_resume->episodeId) : std::nullopt,
                                                m_resume ? m_resume->seconds : std::nullopt);
    m_season = opening.season;
    // A season taken from a resume request is final: applyNext() no longer moves it.
    if (opening.seated) m_seated = true;
}

void SeriesDetailState::followNext() {
    // applyInfo() calls this after every load, so the guard keeps the cell from being connected
    // twice.
    if (m_nextCell) return;
    m_nextCell = &m_container->cell(state::nextToWatchProvider, nextKey());
    connect(m_nextCell, &state::CellBase::changed, this, [this] { applyNext(true); });
    // A value the cell held before the page opened does not move the season.
    applyNext(false);
}

void SeriesDetailState::applyNext(bool arriving) {
    if (!m_nextCell) return;
    const auto& value = m_nextCell->get();
    if (const auto* next = value.value()) m_next = *next;
    else if (value.hasError()) m_next.reset();
    // While it loads again the previous value stays, so the label does not flicker.
    if (arriving && value.hasData() && m_next && !m_seated) {
        m_seated = true;
        const qint64 season = m_next->episode.season();
        // An empty m_season also compares as different, so this can set the first season as well
        // as replace one.
        if (season != m_season && m_series.seasons().contains(season)) {
            m_season = season;
            rebuildRows();
        }
    }
    Q_EMIT changed();
}

QVariantList SeriesDetailState::seasons() const {
    QVariantList out;
    const QString word = seriesTr(u"season"_s);
    // The value matches the int that selectSeason() takes, and the label reads like "Season 2".
    for (const qint64 s : m_series.seasons())
        out.append(QVariantMap{{u"value"_s, static_cast<int>(s)}, {u"label"_s, word + u" "_s + QString::number(s)}});
    return out;
}

void SeriesDetailState::selectSeason(int season) {
    // Picking the shown season again is ignored, which spares a rebuild of the rows.
    if (!m_series.seasons().contains(season) || m_season == season) return;
    m_season = season;
    rebuildRows();
}

void SeriesDetailState::setDescending(bool descending) {
    if (descending == m_descending) return;
    m_descending = descending;
    rebuildRows();
}

QString SeriesDetailState::countText() const {
    // Counted from the series rather than from the shown rows; a season that is not there gives 0
    // and so an empty text.
    return episodeCountText(m_season ? m_series.episodes().value(*m_season).size() : 0);
}

// One episode reads the same in both directions, so sorting is offered from two on.
bool SeriesDetailState::showsSort() const { return m_season && m_series.episodes().value(*m_season).size() > 1; }

QVariantList SeriesDetailState::sortItems() const {
    // The span is a minimum and a maximum, so it does not matter that m_shown may be reversed
    // already.
    const EpisodeSpan span = episodeSpan(m_shown);
    return {QVariantMap{{u"value"_s, false}, {u"label"_s, rangeText(span, false)}},
            QVariantMap{{u"value"_s, true}, {u"label"_s, rangeText(span, true)}}};
}

QString SeriesDetailState::sortLabel(double screenWidth) const {
    // The namespace is needed because the member hides the free function of the same name.
    return detail::sortLabel(episodeSpan(m_shown), m_descending, screenWidth);
}

// ---- the rows -----------------------------------------------------------------------------------

std::optional<EpisodeRow> SeriesDetailState::rowFor(const QString& episodeId) const {
    for (const EpisodeRow& row : m_rows.rows())
        if (row.id == episodeId) return row;
    return std::nullopt;
}

void SeriesDetailState::rebuildRows() {
    // m_shown and the row model are filled in the same order here, and that is what lets
    // playRow(), markRowWatched() and rowOf() use a row's index for both. Change one only together
    // with the other.
    m_shown = seasonEpisodes(m_series, m_season, m_descending);
    std::vector<EpisodeRow> rows;
    rows.reserve(static_cast<size_t>(m_shown.size()));
    for (const Episode& episode : m_shown) {
        const EpisodeRowText text = episodeRowText(episode, m_show.episodeFor(episode.season(), episode.episodeNum()),
                                                   m_series);
        EpisodeRow row{episode.id(), text.title, text.code, text.facts, text.image, text.plot, {}};
        // A resume request's share wins over this device's bar for its own episode.
        std::optional<double> share = m_resume ? state::householdCardProgress(episode, m_resume->episodeId,
                                                                              m_resume->seconds)
                                               : std::nullopt;
        // The history's share is looked up by episode id, so it finds its row in either sort
        // order.
        if (!share && m_progress.contains(episode.id())) share = m_progress.value(episode.id());
        if (share) row.progress = *share;
        rows.push_back(std::move(row));
    }
    m_rows.setRows(std::move(rows));
    // Comes after the rows are set. If the season's key changed and its shares are already known,
    // applyProgress() calls rebuildRows() once more; that inner pass finds the key unchanged and
    // stops there.
    followProgress();
    Q_EMIT listChanged();
}

void SeriesDetailState::followProgress() {
    std::optional<state::SeasonProgressKey> key;
    if (pagePlaylistId() && m_season) {
        QStringList ids;
        // The ids are taken in the provider's order, not from m_shown, so turning the sort order
        // round gives an equal key and keeps the cell and its bars.
        for (const Episode& e : m_series.episodes().value(*m_season)) ids.append(e.id());
        if (!ids.isEmpty()) key = state::SeasonProgressKey{*pagePlaylistId(), ids};
    }
    if (key == m_progressKey) return;
    // Stored before applyProgress() can run below; otherwise the nested rebuild would see a
    // changed key each time and never end.
    m_progressKey = key;
    // Drops the old season's connection, so its late values cannot overwrite the new season's
    // shares.
    if (m_progressCell) disconnect(m_progressCell, nullptr, this, nullptr);
    m_progressCell = nullptr;
    m_progress.clear();
    if (!key) return;
    m_progressCell = &m_container->cell(state::seasonProgressProvider, *key);
    connect(m_progressCell, &state::CellBase::changed, this, &SeriesDetailState::applyProgress);
    applyProgress();
}

void SeriesDetailState::applyProgress() {
    if (!m_progressCell) return;
    const auto& value = m_progressCell->get();
    // Kept while it loads again; a failed read shows no bars.
    if (const auto* map = value.value()) m_progress = *map;
    else if (value.hasError()) m_progress.clear();
    else return;
    rebuildRows();
}

int SeriesDetailState::rowOf(const QString& episodeId) const {
    for (qsizetype i = 0; i < m_shown.size(); ++i)
        if (m_shown.at(i).id() == episodeId) return static_cast<int>(i);
    return -1;
}

const Episode* SeriesDetailState::shownEpisode(int row) const {
    if (row < 0 || row >= m_shown.size()) return nullptr;
    // Points into m_shown, so it holds only until the next rebuildRows().
    return &m_shown.at(row);
}

void SeriesDetailState::playRow(int row) {
    // playEpisode() takes the episode by value, so the running play keeps its own copy when the
    // rows are rebuilt.
    if (const Episode* e = shownEpisode(row); e && m_container) runDetached(playEpisode(*e), u"series row play"_s);
}

void SeriesDetailState::markRowWatched(int row) {
    if (const Episode* e = shownEpisode(row); e && m_container) runDetached(markWatched(*e), u"series mark watched"_s);
}

// ---- the household, the show, the rail ----------------------------------------------------------

void SeriesDetailState::followHousehold() {
    // The page never starts the household list itself: it only reads it when it is there.
    if (!m_container->contains(state::continueWatchingProvider)) return;
    auto* cell = &m_container->cell(state::continueWatchingProvider);
    connect(cell, &state::CellBase::changed, this, &SeriesDetailState::applyHousehold);
    applyHousehold();
}

void SeriesDetailState::applyHousehold() {
    // An explicit request outranks whatever the household's list says.
    if (!m_container || m_explicitEpisodeId) return;
    const auto* items = m_container->cell(state::continueWatchingProvider).get().value();
    // A list that is still loading leaves the current resume request in place.
    if (!items) return;
    std::optional<QString> playlist = m_listed.playlistId();
    // The household's entries are looked up by playlist and series, so an item that came without a
    // playlist borrows the current one.
    if (!playlist || playlist->isEmpty()) playlist = m_container->read(state::vodPlaylistIdProvider);
    const auto resume = state::householdResumeFor(*items, playlist, m_listed.seriesId());
    // The list changes for other titles as well; an equal result would only rebuild the same rows.
    if (resume == m_resume) return;
    // May become empty when the household no longer has an entry for this series; the bar and the
    // label then go back to this device's history. The shown season is not moved here.
    m_resume = resume;
    // Before the record arrives there are no rows to rebuild; applyInfo() will build them with
    // this request.
    if (m_loaded) rebuildRows();
    Q_EMIT changed();
}

void SeriesDetailState::followShow() {
    // The show information fills in rows and facts, and a record without episodes does not start
    // the lookup. The namespace picks the free function over the member of that name.
    if (!detail::hasEpisodes(m_series)) return;
    const TvmazeArgs key{m_series.name(), m_series.year()};
    // Reloading the same name and year keeps the cell that is followed; a name or year changed by
    // the merge starts another lookup.
    if (m_showKey == key) return;
    m_showKey = key;
    if (m_showCell) disconnect(m_showCell, nullptr, this, nullptr);
    m_showCell = &m_container->cell(state::tvmazeShowProvider, key);
    const auto read = [this] {
        if (!m_showCell) return;
        // Pending or failed: the empty show.
        const auto* show = m_showCell->get().value();
        const TvmazeShow now = show ? *show : TvmazeShow{};
        // The pending state and a failure both come out as an empty show, so this saves a rebuild
        // when the page has nothing else yet.
        if (now == m_show) return;
        m_show = now;
        rebuildRows();
        Q_EMIT changed();
    };
    // With the page as context object, the connection ends when the page is deleted, which keeps
    // the captured pointer valid whenever the lambda runs.
    connect(m_showCell, &state::CellBase::changed, this, read);
    read();
}

void SeriesDetailState::followAttribution() {
    auto* cell = &m_container->cell(state::wikipediaAttributionProvider);
    const auto read = [this, cell] {
        const QString text = cell->get();
        // Only a text that differs is announced, so repeated signals from the cell do not refresh
        // the page.
        if (text == m_attribution) return;
        m_attribution = text;
        Q_EMIT changed();
    };
    connect(cell, &state::CellBase::changed, this, read);
    read();
}

void SeriesDetailState::openMoreLike(int index) { m_core.openMoreLike(index); }

void SeriesDetailState::openOtherVersions() { m_core.openOtherVersions(detailTitle()); }

void SeriesDetailState::openTrailer() { m_core.openTrailer(detailTitle()); }

// ---- the bar ------------------------------------------------------------------------------------

QString SeriesDetailState::title() const { return displayTitle(m_series.name()); }

std::optional<state::NextEpisode> SeriesDetailState::labelEpisode() const {
    // A request whose episode is not in the loaded series gives nothing, and the next episode from
    // the history takes over.
    if (m_resume)
        if (auto requested = state::resumeOverride(m_series, m_resume->episodeId, m_resume->seconds)) return requested;
    return m_next;
}

QString SeriesDetailState::playLabel() const {
    const auto episode = labelEpisode();
    if (!episode) return seriesTr(u"play"_s);
    // Gives for example "Resume S2 E5", or "Play S1 E1" for an episode that has not been started.
    return seriesTr(episode->resumes() ? u"resume"_s : u"play"_s) + u" "_s + episodeCode(episode->episode);
}

bool SeriesDetailState::showsFromStart() const {
    const auto episode = labelEpisode();
    // Offered only where Play would resume; for an unstarted episode both buttons would begin at
    // the same place.
    return hasEpisodes() && episode && episode->resumes();
}

void SeriesDetailState::trigger(const QString& id) {
    m_core.trigger(id, detailTitle(), [this]() -> QCoro::Task<> {
        if (!hasEpisodes()) return playNothing();
        const auto episode = labelEpisode();
        // Passing on the label's episode makes the button play what it names. Without one, play()
        // works out the target itself.
        return play(episode ? std::optional(episode->episode) : std::nullopt, false);
    });
}

// ---- playing ------------------------------------------------------------------------------------

void SeriesDetailState::playFromStart() {
    if (!m_container || !showsFromStart()) return;
    const auto episode = labelEpisode();
    runDetached(play(episode ? std::optional(episode->episode) : std::nullopt, true), u"series play from start"_s);
}

// Finds the target in steps: the episode given, the resume request's, the next one to watch, then
// the first of the series. Each step runs only if those before it gave nothing.
QCoro::Task<> SeriesDetailState::play(std::optional<Episode> episode, bool fromStart) {
    QPointer<SeriesDetailState> self(this);
    QPointer<state::Container> container = m_container;
    if (!container) co_return;
    // The series, the request and the key are copied, so a reload during the wait cannot mix two
    // states in one play.
    const Series series = m_series;
    const std::optional<state::HouseholdResume> resume = m_resume;
    const state::TitleKey key = nextKey();

    std::optional<Episode> target = std::move(episode);
    if (!target && resume)
        if (auto requested = state::resumeOverride(series, resume->episodeId, resume->seconds))
            target = requested->episode;
    if (!target) {
        // The label may have had no episode because the cell was still loading, so this waits for
        // the outcome instead of taking the first episode straight away.
        auto waiting = state::awaitNextToWatch(*container, key);
        const state::NextToWatchOutcome outcome = co_await std::move(waiting);
        if (!self || !container) co_return;
        if (outcome.failed()) {
            // Say why rather than leave the button doing nothing.
            log::line(u"DETAIL"_s,
                      {{u"series"_s, series.seriesId()}, {u"next"_s, u"failed"_s}, {u"why"_s, outcome.failure}});
            Q_EMIT snack(nextFailureText(outcome));
            co_return;
        }
        // An outcome can succeed without naming an episode; the first one in the series is then
        // used below.
        if (outcome.next) target = outcome.next->episode;
    }
    if (!target) {
        const QList<Episode> flat = state::flatEpisodes(series);
        if (!flat.isEmpty()) target = flat.first();
    }
    if (!self) co_return;
    if (!target) {
        Q_EMIT snack(seriesTr(u"unable_to_play"_s));
        co_return;
    }
    std::optional<qint64> startMs;
    if (fromStart) startMs = 0;
    else if (resume && resume->episodeId == target->id() && resume->seconds.value_or(0) >= 1)
        startMs = *resume->seconds * 1000;
    auto opening = openEpisode(*target, series, key, startMs);
    co_await std::move(opening);
}

QCoro::Task<> SeriesDetailState::playEpisode(Episode episode) {
    // Starts where this device's history holds the episode, whatever another device reached.
    auto opening = openEpisode(std::move(episode), m_series, nextKey(), std::nullopt);
    co_await std::move(opening);
}

// The arguments are taken by value because the coroutine's frame must own them through every wait,
// long after the caller's variables have gone.
QCoro::Task<> SeriesDetailState::openEpisode(Episode episode, Series series, state::TitleKey key,
                                             std::optional<qint64> startMs) {
    QPointer<SeriesDetailState> self(this);
    QPointer<state::Container> container = m_container;
    if (!container) co_return;
    auto building = state::buildEpisodePlayable(*container, episode, series);
    std::optional<playback::Playable> request = co_await std::move(building);
    if (!self || !container) co_return;
    if (!request) {
        Q_EMIT snack(seriesTr(u"unable_to_play"_s));
        co_return;
    }
    // A start of 0 counts as set and overrides the request's own start; only an empty startMs
    // leaves that start in place.
    if (startMs) request = request->copyWith(std::nullopt, *startMs);
    state::OpenPlayerOptions options;
    options.episodes = queueFor(series, episode);
    auto opening = state::openPlayer(this, *container, *request, std::move(options));
    co_await std::move(opening);
    // Even when the page went away meanwhile: the refresh is owed to the container.
    auto refreshing = refreshAfterPlayer(container, key);
    co_await std::move(refreshing);
}

QCoro::Task<> SeriesDetailState::markWatched(Episode episode) {
    QPointer<SeriesDetailState> self(this);
    QPointer<state::Container> container = m_container;
    const std::optional<QString> playlistId = pagePlaylistId();
    // A watched mark is stored under a playlist, so without one nothing is written and no message
    // appears.
    if (!container || !playlistId) co_return;
    const state::TitleKey key = nextKey();
    ProgressDetails details;
    details.seriesId = m_series.seriesId();
    details.durationSeconds = episode.durationSecs();
    details.completed = true;
    auto history = container->read(state::historyRepositoryProvider);
    // The position is put at the full length, so a 2,700 s episode is stored at 2,700. With an
    // unknown length the position is 0 and the completed flag alone carries the mark.
    auto writing = history->recordProgress(episode.id(), u"episode"_s, *playlistId, episode.durationSecs().value_or(0),
                                           std::move(details));
    co_await std::move(writing);
    if (!self || !container) co_return;
    // No grace period is needed as after the player, because the write has been awaited above and
    // the cells can read it at once.
    refreshAfterHistory(*container, key);
    Q_EMIT snack(episodeCode(episode) + u" "_s + seriesTr(u"marked_as_watched"_s));
}

} // namespace tarvo::features::detail
