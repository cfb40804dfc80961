// The player screen's error card: its texts and buttons from the failure, the line's health and
// the delivery probe, the other copies it offers, and the take-over card when another device
// holds the line.
#include "features/player/PlayerScreenState.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/sources/StreamProbe.h"
#include "state/app/AppCells.h"
#include "state/vod/DetailSeams.h"
#include "state/vod/OtherVersionsCells.h"
#include "state/vod/ViewAllSeams.h"

#include <QPointer>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace tarvo::features::player {

namespace {

using i18n::trKey;

// The action word is what cardAction compares, so a new button needs a branch there under the same
// word.
QVariantMap cardButton(const QString& action, const QString& label, const QString& icon, bool filled) {
    return {{u"action"_s, action}, {u"label"_s, label}, {u"icon"_s, icon}, {u"filled"_s, filled}};
}

// Not an engine code: showTakeover puts it into m_error itself, and the title, the message and the
// buttons test for it.
const QString kTakenOver = u"taken_over"_s;

} // namespace

// ---- the card -------------------------------------------------------------------------------------

bool PlayerScreenState::isTakeover() const { return m_error && m_error->code == kTakenOver; }

bool PlayerScreenState::streamIsOnActiveLine() const {
    const auto playlist = m_playable.playlistId();
    // A stream without a playlist counts as on the active line, so cardHealth still reads the
    // health for it.
    if (!playlist) return true;
    return state::activePlaylistId(m_container.read(state::activePlaylistProvider)) == *playlist;
}

state::PlaylistHealth PlayerScreenState::cardHealth() const {
    // The health read below is the active playlist's. A stream from another one must not be blamed
    // for it, so it gets Ok and the card goes by the failure itself.
    if (!streamIsOnActiveLine()) return state::PlaylistHealth::Ok;
    return m_container.read(state::playlistHealthProvider);
}

bool PlayerScreenState::localRecording() const {
    // Lowercased first, so a file ending in ".TS" counts as well.
    return !m_playable.isNetwork() && m_playable.url().toLower().endsWith(u".ts"_s);
}

bool PlayerScreenState::cardBlamesLine() const {
    // An unsupported format or a damaged recording would fail on a healthy line too, so the line's
    // state is kept off those cards.
    return m_error && m_error->code != "unsupported_format"_L1 && !localRecording();
}

bool PlayerScreenState::hasNextChannel() const {
    // There is no wrap-around: of 5 channels, index 3 has a next one and index 4 has none.
    return m_zap && m_zap->items().size() >= 2 && m_zap->index() < m_zap->items().size() - 1;
}

// The first match wins, so a frozen film on an expired playlist is titled as expired, not as
// frozen. cardMessage walks the same order; change both together, or the title and the text will
// speak of different failures. Codes without a text of their own, such as a failed open, end at
// the last two returns.
QString PlayerScreenState::cardTitle() const {
    if (!m_error) return {};
    const QString& code = m_error->code;
    // The line itself first, then the connection to the video, then the kind of failure.
    if (cardBlamesLine()) {
        switch (cardHealth()) {
        case state::PlaylistHealth::Expired: return trKey(u"playlist_expired_empty_title"_s);
        case state::PlaylistHealth::Refused: return trKey(u"playlist_refused_title"_s);
        case state::PlaylistHealth::Unreachable: return trKey(u"playlist_unreachable_title"_s);
        case state::PlaylistHealth::Ok: break;
        }
        // Set by probeDeliveryForError after the card is already up, so the title can change while
        // the viewer looks at it.
        if (m_deliveryBlocked) return trKey(u"err_blocked_title"_s);
    }
    if (code == kTakenOver) {
        if (m_takeoverRecording) {
            return i18n::fillPlaceholder(trKey(u"preview_line_recording"_s), u"%s",
                                         m_takeoverDevice.value_or(trKey(u"another_device"_s)));
        }
        return trKey(u"another_device_watching"_s);
    }
    if (code == "unsupported_format"_L1) return trKey(u"err_unsupported_title"_s);
    if (code == QLatin1String(tarvo::player::errors::UnsupportedCodec)) return trKey(u"err_codec_title"_s);
    if (code == QLatin1String(tarvo::player::errors::DecodeFailed)) return trKey(u"err_decode_failed_title"_s);
    if (code == streamFrozeCode()) return trKey(u"err_froze_title"_s);
    if (localRecording()) return trKey(u"recording_damaged_title"_s);
    return trKey(u"err_open_title"_s);
}

