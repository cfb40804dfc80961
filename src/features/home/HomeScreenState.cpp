/*
 * Turns the values held in container cells into the rows and cards of the home page, and opens
 * whatever a card stands for. A refresh reads the cells, follows their change signals, filters the
 * belt order and rebuilds the rows; any later change in a followed cell queues another refresh.
 * The lists kept beside the cards are what selection works on: a belt id picks the list and
 * `source` is the index into it. Opening runs as a detached coroutine that may outlive the screen,
 * so members are touched after a suspension only once a QPointer check has passed.
 */
#include "features/home/HomeScreenState.h"

#include "features/home/ContinueManageState.h"
#include "features/home/TrendingViewAll.h"

#include "core/DeviceFacts.h"
#include "core/YoutubeLinks.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/TitleMatch.h"
#include "data/repositories/HistoryRemoval.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/UiContext.h"
#include "state/health/PlaylistHealth.h"
#include "state/home/ShortClipCells.h"
#include "state/playback/ContentActions.h"
#include "state/playback/OpenPlayer.h"
#include "state/prefs/PrefHolders.h"
#include "state/shares/ShareCells.h"
#include "state/shares/SharedItems.h"
#include "state/vod/CatalogueLists.h"
#include "state/vod/ViewAllSeams.h"
#include "state/vod/VodTabSeams.h"

#include <QQmlEngine>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

namespace {

QString homeTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// One decimal place, so 7 gives "7.0"; a missing rating gives an empty string rather than "0.0".
QString ratingOf(const std::optional<double>& rating) { return rating ? QString::number(*rating, 'f', 1) : QString(); }

HomeCardRow filmCard(const Movie& m, int source) {
    // The key joins kind, playlist and stream id, so stream 42 of playlist p1 becomes "m|p1|42".
    // The leading letter keeps a film and a series with equal ids apart, and the playlist part
    // does the same for equal ids from two playlists.
    return {.rowKey = u"m|"_s + m.playlistId().value_or(QString()) + u'|' + m.streamId(),
            .source = source,
            .title = displayTitle(m.name()),
            .poster = m.poster().value_or(QString()),
            .subtitle = m.year().value_or(QString()),
            .rating = ratingOf(m.rating()),
            .fallbackId = m.streamId(),
            .playlistId = m.playlistId().value_or(QString())};
}

HomeCardRow seriesCard(const Series& s, int source) {
    return {.rowKey = u"s|"_s + s.playlistId().value_or(QString()) + u'|' + s.seriesId(),
            .source = source,
            .title = displayTitle(s.name()),
            .poster = s.cover().value_or(QString()),
            .subtitle = s.year().value_or(QString()),
            .rating = ratingOf(s.rating()),
            .fallbackId = s.seriesId(),
            .playlistId = s.playlistId().value_or(QString()),
            .isSeries = true};
}

HomeCardRow titleCard(const HomeTitle& t, int source) {
    // Needs a title with a film or a series in it: without a film the series is dereferenced
    // unchecked. The empty title that `trendingTitle` can return must be dropped before it gets
    // here.
    return t.movie ? filmCard(*t.movie, source) : seriesCard(*t.series, source);
}

template <typename T>
T boundTo(const T& title, const std::optional<QString>& activeId) {
    // A playlist id the title already carries is kept. Only a missing or empty one is filled in,
    // and only when an active id is known; otherwise the title comes back as it was.
    return title.playlistId().value_or(QString()).isEmpty() && activeId ? title.withPlaylist(*activeId) : title;
}

} // namespace

HomeCardRow homeTitleCard(const HomeTitle& title, int source) { return titleCard(title, source); }

// At most one side of the result is set, the film being tried first. An item that is neither
// yields a title with both sides empty.
HomeTitle trendingTitle(const state::TrendingItem& item, const std::optional<QString>& activeId) {
    if (const Movie* film = item.movie()) return {boundTo(*film, activeId), std::nullopt};
    if (const Series* series = item.series()) return {std::nullopt, boundTo(*series, activeId)};
    return {};
}

// Everything scales with `s` except the 50 px added to the row height. At 1.5 a card is 270 wide
// and its row 270 * 1.5 + 50 = 455 high.
HomeSizes HomeSizes::at(double s) {
    return {.cardWidth = 180 * s,
            .rowHeight = 270 * s + 50,
            .tileWidth = 210 * s,
            .tileHeight = 190 * s,
            .top10Height = 260 * s};
}

