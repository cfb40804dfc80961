#include "features/detail/MovieDetailState.h"

#include "core/AsyncWait.h"
#include "core/YoutubeLinks.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "features/detail/DetailFavourites.h"
#include "features/detail/DetailRail.h"

#include "data/domain/TitleMatch.h"
#include "state/playback/ContentActions.h"
#include "state/playback/Favourites.h"
#include "state/playback/OpenPlayer.h"
#include "state/resume/ResumeCells.h"
#include "state/scope/Scopes.h"
#include "state/search/TitleLookup.h"
#include "state/shares/ShareSheet.h"
#include "state/vod/DetailSeams.h"
#include "state/vod/ViewAllSeams.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarvo::features::detail {

using ui::detailActionFromName;
using ui::detailActionName;
using ui::detailActionToVariant;

namespace {

QString detailTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

const QString kMovieType = u"movie"_s;
const QString kWatchListType = u"watchlist_movie"_s;

// Waits for the cell's value: the merged record, or none on its failure.
QCoro::Task<> readInfo(QPointer<state::FutureCell<Movie>> cell, std::shared_ptr<std::optional<Movie>> out) {
    for (;;) {
        if (!cell) co_return;
        const auto& value = cell->get();
        if (const Movie* movie = value.value()) {
            *out = *movie;
            co_return;
        }
        if (value.hasError()) co_return;
        auto changed = qCoro(static_cast<state::CellBase*>(cell.data()), &state::CellBase::changed);
        co_await std::move(changed);
    }
}

} // namespace

MovieDetailState::MovieDetailState(state::Container* container, Movie listed, std::optional<qint64> carried,
                                   QString sharerName, QObject* parent)
    : QObject(parent), m_container(container), m_listed(listed), m_movie(std::move(listed)), m_carried(carried),
      m_sharerName(std::move(sharerName)) {
    if (!m_container) return;
    m_playlistId = m_movie.playlistId();
    if (!m_playlistId || m_playlistId->isEmpty()) m_playlistId = m_container->read(state::vodPlaylistIdProvider);
    if (m_playlistId && m_playlistId->isEmpty()) m_playlistId.reset();
    followInfo();
    followResume();
    followFavourites();
    lookForVersions();
    followMoreLike();
    connect(&m_container->cell(state::wikipediaAttributionProvider), &state::CellBase::changed, this,
            &MovieDetailState::attributionChanged);
}

QString MovieDetailState::activityLabel() const {
    const QString name = m_movie.name().trimmed();
    return u"🎬 "_s + (name.isEmpty() ? u"Movie"_s : name);
}

QString MovieDetailState::attribution() const {
    return m_container ? m_container->read(state::wikipediaAttributionProvider).trimmed() : QString();
}

TitleKey MovieDetailState::infoKey() const { return {m_listed.streamId(), m_listed.playlistId()}; }

void MovieDetailState::followInfo() {
    m_infoCell = &m_container->cell(state::movieInfoProvider, infoKey());
    connect(m_infoCell, &state::CellBase::changed, this, &MovieDetailState::applyInfo);
    applyInfo();
}

void MovieDetailState::applyInfo() {
    if (!m_infoCell) return;
    const auto& value = m_infoCell->get();
    if (const Movie* full = value.value()) {
        m_movie = mergeMovie(*full, m_listed);
        m_failed = false;
        m_loaded = true;
        if (const auto line = plotLogLineOnce(m_movie)) log::line(u"PLOTSEEN"_s, line->mid(9));
        followMoreLike();
    } else if (value.hasError()) {
        m_failed = true;
    }
    // While loading (a retry too) the page keeps what it shows.
    Q_EMIT changed();
}

void MovieDetailState::followResume() {
    if (!m_playlistId) {
        applyResume();
        return;
    }
    m_resumeCell = &m_container->cell(state::resumeProgressProvider, ResumeKey{m_movie.streamId(), *m_playlistId});
    connect(m_resumeCell, &state::CellBase::changed, this, &MovieDetailState::applyResume);
    applyResume();
}

void MovieDetailState::applyResume() {
    // The row is kept while it reloads after playback, so the label does not flicker.
    if (m_resumeCell) {
        const auto& value = m_resumeCell->get();
        if (value.value()) m_row = *value.value();
        else if (value.hasError()) m_row.reset();
    }
    m_position = playPosition(m_row, m_carried);
    Q_EMIT changed();
}

