/*
 * Keeps the hero slides in step with the data they are made from and turns presses on them into
 * playback, detail pages, My List changes or preview control. A press arrives as a row index; the
 * row's kind picks the title list and its source the place in that list, while a live row is found
 * again through its slot key. Changes in followed cells are gathered into one deferred refresh.
 * Work that has to wait runs in detached coroutines, which hold guarded pointers because the hero
 * or the container can go away before they resume.
 */
#include "features/home/HomeHero.h"

#include "features/home/HomeBeltData.h"

#include "core/Artwork.h"
#include "core/DeviceFacts.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/AdultContent.h"
#include "data/domain/TitleMatch.h"
#include "data/sources/XmltvParser.h"
#include "player/MediaKitEngine.h"
#include "state/app/AppCells.h"
#include "state/app/SignalCells.h"
#include "state/guide/ChannelPageSeams.h"
#include "state/health/PlaylistHealth.h"
#include "state/hidden/HiddenContent.h"
#include "state/hidden/HiddenKeys.h"
#include "state/home/ContinueWatching.h"
#include "state/home/HeroFilms.h"
#include "state/home/HomePools.h"
#include "state/home/LiveHero.h"
#include "state/live/LiveListSeams.h"
#include "state/live/RecentChannelCells.h"
#include "state/playback/ContentActions.h"
#include "state/playback/LineArbiter.h"
#include "state/playback/OpenPlayer.h"
#include "state/playback/PlayerServices.h"
#include "state/prefs/PrefHolders.h"
#include "state/shell/ShellCells.h"
#include "state/vod/CatalogueLists.h"
#include "state/vod/NextEpisode.h"
#include "state/vod/PosterFallbackCells.h"
#include "state/vod/ViewAllSeams.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

namespace {

QString heroTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

} // namespace

// ---- the hero ---------------------------------------------------------------------------------

HomeHero::HomeHero(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container), m_preview(container, nullptr) {
    connect(&m_preview, &HomeHeroPreview::playerChanged, this, &HomeHero::previewChanged);
    // Without a container the hero stays an empty shell: nothing is followed, and the public
    // actions return before using it.
    if (!m_container) return;
    for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
             &m_container->cell(state::heroMoviesProvider), &m_container->cell(jumpBackInSeriesProvider),
             &m_container->cell(state::recentSeriesProvider), &m_container->cell(resumeProgressProvider),
             &m_container->cell(resumeLeftProvider), &m_container->cell(state::playlistsProvider),
             &m_container->cell(state::playlistUnusableProvider), &m_container->cell(state::activePlaylistProvider),
             &m_container->cell(state::favouriteChannelsProvider),
             &m_container->cell(state::recentlyWatchedChannelsProvider),
             &m_container->cell(state::hiddenByPlaylistProvider, state::kHiddenChannels),
             &m_container->cell(state::hiddenByPlaylistProvider, state::kHiddenLiveCategories),
             &m_container->cell(state::heroPreviewSlotProvider), &m_container->cell(state::homeHeroMutedProvider)})
        follow(*cell);
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &HomeHero::scheduleRefresh);
    // The first build runs directly, so the rows do not wait for a turn of the event loop as later
    // refreshes do.
    refresh();
}

HomeHero::~HomeHero() = default;

// Following a cell again is harmless: the set remembers its address, so it is connected only once.
void HomeHero::follow(state::CellBase& cell) {
    if (!m_followed.insert(&cell).second) return;
    m_followedCells.emplace_back(&cell);
    connect(&cell, &state::CellBase::changed, this, &HomeHero::scheduleRefresh);
}

// Several cells changing in the same turn lead to one refresh, since the pending flag swallows the
// later calls. The timer is bound to this object, so it cannot fire after the hero is destroyed.
void HomeHero::scheduleRefresh() {
    if (m_refreshPending) return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change signalled while refreshing queues another pass
        // instead of being lost.
        m_refreshPending = false;
        refresh();
    });
}

// Goes from slot key to live slide to channel: with slot keys [a, b] and pool indexes [0, 3], slot
// b is at 1 and shows pool entry 3. An empty slot, or a key that no current slide has, stops the
// preview.
void HomeHero::syncPreview() {
    const std::optional<QString> slot = m_container->read(state::heroPreviewSlotProvider);
    const qsizetype at = slot ? m_liveSlots.indexOf(*slot) : -1;
    if (at < 0 || at >= m_livePoolIndex.size()) {
        m_preview.showNothing();
        return;
    }
    m_preview.show(slot, m_livePool[m_livePoolIndex[at]]);
}

