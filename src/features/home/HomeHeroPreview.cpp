/*
 * Runs the single inline live player of the hero, from resolving a channel's address to releasing
 * the player. A new channel first drops the old player and resolves its address in the background;
 * applying the state then creates, updates or removes the player. The key of the current channel
 * ties these steps together, so a late answer for an earlier channel is ignored.
 */
#include "features/home/HomeHeroPreview.h"

#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "state/app/SignalCells.h"
#include "state/home/LiveHero.h"
#include "state/playback/ContentActions.h"
#include "state/playback/LineArbiter.h"
#include "state/playback/OpenPlayer.h"
#include "state/playback/PlayerServices.h"
#include "state/prefs/PrefHolders.h"
#include "state/shell/ShellCells.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::home {

HomeHeroPreview::HomeHeroPreview(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (!m_container) return;
    // These change no slide, only whether the preview runs.
    for (state::CellBase* cell :
         {&m_container->cell(state::liveHeroSuspendedProvider), &m_container->cell(state::homeTabActiveProvider)})
        connect(cell, &state::CellBase::changed, this, [this] {
            // An empty key means no channel is shown, so there is nothing to start or stop.
            if (m_container && !m_key.isEmpty()) apply();
        });
}

HomeHeroPreview::~HomeHeroPreview() {
    // The views may still hold the player for a moment; its engine is released at once.
    if (m_player) m_player.release()->deleteLater();
}

void HomeHeroPreview::drop() {
    if (!m_player) return;
    // Deleted after the views let go of it; its engine is released at once.
    m_player.release()->deleteLater();
    // Sent after m_player has become null, so a view that reads the player in response gets null
    // and lets go of the old one.
    Q_EMIT playerChanged();
}

void HomeHeroPreview::showNothing() {
    // Clearing the key also makes an address still being resolved count as outdated when it
    // arrives.
    m_key.clear();
    m_channel.reset();
    m_url.reset();
    drop();
}

void HomeHeroPreview::show(const std::optional<QString>& slot, const LiveChannel& channel) {
    if (!slot || !m_container) {
        showNothing();
        return;
    }
    const QString key = *slot + u':' + channel.playlistId().value_or(QString()) + u':' + channel.streamId();
    // Stored even when the key is unchanged, so a new name or new headers reach the running player
    // through apply().
    m_channel = channel;
    if (key != m_key) {
        // Another channel: its address is resolved afresh and the old preview goes meanwhile.
        m_key = key;
        m_url.reset();
        drop();
        runDetached(resolve(channel, key), u"hero preview address"_s);
        return;
    }
    apply();
}

// Can be called at any time, as it works from the current state alone. The player exists only with
// a known address, no suspension and Home shown; the address is kept when it is dropped, so coming
// back needs no new lookup.
void HomeHeroPreview::apply() {
    auto& c = *m_container;
    if (!m_url || !m_channel || c.read(state::liveHeroSuspendedProvider) || !c.read(state::homeTabActiveProvider)) {
        drop();
        return;
    }
    const bool made = !m_player;
    if (made) {
        m_player = std::make_unique<ui::LivePreviewPlayer>(ui::LivePreviewPlayer::desktopLiveEngine(m_container),
                                                           c.read(state::playerServicesProvider));
        m_player->setLineArbiter(c.read(state::lineArbiterProvider));
    }
    ui::LivePreviewConfig config;
    config.hero = true;
    config.streamUrl = *m_url;
    config.headers = m_channel->headers();
    config.uaFallback = m_channel->streamUrl().has_value();
    config.title = m_channel->name();
    config.playlistId = m_channel->playlistId();
    config.muted = c.read(state::homeHeroMutedProvider);
    m_player->setConfig(std::move(config));
    // Announced only for a new player and after its configuration is set, so views never receive
    // an unconfigured one.
    if (made) Q_EMIT playerChanged();
}

QCoro::Task<> HomeHeroPreview::resolve(LiveChannel channel, QString key) {
    QPointer<HomeHeroPreview> self(this);
    QPointer<state::Container> container = m_container;
    std::optional<playback::Playable> playable;
    try {
        auto building = state::buildLivePlayable(*container, channel);
        playable = co_await std::move(building);
    } catch (...) {
        log::caught(u"hero preview address"); // no address: the placeholder stays
    }
    // If the slot moved from channel A to B during the wait, A's key no longer matches and its
    // address is discarded.
    if (!self || !container || key != m_key) co_return;
    if (!playable || playable->url().isEmpty()) co_return;
    m_url = playable->url();
    apply();
}

void HomeHeroPreview::toggleMute() {
    if (!m_container) return;
    const bool muted = !m_container->read(state::homeHeroMutedProvider);
    // The cell keeps the choice for players made later, while the direct call below changes the
    // running one at once.
    m_container->set(state::homeHeroMutedProvider, muted);
    if (m_player) m_player->setMuted(muted);
}

} // namespace tarvo::features::home