QString PlayerScreenState::cardMessage() const {
    if (!m_error) return {};
    const QString& code = m_error->code;
    if (cardBlamesLine()) {
        switch (cardHealth()) {
        case state::PlaylistHealth::Expired: return trKey(u"playlist_expired_empty_msg"_s);
        case state::PlaylistHealth::Refused: return trKey(u"playlist_refused_msg"_s);
        case state::PlaylistHealth::Unreachable: return trKey(u"playlist_unreachable_msg"_s);
        case state::PlaylistHealth::Ok: break;
        }
        if (m_deliveryBlocked) return trKey(u"err_blocked_msg"_s);
    }
    // showTakeover has already put the finished, translated text here, with the device or the
    // recording filled in.
    if (code == kTakenOver) return m_error->cause;
    if (code == "unsupported_format"_L1) return trKey(u"err_unsupported_msg"_s);
    if (code == QLatin1String(tarvo::player::errors::UnsupportedCodec)) return trKey(u"err_codec_msg"_s);
    if (code == QLatin1String(tarvo::player::errors::DecodeFailed)) return trKey(u"err_decode_failed_msg"_s);
    if (code == streamFrozeCode()) return trKey(u"err_froze_msg"_s);
    if (localRecording()) return trKey(u"recording_damaged_msg"_s);
    return trKey(u"err_open_msg"_s);
}

QVariantList PlayerScreenState::cardButtons() const {
    if (!m_error) return {};
    // Only a take-over that would stop a recording offers to watch here; the plain one below
    // leaves just the way out.
    if (isTakeover() && m_takeoverRecording) {
        return {cardButton(u"watchHere"_s, trKey(u"watch_here"_s), u"play_arrow"_s, true),
                cardButton(u"exit"_s, trKey(u"dont_watch"_s), u"home"_s, false)};
    }
    const qsizetype versions = m_cardVersions.size();
    const QString versionsLabel = trKey(u"other_versions_count"_s).replace(u"{n}"_s, QString::number(versions));
    if (isTakeover() || m_error->code == "unsupported_format"_L1) {
        QVariantList buttons;
        if (!isTakeover() && versions > 0) buttons << cardButton(u"versions"_s, versionsLabel, u"layers"_s, true);
        // Exactly one button is filled: the way out takes that place only when no versions button
        // stands before it.
        const bool leaveFirst = buttons.isEmpty();
        if (isTakeover()) buttons << cardButton(u"exit"_s, trKey(u"home"_s), u"home"_s, leaveFirst);
        else buttons << cardButton(u"exit"_s, trKey(u"back"_s), u"arrow_back"_s, leaveFirst);
        return buttons;
    }
    // The remaining failures may pass, so retry leads and is the filled one, and whatever follows
    // is unfilled.
    QVariantList buttons{cardButton(u"retry"_s, trKey(u"retry"_s), u"refresh"_s, true)};
    if (isLive() && hasNextChannel()) buttons << cardButton(u"next"_s, trKey(u"next_channel"_s), u"skip_next"_s, false);
    if (versions > 0) buttons << cardButton(u"versions"_s, versionsLabel, u"layers"_s, false);
    return buttons;
}

void PlayerScreenState::cardAction(const QString& action) {
    // A press can arrive after the card went or the screen began to leave; it is dropped, as is an
    // unknown action.
    if (!shown() || !m_error) return;
    if (action == "retry"_L1) {
        retry();
    } else if (action == "next"_L1) {
        zapNext();
    } else if (action == "watchHere"_L1) {
        watchHere();
    } else if (action == "versions"_L1) {
        // Choosing a version waits for the viewer, so it runs detached and this call returns at
        // once.
        runDetached(openVersionsFromCard(), u"player card versions"_s);
    } else if (action == "exit"_L1) {
        exit();
    }
}

void PlayerScreenState::loadCardVersions() {
    // Without this, the look-up of an earlier card could still fill the list of the new one. The
    // list is emptied even when there is no error, so the call also serves to clear it.
    disconnect(m_versionsWatch);
    m_cardVersions.clear();
    if (!m_error) return;
    const QString& code = m_error->code;
    // Offered only where the file itself can't be played and another copy may differ. Failed
    // opens, timeouts and freezes get no versions.
    const bool offered = code == "unsupported_format"_L1 ||
                         code == QLatin1String(tarvo::player::errors::UnsupportedCodec) ||
                         code == QLatin1String(tarvo::player::errors::DecodeFailed);
    const auto playlist = m_playable.playlistId();
    const auto content = m_playable.contentId();
    // Both ids are dereferenced below, so a request lacking either stops here.
    if (!offered || isLive() || isLocalSource() || !playlist || !content) return;
    const state::OtherVersionsArgs args{.id = *content,
                                        .playlistId = *playlist,
                                        .series = m_playable.kind() == playback::PlayKind::Episode,
                                        .title = m_playable.title()};
    auto* cell = &m_container.cell(state::otherVersionsProvider, args);
    const auto take = [this, cell] {
        // Null until the look-up has a value. That counts as an empty list, which equals the
        // cleared m_cardVersions, so no needless signal goes out.
        const QList<TitleVersion>* found = cell->get().value();
        const QList<TitleVersion> versions = found ? *found : QList<TitleVersion>{};
        if (versions.size() == m_cardVersions.size()) return;
        m_cardVersions = versions;
        Q_EMIT changed();
    };
    // The card gets its versions button once the look-up has answered.
    m_versionsWatch = connect(cell, &state::CellBase::changed, this, [this, take] {
        // The answer may come after the card has gone; without an error there is nothing to put a
        // button on.
        if (m_error) take();
    });
    // The cell may hold its answer already, and then no change would announce it.
    take();
}