std::vector<state::RowRole<HomePageRow>> HomePageRow::roles() {
    return {{"beltId", &HomePageRow::beltId},         {"kind", &HomePageRow::kind},
            {"title", &HomePageRow::title},           {"viewAll", &HomePageRow::viewAll},
            {"itemHeight", &HomePageRow::itemHeight}, {"cardWidth", &HomePageRow::cardWidth},
            {"editTile", &HomePageRow::editTile},     {"note", &HomePageRow::note}};
}

// A card without progress hands over an invalid QVariant, which QML sees as undefined, so a view
// can tell "no progress" from a progress of 0. `rowKey` is not a role; it only identifies the row
// through `key()`.
std::vector<state::RowRole<HomeCardRow>> HomeCardRow::roles() {
    return {{"title", &HomeCardRow::title},
            {"poster", &HomeCardRow::poster},
            {"subtitle", &HomeCardRow::subtitle},
            {"rating", &HomeCardRow::rating},
            {"caption", &HomeCardRow::caption},
            {"fallbackId", &HomeCardRow::fallbackId},
            {"playlistId", &HomeCardRow::playlistId},
            {"progress", [](const HomeCardRow& r) { return r.progress ? QVariant(*r.progress) : QVariant(); }},
            {"isSeries", &HomeCardRow::isSeries},
            {"source", &HomeCardRow::source},
            {"rank", &HomeCardRow::rank},
            {"live", &HomeCardRow::live}};
}

// Keeps the order of `in.order` and only drops entries. With the order live, shorts, recordings
// and an unusable playlist the result is just shorts, and if shorts is hidden too it is empty.
QList<state::HomeBelt> shownBelts(const HomeBeltInputs& in) {
    QList<state::HomeBelt> out;
    if (in.noRepository) return out;
    for (state::HomeBelt belt : in.order) {
        if (belt == state::HomeBelt::live || belt == state::HomeBelt::recordings) continue;
        if (in.hidden.contains(state::homeBeltKey(belt))) continue;
        if (in.unusable && belt != state::HomeBelt::shorts) continue;
        out.push_back(belt);
    }
    return out;
}

HomeScreenState::HomeScreenState(QObject* parent) : HomeScreenState(ui::appContainer(), parent) {}

HomeScreenState::HomeScreenState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container), m_hero(std::make_unique<HomeHero>(container, this)) {
    // The hero belongs to `m_hero`; explicit C++ ownership keeps the QML engine from ever
    // collecting it.
    QQmlEngine::setObjectOwnership(m_hero.get(), QQmlEngine::CppOwnership);
    connect(m_hero.get(), &HomeHero::snack, this, &HomeScreenState::snack);
    // Titles and messages are translated here in C++, so a language change needs the rows built
    // again. This signal and the device name's are connected directly, as neither goes through
    // `follow`.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &HomeScreenState::scheduleRefresh);
    connect(MyDeviceName::listenable(), &MyDeviceName::valueChanged, this, &HomeScreenState::scheduleRefresh);
    // Called directly, not scheduled, so the rows exist when construction ends. It also makes the
    // first `follow` calls, without which no cell change would reach the screen.
    refresh();
}

HomeScreenState::~HomeScreenState() = default;

// Safe to call on every refresh: a cell already in the list is skipped, since a second connection
// would be added each time otherwise. The list holds QPointers, so a destroyed cell's entry turns
// null and a new cell at the same address is still connected.
void HomeScreenState::follow(state::CellBase& cell) {
    for (const auto& c : m_followed)
        if (c == &cell) return;
    m_followed.emplace_back(&cell);
    connect(&cell, &state::CellBase::changed, this, &HomeScreenState::scheduleRefresh);
}

// Merges a burst of changes into one rebuild: the first call starts a zero timer and the rest
// return until it fires. With `this` as the timer's context, nothing runs once the screen is
// destroyed.
void HomeScreenState::scheduleRefresh() {
    if (m_refreshPending) return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change signalled while `refresh` runs can queue another
        // one instead of being lost.
        m_refreshPending = false;
        refresh();
    });
}

// The model is created on first request, even for a belt with no cards yet. The pointer for an id
// then stays the same, so a view can bind early and see the rows `setCards` puts in later.
QAbstractListModel* HomeScreenState::cards(const QString& beltId) {
    auto& slot = m_cards[beltId];
    if (!slot) {
        slot = std::make_unique<state::RowListModel<HomeCardRow>>();
        // A parentless object returned from an invokable method would pass to the QML engine,
        // which could delete it while the map's unique_ptr still owns it.
        QQmlEngine::setObjectOwnership(slot.get(), QQmlEngine::CppOwnership);
    }
    return slot.get();
}

