/*
 * Runs one audio page on one session: it opens a track and turns the session's position, length
 * and state into what the page shows. Session reports and the page's own steps reach the bindings
 * through the same changed() signal. A seek is shown at its target at once, through m_seekTarget
 * and m_seekFrom, until the session reports a position other than the one it had at the seek.
 * After the constructor's first open, tracks change through goTo, which drops a pending target.
 * The look string chooses texts, colours and clock format.
 */
#include "features/audio/AudioPlayerState.h"

#include "core/i18n/LocaleController.h"
#include "widgets/navigation/PagePush.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace tarvo::features::audio {

// Negative times count as zero and part seconds are cut, not rounded: 65999 ms gives "1:05", or
// "01:05" padded. From an hour on padMinutes changes nothing: 3661000 ms gives "1:01:01".
QString audioClock(qint64 ms, bool padMinutes) {
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 h = total / 3600, m = (total % 3600) / 60, s = total % 60;
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, u'0'); };
    if (h > 0) return QString::number(h) + u':' + two(m) + u':' + two(s);
    return (padMinutes ? two(m) : QString::number(m)) + u':' + two(s);
}

AudioPlayerState::AudioPlayerState(state::Container* container, AudioPlayerSetup setup, QObject* parent)
    : QObject(parent), m_container(container), m_setup(std::move(setup)), m_session(m_setup.kind) {
    // A report still carrying the old position keeps the target: after a seek from 10000 to 40000,
    // a report of 10000 still shows 40000, and one of 40050 takes over.
    connect(&m_session, &player::AudioSession::changed, this, [this] {
        // The engine's first report after the seek stands for itself.
        if (m_seekTarget && m_session.positionMs() != m_seekFrom) m_seekTarget.reset();
        Q_EMIT changed();
    });
    // The end of a chapter goes on to the next one; the end of the last one leaves the page idle.
    connect(&m_session, &player::AudioSession::completed, this, [this] {
        if (hasNext()) goTo(m_index + 1);
    });
    // The upper bound is held at 0 or more because std::clamp is undefined when it lies below the
    // lower one; an empty list gives index 0 and opens nothing.
    m_index = std::clamp(m_setup.startIndex, 0, std::max(0, int(m_setup.tracks.size()) - 1));
    if (!m_setup.tracks.isEmpty()) m_session.open(m_setup.tracks.at(m_index).url);
}

AudioPlayerState::~AudioPlayerState() { m_session.dispose(); }

QString AudioPlayerState::subtitle() const {
    if (m_setup.look == u"audiobook"_s && m_index < m_setup.tracks.size()) return m_setup.tracks.at(m_index).title;
    return m_setup.subtitle;
}

// A pending seek target wins over the session's position. While the length is unknown, only
// negative values are cut.
double AudioPlayerState::positionMs() const {
    const qint64 at = m_seekTarget.value_or(m_session.positionMs());
    const qint64 total = m_session.durationMs();
    return double(total > 0 ? std::clamp<qint64>(at, 0, total) : std::max<qint64>(0, at));
}

QString AudioPlayerState::positionText() const {
    return audioClock(qint64(positionMs()), m_setup.look == u"audiobook"_s);
}

// With no length yet a book shows "00:00", the other looks an empty text.
QString AudioPlayerState::durationText() const {
    const qint64 total = m_session.durationMs();
    if (m_setup.look == u"audiobook"_s) return audioClock(total, true);
    return total < 1 ? QString() : audioClock(total);
}

QString AudioPlayerState::failureKey() const {
    if (m_setup.look == u"radio"_s) return u"station_not_playing"_s;
    if (m_setup.look == u"podcast"_s) return u"podcast_not_playing"_s;
    return u"audiobook_not_playing"_s;
}

QString AudioPlayerState::failureText() const { return i18n::trKey(failureKey()); }

QColor AudioPlayerState::gradientTop() const {
    if (m_setup.look == u"radio"_s) return {0x0B, 0x2A, 0x4A};
    if (m_setup.look == u"podcast"_s) return {0x2E, 0x10, 0x65};
    return {0x4A, 0x35, 0x24};
}

QColor AudioPlayerState::gradientBottom() const {
    if (m_setup.look == u"radio"_s) return {0x06, 0x12, 0x1F};
    if (m_setup.look == u"podcast"_s) return {0x12, 0x07, 0x26};
    return {0x1B, 0x12, 0x0A};
}

void AudioPlayerState::togglePlay() { m_session.togglePlay(); }

void AudioPlayerState::retry() {
    m_seekTarget.reset();
    m_session.retry();
}

// Steps from the shown position, not the session's, so quick presses add up: two steps of 30 from
// 10000 ms reach 70000 even before the session has moved. The end limits the step only once the
// length is known.
void AudioPlayerState::seekBy(int seconds) {
    if (m_setup.kind != player::AudioSession::Kind::File) return;
    qint64 target = std::max<qint64>(0, qint64(positionMs()) + qint64(seconds) * 1000);
    if (m_session.durationMs() > 0) target = std::min(target, m_session.durationMs());
    // Both are set before the session is told, so a report sent during seekTo is already compared
    // with this seek's start.
    m_seekTarget = target;
    m_seekFrom = m_session.positionMs();
    m_session.seekTo(target);
    Q_EMIT changed();
}

void AudioPlayerState::seekTo(double positionMs) {
    // The bar does not react while the length is unknown.
    if (m_session.durationMs() <= 0) return;
    const qint64 target = std::clamp<qint64>(std::llround(positionMs), 0, m_session.durationMs());
    m_seekTarget = target;
    m_seekFrom = m_session.positionMs();
    m_session.seekTo(target);
    Q_EMIT changed();
}

QString AudioPlayerState::clockText(double ms) const {
    return audioClock(std::llround(ms), m_setup.look == u"audiobook"_s);
}

// An index outside the list is ignored, which is why previous() and next() pass theirs unchecked.
// The pending target goes before the open, or the new track would show the old one's position.
void AudioPlayerState::goTo(int index) {
    if (index < 0 || index >= m_setup.tracks.size()) return;
    m_index = index;
    m_seekTarget.reset();
    m_session.open(m_setup.tracks.at(m_index).url);
    Q_EMIT changed();
}

QCoro::Task<> showAudioPlayer(QPointer<state::Container> container, AudioPlayerSetup setup) {
    // Tested before setup is moved away; with the container gone or nothing to play, the task
    // completes without a page.
    if (!container || setup.tracks.isEmpty()) co_return;
    auto* page = new AudioPlayerState(container, std::move(setup));
    auto showing = ui::showRootPage({u"TarvoTV.Audio"_s,
                                     u"AudioPlayerScreen"_s,
                                     u"qrc:/audio/AudioPlayerScreen.qml"_s,
                                     {{u"player"_s, QVariant::fromValue(page)}}},
                                    u"AUDIO"_s, page);
    co_await std::move(showing);
}

} // namespace tarvo::features::audio