QCoro::Task<> PlayerScreenState::openVersionsFromCard() {
    if (m_cardVersions.isEmpty() || !shown()) co_return;
    // The viewer can take any time to choose, and the screen may be destroyed meanwhile.
    QPointer<PlayerScreenState> self(this);
    // Fetched before the first wait, because after exitAsync() nothing below may go through this
    // object.
    state::Container* container = &m_container;
    state::OtherVersionsSeam* seam = m_container.read(state::openOtherVersionsProvider);
    auto choosing = seam->choose(m_cardVersions);
    const std::optional<TitleVersion> chosen = co_await std::move(choosing);
    // The pointer is tested first, as shown() needs a living screen. No choice leaves the card as
    // it was.
    if (!self || !chosen || !shown()) co_return;
    // The exit is awaited to its end, so the new page does not open while the player is still
    // leaving.
    auto leaving = exitAsync();
    co_await std::move(leaving);
    // The player has gone: the chosen copy's page opens where the viewer came from.
    if (const auto* film = std::get_if<Movie>(&chosen->item)) {
        runDetached(container->read(state::openMovieDetailProvider)(*film), u"player other version"_s);
    } else if (const auto* series = std::get_if<Series>(&chosen->item)) {
        runDetached(container->read(state::openSeriesDetailProvider)(*series), u"player other version"_s);
    }
}

void PlayerScreenState::probeDeliveryForError(const PlayerError& error) {
    using namespace tarvo::player::errors;
    const QString& code = error.code;
    // Only failures that a blocked delivery could explain. An unsupported codec shows that data
    // did arrive, so it is not probed.
    const bool probed = code == QLatin1String(OpenFailed) || code == QLatin1String(FirstFrameTimeout) ||
                        code == streamFrozeCode() || code == QLatin1String(DecodeFailed);
    // An ailing line already has its own title and message, which outrank the blocked text, so a
    // probe would change nothing on the card.
    if (!probed || isLocalSource() || !streamIsOnActiveLine() ||
        m_container.read(state::playlistHealthProvider) != state::PlaylistHealth::Ok) {
        return;
    }
    // Everything comes in as a parameter: those are copied into the coroutine's frame, whereas
    // captures would die with the lambda object at the end of this statement, before the probe
    // answers.
    [](QPointer<PlayerScreenState> screen, state::PlayerServices* services, QString address) -> QCoro::Task<> {
        auto probing = services->probeDelivery(std::move(address));
        const DeliveryVerdict verdict = co_await std::move(probing);
        // The card may have been closed while the probe ran. Any verdict other than blocked leaves
        // its texts as they are.
        if (!screen || !screen->shown() || !screen->m_error || verdict != DeliveryVerdict::blocked) co_return;
        log::line(u"PLAYERCARD"_s, {{u"delivery"_s, u"blocked"_s}});
        screen->m_deliveryBlocked = true;
        Q_EMIT screen->changed();
    }(QPointer<PlayerScreenState>(this), m_services, m_playable.url());
}

// ---- the take-over card ---------------------------------------------------------------------------

void PlayerScreenState::showTakeover(const QString& watcher, const QString& recording) {
    if (!dependsOnLine() || !shown()) return;
    // Empty strings become none here because the rest of the card tests the optionals: a recording
    // decides the wording, the buttons and whether watchHere does anything.
    m_takeoverRecording = recording.isEmpty() ? std::nullopt : std::optional(recording);
    m_takeoverDevice = watcher.isEmpty() ? std::nullopt : std::optional(watcher);
    // Drops a held-back failure and its timer, which could otherwise put its own card over this
    // one later.
    m_recovery->giveUp();
    // Not waited for, so the card is up at once while the engine is still stopping.
    auto stopping = m_engine->stop();
    // With a recording, its text comes first, then a blank line and the warning that watching here
    // stops it. Otherwise the device is named, or a general wording stands in for an empty name.
    const QString text = m_takeoverRecording
                             ? *m_takeoverRecording + u"\n\n"_s + trKey(u"takeover_stops_recording_sentence"_s)
                             : i18n::fillPlaceholder(trKey(u"takeover_now_watching"_s), u"%s",
                                                     m_takeoverDevice.value_or(trKey(u"another_device"_s)));
    m_error = PlayerError{kTakenOver, text};
    Q_EMIT changed();
}

void PlayerScreenState::watchHere() {
    // The plain take-over card has no such button, and a call for it ends here.
    if (!shown() || !m_takeoverRecording) return;
    m_takeoverRecording.reset();
    m_takeoverDevice.reset();
    m_error.reset();
    // giveUp() exhausted the ladder when the card came up. It has to start over before the retry,
    // or a live channel that fails again would get no reconnects.
    m_recovery->resetLadder();
    retry();
}

} // namespace tarvo::features::player
