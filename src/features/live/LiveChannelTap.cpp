/*
 * Takes a tapped channel to a picture, in the preview or in the full-screen player. A tap is first
 * sorted into share, catch-up page or recording relay; any other tap asks the line ledger before
 * the row is previewed or opened. The highlighted id, the preview channel and the preview address
 * are the state these flows share, and a sequence number lets a newer selection outdate one that
 * is still waiting. The preview is stopped before a player opens, and after the player closes a
 * preview is started again for the channel the user ended on.
 */
#include "features/live/LiveChannelTap.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Log.h"
#include "player/DecoderBarrier.h"
#include "state/cells/Cell.h"
#include "state/guide/ChannelPageSeams.h"
#include "state/line/LineLedger.h"
#include "state/live/LiveCells.h"
#include "state/live/LiveListSeams.h"
#include "state/live/LiveSeams.h"
#include "state/live/LiveSignals.h"
#include "state/playback/OpenPlayer.h"
#include "state/playback/PlayerServices.h"
#include "state/shares/ShareCells.h"

#include <QPointer>
#include <QTextStream>

#include <algorithm>

namespace tarvo::ui {

namespace {

// Compared with the rail selection in onTapChannel(), so it has to equal the id the host reports
// for the catch-up list.
const QString kCatchupSelection = QStringLiteral("__catchup__");

QString tapTr(const QString& key) { return i18n::LocaleController::instance().tr(key); }

// A missing id and a blank one both give none: " p1 " becomes "p1", and "  " becomes none.
std::optional<QString> playlistOf(const LiveChannel& channel) {
    const auto& id = channel.playlistId();
    if (!id) return std::nullopt;
    const QString trimmed = id->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// A recording without a relay address counts as none, so the tap goes on to the line ledger
// instead.
std::optional<state::ActiveRecording> relayRecordingOf(state::Container& container, const LiveChannel& channel) {
    const auto running = container.read(state::activeRecordingsProvider);
    auto found = state::readRecordingForChannel(running, channel.streamId(), channel.name(), playlistOf(channel));
    if (found && found->relayUrl.isEmpty()) return std::nullopt;
    return found;
}

} // namespace

// The builder keeps a bare pointer to the container, which therefore has to outlive every copy of
// the builder.
LivePlayableBuilder defaultLivePlayableBuilder(state::Container& container) {
    return [c = &container](LiveChannel channel, std::shared_ptr<state::LiveLoginCache> logins) {
        return state::buildLivePlayable(*c, std::move(channel), std::move(logins));
    };
}

// The arguments are taken by value so that the coroutine owns them while it is suspended. An
// exception ends here as none, so one bad channel cannot break off the building of a whole zap
// list.
QCoro::Task<std::optional<playback::Playable>> buildOrNone(LivePlayableBuilder build, LiveChannel channel,
                                                           std::shared_ptr<state::LiveLoginCache> logins,
                                                           QString where) {
    std::optional<playback::Playable> playable;
    try {
        auto building = build(std::move(channel), std::move(logins));
        playable = co_await std::move(building);
    } catch (...) {
        log::caught(where);
    }
    co_return playable;
}

// 400 channels give {0, 400}. With 1000 channels, index 500 gives {350, 651}, which is 301
// channels; index 10 is cut at the start to {0, 161} and index 990 at the end to {840, 1000}.
LiveZapWindow LiveZapWindow::around(qsizetype size, qsizetype index) {
    if (size <= kWholeListMax) return {0, size};
    return {std::clamp<qsizetype>(index - kEachSide, 0, size), std::clamp<qsizetype>(index + kEachSide + 1, 0, size)};
}

QCoro::Task<> playLiveList(QObject* context, state::Container& container, QList<LiveChannel> list, qsizetype index,
                           QString sourceLabel, LivePlayableBuilder build, std::function<void(QString)> snack) {
    if (index < 0 || index >= list.size()) co_return;
    QPointer<QObject> screen(context);
    const LiveChannel chosen = list.at(index);
    const auto window = LiveZapWindow::around(list.size(), index);
    // The line probe runs while the requests are built.
    const state::PendingLineCheck check =
        container.read(state::lineSeamProvider)->startLineCheck(playlistOf(chosen).value_or(QString()));
    // One cache goes to every build of the window, so the builds share it.
    auto logins = std::make_shared<state::LiveLoginCache>();
    QList<playback::Playable> built;
    // The chosen channel's position in `built`, not in `list`: with a window from 350, index 500
    // and three earlier channels skipped it is 147. If an identity occurs twice in the window, the
    // first one built is taken.
    std::optional<qsizetype> at;
    for (qsizetype i = window.first; i < window.end; ++i) {
        const LiveChannel channel = list.at(i);
        auto building = buildOrNone(build, channel, logins, QStringLiteral("live.zapList"));
        const std::optional<playback::Playable> playable = co_await std::move(building);
        if (!screen) co_return;
        if (!playable) continue;
        if (!at && channel.identity() == chosen.identity()) at = built.size();
        built.append(*playable);
    }
    // The neighbours alone are not enough: without a request for the chosen channel no player
    // opens.
    if (!at) {
        if (snack) snack(tapTr(QStringLiteral("unable_to_play")));
        co_return;
    }
    state::OpenPlayerOptions options;
    options.zap = playback::LiveZapContext(built, *at, sourceLabel);
    options.lineCheck = check;
    auto opening = state::openPlayer(screen, container, built.at(*at), std::move(options));
    co_await std::move(opening);
}

// The host is held by reference and must outlive this object. Without a container the builder
// stays empty until setBuilder() supplies one.
LiveChannelTap::LiveChannelTap(state::Container* container, LiveTabHost& host, QObject* parent)
    : QObject(parent), m_container(container), m_host(host),
      m_build(container ? defaultLivePlayableBuilder(*container) : LivePlayableBuilder{}) {}

// The id and channel are set before the address is cleared, because setPreviewUrl() notifies the
// host, which then already finds the new row. The sequence number stays as it is, so this call
// alone does not outdate a selection in flight.
void LiveChannelTap::highlight(const LiveChannel& channel) {
    m_highlightedId = channel.identity();
    m_previewChannel = channel;
    setPreviewUrl(std::nullopt);
}

// Changes of the preview address go through here, which keeps the ledger entry, the preview player
// and the host in step. The host is told last, when the other two are up to date.
void LiveChannelTap::setPreviewUrl(std::optional<QString> url) {
    m_previewUrl = std::move(url);
    // What the preview takes of the line, for the ledger; a recording's relay takes none.
    if (m_container) {
        std::optional<state::LineUse> use;
        if (m_previewUrl && m_previewChannel && state::isRemoteStream(*m_previewUrl))
            use = state::LineUse{.playlistId = playlistOf(*m_previewChannel).value_or(QString()).trimmed(),
                                 .user = state::LineUser::Preview,
                                 .title = m_previewChannel->name(),
                                 .contentId = m_previewChannel->streamId()};
        // Written only when it differs, so setting the same state again does not touch the
        // provider.
        if (m_container->read(state::previewLineUseProvider) != use)
            m_container->set(state::previewLineUseProvider, use);
    }
    if (m_preview) {
        if (m_previewUrl && m_previewChannel) m_preview->showChannel(*m_previewChannel, *m_previewUrl);
        else m_preview->clearPreview();
    }
    m_host.selectionChanged();
}

// The new number outdates a selection still waiting on an answer, which could otherwise start the
// preview again behind the player. The highlighted id and the preview channel are kept, since
// goFullscreen() needs them on the way back.
void LiveChannelTap::stopPreview() {
    ++m_previewSeq;
    setPreviewUrl(std::nullopt);
    player::markDecoderDisposed();
}

QCoro::Task<> LiveChannelTap::onTapChannel(LiveChannel channel, QList<LiveChannel> list, qsizetype index) {
    if (!alive()) co_return;
    QPointer<LiveChannelTap> self(this);
    if (state::isUnresolvedShareId(channel.streamId())) {
        // A shared channel the catalogue did not hold: the share road looks for it by its title.
        state::SharedItem item;
        item.kind = QStringLiteral("channel");
        item.title = channel.streamId().mid(state::kUnresolvedSharePrefix.size());
        item.seen = true;
        auto open = m_container->read(state::openSharedItemProvider);
        auto opening = open(this, std::move(item));
        co_await std::move(opening);
        co_return;
    }
    if (m_host.railSelection() == kCatchupSelection) {
        auto open = m_container->read(state::openCatchupProvider);
        auto opening = open(channel);
        co_await std::move(opening);
        co_return;
    }
    // Comes before the ledger question: a channel watched through its relay needs no line of its
    // own.
    if (const auto recording = relayRecordingOf(*m_container, channel)) {
        auto relay = goFullscreenRelay(channel, *recording);
        co_await std::move(relay);
        co_return;
    }
    auto* line = m_container->read(state::lineSeamProvider);
    auto asking = line->askLine(channel.streamId(), channel.name(), playlistOf(channel));
    const state::LineAnswer answer = co_await std::move(asking);
    if (!self || !alive()) co_return;
    if (!answer.allowed) {
        auto confirming = m_host.confirmAction(tapTr(QStringLiteral("recording_in_progress_title")),
                                               tapTr(QStringLiteral("recording_in_progress_body")) +
                                                   QStringLiteral(" \"") + answer.names() + QStringLiteral("\"."),
                                               tapTr(QStringLiteral("continue_label")));
        const bool go = co_await std::move(confirming);
        if (!self || !alive() || !go) co_return;
        const auto use = answer.firstRecording();
        if (use && use->recorderRowId) {
            // Read again after the dialog, since the recording may have ended while it was open.
            // If its row is gone there is nothing to stop and the tap simply goes on.
            const auto running = m_container->read(state::activeRecordingsProvider);
            const auto it = std::find_if(running.begin(), running.end(),
                                         [&](const auto& r) { return r.rowId == *use->recorderRowId; });
            if (it != running.end()) {
                auto stopping = m_container->read(state::recorderProvider)->stopRecordNow(*it);
                co_await std::move(stopping);
                if (!self || !alive()) co_return;
            }
        }
    }
    // Only the highlight decides, not a running picture, so a second tap on a refused row also
    // goes full screen once past the ledger. Neither task is awaited; both run on after this one
    // completes.
    if (m_highlightedId == channel.identity()) goFullscreen(list, index);
    else selectForPreview(channel, false);
}

// Each call takes a new number, and the latest one wins: if A holds 5 and B then takes 6, A's late
// answer finds 5 != 6 and is dropped.
QCoro::Task<> LiveChannelTap::selectForPreview(LiveChannel channel, bool automatic) {
    if (!alive()) co_return;
    QPointer<LiveChannelTap> self(this);
    const int seq = ++m_previewSeq;
    m_refusedId.reset();
    const auto playlist = playlistOf(channel);
    auto* line = m_container->read(state::lineSeamProvider);
    // `self` is tested first, because the other two tests read members.
    const auto stale = [&] { return !self || !alive() || seq != m_previewSeq; };
    // The early return leaves the earlier highlight and address in place, although the new number
    // has already outdated any selection in flight.
    if (automatic) {
        // A selection the tab makes by itself never takes a line another device is on.
        if (line->lineHeldByAnotherRoom(playlist)) {
            QTextStream(stdout) << QStringLiteral("AUTOPLAY held \u2014 another device is on this line") << Qt::endl;
            co_return;
        }
        highlight(channel);
    } else {
        // Marked before the waiting starts, so the row responds at once. If the user declines the
        // takeover, it stays highlighted without an address.
        highlight(channel);
        const state::PendingLineCheck check = line->startLineCheck(playlist.value_or(QString()));
        auto confirming = line->confirmTakeOverLine(playlist.value_or(QString()), check);
        const bool taken = co_await std::move(confirming);
        if (stale() || !taken) co_return;
    }
    auto asking = line->askLine(channel.streamId(), channel.name(), playlist);
    const state::LineAnswer answer = co_await std::move(asking);
    // The identity is compared as well, because highlight() can move to another row without
    // changing the number.
    if (stale() || m_highlightedId != channel.identity()) co_return;
    // Tested before `allowed`, so an answer that carries a relay address plays even if it refuses
    // the line.
    if (answer.relayUrl) {
        setPreviewUrl(*answer.relayUrl);
        co_return;
    }
    if (!answer.allowed) {
        m_refusedId = channel.identity();
        // No address is set on this path, so the host has to be told of the refusal directly.
        m_host.selectionChanged();
        co_return;
    }
    auto building = buildOrNone(m_build, channel, nullptr, QStringLiteral("live.previewAddress"));
    const std::optional<playback::Playable> playable = co_await std::move(building);
    if (stale() || m_highlightedId != channel.identity()) co_return;
    // A failed build clears the address, while the channel stays highlighted.
    setPreviewUrl(playable ? std::optional<QString>(playable->url()) : std::nullopt);
}

QCoro::Task<> LiveChannelTap::goFullscreen(QList<LiveChannel> list, qsizetype index) {
    QPointer<LiveChannelTap> self(this);
    if (!alive() || index < 0 || index >= list.size()) co_return;
    // Checked here too, since this method can be called without going through onTapChannel().
    if (const auto recording = relayRecordingOf(*m_container, list.at(index))) {
        auto relay = goFullscreenRelay(list.at(index), *recording);
        co_await std::move(relay);
        co_return;
    }
    // The preview's engine is gone before the player opens: this device never hands it over.
    stopPreview();
    m_host.noteLeavingForPlayer();
    // Only a player that opened now may move the selection; the guard keeps an earlier one's result.
    auto& guard = m_container->read(state::playerGuardProvider);
    // Shared with the handler below. It stays true once the route has opened, because the route is
    // closed again by the time it is read.
    auto opened = std::make_shared<bool>(false);
    const auto watch = connect(&guard, &state::PlayerGuard::stateChanged, this,
                               [opened, g = &guard] { *opened = *opened || g->playerRouteOpen(); });
    auto playing = playLiveList(this, *m_container, list, index, m_host.zapSourceLabel(), m_build,
                                [this](QString text) { m_host.showSnack(text); });
    co_await std::move(playing);
    QObject::disconnect(watch);
    if (!self || !alive() || !m_previewChannel) co_return;
    // The opened row is the fallback, the highlighted row in the list comes before it, and a
    // channel zapped to in the player comes before both.
    LiveChannel target = list.at(index);
    for (const auto& c : list)
        if (c.identity() == m_highlightedId) {
            target = c;
            break;
        }
    if (const auto other = *opened ? zappedAwayTo(target, list) : std::nullopt) target = *other;
    selectForPreview(target, false);
    // The row takes the focus too: the preview pane's title and schedule follow the focused row,
    // and a row left focused on the first channel showed it over the picture of the one zapped to.
    m_container->set(state::restoreRowIdentityProvider, std::optional<QString>(target.identity()));
    // Bumped after the identity is written, so that whoever reacts to it reads the new row.
    m_container->bump(state::liveRestoreChannelFocusProvider);
}

// Plays the recording's relay as the item itself. No zap list is passed, so the preview afterwards
// returns to the same channel.
QCoro::Task<> LiveChannelTap::goFullscreenRelay(LiveChannel channel, state::ActiveRecording recording) {
    if (!alive()) co_return;
    QPointer<LiveChannelTap> self(this);
    stopPreview();
    m_host.noteLeavingForPlayer();
    auto building = buildOrNone(m_build, channel, nullptr, QStringLiteral("live.relayLiveAddress"));
    const std::optional<playback::Playable> live = co_await std::move(building);
    if (!self || !alive()) co_return;
    const playback::Playable item({.url = recording.relayUrl,
                                   .title = channel.name(),
                                   .kind = playback::PlayKind::Live,
                                   .contentId = channel.streamId()});
    state::OpenPlayerOptions options;
    // The live address is an extra: if it cannot be built, the relay still opens without it.
    if (live) options.recordingLiveUrl = live->url();
    auto opening = state::openPlayer(this, *m_container, item, std::move(options));
    co_await std::move(opening);
    if (self && alive() && m_previewChannel) selectForPreview(channel, false);
}

std::optional<LiveChannel> LiveChannelTap::zappedAwayTo(const LiveChannel& channel,
                                                        const QList<LiveChannel>& list) const {
    if (!alive()) return std::nullopt;
    const auto& last = m_container->read(state::playerGuardProvider).lastPlayerResult();
    if (!last) return std::nullopt;
    const QString stream = last->contentId().value_or(QString());
    if (stream.isEmpty()) return std::nullopt;
    const QString lastPlaylist = last->playlistId().value_or(QString()).trimmed();
    // Playlists tell two channels apart only when both are known: stream "12" of p1 is not "12" of
    // p2, but "12" without a playlist matches either.
    const auto same = [&](const LiveChannel& c) {
        if (c.streamId() != stream) return false;
        const QString own = playlistOf(c).value_or(QString());
        return own.isEmpty() || lastPlaylist.isEmpty() || own == lastPlaylist;
    };
    if (same(channel)) return std::nullopt;
    // The given list goes first, so a match there is preferred to one from all channels.
    for (const auto& c : list)
        if (same(c)) return c;
    // A zap into another category: the all-channels list knows it once loaded.
    if (const auto* all = m_container->read(state::liveChannelsProvider, QString()).value())
        for (const auto& c : *all)
            if (same(c)) return c;
    return std::nullopt;
}

} // namespace tarvo::ui