void MovieDetailState::followFavourites() {
    if (!m_playlistId) return;
    const auto emitChanged = [this] { Q_EMIT changed(); };
    followFavourite(this, *m_container, {kMovieType, m_movie.streamId(), m_playlistId}, m_favouriteCell, m_favourite,
                    emitChanged);
    followFavourite(this, *m_container, {kWatchListType, m_movie.streamId(), m_playlistId}, m_watchListCell,
                    m_inWatchList, emitChanged);
}

void MovieDetailState::lookForVersions() {
    QPointer<MovieDetailState> self(this);
    auto* seam = m_container->read(state::openOtherVersionsProvider);
    state::OtherVersionsQuery query{m_playlistId, m_movie.streamId(), m_movie.name(), m_movie.year(), false};
    auto run = [](QPointer<MovieDetailState> self, state::OtherVersionsSeam* seam,
                  state::OtherVersionsQuery query) -> QCoro::Task<> {
        auto asking = seam->available(std::move(query));
        const bool any = co_await std::move(asking);
        if (!self || any == self->m_hasVersions) co_return;
        self->m_hasVersions = any;
        Q_EMIT self->changed();
    };
    runDetached(run(self, seam, std::move(query)), u"film other versions"_s);
}

void MovieDetailState::followMoreLike() {
    // The film's own playlist, not the page's fallback.
    const state::MoreLikeArgs key{m_movie.streamId(), m_movie.categoryId(), m_movie.name(), m_movie.playlistId(),
                                  state::kMoreLikeLimit};
    if (m_moreLikeKey == key) return;
    m_moreLikeKey = key;
    if (m_moreLikeCell) disconnect(m_moreLikeCell, nullptr, this, nullptr);
    m_moreLikeCell = &m_container->cell(state::moreLikeMovieProvider, key);
    const auto read = [this] {
        if (!m_moreLikeCell) return;
        // Pending or failed: an empty rail.
        const auto* list = m_moreLikeCell->get().value();
        m_moreLike = list ? *list : QList<CatalogueTitle>{};
        Q_EMIT moreLikeChanged();
    };
    connect(m_moreLikeCell, &state::CellBase::changed, this, read);
    read();
}

QVariantList MovieDetailState::moreLike() const { return moreLikeRows(m_moreLike); }

void MovieDetailState::openMoreLike(int index) {
    if (!m_container || index < 0 || index >= m_moreLike.size()) return;
    // After the caller has popped this page, so the chosen title's page takes its place.
    openMoreLikeTitle(m_container, m_moreLike.at(index));
}

QString MovieDetailState::title() const { return displayTitle(m_movie.name()); }

QString MovieDetailState::playLabel() const {
    return detail::playLabel(m_position, detailTr(u"play"_s), detailTr(u"resume"_s));
}

bool MovieDetailState::showsTrailer() const { return parseYoutubeId(m_movie.trailer()).has_value(); }

QList<DetailActionSpec> MovieDetailState::actionSpecs() const {
    QList<DetailActionSpec> out;
    out.append({DetailActionId::play, u"play_arrow"_s, playLabel(), true, true, false, true, 0, false, {}});
    if (m_playlistId) {
        out.append({DetailActionId::favourite,
                    m_favourite ? u"favorite"_s : u"favorite_border"_s,
                    detailTr(u"favourite"_s),
                    true,
                    false,
                    m_favourite,
                    false,
                    1,
                    false,
                    {}});
        out.append({DetailActionId::myList,
                    m_inWatchList ? u"check"_s : u"add"_s,
                    detailTr(u"my_list"_s),
                    true,
                    false,
                    m_inWatchList,
                    false,
                    2,
                    false,
                    {}});
        out.append({DetailActionId::group,
                    u"star_border"_s,
                    detailTr(u"add_to_group"_s),
                    true,
                    false,
                    false,
                    false,
                    3,
                    true,
                    {}});
    }
    out.append({DetailActionId::share, u"share"_s, detailTr(u"share"_s), true, false, false, false, 4, true,
                detailTr(u"share_to_friend"_s)});
    return out;
}

QVariantList MovieDetailState::actions() const {
    QVariantList out;
    for (const DetailActionSpec& spec : actionSpecs()) out.append(detailActionToVariant(spec));
    return out;
}

void MovieDetailState::trigger(const QString& id) {
    const auto action = detailActionFromName(id);
    if (!action || !m_container) return;
    runDetached(runAction(*action), u"film action "_s + id);
}