void HomeScreenState::setCards(const QString& beltId, std::vector<HomeCardRow> rows) {
    // The downcast holds because `cards` is what fills `m_cards`, and it creates this one model
    // type.
    static_cast<state::RowListModel<HomeCardRow>*>(cards(beltId))->setRows(std::move(rows));
}

// Returns a copy, so the caller's title survives a refresh that replaces the list. An unknown belt
// or an index outside the list gives nullopt.
std::optional<HomeTitle> HomeScreenState::titleAt(const QString& beltId, int source) const {
    auto it = m_titles.find(beltId);
    if (it == m_titles.end() || source < 0 || source >= it->second.size()) return std::nullopt;
    return it->second.at(source);
}

void HomeScreenState::refresh() {
    if (!m_container) return;
    auto& c = *m_container;
    auto& repoCell = c.cell(state::contentRepoForActivePlaylistProvider);
    auto& scaleCell = c.cell(state::uiScaleProvider);
    auto& railsCell = c.cell(homeNeedsFreeRailsProvider);
    auto& orderCell = c.cell(state::homeBeltOrderProvider);
    auto& hiddenCell = c.cell(state::hiddenHomeBeltsProvider);
    auto& unusableCell = c.cell(state::playlistUnusableProvider);
    // Following happens on each refresh, as `follow` ignores the cells it already knows.
    for (state::CellBase* cell : std::initializer_list<state::CellBase*>{&repoCell, &scaleCell, &railsCell, &orderCell,
                                                                         &hiddenCell, &unusableCell})
        follow(*cell);

    const auto& repo = repoCell.get();
    HomeBeltInputs in;
    // While the repository is still loading this stays false, so the page is not reported as
    // having none too early. Once loading is over, both an absent value and a null repository
    // count as none.
    in.noRepository = !repo.isLoading() && (!repo.value() || !*repo.value());
    in.freeRails = railsCell.get();
    in.unusable = unusableCell.get();
    in.order = orderCell.get().state();
    in.hidden = hiddenCell.get().state();
    m_sizes = HomeSizes::at(scaleCell.get().state());
    const bool changedFlags = m_noRepository != in.noRepository || m_freeRails != in.freeRails;
    m_noRepository = in.noRepository;
    // Free rails need a repository as well. Since `shownBelts` is also empty without one, the page
    // then has no rows at all.
    m_freeRails = in.freeRails && !in.noRepository;

    std::vector<HomePageRow> rows;
    // The discover row and the hub rails go in before the belts, so they stand at the top whatever
    // the user's belt order or hidden list says.
    if (m_freeRails) {
        rows.push_back({.beltId = u"discover"_s, .kind = u"discover"_s, .itemHeight = 96, .cardWidth = 0});
        hubRails(rows);
    }
    for (state::HomeBelt belt : shownBelts(in)) appendBelt(belt, rows);
    m_rows.setRows(std::move(rows));
    (void)changedFlags;
    // One signal serves all the notifying properties, so it comes last, when flags, sizes and rows
    // already agree with each other.
    Q_EMIT changed();
}

// Plays the chosen clip and queues the others in their list order: index 1 of a, b, c opens b with
// the queue a, c. The container is not checked here because `openCard` has done so.
void HomeScreenState::openHubItem(const QString& beltId, int source) {
    const auto it = m_hubItems.find(beltId);
    if (it == m_hubItems.end() || source < 0 || source >= it->second.size()) return;
    const auto& items = it->second;
    auto clipOf = [](const state::HubItem& item) { return state::ArchiveClip{.id = item.id, .title = item.title}; };
    QList<state::ArchiveClip> queue;
    for (int i = 0; i < items.size(); ++i)
        if (i != source) queue.push_back(clipOf(items[i]));
    auto opening = m_container->read(state::openArchivePlayerProvider)(clipOf(items[source]), std::move(queue));
    runDetached(openThenRestore(std::move(opening), beltId, source), u"home hub clip"_s);
}

// ---- actions -----------------------------------------------------------------------------------

