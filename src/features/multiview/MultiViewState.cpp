/*
 * Runs two panes of live playback, each with its own engine, and the picker that fills the right
 * one. The left pane opens one event loop turn after construction; the right engine is made on the
 * first successful pick and reused for later ones. A pick asks for a playlist, builds its channel
 * list, asks for a channel and turns that into a Playable. Errors pass through the pane's recovery
 * ladder before they become visible state. The object can be closed or destroyed during a wait, so
 * a coroutine that goes on using members afterwards checks its QPointer first.
 */
#include "MultiViewState.h"

#include "core/utils/Log.h"
#include "data/domain/StreamUrl.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/cells/SettledValue.h"
#include "state/hidden/HiddenKeys.h"
#include "state/live/LiveCells.h"
#include "state/live/RecentChannelCells.h"
#include "state/prefs/PrefHolders.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarvo::features::multiview {

using playback::Playable;
using tarvo::player::PlayerEngine;

namespace {

constexpr int kVolumeOn = 100;
// A list that never settles cannot hold the picker for long.
constexpr state::SettleBound kCellWait{30'000};

// A read that throws is logged and gives an empty result, so the picker still gets its list.
state::HiddenByPlaylist hiddenOrNone(state::Container& container, const QString& kind) {
    try {
        return container.read(state::hiddenByPlaylistProvider, kind);
    } catch (...) {
        log::caught(u"multiview.hidden");
        return {};
    }
}

} // namespace

MultiViewState::MultiViewState(state::Container& container, Playable playable, QList<Playable> zapList,
                               MultiViewPickerUi* ui, EngineFactory engineFactory, QObject* parent)
    : QObject(parent), m_container(&container), m_ui(ui), m_factory(std::move(engineFactory)),
      m_zap(std::move(zapList)), m_aPlayable(std::move(playable)) {
    // makeEngine() reads m_container and m_factory, so it has to run after the initialiser list
    // has set them.
    m_a = makeEngine();
    watchErrors(m_a.get(), true);
    // On the next turn, once the page that shows this state has attached its video view: an
    // open before that starts without a picture output and may never show one.
    QTimer::singleShot(0, this, [this] {
        // close() may have run before this turn, and it leaves m_a empty.
        if (m_closed) return;
        // The lambda captures nothing and takes engine and channel as parameters: a coroutine
        // keeps its parameters in its own frame, while captures would go away with the temporary
        // lambda at the first suspension.
        [](PlayerEngine* engine, Playable p) -> QCoro::Task<> {
            try {
                auto opening = engine->open(p.url(), p.headers(), p.uaFallback());
                co_await std::move(opening);
            } catch (...) {
                // Playback failures arrive on the error stream.
            }
        }(m_a.get(), m_aPlayable);
    });
}

MultiViewState::~MultiViewState() { close(); }

// Hardware decoding stays off when the container is gone or the preference cannot be read. The
// preference is looked up once per engine, so a later change does not reach an engine already
// made.
std::unique_ptr<PlayerEngine> MultiViewState::makeEngine() {
    tarvo::player::MediaKitFlags flags;
    bool hardware = false;
    if (m_container) {
        try {
            hardware = m_container->read(state::hardwareDecodingProvider).state();
        } catch (...) {
            log::caught(u"multiview.hwdec");
        }
    }
    flags.hwdec = hardware ? u"auto-safe"_s : u"no"_s;
    flags.isLive = true;
    flags.desktop = true;
    return m_factory ? m_factory(flags) : std::make_unique<tarvo::player::MediaKitEngine>(flags);
}

// One handler serves both panes; `left` picks the ladder and the error slot. An item without an
// error starts the ladder over and clears the slot. An error tries climb() first: on true nothing
// is stored or signalled, on false the error is kept and leftFailed or rightFailed turns true.
void MultiViewState::watchErrors(PlayerEngine* engine, bool left) {
    connect(engine, &PlayerEngine::errorItem, this, [this, left](std::optional<tarvo::player::PlayerError> error) {
        if (m_closed) return;
        tarvo::player::RecoveryLadder& recovery = left ? m_aRecovery : m_bRecovery;
        if (!error) {
            recovery.reset();
        } else if (recovery.climb([this, left] { auto reopening = openPane(left ? 0 : 1); })) {
            // A rung reopens the pane; its card waits until the ladder is spent.
            return;
        }
        (left ? m_aError : m_bError) = std::move(error);
        Q_EMIT changed();
    });
}

void MultiViewState::setActive(int pane) {
    if (m_closed || (pane != 0 && pane != 1)) return;
    // Set before the engines are told, because openPane() reads it after its own wait to choose a
    // volume.
    m_active = pane;
    Q_EMIT changed();
    // QCoro tasks start at once and run on when their handle is dropped, so neither volume change
    // is waited for. Pane 1 sends 0 to the left engine and 100 to the right.
    auto left = m_a->setVolume(pane == 0 ? kVolumeOn : 0);
    if (m_b) auto right = m_b->setVolume(pane == 1 ? kVolumeOn : 0);
}

void MultiViewState::retry(int pane) { auto retrying = retryPane(pane); }

// Clears the error and restarts the ladder before opening, so the card goes at once and recovery
// begins afresh. A pane other than 0 counts as the right one, which needs both an engine and a
// channel.
QCoro::Task<> MultiViewState::retryPane(int pane) {
    if (m_closed) co_return;
    const bool left = pane == 0;
    if (!left && (!m_b || !m_bPlayable)) co_return;
    (left ? m_aError : m_bError).reset();
    (left ? m_aRecovery : m_bRecovery).reset();
    Q_EMIT changed();
    auto opening = openPane(pane);
    co_await std::move(opening);
}

QCoro::Task<> MultiViewState::openPane(int pane) {
    const bool left = pane == 0;
    if (m_closed || (!left && (!m_b || !m_bPlayable))) co_return;
    QPointer<MultiViewState> self(this);
    PlayerEngine* engine = left ? m_a.get() : m_b.get();
    // A copy, since a new pick can replace m_bPlayable while the open is waiting.
    const Playable p = left ? m_aPlayable : *m_bPlayable;
    try {
        auto opening = engine->open(p.url(), p.headers(), p.uaFallback());
        co_await std::move(opening);
        // The raw engine pointer is good only while the state is open: close() hands the engines
        // over to be disposed and destroyed.
        if (!self || m_closed) co_return;
        // m_active is read after the open, so a switch of panes made meanwhile decides the volume.
        auto volume = engine->setVolume(m_active == pane ? kVolumeOn : 0);
        co_await std::move(volume);
    } catch (...) {
        // A failed reopen shows through the error stream again.
    }
}

void MultiViewState::addOrChangeRight() { auto adding = addOrChangeB(); }

// m_picking refuses a second picker while one is running. It is cleared as soon as the pick ends,
// before the channel opens.
QCoro::Task<> MultiViewState::addOrChangeB() {
    if (m_closed || m_picking) co_return;
    QPointer<MultiViewState> self(this);
    m_picking = true;
    auto picking = pickSecondChannel();
    std::optional<Playable> chosen = co_await std::move(picking);
    if (!self) co_return;
    m_picking = false;
    if (!chosen || m_closed) co_return;
    // Later picks open their channel in the same engine, which keeps its error connection.
    if (!m_b) {
        m_b = makeEngine();
        watchErrors(m_b.get(), false);
        // Muted until the switch below, so the two panes never sound together.
        auto muting = m_b->setVolume(0);
    }
    m_bPlayable = chosen;
    m_bError.reset();
    Q_EMIT changed();
    try {
        auto opening = m_b->open(chosen->url(), chosen->headers(), chosen->uaFallback());
        co_await std::move(opening);
    } catch (...) {
        // Playback failures arrive on the error stream.
    }
    // Reached after a failed open too, as the catch above ends the exception; the right pane
    // becomes active either way.
    if (!self || m_closed) co_return;
    setActive(1);
}

QCoro::Task<std::optional<Playable>> MultiViewState::pickSecondChannel() {
    QPointer<MultiViewState> self(this);
    // `self` is tested first, because the members cannot be read once the object is destroyed.
    // m_ui is tested again after the waits since setUi() can clear it.
    auto gone = [&] { return !self || m_closed || !m_container || !m_ui; };
    if (gone()) co_return std::nullopt;
    const auto* rows = m_container->read(state::playlistsProvider).value();
    if (!rows || rows->empty()) co_return std::nullopt;
    // Copied out of the cell: `current` and `order` point into this vector across the waits,
    // during which the cell may change.
    const std::vector<db::Playlist> playlists = *rows;
    // The first playlist stands in when the left channel has no playlist id or its playlist is not
    // in the list.
    const db::Playlist* current = &playlists.front();
    for (const db::Playlist& p : playlists)
        if (m_aPlayable.playlistId() && p.id == *m_aPlayable.playlistId()) current = &p;

    db::Playlist chosen = *current;
    if (playlists.size() > 1) {
        QList<PlaylistChoice> choices{{current->id, current->name, true}};
        // `order` mirrors `choices` row by row, so the answer can index it. With playlists A, B, C
        // and the left channel from B, the rows are B, A, C and answer 1 picks A.
        QList<const db::Playlist*> order{current};
        for (const db::Playlist& p : playlists) {
            if (&p == current) continue;
            choices.append({p.id, p.name, false});
            order.append(&p);
        }
        auto asking = m_ui->choosePlaylist(choices);
        const std::optional<int> index = co_await std::move(asking);
        if (gone() || !index || *index < 0 || *index >= order.size()) co_return std::nullopt;
        chosen = *order.at(*index);
    }
    const bool same = chosen.id == current->id;

    std::optional<ChannelListRequest> list;
    try {
        auto building = same ? ownPlaylistList(chosen.name) : otherPlaylistList(chosen);
        list = co_await std::move(building);
    } catch (...) {
        log::caught(u"multiview.picker");
        co_return std::nullopt;
    }
    if (gone() || !list) co_return std::nullopt;
    if (list->channels.isEmpty()) {
        m_ui->snack(u"no_channels_match"_s);
        co_return std::nullopt;
    }
    auto picking = m_ui->pickChannel(*list);
    const std::optional<LiveChannel> channel = co_await std::move(picking);
    if (gone() || !channel) co_return std::nullopt;
    auto resolving = playableFor(chosen, same, *channel);
    std::optional<Playable> result = co_await std::move(resolving);
    if (gone()) co_return std::nullopt;
    co_return result;
}

// The name comes by value, so it stays valid across the waits. Groups keep a fixed order: recents
// if there are any, all channels, then the categories.
QCoro::Task<std::optional<ChannelListRequest>> MultiViewState::ownPlaylistList(QString name) {
    QPointer<state::Container> c = m_container;
    QPointer<MultiViewState> self(this);
    auto reading = state::settledValue(c, kCellWait, state::liveChannelsProvider, QString());
    const QList<LiveChannel> channels = (co_await std::move(reading)).value_or(QList<LiveChannel>{});
    // Only destruction is checked here; the caller's gone() deals with a state that was closed
    // meanwhile.
    if (!self || !c) co_return std::nullopt;

    const auto hiddenChannels = hiddenOrNone(*c, state::kHiddenChannels);
    const auto hiddenCategories = hiddenOrNone(*c, state::kHiddenLiveCategories);
    const auto active = state::activePlaylistRow(c->read(state::activePlaylistProvider));
    const QString activeId = active ? active->id : QString();

    ChannelListRequest out{channels, name, {}};
    if (const auto* recent = c->read(state::recentlyWatchedChannelsProvider).value()) {
        const auto shown = dropHiddenOnOwnLine(*recent, activeId, hiddenChannels, hiddenCategories);
        if (!shown.isEmpty()) out.groups.append({u"recently_watched"_s, u"history"_s, shown});
    }
    out.groups.append({u"all_channels"_s, u"list"_s, channels});
    auto listing = state::settledValue(c, kCellWait, state::liveCategoriesProvider);
    const QList<Category> categories = (co_await std::move(listing)).value_or(QList<Category>{});
    // Categories are read one after another, each with its own bound, and one without a value or
    // channels gets no group. The test at the top of the loop covers the previous wait, the one
    // after the loop the last.
    for (const Category& category : categories) {
        if (!self || !c) co_return std::nullopt;
        auto members = state::settledValue(c, kCellWait, state::liveChannelsProvider, category.categoryId());
        const auto inCategory = co_await std::move(members);
        if (inCategory && !inCategory->isEmpty())
            out.groups.append({category.categoryName(), u"folder_open"_s, *inCategory});
    }
    if (!self || !c) co_return std::nullopt;
    co_return out;
}

QCoro::Task<std::optional<ChannelListRequest>> MultiViewState::otherPlaylistList(db::Playlist playlist) {
    QPointer<state::Container> c = m_container;
    QPointer<MultiViewState> self(this);
    m_ui->setLoading(playlist.name);
    std::optional<OtherCatalogue> catalogue;
    try {
        auto reading = state::settledValue(c, kCellWait, otherPlaylistCatalogueProvider, playlist.id);
        catalogue = co_await std::move(reading);
    } catch (...) {
        // The dialog is closed before the rethrow; pickSecondChannel() then logs the failure and
        // ends the pick.
        if (self && !m_closed) m_ui->setLoading(std::nullopt);
        throw;
    }
    if (!self || m_closed || !c) co_return std::nullopt;
    m_ui->setLoading(std::nullopt);

    // The adult filter runs first and the hidden filter works on its result. Channels and groups
    // are both taken from the final catalogue, so they agree. A catalogue that did not settle
    // counts as empty.
    const auto filtered = adultSafeOtherCatalogue(catalogue.value_or(OtherCatalogue{}),
                                                  c->read(state::adultVisibilityProvider),
                                                  c->read(state::adultStrictProvider));
    if (filtered.invalidate) c->cell(otherPlaylistCatalogueProvider, playlist.id).invalidate();
    const auto hiddenChannels = hiddenOrNone(*c, state::kHiddenChannels);
    const auto hiddenCategories = hiddenOrNone(*c, state::kHiddenLiveCategories);
    const OtherCatalogue kept = hiddenSafeOtherCatalogue(filtered.catalogue, playlist.id, hiddenChannels,
                                                         hiddenCategories);
    co_return ChannelListRequest{kept.channels, playlist.name, groupsFromCategories(kept)};
}

QCoro::Task<std::optional<Playable>> MultiViewState::playableFor(db::Playlist playlist, bool samePlaylist,
                                                                 LiveChannel channel) {
    const QString streamId = channel.streamId();
    if (samePlaylist) {
        // A channel found in the zap list reuses that Playable, without a login lookup or loading
        // dialog. Another playlist skips this, as the same stream id can mean a different channel
        // there.
        for (const Playable& p : m_zap)
            if (p.contentId() == streamId) co_return p;
    }
    QPointer<MultiViewState> self(this);
    QPointer<state::Container> c = m_container;
    m_ui->setLoading(playlist.name);
    std::optional<XtreamConfig> login;
    try {
        auto resolving = c->read(state::playlistAccessProvider)->resolveXtreamConfig(playlist);
        login = co_await std::move(resolving);
    } catch (...) {
        log::caught(u"multiview.login");
    }
    if (!self || m_closed) co_return std::nullopt;
    // Closed before the login is tested, so the dialog also goes away after a failed lookup.
    m_ui->setLoading(std::nullopt);
    if (!login) co_return std::nullopt;
    co_return Playable({.url = StreamUrlBuilder::live(login->base, login->username, login->password, streamId),
                        .title = channel.name(),
                        .kind = playback::PlayKind::Live,
                        .contentId = streamId,
                        .playlistId = playlist.id});
}

void MultiViewState::close() {
    // A second call, such as the destructor's, does nothing. The flag is up before the engines go,
    // so waiting coroutines see it when they resume.
    if (std::exchange(m_closed, true)) return;
    for (auto* engine : {m_a.get(), m_b.get()})
        if (engine) disconnect(engine, nullptr, this, nullptr);
    // Each engine lives until its own dispose has run; nothing calls it afterwards.
    for (auto* slot : {&m_a, &m_b}) {
        if (!*slot) continue;
        // Ownership moves into the coroutine's frame, which empties the slot at once and keeps the
        // engine alive through the wait even if this object is destroyed.
        [](std::unique_ptr<PlayerEngine> engine) -> QCoro::Task<> {
            auto disposing = engine->dispose();
            co_await std::move(disposing);
        }(std::move(*slot));
    }
    Q_EMIT changed();
}

} // namespace tarvo::features::multiview