// The pointer reaches into the model's own rows, so use it only until the rows are next replaced
// and never keep it across a co_await. An index outside the rows gives null, which the callers
// treat as nothing to do.
const HeroSlideRow* HomeHero::rowAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_slides.rows().size())) return nullptr;
    return &m_slides.rows()[static_cast<size_t>(index)];
}

void HomeHero::watch(int index) {
    const HeroSlideRow* row = rowAt(index);
    if (!row || !m_container) return;
    switch (row->kind) {
    case HeroKind::hub: m_container->set(state::requestShellTabProvider, std::optional<int>(5)); return;
    case HeroKind::film:
        // The source is checked against the list before use; an index that no longer fits makes
        // the press do nothing.
        if (row->source >= 0 && row->source < m_films.size())
            runDetached(playFilm(m_films[row->source]), u"hero play film"_s);
        return;
    case HeroKind::series:
    case HeroKind::cinema: moreInfo(index); return;
    case HeroKind::live: action(index, 0); return;
    }
}

// Hub and live rows match no branch, so the call has no effect on them.
void HomeHero::moreInfo(int index) {
    const HeroSlideRow* row = rowAt(index);
    if (!row || !m_container) return;
    if (row->kind == HeroKind::film && row->source >= 0 && row->source < m_films.size())
        runDetached(m_container->read(state::openMovieDetailProvider)(m_films[row->source]), u"hero film page"_s);
    else if (row->kind == HeroKind::series && row->source >= 0 && row->source < m_series.size())
        runDetached(m_container->read(state::openSeriesDetailProvider)(m_series[row->source]), u"hero series page"_s);
    else if (row->kind == HeroKind::cinema && row->source >= 0 && row->source < m_cinema.size())
        runDetached(m_container->read(state::openMovieDetailProvider)(m_cinema[row->source]), u"hero cinema page"_s);
}

void HomeHero::myList(int index) {
    const HeroSlideRow* row = rowAt(index);
    if (!row || !m_container) return;
    // A cinema film goes on the list of its own playlist.
    if (row->kind == HeroKind::cinema && row->source >= 0 && row->source < m_cinema.size()) {
        const Movie& m = m_cinema[row->source];
        // Handled before the active playlist is looked up, so this works with no playlist active.
        // A missing or blank playlist id means nothing is toggled, with no fallback to the active
        // one.
        const QString own = m.playlistId().value_or(QString()).trimmed();
        if (!own.isEmpty()) toggleFilm(m, own);
        return;
    }
    const auto activeId = state::activePlaylistId(m_container->read(state::activePlaylistProvider));
    if (!activeId) return;
    if (row->kind == HeroKind::film && row->source >= 0 && row->source < m_films.size()) {
        toggleFilm(m_films[row->source], *activeId);
    } else if (row->kind == HeroKind::series && row->source >= 0 && row->source < m_series.size()) {
        const Series& s = m_series[row->source];
        runDetached(toggleList({.contentType = u"watchlist_series"_s,
                                .contentId = s.seriesId(),
                                .playlistId = activeId,
                                .title = s.name(),
                                .imageUrl = s.cover(),
                                .categoryId = s.categoryId(),
                                .year = s.year()}),
                    u"hero my list"_s);
    }
}

// The caller chooses the playlist: the film's own for a cinema slide, the active one for a film
// slide.
void HomeHero::toggleFilm(const Movie& m, const QString& playlistId) {
    runDetached(toggleList({.contentType = u"watchlist_movie"_s,
                            .contentId = m.streamId(),
                            .playlistId = playlistId,
                            .title = m.name(),
                            .imageUrl = m.poster(),
                            .categoryId = m.categoryId(),
                            .containerExt = m.containerExtension(),
                            .year = m.year()}),
                u"hero my list"_s);
}

void HomeHero::action(int index, int action) {
    const HeroSlideRow* row = rowAt(index);
    if (!row || !m_container || row->kind != HeroKind::live) return;
    // The row carries only its slot key. Its place among the live slides also indexes
    // m_livePoolIndex, so the two lists must be kept in the same order.
    const int at = static_cast<int>(m_liveSlots.indexOf(row->id));
    if (at < 0 || at >= m_livePoolIndex.size()) return;
    const int poolIndex = m_livePoolIndex[at];
    const bool previewing = row->previewing;
    switch (action) {
    case LiveWatch: runDetached(playLive(poolIndex, previewing), u"hero live watch"_s); return;
    case LiveGuide:
        runDetached(m_container->read(state::openChannelGuideProvider)(m_livePool[poolIndex]), u"hero live guide"_s);
        return;
    case LiveNext: state::nextLiveHeroChannel(*m_container, row->id, static_cast<int>(m_livePool.size())); return;
    // One button with two meanings: the first press puts this slide in the preview slot, and once
    // the row is previewing, further presses switch the sound. The slot cell is followed, so
    // setting it also schedules a refresh.
    case LivePreviewOrMute:
        if (previewing) m_preview.toggleMute();
        else m_container->set(state::heroPreviewSlotProvider, std::optional<QString>(row->id));
        return;
    default: return;
    }
}

