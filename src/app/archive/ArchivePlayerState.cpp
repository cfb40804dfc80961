/*
 * Holds the clip page's playing state between the QML controls and one ClipVideo. Controls send
 * commands to the video as detached tasks; its state and position reports come back through
 * playerStateChanged() and positionChanged(), which correct what the controls assumed. The video
 * is replaced when the window returns after being hidden, so callbacks and waits compare pointers
 * before acting. After leave() the controls and reports change nothing more.
 */
#include "app/archive/ArchivePlayerState.h"

#include "core/utils/Detached.h"
#include "state/sports/SportsData.h"
#include "youtube_player/YoutubePlayerController.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::app {

std::vector<state::RowRole<ClipRailRow>> ClipRailRow::roles() {
    return {{"source", &ClipRailRow::source},     {"clipId", &ClipRailRow::clipId}, {"title", &ClipRailRow::title},
            {"subtitle", &ClipRailRow::subtitle}, {"thumb", &ClipRailRow::thumb},   {"current", &ClipRailRow::current}};
}

// The clip is copied into m_first before it is moved into m_current: m_first keeps the rail on one
// category while m_current follows the choice.
ArchivePlayerState::ArchivePlayerState(state::Container* container, state::ArchiveClip clip,
                                       QList<state::ArchiveClip> related, ClipVideoFactory videoFactory,
                                       QObject* parent)
    : QObject(parent), m_container(container), m_first(clip), m_given(std::move(related)), m_current(std::move(clip)),
      m_makeVideo(std::move(videoFactory)) {
    // Without a list of its own the rail shows the archive's clips of the first clip's category,
    // filling in when the archive arrives.
    if (m_given.isEmpty() && m_container)
        connect(&m_container->cell(state::sportsArchiveByCategoryProvider), &state::CellBase::changed, this,
                [this] { refreshRail(); });
    refreshRail();
    startVideo(std::nullopt);
}

ArchivePlayerState::~ArchivePlayerState() { leave(); }

QObject* ArchivePlayerState::controllerObject() const { return m_video ? m_video->controller() : nullptr; }

void ArchivePlayerState::startVideo(std::optional<double> start) {
    if (!m_makeVideo) return;
    m_video = m_makeVideo(m_current.id, m_captions, start);
    if (!m_video) return;
    QPointer<ArchivePlayerState> self(this);
    // The raw pointer only tells this video from a later one, so a late report of a replaced video
    // is dropped.
    ClipVideo* video = m_video.get();
    m_video->onState([self, video](youtube::PlayerState state) {
        if (self && self->m_video.get() == video) self->playerStateChanged(state);
    });
    m_video->onPosition([self, video](qint64 positionMs) {
        if (self && self->m_video.get() == video) self->positionChanged(positionMs);
    });
}

