/*
 * Keeps what a film's page shows and runs its play sequence. The full record's cell and, when the
 * page has a playlist, the resume row's cell feed it: they are read as soon as they are followed
 * and again on each change. The record is merged with the list's film into m_movie, the row and
 * the carried position become m_position, and the labels and facts are worked out from those two
 * on request. play() copies what it needs before its first wait, because the page may be deleted
 * while the record, the request or the player is awaited.
 */
#include "features/detail/MovieDetailState.h"

#include "core/AsyncWait.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"

#include "data/domain/TitleMatch.h"
#include "state/cells/NextChange.h"
#include "state/playback/ContentActions.h"
#include "state/playback/Favourites.h"
#include "state/playback/OpenPlayer.h"
#include "state/resume/ResumeCells.h"
#include "state/scope/Scopes.h"
#include "state/search/TitleLookup.h"
#include "state/vod/DetailSeams.h"
#include "state/vod/ViewAllSeams.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarvo::features::detail {

namespace {

QString detailTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

const QString kMovieType = u"movie"_s;
const QString kWatchListType = u"watchlist_movie"_s;

// Waits for the cell's value: the merged record, or none on its failure.
QCoro::Task<> readInfo(QPointer<state::FutureCell<Movie>> cell, std::shared_ptr<std::optional<Movie>> out) {
    // A cell that is still loading has neither value nor error, so the loop sleeps until its next
    // change and looks again. The cell can go away during that sleep, hence the test at the top of
    // each turn.
    for (;;) {
        if (!cell) co_return;
        const auto& value = cell->get();
        if (const Movie* movie = value.value()) {
            *out = *movie;
            co_return;
        }
        if (value.hasError()) co_return;
        state::NextChange changed(*cell);
        co_await changed;
    }
}

} // namespace

// m_listed copies the item before m_movie takes it by move, and m_core is given m_movie's playlist
// id. Members are built in the order of their declaration, so these three must stay declared in
// that order.
MovieDetailState::MovieDetailState(state::Container* container, Movie listed, std::optional<qint64> carried,
                                   QString sharerName, QObject* parent)
    : QObject(parent), m_container(container), m_listed(listed), m_movie(std::move(listed)), m_carried(carried),
      m_sharerName(std::move(sharerName)),
      m_core(this, container, m_movie.playlistId(),
             {[this] { Q_EMIT changed(); }, [this] { Q_EMIT moreLikeChanged(); }, [this] { Q_EMIT trailerEnded(); },
              [this](const QString& id) { Q_EMIT actionEnded(id); },
              [this](const QString& text) { Q_EMIT snack(text); }}) {
    if (!m_container) return;
    followInfo();
    followResume();
    m_core.followFavourites(detailTitle());
    m_core.lookForVersions(detailTitle());
    m_core.followMoreLike(detailTitle(), state::moreLikeMovieProvider);
    connect(&m_container->cell(state::wikipediaAttributionProvider), &state::CellBase::changed, this,
            &MovieDetailState::attributionChanged);
}

QString MovieDetailState::activityLabel() const {
    return TitleDetailCore::activityLabel(u"🎬"_s, m_movie.name(), i18n::trKey(u"movie"_s));
}

// The values are matched to DetailTitle's fields by position alone, so a field added or moved
// there must be added or moved here and in the series page's version too.
DetailTitle MovieDetailState::detailTitle() const {
    return {kMovieType,
            kWatchListType,
            false,
            u"film"_s,
            m_movie.streamId(),
            m_movie.name(),
            m_movie.poster(),
            m_movie.year(),
            m_movie.categoryId(),
            m_movie.containerExtension(),
            m_movie.trailer(),
            m_movie.playlistId(),
            false,
            m_movie.tmdbId()};
}

QString MovieDetailState::attribution() const {
    return m_container ? m_container->read(state::wikipediaAttributionProvider).trimmed() : QString();
}

// Built from the list's film, which never changes, so play() and followInfo() reach the same cell
// even after a merge.
TitleKey MovieDetailState::infoKey() const { return {m_listed.streamId(), m_listed.playlistId()}; }

void MovieDetailState::followInfo() {
    m_infoCell = &m_container->cell(state::movieInfoProvider, infoKey());
    connect(m_infoCell, &state::CellBase::changed, this, &MovieDetailState::applyInfo);
    // The cell may hold its value already, and no signal would announce that.
    applyInfo();
}