void HomeScreenState::openCard(const QString& beltId, int source) {
    if (!m_container) return;
    // Belts with a list of their own are handled first, each with its own bounds check; any other
    // id falls through to the titles at the end.
    if (beltId == u"continue"_s) {
        if (source >= 0 && source < m_continue.size())
            runDetached(openContinue(m_continue[source], beltId, source), u"home continue"_s);
        return;
    }
    if (beltId == u"shorts"_s) {
        if (source < 0 || source >= m_clips.size()) return;
        // No focus is restored on the browser path, unlike the in-app one. The callback holds a
        // QPointer because it may be called after the screen is gone.
        if (!m_clipsInApp) {
            QPointer<HomeScreenState> self(this);
            runDetached(watchYoutubeInBrowser(m_clips[source].id,
                                              [self](const QString& text) {
                                                  if (self) Q_EMIT self->snack(text);
                                              }),
                        u"home short in browser"_s);
            return;
        }
        auto opening = m_container->read(state::openShortsProvider)(m_clips, source);
        runDetached(openThenRestore(std::move(opening), beltId, source), u"home shorts"_s);
        return;
    }
    if (beltId.startsWith(u"hub:"_s)) {
        openHubItem(beltId, source);
        return;
    }
    if (beltId == u"shared"_s) {
        if (source < 0 || source >= m_shares.size()) return;
        auto opening = m_container->read(state::openSharedItemProvider)(this, m_shares[source]);
        runDetached(openThenRestore(std::move(opening), beltId, source), u"home share"_s);
        return;
    }
    const auto title = titleAt(beltId, source);
    if (!title) return;
    if (title->movie) {
        auto opening = m_container->read(state::openMovieDetailProvider)(*title->movie);
        runDetached(openThenRestore(std::move(opening), beltId, source), u"home film page"_s);
    } else if (title->series) {
        auto opening = m_container->read(state::openSeriesDetailProvider)(*title->series);
        runDetached(openThenRestore(std::move(opening), beltId, source), u"home series page"_s);
    }
}

// The id is taken by value because the coroutine outlives the caller's reference. If `opening`
// throws, the focus signal is not sent.
QCoro::Task<> HomeScreenState::openThenRestore(QCoro::Task<> opening, QString beltId, int source) {
    QPointer<HomeScreenState> self(this);
    co_await std::move(opening);
    if (!self) co_return;
    log::line(u"HOMEFOCUS"_s, {{u"back"_s, beltId}, {u"card"_s, QString::number(source)}});
    Q_EMIT restoreFocus(beltId, source);
}

QCoro::Task<> HomeScreenState::openContinue(state::ContinueItem entry, QString beltId, int source) {
    QPointer<HomeScreenState> self(this);
    QPointer<state::Container> container = m_container;
    // A fresher copy from the household list, read now (the list may have moved on since the
    // belt was drawn).
    try {
        auto reading = container->read(state::continueWatchingProvider);
        if (const auto* list = reading.value()) {
            for (const auto& found : *list) {
                // Only the first entry with the same key is considered; the loop ends there
                // whether or not it is fresher.
                if (found.itemKey() != entry.itemKey()) continue;
                // Positions in different episodes can't be compared, so another episode wins even
                // at a lower position. Within the same episode or film only a later position wins:
                // 900 s replaces 600 s, while 300 s or an equal 600 s does not.
                const bool otherEpisode = entry.series && found.episodeId != entry.episodeId;
                if (otherEpisode || found.positionSeconds.value_or(0) > entry.positionSeconds.value_or(0)) {
                    log::line(u"CWFRESH"_s,
                              {{u"title"_s, u"\""_s + entry.title() + u"\""_s},
                               {u"from"_s, QString::number(entry.positionSeconds.value_or(0)) + u"s -> "_s +
                                               QString::number(found.positionSeconds.value_or(0)) + u"s"_s},
                               {u"device"_s, found.fromDevice.value_or(QString())}});
                    entry = found;
                }
                break;
            }
        }
    } catch (...) {
        // No fresher entry.
    }
    if (!self || !container) co_return;
    if (entry.remotePlaylistId && !entry.remotePlaylistId->isEmpty()) {
        // If the playlists have no value yet, the check is skipped and the entry is opened anyway.
        // Only a loaded list without the entry's playlist stops here with a message.
        if (const auto* playlists = container->read(state::playlistsProvider).value()) {
            const bool held = std::any_of(playlists->begin(), playlists->end(),
                                          [&](const db::Playlist& p) { return p.id == *entry.remotePlaylistId; });
            if (!held) {
                Q_EMIT snack(homeTr(u"continue_other_playlist"_s)
                                 .replace(u"{name}"_s, entry.fromDevice.value_or(QString()))
                                 .replace(u"{title}"_s, displayTitle(entry.title())));
                co_return;
            }
        }
    }
    const auto& pages = container->read(state::vodTabPagesProvider);
    if (entry.series) {
        log::line(u"CWOPEN"_s, {{u"title"_s, u"\""_s + entry.title() + u"\""_s},
                                {u"isRemote"_s, entry.isRemote() ? u"true"_s : u"false"_s},
                                {u"ep"_s, entry.episodeId.value_or(QString())},
                                {u"pid"_s, entry.series->playlistId().value_or(QString())}});
        std::optional<QString> episode;
        std::optional<qint64> seconds;
        // Only a remote entry names its episode and position; for any other both stay empty and
        // the choice is left to `openContinueSeries`.
        if (entry.isRemote()) {
            episode = entry.episodeId;
            seconds = entry.positionSeconds;
        }
        auto opening = pages.openContinueSeries(*entry.series, episode, seconds);
        co_await std::move(opening);
    } else if (entry.movie) {
        auto building = state::buildVodPlayable(*container, *entry.movie);
        auto playable = co_await std::move(building);
        // Checked again because the screen or the container may have been destroyed while the
        // playable was being built.
        if (!self || !container) co_return;
        if (!playable) {
            Q_EMIT snack(homeTr(u"unable_to_play"_s));
            co_return;
        }
        // A remote position of at least one second overrides the start the playable came with,
        // converted to milliseconds: 95 s becomes 95000. The test also guarantees that
        // `positionSeconds` holds a value for the dereference below.
        const bool carried = entry.isRemote() && entry.positionSeconds.value_or(0) >= 1;
        if (carried) playable = playable->copyWith(std::nullopt, *entry.positionSeconds * 1000);
        log::line(u"CWOPEN"_s, {{u"title"_s, u"\""_s + entry.title() + u"\""_s},
                                {u"isRemote"_s, entry.isRemote() ? u"true"_s : u"false"_s},
                                {u"override"_s, carried ? u"true"_s : u"false"_s},
                                {u"id"_s, entry.movie->streamId()},
                                {u"startAt"_s, QString::number(playable->startAtMs() / 1000) + u"s"_s}});
        auto opening = state::openPlayer(this, *container, std::move(*playable));
        co_await std::move(opening);
    }
    // Reached after the series page or player closes. The early returns above skip it, as nothing
    // was opened that could have taken the focus.
    if (self) Q_EMIT restoreFocus(beltId, source);
}