// The list given wins, then the archive's category, then the first clip alone, so the rail is
// never empty. A row's source is its index in m_related, which choose() takes back.
void ArchivePlayerState::refreshRail() {
    QList<state::ArchiveClip> list = m_given;
    if (list.isEmpty() && m_container)
        list = m_container->read(state::sportsArchiveByCategoryProvider).of(m_first.category);
    if (list.isEmpty()) list = {m_first};
    m_related = list;
    std::vector<ClipRailRow> rows;
    rows.reserve(std::size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        rows.push_back(
            {int(i), list[i].id, list[i].title, list[i].subtitle, list[i].thumb(), list[i].id == m_current.id});
    m_rail.setRows(std::move(rows));
}

void ArchivePlayerState::choose(int source) {
    if (m_left || source < 0 || source >= m_related.size()) return;
    const state::ArchiveClip& clip = m_related[source];
    if (clip.id == m_current.id) return;
    // Cleared so that a window hidden before the next report does not resume the new clip at the
    // old one's place.
    m_positionMs = 0;
    // Copied before refreshRail() replaces m_related, which clip refers into.
    m_current = clip;
    refreshRail();
    Q_EMIT clipChanged();
    if (m_video) runDetached(m_video->load(m_current.id), u"clip load"_s);
}

QCoro::Task<> ArchivePlayerState::skipBy(int deltaSeconds) {
    if (!m_video) co_return;
    QPointer<ArchivePlayerState> self(this);
    ClipVideo* video = m_video.get();
    QCoro::Task<double> asking = video->currentTime();
    const double now = co_await std::move(asking);
    // During the wait the page may have left or the window's return may have brought a new video;
    // the old pointer may then be gone.
    if (!self || self->m_left || self->m_video.get() != video) co_return;
    // With 4 s played, a skip of -10 gives -6 and seeks to 0.
    QCoro::Task<> seeking = video->seekTo(std::max(0.0, now + deltaSeconds));
    co_await std::move(seeking);
}

void ArchivePlayerState::skip(int deltaSeconds) {
    if (m_left) return;
    runDetached(skipBy(deltaSeconds), u"clip skip"_s);
}

void ArchivePlayerState::togglePlay() {
    if (m_left || !m_video) return;
    runDetached(m_playing ? m_video->pause() : m_video->play(), u"clip toggle"_s);
    // Shown at once; a later report that differs sets it again.
    m_playing = !m_playing;
    Q_EMIT changed();
}

void ArchivePlayerState::toggleCaptions() {
    if (m_left) return;
    m_captions = !m_captions;
    Q_EMIT changed();
    if (m_video) runDetached(m_video->setCaptions(m_captions), u"clip captions"_s);
}

void ArchivePlayerState::toggleFull() {
    if (m_left) return;
    m_full = !m_full;
    Q_EMIT changed();
}

bool ArchivePlayerState::handleKey(int key) {
    if (key != Qt::Key_Space && key != Qt::Key_MediaTogglePlayPause && key != Qt::Key_MediaPlay &&
        key != Qt::Key_MediaPause)
        return false;
    // The key still counts as used when there is nothing to command.
    if (m_left || !m_video) return true;
    // The key follows what the player reports, not the button's last word.
    const auto* controller = m_video->controller();
    const youtube::PlayerState reported = controller ? controller->value().playerState : youtube::PlayerState::unknown;
    const bool running = controller ? (reported == youtube::PlayerState::playing ||
                                       reported == youtube::PlayerState::buffering)
                                    : m_playing;
    runDetached(running ? m_video->pause() : m_video->play(), u"clip key"_s);
    return true;
}

void ArchivePlayerState::windowHidden() {
    if (!m_left) m_wasHidden = true;
}

void ArchivePlayerState::windowShown() {
    if (m_left || !m_wasHidden) return;
    m_wasHidden = false;
    // The web view may have dropped the video while hidden: a fresh player continues where the
    // old one was, unless it had not begun or the length is unknown.
    const qint64 duration = m_video ? m_video->durationMs() : 0;
    std::optional<double> start;
    // At 42500 of 180000 ms the new player starts at 42.5 s; at 180000 it gets no start.
    if (duration > 0 && m_positionMs > 0 && m_positionMs < duration) start = double(m_positionMs) / 1000.0;
    // Moved out first, so reports of the old player no longer match m_video. It is closed last,
    // after controllerChanged has let the view turn to the new one.
    std::unique_ptr<ClipVideo> old = std::move(m_video);
    m_started = false;
    m_playing = true;
    startVideo(start);
    Q_EMIT changed();
    Q_EMIT controllerChanged();
    if (old) old->close();
}

void ArchivePlayerState::leave() {
    // The presenter calls this when the page is gone and the destructor calls it again; the second
    // call does nothing.
    if (m_left) return;
    m_left = true;
    if (m_video) m_video->close();
}

void ArchivePlayerState::playerStateChanged(youtube::PlayerState state) {
    if (m_left) return;
    using youtube::PlayerState;
    const bool running = state == PlayerState::playing || state == PlayerState::buffering;
    const bool stopped = state == PlayerState::paused || state == PlayerState::ended;
    bool changedAny = false;
    // A clip counts as begun on its first playing, buffering or paused report; ended alone does
    // not begin it.
    if (!m_started && (running || state == PlayerState::paused)) {
        m_started = true;
        changedAny = true;
    }
    if (running && !m_playing) {
        m_playing = true;
        changedAny = true;
    } else if (stopped && m_playing) {
        m_playing = false;
        changedAny = true;
    }
    if (changedAny) Q_EMIT changed();
}

void ArchivePlayerState::positionChanged(qint64 positionMs) {
    if (!m_left) m_positionMs = positionMs;
}

} // namespace tarvo::app