void HomeHero::up() {
    if (m_container) m_container->bump(state::homeExitTopPulseProvider);
}

// The film is taken by value because a refresh may replace m_films while the address is being
// built.
QCoro::Task<> HomeHero::playFilm(Movie film) {
    QPointer<HomeHero> self(this);
    QPointer<state::Container> container = m_container;
    auto building = state::buildVodPlayable(*container, std::move(film));
    auto playable = co_await std::move(building);
    if (!self || !container) co_return;
    if (!playable) {
        Q_EMIT snack(heroTr(u"unable_to_play"_s));
        co_return;
    }
    auto opening = state::openPlayer(this, *container, std::move(*playable));
    co_await std::move(opening);
}

// The toggle's result says whether the title is on the list now, and that picks the message. If
// the hero is gone by then, the toggle still stands and only the message is dropped.
QCoro::Task<> HomeHero::toggleList(state::FavouriteToggle item) {
    QPointer<HomeHero> self(this);
    auto toggling = state::toggleFavourite(*m_container, std::move(item));
    const bool now = co_await std::move(toggling);
    if (self) Q_EMIT snack(heroTr(now ? u"added_to_my_list"_s : u"removed_from_my_list"_s));
}

// When this slide is not previewing there is no inline stream to give up, so the player opens
// without the suspension and the pause.
QCoro::Task<> HomeHero::playLive(int poolIndex, bool previewing) {
    QPointer<HomeHero> self(this);
    QPointer<state::Container> container = m_container;
    if (!previewing) {
        auto playing = playLiveNow(poolIndex);
        co_await std::move(playing);
        co_return;
    }
    // The inline preview lets go of the stream before the full player opens, and stays down while
    // that player is open, also when opening failed.
    container->set(state::liveHeroSuspendedProvider, true);
    // Both ways out must lift the suspension, or the preview would stay down. The catch does so
    // and passes the error on; if the hero vanished during the pause, opening is skipped but the
    // flag is still cleared.
    try {
        auto settling = sleepFor(350, this);
        co_await std::move(settling);
        if (self) {
            auto playing = playLiveNow(poolIndex);
            co_await std::move(playing);
        }
    } catch (...) {
        if (container) container->set(state::liveHeroSuspendedProvider, false);
        throw;
    }
    if (container) container->set(state::liveHeroSuspendedProvider, false);
}

QCoro::Task<> HomeHero::playLiveNow(int poolIndex) {
    QPointer<HomeHero> self(this);
    QPointer<state::Container> container = m_container;
    // A copy, because a refresh during one of the waits below could replace m_livePool and leave
    // both the loop and poolIndex pointing into a different list.
    const QList<LiveChannel> pool = m_livePool;
    if (poolIndex < 0 || poolIndex >= pool.size()) co_return;
    QList<playback::Playable> entries;
    qsizetype found = -1;
    for (const LiveChannel& ch : pool) {
        auto building = state::buildLivePlayable(*container, ch);
        auto playable = co_await std::move(building);
        if (!self || !container) co_return;
        // Channels that give no playable are left out, so positions in entries can differ from the
        // pool's. With pool [A, B, C], index 2 chosen and B unplayable, entries is [A, C] and
        // found is 1.
        if (!playable) continue;
        if (ch.streamId() == pool[poolIndex].streamId() && found < 0) found = entries.size();
        entries.push_back(*playable);
    }
    // The chosen channel itself could not be built, so the user gets the message and no
    // neighbouring channel is opened in its place.
    if (found < 0) {
        Q_EMIT snack(heroTr(u"unable_to_play"_s));
        co_return;
    }
    state::OpenPlayerOptions options;
    // The whole list goes along with the chosen position, so the player can zap between these
    // channels.
    options.zap = playback::LiveZapContext(entries, found, heroTr(u"recently_watched"_s));
    auto opening = state::openPlayer(this, *container, entries[found], std::move(options));
    co_await std::move(opening);
}

} // namespace tarvo::features::home
