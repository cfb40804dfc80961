#include "player/AudioSession.h"

#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "player/MediaKitEngine.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace tarvo::player {

namespace {

AudioSession::EngineFactory& engineFactory() {
    static AudioSession::EngineFactory factory;
    return factory;
}

std::unique_ptr<PlayerEngine> makeEngine(AudioSession::Kind kind) {
    if (engineFactory()) return engineFactory()(kind);
    MediaKitFlags flags;
    flags.audioOnly = true;
    flags.isLive = kind == AudioSession::Kind::Stream;
    // Headless runs and tests name libmpv's audio driver ("null"); else libmpv picks the device.
    flags.audioOutput = qEnvironmentVariable("TARVO_AUDIO_OUTPUT");
    return std::make_unique<MediaKitEngine>(flags);
}

QCoro::Task<> openEngine(QPointer<PlayerEngine> engine, QString url, qint64 startMs) {
    if (!engine) co_return;
    auto opening = engine->open(url, {}, false, startMs);
    co_await std::move(opening);
}

} // namespace

bool isPlayableAudioAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void AudioSession::setEngineFactory(EngineFactory factory) { engineFactory() = std::move(factory); }

AudioSession::AudioSession(Kind kind, QObject* parent) : QObject(parent), m_kind(kind), m_engine(makeEngine(kind)) {
    connect(m_engine.get(), &PlayerEngine::stateChanged, this, &AudioSession::onState);
    connect(m_engine.get(), &PlayerEngine::errorItem, this,
            [this](const std::optional<PlayerError>& error) { onError(error.has_value()); });
}

AudioSession::~AudioSession() { dispose(); }

void AudioSession::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    cancelTimers();
    if (m_engine) {
        m_engine->disconnect(this);
        // The engine stops libmpv before its first wait, so the sound ends here.
        auto disposing = m_engine->dispose();
        runDetached(std::move(disposing), QStringLiteral("audio dispose"));
    }
}

bool AudioSession::playing() const { return m_engine && !m_disposed && m_engine->state().playing(); }

bool AudioSession::buffering() const {
    if (!m_engine || !m_sawState) return true;
    return m_engine->state().buffering();
}

qint64 AudioSession::positionMs() const { return m_engine ? m_engine->state().positionMs : 0; }
qint64 AudioSession::durationMs() const { return m_engine ? m_engine->state().durationMs : 0; }

void AudioSession::open(const QString& url, qint64 startMs) {
    if (m_disposed) return;
    ++m_openGen;
    cancelTimers();
    // Another file starts from nothing: a retry resumes only where this one failed.
    if (url != m_url) m_resumeAtMs = 0;
    m_url = url;
    m_failed = false;
    m_started = false;
    m_endSeen = false;
    if (!isPlayableAudioAddress(url)) {
        log::line(u"AUDIO", {{u"event", QStringLiteral("refused")}, {u"scheme", QUrl(url).scheme()}});
        Q_EMIT changed();
        fail();
        return;
    }
    startOpenTimer();
    Q_EMIT changed();
    auto opening = openEngine(m_engine.get(), url, std::max<qint64>(0, startMs));
    QPointer<AudioSession> self(this);
    const int gen = m_openGen;
    // An open libmpv refuses is an error before any sound.
    [](QCoro::Task<> task, QPointer<AudioSession> session, int openGen) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            log::caught(u"audio open");
            if (session && session->m_openGen == openGen) session->onError(true);
        }
    }(std::move(opening), self, gen);
}

void AudioSession::retry() {
    if (m_disposed || m_url.isEmpty()) return;
    open(m_url, m_kind == Kind::File ? m_resumeAtMs : 0);
}

void AudioSession::togglePlay() {
    if (!m_engine || m_disposed) return;
    if (m_engine->state().ended && m_kind == Kind::File) {
        // At the end a play starts the file again.
        open(m_url, 0);
        return;
    }
    auto toggling = playing() ? m_engine->pause() : m_engine->play();
    runDetached(std::move(toggling), QStringLiteral("audio toggle"));
}

void AudioSession::seekTo(qint64 positionMs) {
    if (!m_engine || m_disposed || m_kind != Kind::File) return;
    qint64 target = std::max<qint64>(0, positionMs);
    if (durationMs() > 0) target = std::min(target, durationMs());
    auto seeking = m_engine->seek(target);
    runDetached(std::move(seeking), QStringLiteral("audio seek"));
}

void AudioSession::startOpenTimer() {
    const int gen = m_openGen;
    m_openTimer = Clock::instance().callLater(kOpenTimeoutMs, this, [this, gen] {
        m_openTimer = 0;
        if (gen != m_openGen || m_started || m_failed || m_disposed) return;
        log::line(u"AUDIO", {{u"event", QStringLiteral("open-timeout")}});
        fail();
    });
}

void AudioSession::cancelTimers() {
    if (m_openTimer) Clock::instance().cancel(m_openTimer);
    if (m_stallTimer) Clock::instance().cancel(m_stallTimer);
    m_openTimer = 0;
    m_stallTimer = 0;
}

void AudioSession::onState(const PlaybackState& state) {
    if (m_disposed) return;
    m_sawState = true;
    // Sound has come once the position moves past zero.
    if (!m_started && !m_failed && state.firstFrameSeen && state.positionMs > 0) {
        m_started = true;
        if (m_openTimer) Clock::instance().cancel(m_openTimer);
        m_openTimer = 0;
    }
    const bool endNow = state.ended && !m_endSeen;
    m_endSeen = state.ended;
    Q_EMIT changed();
    if (!endNow || m_failed) return;
    // A connection that broke off ends the file early: that is a failure, not the end.
    if (state.cutShort || m_kind == Kind::Stream) {
        onError(true);
        return;
    }
    Q_EMIT completed();
}

void AudioSession::onError(bool hasError) {
    if (!hasError || m_failed || m_disposed) return;
    const qint64 at = positionMs();
    if (at <= 0) {
        fail();
        return;
    }
    // One check at a time: further errors while it runs do not push it back.
    if (m_stallTimer) return;
    m_stallFromMs = at;
    const int gen = m_openGen;
    m_stallTimer = Clock::instance().callLater(kStallCheckMs, this, [this, gen] {
        m_stallTimer = 0;
        if (gen != m_openGen || m_failed || m_disposed) return;
        if (positionMs() == m_stallFromMs) {
            fail();
            return;
        }
        // The position moved (sound already in hand was still being played out): look again
        // while the engine has not started anew, so a station that then stays still is told.
        if (!m_engine) return;
        const PlaybackState& now = m_engine->state();
        if (now.ended || now.error) onError(true);
    });
}

void AudioSession::fail() {
    cancelTimers();
    if (positionMs() > 0) m_resumeAtMs = positionMs();
    if (m_failed) return;
    m_failed = true;
    log::line(u"AUDIO", {{u"event", QStringLiteral("not-playing")}, {u"at", QString::number(positionMs())}});
    Q_EMIT changed();
}

} // namespace tarvo::player