QCoro::Task<> MovieDetailState::runAction(DetailActionId id) {
    QPointer<MovieDetailState> self(this);
    const QString name = detailActionName(id);
    switch (id) {
    case DetailActionId::play: {
        auto playing = play(false);
        co_await std::move(playing);
        co_return;
    }
    case DetailActionId::favourite: {
        auto toggling = toggle(kMovieType);
        co_await std::move(toggling);
        co_return;
    }
    case DetailActionId::myList: {
        auto toggling = toggle(kWatchListType);
        co_await std::move(toggling);
        co_return;
    }
    case DetailActionId::group: {
        const QString category = m_movie.categoryId().value_or(QString());
        state::GroupItemRef item{kMovieType,
                                 m_movie.streamId(),
                                 m_playlistId,
                                 m_movie.name(),
                                 m_movie.poster(),
                                 m_movie.year(),
                                 m_movie.containerExtension(),
                                 m_movie.categoryId(),
                                 state::isAdultCategory(*m_container, m_movie.categoryId()) ||
                                     state::isAdultItemTitle(m_movie.name())};
        auto opening = m_container->read(state::openAddToGroupProvider)(std::move(item));
        co_await std::move(opening);
        break;
    }
    case DetailActionId::share: {
        QVariantMap extra{{u"playlistId"_s, m_playlistId.value_or(QString())},
                          {u"isAdult"_s, state::isAdultCategory(*m_container, m_movie.categoryId()) ||
                                             state::isAdultItemTitle(m_movie.name())}};
        if (m_movie.containerExtension()) extra.insert(u"containerExtension"_s, *m_movie.containerExtension());
        if (m_movie.year()) extra.insert(u"year"_s, *m_movie.year());
        state::showShareToFriendSheet(*m_container,
                                      {kMovieType, m_movie.streamId(), m_movie.name(), m_movie.poster(), extra},
                                      [self](const QString& key) {
                                          if (self) Q_EMIT self->snack(detailTr(key));
                                      });
        break;
    }
    default: co_return;
    }
    if (self) Q_EMIT self->actionEnded(name);
}

QCoro::Task<> MovieDetailState::toggle(QString contentType) {
    if (!m_container) co_return;
    state::FavouriteToggle item{
        contentType,          m_movie.streamId(),           m_playlistId, m_movie.name(), m_movie.poster(),
        m_movie.categoryId(), m_movie.containerExtension(), false,        m_movie.year()};
    auto toggling = state::toggleFavourite(*m_container, std::move(item));
    co_await std::move(toggling);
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
    const std::optional<qint64> carryTo = m_position.carryTo;
    const std::optional<QString> playlistId = m_playlistId;
    // The record again, in case it changed or never came: at most 12 s, else the shown film.
    auto fresh = std::make_shared<std::optional<Movie>>();
    QPointer<state::FutureCell<Movie>> cell = &container->cell(state::movieInfoProvider, infoKey());
    auto reading = finishWithin([cell, fresh]() { return readInfo(cell, fresh); }, kRereadLimitMs);
    bool inTime = false;
    try {
        inTime = co_await std::move(reading);
    } catch (const std::exception&) {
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
    if (fromStart) request = request->copyWith(std::nullopt, 0);
    else if (carryTo) request = request->copyWith(std::nullopt, *carryTo * 1000);
    auto opening = state::openPlayer(this, *container, *request);
    co_await std::move(opening);
    // Even when the page went away meanwhile: the tabs and the next page read the same row.
    if (container && playlistId)
        container->cell(state::resumeProgressProvider, ResumeKey{film.streamId(), *playlistId}).invalidate();
}

void MovieDetailState::openTrailer() {
    if (!m_container || !showsTrailer()) return;
    QPointer<MovieDetailState> self(this);
    auto run = [](QPointer<MovieDetailState> self, state::OpenTrailer opener, QString reference) -> QCoro::Task<> {
        auto showing = opener(std::move(reference));
        co_await std::move(showing);
        if (self) Q_EMIT self->trailerEnded();
    };
    runDetached(run(self, m_container->read(state::trailerOpenerProvider), m_movie.trailer().value_or(QString())),
                u"film trailer"_s);
}

void MovieDetailState::openOtherVersions() {
    if (!m_container) return;
    auto* seam = m_container->read(state::openOtherVersionsProvider);
    runDetached(seam->open({m_playlistId, m_movie.streamId(), m_movie.name(), m_movie.year(), false}),
                u"film other versions"_s);
}

void MovieDetailState::retry() {
    if (m_infoCell) m_infoCell->invalidate();
    applyInfo();
}

} // namespace tarvo::features::detail