void MovieDetailState::applyInfo() {
    if (!m_infoCell) return;
    const auto& value = m_infoCell->get();
    if (const Movie* full = value.value()) {
        // Each merge starts again from the list's film, not from the last result, so reloads do
        // not build on one another.
        m_movie = mergeMovie(*full, m_listed);
        m_failed = false;
        m_loaded = true;
        // mid(9) drops the 8 letters of the tag and the character after it, since the tag is
        // passed on its own.
        if (const auto line = plotLogLineOnce(m_movie)) log::line(u"PLOTSEEN"_s, line->mid(9));
        // The merged film can differ from the listed one in the details the rail is asked with.
        m_core.followMoreLike(detailTitle(), state::moreLikeMovieProvider);
    } else if (value.hasError()) {
        m_failed = true;
    }
    // While loading (a retry too) the page keeps what it shows.
    Q_EMIT changed();
}

void MovieDetailState::followResume() {
    if (!pagePlaylistId()) {
        // Without a playlist there is no row to follow, and the position comes from the carried
        // value alone.
        applyResume();
        return;
    }
    m_resumeCell = &m_container->cell(state::resumeProgressProvider, ResumeKey{m_movie.streamId(), *pagePlaylistId()});
    connect(m_resumeCell, &state::CellBase::changed, this, &MovieDetailState::applyResume);
    applyResume();
}

void MovieDetailState::applyResume() {
    // The row is kept while it reloads after playback, so the label does not flicker.
    if (m_resumeCell) {
        const auto& value = m_resumeCell->get();
        // The cell's value is itself optional: a finished read that found no row clears m_row,
        // while a pending one leaves it alone.
        if (value.value()) m_row = *value.value();
        else if (value.hasError()) m_row.reset();
    }
    m_position = playPosition(m_row, m_carried);
    Q_EMIT changed();
}

void MovieDetailState::openMoreLike(int index) { m_core.openMoreLike(index); }

QString MovieDetailState::title() const { return displayTitle(m_movie.name()); }

QString MovieDetailState::playLabel() const {
    // The namespace is spelled out because the member of the same name hides the free function.
    return detail::playLabel(m_position, detailTr(u"play"_s), detailTr(u"resume"_s));
}

void MovieDetailState::trigger(const QString& id) {
    m_core.trigger(id, detailTitle(), [this] { return play(false); });
}

void MovieDetailState::playFromStart() {
    if (m_container) runDetached(play(true), u"film play from start"_s);
}

QCoro::Task<> MovieDetailState::play(bool fromStart) {
    QPointer<MovieDetailState> self(this);
    QPointer<state::Container> container = m_container;
    if (!container) co_return;
    Movie film = m_movie;
    const Movie listed = m_listed;
    // Taken before the first wait, so a resume row that changes meanwhile does not move the start
    // of this play.
    const std::optional<qint64> carryTo = m_position.carryTo;
    const std::optional<QString> playlistId = pagePlaylistId();
    // The record again, in case it changed or never came: at most 12 s, else the shown film.
    auto fresh = std::make_shared<std::optional<Movie>>();
    QPointer<state::FutureCell<Movie>> cell = &container->cell(state::movieInfoProvider, infoKey());
    // readInfo() takes the cell and the result slot by value, so its coroutine holds its own
    // copies and does not need the lambda to live on. The shared slot stays valid for whichever
    // side finishes last.
    auto reading = finishWithin([cell, fresh]() { return readInfo(cell, fresh); }, kRereadLimitMs);
    bool inTime = false;
    try {
        inTime = co_await std::move(reading);
    } catch (const std::exception&) {
        // A failed read is treated like a late one: the film already shown is played.
        inTime = false;
    }
    if (inTime && *fresh) film = mergeMovie(**fresh, listed);
    if (!self || !container) co_return;
    auto building = state::buildVodPlayable(*container, film);
    std::optional<playback::Playable> request = co_await std::move(building);
    if (!self || !container) co_return;
    if (!request) {
        Q_EMIT snack(detailTr(u"unable_to_play"_s));
        co_return;
    }
    // Starts are given in milliseconds, so a carried 90 s becomes 90,000. With neither case the
    // request keeps the start it was built with.
    if (fromStart) request = request->copyWith(std::nullopt, 0);
    else if (carryTo) request = request->copyWith(std::nullopt, *carryTo * 1000);
    auto opening = state::openPlayer(this, *container, *request);
    co_await std::move(opening);
    // Even when the page went away meanwhile: the tabs and the next page read the same row.
    if (container && playlistId)
        container->cell(state::resumeProgressProvider, ResumeKey{film.streamId(), *playlistId}).invalidate();
}

void MovieDetailState::openTrailer() { m_core.openTrailer(detailTitle()); }

void MovieDetailState::openOtherVersions() { m_core.openOtherVersions(detailTitle()); }

void MovieDetailState::retry() {
    // m_failed is not reset here; applyInfo() clears it when a value arrives, so the error stays
    // up while the retry loads.
    if (m_infoCell) m_infoCell->invalidate();
    applyInfo();
}

} // namespace tarvo::features::detail