void HomeScreenState::cardOptions(const QString& beltId, int source) {
    if (beltId != u"continue"_s || source < 0 || source >= m_continue.size()) return;
    // A copy of the entry is kept, not its index, so a refresh while the question is open can't
    // change which entry gets removed. Asking again replaces it.
    m_pendingRemoval = m_continue[source];
    const QString title = displayTitle(m_pendingRemoval->title());
    QString body = homeTr(u"continue_remove_body"_s);
    // 7 is the length of "{title}". A translation without the placeholder is shown unchanged.
    if (const qsizetype at = body.indexOf(u"{title}"_s); at >= 0) body.replace(at, 7, title);
    Q_EMIT removalAsked(homeTr(u"continue_remove_title"_s), body);
}

void HomeScreenState::confirmRemoval() {
    if (!m_pendingRemoval) return;
    auto entry = *m_pendingRemoval;
    // Emptied before the removal starts, so a second confirmation finds nothing to do.
    m_pendingRemoval.reset();
    runDetached(removeContinue(std::move(entry)), u"home continue removal"_s);
}

QCoro::Task<> HomeScreenState::removeContinue(state::ContinueItem entry) {
    QPointer<HomeScreenState> self(this);
    QPointer<state::Container> container = m_container;
    const auto removal = historyRemovalOf(entry);
    bool failed = false;
    try {
        auto removing = container->read(homeHistoryRemoverProvider)({removal});
        (void)co_await std::move(removing);
    } catch (const std::exception& error) {
        log::line(u"CWREMOVE"_s, {{u"failed"_s, QString::fromUtf8(error.what())}});
        failed = true;
    }
    if (!container) co_return;
    // Done after a failure too, so the list is read afresh in either case. It comes before the
    // check on `self` because the container's data matters even when this screen has gone.
    container->invalidate(state::continueWatchingProvider);
    if (!self) co_return;
    if (failed) {
        Q_EMIT snack(homeTr(u"something_went_wrong"_s));
        co_return;
    }
    QString text = homeTr(u"continue_removed"_s);
    if (const qsizetype at = text.indexOf(u"{title}"_s); at >= 0) text.replace(at, 7, displayTitle(entry.title()));
    Q_EMIT snack(text);
}

// Looks up the action stored for the belt and runs it detached; a belt without one does nothing.
// No `openThenRestore` is involved here, so no focus signal follows.
void HomeScreenState::viewAll(const QString& beltId) {
    auto it = m_viewAll.find(beltId);
    if (it == m_viewAll.end() || !m_container) return;
    runDetached(it->second(), u"home view all"_s);
}

void HomeScreenState::openManage() {
    if (!m_container) return;
    runDetached(showContinueManage(m_container), u"continue manage"_s);
}

} // namespace tarvo::features::home
