/*
 * Drives a native player through a method channel: commands go out as named calls with argument
 * maps, and events come back through handleEvent, which updates the fields and publishes a
 * snapshot with bump(). open() stores its request even before a view exists; viewCreated() later
 * connects the channel and either resolves an adoption or sends that request. One timer slot
 * guards the first picture, and whichever path armed it last owns it. Coroutines that use members
 * after a suspension check a QPointer first, since the engine may be destroyed meanwhile. Stall
 * statistics, hints and the hand-over channel are shared by the whole process.
 */
#include "player/native/NativeExoPlayerEngine.h"

#include "player/DecoderBarrier.h"
#include "player/native/LiveHandoff.h"

#include "core/utils/Log.h"

#include <QCoreApplication>

#include <algorithm>

namespace tarvo::player {

namespace {

// Shared by all engines: an open or adoption in one engine clears the figures left by another.
NativeStallStats& stallStats() {
    static NativeStallStats stats;
    return stats;
}

NativePlaybackHints& hints() {
    static NativePlaybackHints h;
    return h;
}

// The QPointer turns null when the channel object is destroyed, and releaseHandoff then reports
// failure instead of calling into it.
QPointer<NativeChannel>& handoffChannel() {
    static QPointer<NativeChannel> channel;
    return channel;
}

// Native numbers come as integers or reals; they are truncated, and a missing one is `fallback`.
qint64 number(const QVariantMap& e, const char* key, qint64 fallback) {
    const QVariant v = e.value(QLatin1String(key));
    if (!v.isValid() || v.isNull()) return fallback;
    // Numeric text converts too: "12.9" gives 12, while text that is no number gives the fallback.
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? qint64(d) : fallback;
}

bool isTrue(const QVariantMap& e, const char* key) {
    const QVariant v = e.value(QLatin1String(key));
    // The type check makes a 1 or the string "true" count as false; the native side must send a
    // real boolean.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

std::optional<QString> text(const QVariantMap& e, const char* key) {
    const QVariant v = e.value(QLatin1String(key));
    // A missing or null entry is none, but an empty string is returned as a present, empty text.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
}

bool isLowRam() {
    const auto mb = playerDeviceMemoryMb();
    // An unknown memory size, or one below 1, does not count as low: 1,024 MB selects the 80 MB
    // buffer in viewParameters, 1,600 MB or no value the 160 MB one.
    return mb && *mb >= 1 && *mb <= 1599;
}

QString fitMode(VideoFit fit) {
    switch (fit) {
    // The two vocabularies cross here: `cover` is sent as "fill", and our own `fill` as "stretch".
    case VideoFit::cover: return QStringLiteral("fill");
    case VideoFit::fill: return QStringLiteral("stretch");
    case VideoFit::contain: break;
    }
    return QStringLiteral("fit");
}

// The callers do not await this, so the coroutine owns its copy of the token.
QCoro::Task<> releaseQuietly(QString token) {
    QCoro::Task<bool> releasing = NativeExoPlayerEngine::releaseHandoff(std::move(token));
    co_await std::move(releasing);
}

} // namespace

NativeStallStats nativeStallStats() { return stallStats(); }
void setNativePlaybackHints(NativePlaybackHints h) { hints() = h; }
void setNativeHandoffChannel(NativeChannel* channel) { handoffChannel() = channel; }
NativeChannel* nativeHandoffChannel() { return handoffChannel(); }

NativeExoPlayerEngine::NativeExoPlayerEngine(bool isLive, bool hardwareOnly, std::optional<QString> adoptToken,
                                             QObject* parent)
    : PlayerEngine(parent), m_live(isLive), m_hardwareOnly(hardwareOnly), m_adoptToken(std::move(adoptToken)) {
    // The shared state exists just for engines created with a token; without it adopt() returns
    // false at once.
    if (m_adoptToken) m_adoption = std::make_shared<Adoption>();
}

NativeExoPlayerEngine::~NativeExoPlayerEngine() {
    cancelTimer();
    // Wakes a caller still suspended in adopt(). That coroutine holds its own reference to the
    // adoption and touches no member after waking.
    if (m_adoption && !m_adoption->done.isSet()) m_adoption->done.set();
}

QVariantMap NativeExoPlayerEngine::viewParameters() const {
    QVariantMap params{{QStringLiteral("live"), m_live},
                       {QStringLiteral("hardwareOnly"), m_hardwareOnly},
                       {QStringLiteral("lowRam"), isLowRam()},
                       {QStringLiteral("vodBufferMb"), isLowRam() ? 80 : 160}};
    // The token must be read before viewCreated() runs, because both resolving and declining the
    // adoption clear it.
    if (m_adoptToken) params.insert(QStringLiteral("adopt"), *m_adoptToken);
    return params;
}

QCoro::Task<QVariant> NativeExoPlayerEngine::call(QString method, QVariantMap arguments) {
    // Before a view exists, commands such as play and seek are dropped with an invalid answer;
    // only the open request and the fit are remembered for later.
    if (!m_channel) co_return QVariant();
    QCoro::Task<QVariant> calling = m_channel->invoke(std::move(method), std::move(arguments));
    co_return co_await std::move(calling);
}

QCoro::Task<> NativeExoPlayerEngine::callQuietly(QString method, QVariantMap arguments) {
    // For calls whose failure must not reach the caller (open, stop, setFit). The commands that
    // use call() directly, such as play and seek, let the exception through.
    try {
        QCoro::Task<QVariant> calling = call(std::move(method), std::move(arguments));
        co_await std::move(calling);
    } catch (...) {
        log::caught(u"native-call");
    }
}

QCoro::Task<> NativeExoPlayerEngine::viewCreated(NativeChannel* channel) {
    if (m_disposed || !channel) co_return;
    QPointer<NativeExoPlayerEngine> self(this);
    m_channel = channel;
    // Connected before the first call, so that events caused by that call are not missed.
    m_events = connect(channel, &NativeChannel::event, this, &NativeExoPlayerEngine::handleEvent);
    // Delivers a fit chosen while there was no channel; setFit() had stored it in m_fit.
    QCoro::Task<> fitting = callQuietly(QStringLiteral("setFit"), {{QStringLiteral("mode"), fitMode(m_fit)}});
    co_await std::move(fitting);
    if (!self || m_disposed) co_return;
    // The token is tested first because adopt() also stores a request, and sending that one would
    // open the stream a second time. An open() made before the view existed has already cleared
    // the token and so takes the other branch.
    if (m_adoptToken) {
        QCoro::Task<> adopting = resolveAdoption();
        co_await std::move(adopting);
    } else if (m_request) {
        QCoro::Task<> opening = sendOpen();
        co_await std::move(opening);
    }
}

QCoro::Task<> NativeExoPlayerEngine::sendOpen() {
    QPointer<NativeExoPlayerEngine> self(this);
    // Each send takes a new number. An older send that wakes from a wait and finds a higher one
    // gives up, so the latest request is the one that reaches the native player.
    const int mine = ++m_openCounter;
    // A parked player is let go before the new stream opens. A confirmed release stamps the time,
    // so the check below then also waits for the decoder barrier.
    if (LiveHandoff::hasPark()) {
        QCoro::Task<> releasing = LiveHandoff::releaseParked();
        co_await std::move(releasing);
        if (!self || m_disposed || mine != m_openCounter) co_return;
    }
    if (LiveHandoff::releasedRecently()) {
        QCoro::Task<> barrier = awaitDecoderRelease();
        co_await std::move(barrier);
        if (!self || m_disposed || mine != m_openCounter) co_return;
    }
    if (!m_request) co_return;
    QVariantList subtitles;
    for (const auto& s : m_request->subtitles) {
        QVariantMap sub{{QStringLiteral("url"), s.url}};
        if (s.lang) sub.insert(QStringLiteral("lang"), *s.lang);
        subtitles << sub;
    }
    QVariantMap headers;
    for (auto it = m_request->headers.cbegin(); it != m_request->headers.cend(); ++it)
        headers.insert(it.key(), it.value());
    // An unset hint is sent as a null value under its key rather than being left out.
    auto hint = [](const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); };
    QCoro::Task<> opening = callQuietly(QStringLiteral("open"),
                                        {{QStringLiteral("url"), m_request->url},
                                         {QStringLiteral("startMs"), m_request->startMs},
                                         {QStringLiteral("autoplay"), m_request->autoplay},
                                         {QStringLiteral("headers"), headers},
                                         {QStringLiteral("uaFallback"), m_request->uaFallback},
                                         {QStringLiteral("subtitles"), subtitles},
                                         {QStringLiteral("bitrateKbps"), hint(hints().bitrateKbps)},
                                         {QStringLiteral("durationSecs"), hint(hints().durationSecs)},
                                         {QStringLiteral("forceBankSecs"), hint(hints().forceBankSecs)}});
    co_await std::move(opening);
}

QCoro::Task<> NativeExoPlayerEngine::open(QString url, Headers headers, bool uaFallback, qint64 startPositionMs,
                                          QList<SubtitleSource> subtitles) {
    if (m_disposed) co_return;
    QPointer<NativeExoPlayerEngine> self(this);
    // Covers an adoption whose native answer is still pending: the token is already cleared then,
    // so declineAdoption() does nothing, and resolveAdoption() must learn from this flag to refuse
    // the player when it resumes.
    if (m_adoption && !m_adoption->done.isSet()) m_superseded = true;
    declineAdoption();
    resetStallStats();
    m_request = Request{std::move(url), startPositionMs, true, std::move(subtitles), std::move(headers), uaFallback};
    m_firstPicture = false;
    m_renderedFrames = 0;
    // The render watchdog measures one total limit per open, so its start must not survive from
    // the previous stream.
    m_watchdogStartMs.reset();
    // With -1 as the starting value even a first report of 0 percent counts as progress.
    m_bestPrerollPercent = -1;
    m_bestBufferedMs = -1;
    m_openTimeMs = now();
    m_ended = false;
    // The opening phase counts as buffering from the start, so the first "buffering" state is no
    // new stall.
    m_buffering = true;
    m_positionMs = 0;
    m_durationMs = 0;
    raise(std::nullopt);
    if (m_channel) {
        QCoro::Task<> sending = sendOpen();
        co_await std::move(sending);
        if (!self || m_disposed) co_return;
    }
    // Without a channel this timer also covers the wait for the view. If the first picture came
    // during the wait above, the late timer does no harm, since failFirstFrame() checks for it.
    startFirstFrameTimer();
}

QCoro::Task<> NativeExoPlayerEngine::play() {
    QCoro::Task<QVariant> calling = call(QStringLiteral("play"));
    co_await std::move(calling);
}

QCoro::Task<> NativeExoPlayerEngine::pause() {
    QCoro::Task<QVariant> calling = call(QStringLiteral("pause"));
    co_await std::move(calling);
}

QCoro::Task<> NativeExoPlayerEngine::seek(qint64 positionMs) {
    QCoro::Task<QVariant> calling = call(QStringLiteral("seekTo"), {{QStringLiteral("ms"), positionMs}});
    co_await std::move(calling);
}

QCoro::Task<> NativeExoPlayerEngine::stop() {
    QCoro::Task<> calling = callQuietly(QStringLiteral("stop"));
    co_await std::move(calling);
}

QCoro::Task<> NativeExoPlayerEngine::setVolume(double volume) {
    QCoro::Task<QVariant> calling = call(QStringLiteral("setVolume"),
                                         {{QStringLiteral("v"), std::clamp(volume / 100.0, 0.0, 1.0)}});
    co_await std::move(calling);
}

QCoro::Task<> NativeExoPlayerEngine::setAudioTrack(AudioTrackInfo track) {
    QCoro::Task<QVariant> calling = call(QStringLiteral("setAudioTrack"), {{QStringLiteral("id"), track.id}});
    co_await std::move(calling);
}

QCoro::Task<> NativeExoPlayerEngine::setSubtitle(std::optional<SubtitleTrackInfo> track) {
    QCoro::Task<QVariant> calling = call(QStringLiteral("setSubtitle"),
                                         {{QStringLiteral("id"), track ? QVariant(track->id) : QVariant()}});
    co_await std::move(calling);
}

QCoro::Task<> NativeExoPlayerEngine::setFit(VideoFit fit) {
    if (fit == m_fit) co_return;
    m_fit = fit;
    QCoro::Task<> calling = callQuietly(QStringLiteral("setFit"), {{QStringLiteral("mode"), fitMode(fit)}});
    co_await std::move(calling);
}

QCoro::Task<bool> NativeExoPlayerEngine::reloadLive(bool) {
    if (m_disposed || !m_channel) co_return false;
    QPointer<NativeExoPlayerEngine> self(this);
    try {
        // Always a hard reload: the native side reopens the stream.
        QCoro::Task<QVariant> calling = call(QStringLiteral("reloadLive"), {{QStringLiteral("hard"), true}});
        const QVariant answer = co_await std::move(calling);
        if (!self) co_return false;
        // Stamped whatever the answer was, so pictureStalledForMs() starts again from zero and the
        // reload gets time to show a picture.
        m_lastProgressMs = now();
        m_ended = false;
        bump();
        co_return answer.isValid() && answer.toBool();
    } catch (...) {
        log::caught(u"native-reloadLive");
        co_return false;
    }
}

QCoro::Task<> NativeExoPlayerEngine::dispose() {
    if (m_disposed) co_return;
    QPointer<NativeExoPlayerEngine> self(this);
    // Set before the first suspension: events arriving while the stop call runs are ignored, and a
    // second dispose() returns immediately.
    m_disposed = true;
    cancelTimer();
    // A parked player lives on for the side that takes it over.
    if (!m_parked && m_channel) {
        QCoro::Task<> stopping = callQuietly(QStringLiteral("stop"));
        co_await std::move(stopping);
        if (!self) co_return;
    }
    // Releases a token that was never used. The next call covers the other case, where the token
    // is gone but resolveAdoption() has not finished, so that adopt() does not keep waiting.
    declineAdoption();
    completeAdoption(false);
    disconnect(m_events);
}

std::optional<qint64> NativeExoPlayerEngine::pictureStalledForMs() const {
    // None until there was some progress, which differs from a stall of 0 ms.
    if (!m_lastProgressMs) return std::nullopt;
    return now() - *m_lastProgressMs;
}

bool NativeExoPlayerEngine::canRecord() const {
    if (!m_live) return false;
    const QString address = m_request ? m_request->url.toLower() : QString();
    // HLS addresses are excluded. The query is cut off and case ignored, so "a/b.M3U8?x=1" counts
    // as HLS; with no request yet, a live engine answers true.
    return !address.section(u'?', 0, 0).endsWith(QStringLiteral(".m3u8"));
}

// Builds the whole snapshot from the fields each time, so a field must be changed before this is
// called. After dispose() nothing is published.
void NativeExoPlayerEngine::bump() {
    if (m_disposed) return;
    PlaybackState s;
    s.fileActive = m_request.has_value();
    s.paused = !m_playing;
    s.pausedForCache = m_buffering;
    // Idle covers both waiting for data and being paused.
    s.idle = m_buffering || !m_playing;
    s.positionMs = m_positionMs;
    s.durationMs = m_durationMs;
    s.ended = m_ended;
    s.firstFrameSeen = m_firstPicture;
    s.renderedFrames = m_renderedFrames;
    s.videoWidth = m_videoWidth;
    s.videoHeight = m_videoHeight;
    s.audioTracks = m_audio;
    s.subtitleTracks = m_subtitles;
    s.error = m_lastError;
    publish(s);
}

// None clears the standing error and is emitted like an error, so listeners learn that the failure
// is over. The field is set first because the published state carries it.
void NativeExoPlayerEngine::raise(std::optional<PlayerError> error) {
    if (m_disposed) return;
    m_lastError = error;
    Q_EMIT errorItem(error);
    bump();
}

void NativeExoPlayerEngine::cancelTimer() {
    if (m_timer) Clock::instance().cancel(m_timer);
    m_timer = 0;
}

void NativeExoPlayerEngine::failFirstFrame(const QString& cause) {
    // The timer has fired, or armRenderWatchdog() has just cancelled it; its id must not be
    // cancelled again later.
    m_timer = 0;
    if (m_disposed || m_firstPicture) return;
    raise(PlayerError{QString::fromLatin1(errors::FirstFrameTimeout), cause});
}

void NativeExoPlayerEngine::startFirstFrameTimer() {
    // Restarting gives the full first-picture limit again, which is how preroll progress extends
    // the wait.
    cancelTimer();
    m_timer = Clock::instance().callLater(m_live ? kLiveFirstFrameMs : kVodFirstFrameMs, this,
                                          [this] { failFirstFrame(QStringLiteral("No first frame in time")); });
}

void NativeExoPlayerEngine::armRenderWatchdog() {
    if (m_firstPicture) return;
    // Set once per open. Later calls can push the timer back by a step, but the total limit still
    // runs from this first moment.
    if (!m_watchdogStartMs) m_watchdogStartMs = now();
    // The watchdog takes over the single timer slot, replacing the longer wait of
    // startFirstFrameTimer() if that was pending.
    cancelTimer();
    const qint64 remaining = kWatchdogLimitMs - (now() - *m_watchdogStartMs);
    if (remaining <= 0) {
        failFirstFrame(QStringLiteral("No first frame after prepare"));
        return;
    }
    // Fires after one step or at the end of the total limit, whichever is sooner, unless another
    // arming call or the first picture comes before.
    m_timer = Clock::instance().callLater(std::min(kWatchdogStepMs, remaining), this,
                                          [this] { failFirstFrame(QStringLiteral("No first frame after prepare")); });
}

void NativeExoPlayerEngine::handleEvent(const QVariant& event) {
    if (m_disposed || event.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap e = event.toMap();
    const QString name = e.value(QStringLiteral("event")).toString();
    if (name == u"position") {
        m_positionMs = number(e, "ms", 0);
    } else if (name == u"duration") {
        m_durationMs = number(e, "ms", 0);
        // A known duration shows that the stream is prepared, so from here the render watchdog
        // applies; a duration of 0 does not start it.
        if (m_durationMs > 0) armRenderWatchdog();
    } else if (name == u"runAhead") {
        if (isTrue(e, "gated")) {
            startFirstFrameTimer();
            armRenderWatchdog();
        }
    } else if (name == u"state") {
        onState(e);
    } else if (name == u"playing") {
        m_playing = isTrue(e, "playing");
    } else if (name == u"firstFrame") {
        // Set before raise(), so the state published with the cleared error already reports the
        // first picture.
        m_firstPicture = true;
        cancelTimer();
        raise(std::nullopt);
    } else if (name == u"frames") {
        onFrames(e);
    } else if (name == u"ended") {
        m_ended = true;
        m_playing = false;
        m_buffering = false;
    } else if (name == u"tracks") {
        onTracks(e);
    } else if (name == u"videoSize") {
        // A missing size keeps the last known one here, whereas a "tracks" event without a size
        // resets it to 0.
        m_videoWidth = int(number(e, "w", m_videoWidth));
        m_videoHeight = int(number(e, "h", m_videoHeight));
    } else if (name == u"preroll") {
        onPreroll(e);
    } else if (name == u"recording") {
        m_recording = isTrue(e, "active");
        // The byte count belongs to one recording and does not outlive it.
        if (!m_recording) m_recordedBytes = 0;
        if (const auto error = text(e, "error"))
            raise(PlayerError{QString::fromLatin1(errors::RecordingFailed), *error});
    } else if (name == u"recordingProgress") {
        m_recordedBytes = number(e, "bytes", m_recordedBytes);
    } else if (name == u"error") {
        // A live stream's failure is the reconnect ladder's: its first-picture timer keeps running.
        if (!m_live) cancelTimer();
        // When both flags are set, "unsupported" wins; with neither, the failure is reported as a
        // failed open.
        const char* code = isTrue(e, "unsupported")    ? errors::UnsupportedCodec
                           : isTrue(e, "decodeFailed") ? errors::DecodeFailed
                                                       : errors::OpenFailed;
        raise(PlayerError{QString::fromLatin1(code), text(e, "message").value_or(QStringLiteral("Playback error"))});
    }
    // Runs for unknown event names as well. After the branches that call raise(), this publishes
    // the state a second time.
    bump();
}

void NativeExoPlayerEngine::onState(const QVariantMap& e) {
    const bool wasBuffering = m_buffering;
    m_buffering = isTrue(e, "buffering");
    m_playing = isTrue(e, "playing");
    auto& stats = stallStats();
    // A rebuffer is the change into buffering after the first picture; the initial loading is not
    // counted.
    if (!wasBuffering && m_buffering && m_firstPicture) {
        ++m_rebufferCount;
        m_rebufferStartMs = now();
        stats.rebufferCount = m_rebufferCount;
    }
    if (wasBuffering && !m_buffering) {
        if (m_rebufferStartMs) {
            // The time is added when the stall ends: one from 10,000 to 12,500 ms adds 2,500. A
            // stall still in progress is missing from the total.
            m_rebufferTotalMs += now() - *m_rebufferStartMs;
            m_rebufferStartMs.reset();
            stats.rebufferTotalMs = m_rebufferTotalMs;
        }
        // The wait for data is over, so the picture gets a fresh start before it counts as
        // stalled.
        if (m_firstPicture) m_lastProgressMs = now();
    }
    if (number(e, "state", -1) == 3) armRenderWatchdog();
}

void NativeExoPlayerEngine::onFrames(const QVariantMap& e) {
    m_wantPlay = isTrue(e, "wantPlay");
    ++m_frameEvents;
    if (e.contains(QStringLiteral("rendered"))) {
        const int rendered = int(number(e, "rendered", m_renderedFrames));
        // Any change counts as progress, including a lower number after the native counter
        // restarts. A repeated number leaves the stamp alone, which lets the stalled time grow.
        if (rendered != m_renderedFrames) {
            m_renderedFrames = rendered;
            m_lastProgressMs = now();
        }
    }
    // One log line per 15 events keeps the log short; a stall of 0 s there can also mean that no
    // progress was seen yet.
    if (m_frameEvents % 15 == 0) {
        const auto stalled = pictureStalledForMs();
        auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
        log::line(u"FRAMES:", QStringLiteral("rendered=%1 events=%2 stalledFor=%3s playing=%4 buffering=%5 want=%6")
                                  .arg(m_renderedFrames)
                                  .arg(m_frameEvents)
                                  .arg(stalled ? *stalled / 1000 : 0)
                                  .arg(flag(m_playing), flag(m_buffering), flag(m_wantPlay)));
    }
}

void NativeExoPlayerEngine::onPreroll(const QVariantMap& e) {
    const int percent = int(number(e, "percent", -1));
    const qint64 buffered = number(e, "bufferedMs", -1);
    const bool progress = percent > m_bestPrerollPercent;
    if (progress) m_bestPrerollPercent = percent;
    // Growth is measured from the last accepted value: after 600 ms, a report of 900 does not
    // count but 1,100 does. Small gains therefore add up instead of being lost.
    const bool grew = buffered >= 0 && buffered >= m_bestBufferedMs + 500;
    // Only within this window after the open may progress restart the timer, so a source that
    // trickles in cannot postpone the timeout without end.
    const bool early = !m_openTimeMs || now() - *m_openTimeMs < kPrerollWindowMs;
    if ((progress || grew) && !m_firstPicture && early) {
        if (grew) m_bestBufferedMs = buffered;
        startFirstFrameTimer();
    }
    // A missing or negative report is stored as 0, while the comparisons above still see the -1.
    m_prerollPercent = percent < 0 ? 0 : percent;
    m_prerollBufferedMs = buffered < 0 ? 0 : buffered;
}

void NativeExoPlayerEngine::onTracks(const QVariantMap& e) {
    const QVariantList audio = e.value(QStringLiteral("audio")).toList();
    QList<AudioTrackInfo> audioTracks;
    int mapEntries = 0;
    bool allUnsupported = true;
    int index = 0;
    for (const QVariant& entry : audio) {
        // Entries that are not maps are counted too, so the number given to trackLabel() follows
        // the position in the native list.
        ++index;
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap t = entry.toMap();
        ++mapEntries;
        const QVariant supported = t.value(QStringLiteral("supported"));
        // Only an explicit false marks a track as unsupported; one without the flag is taken as
        // playable.
        if (!(supported.typeId() == QMetaType::Bool && !supported.toBool())) allUnsupported = false;
        audioTracks << AudioTrackInfo{t.value(QStringLiteral("id")).toString(),
                                      trackLabel(text(t, "label"), text(t, "lang"), index),
                                      cleanTrackField(text(t, "lang")), isTrue(t, "selected")};
    }
    m_audio = audioTracks;
    // An empty list does not count as unsupported audio, since nothing is known about it.
    m_audioUnsupported = mapEntries > 0 && allUnsupported;

    const QVariantList textEntries = e.value(QStringLiteral("text")).toList();
    QList<QVariantMap> maps;
    for (const QVariant& entry : textEntries)
        if (entry.typeId() == QMetaType::QVariantMap) maps << entry.toMap();
    auto isCaption = [](const QVariantMap& t) {
        const QString mime = t.value(QStringLiteral("mime")).toString().toLower();
        return mime == u"application/cea-608" || mime == u"application/cea-708";
    };
    QList<QVariantMap> used;
    for (const auto& t : maps)
        if (!isCaption(t)) used << t;
    // Closed captions are offered only when there is no other kind of text track.
    if (used.isEmpty()) used = maps;
    QHash<QString, int> counts;
    // The fixed index 0 leaves the position out of the key, so tracks with the same label and
    // language are counted together.
    for (const auto& t : used) ++counts[trackLabel(text(t, "label"), text(t, "lang"), 0)];
    QHash<QString, int> running;
    QList<SubtitleTrackInfo> subtitles;
    QStringList labels;
    for (int i = 0; i < used.size(); ++i) {
        const QVariantMap& t = used[i];
        QString label = trackLabel(text(t, "label"), text(t, "lang"), i + 1);
        const auto language = cleanTrackField(text(t, "lang"));
        if (isCaption(t)) {
            const QString channel = t.value(QStringLiteral("mime")).toString().endsWith(QStringLiteral("708"))
                                        ? QStringLiteral("2")
                                        : QStringLiteral("1");
            // The language name is used when known, else its code in capitals: a code "qxx"
            // without a known name becomes "QXX (CC1)".
            label = language ? languageName(language->toLower()).value_or(language->toUpper()) +
                                   QStringLiteral(" (CC%1)").arg(channel)
                             : QStringLiteral("Closed Captions (CC%1)").arg(channel);
        } else if (counts.value(trackLabel(text(t, "label"), text(t, "lang"), 0)) > 1) {
            // Equal labels are numbered in list order, so two tracks labelled "English" become
            // "English 1" and "English 2"; a single one stays without a number.
            label += QStringLiteral(" %1").arg(++running[label]);
        }
        subtitles << SubtitleTrackInfo{t.value(QStringLiteral("id")).toString(), label, language,
                                       isTrue(t, "selected")};
        labels << label;
    }
    m_subtitles = subtitles;
    log::line(u"SUBTITLE MENU:",
              QStringLiteral("%1 offered -> %2").arg(textEntries.size()).arg(labels.join(QStringLiteral(" | "))));
    m_videoUnsupported = isTrue(e, "videoUnsupported");
    m_videoTooHighRes = isTrue(e, "videoTooHighRes");
    m_videoWidth = int(number(e, "videoW", 0));
    m_videoHeight = int(number(e, "videoH", 0));
}

// --- live hand-over ---

void NativeExoPlayerEngine::completeAdoption(bool adopted) {
    if (!m_adoption || m_adoption->done.isSet()) return;
    // The result is written before the signal, because the waiting adopt() reads it as soon as it
    // wakes. The first result stands; later calls do nothing.
    m_adoption->adopted = adopted;
    m_adoption->done.set();
}

void NativeExoPlayerEngine::declineAdoption() {
    if (!m_adoptToken) return;
    // Taking the token out first makes a second call harmless. The release runs on without being
    // awaited, so open() is not held up by it.
    const QString token = *std::exchange(m_adoptToken, std::nullopt);
    [[maybe_unused]] auto releasing = releaseQuietly(token);
    completeAdoption(false);
}

void NativeExoPlayerEngine::resetStallStats() {
    m_rebufferCount = 0;
    m_rebufferTotalMs = 0;
    m_rebufferStartMs.reset();
    stallStats() = {};
}

QCoro::Task<std::optional<QString>> NativeExoPlayerEngine::park() {
    if (m_disposed || m_parked || !m_channel) co_return std::nullopt;
    QPointer<NativeExoPlayerEngine> self(this);
    try {
        QCoro::Task<QVariant> calling = call(QStringLiteral("park"));
        const QVariant answer = co_await std::move(calling);
        if (!self) co_return std::nullopt;
        const QString token = answer.isValid() && !answer.isNull() ? answer.toString() : QString();
        // An empty or null answer means that the native side did not park; the engine then stays
        // in charge and dispose() still stops the player.
        if (token.isEmpty()) co_return std::nullopt;
        // From here dispose() sends no stop, which would end the player for the side taking it
        // over. The timer goes too, as this engine no longer waits for a picture.
        m_parked = true;
        cancelTimer();
        co_return token;
    } catch (...) {
        log::caught(u"native-park");
        co_return std::nullopt;
    }
}

QCoro::Task<bool> NativeExoPlayerEngine::releaseHandoff(QString token) {
    NativeChannel* channel = nativeHandoffChannel();
    if (!channel) co_return false;
    bool released = false;
    try {
        QCoro::Task<QVariant> calling = channel->invoke(QStringLiteral("release"), {{QStringLiteral("token"), token}});
        const QVariant answer = co_await std::move(calling);
        released = answer.isValid() && answer.toBool();
    } catch (...) {
        log::caught(u"native-release");
    }
    // Noted only when the native side answered true; a failed or refused release leaves the time
    // of the last release as it was.
    if (released) LiveHandoff::noteRelease();
    co_return released;
}

QCoro::Task<bool> NativeExoPlayerEngine::adopt(QString url, Headers headers, bool uaFallback) {
    // Must be called before the adoption is settled: once it has been declined, superseded or
    // resolved, the answer is false without waiting.
    if (!m_adoption || m_adoption->done.isSet() || m_disposed) co_return false;
    resetStallStats();
    // Stored so that the state and canRecord() know the stream, but not sent, as the adopted
    // player is already running it.
    m_request = Request{std::move(url), 0, true, {}, std::move(headers), uaFallback};
    m_buffering = false;
    m_ended = false;
    // A local reference keeps the result alive if the engine is destroyed while this waits.
    auto adoption = m_adoption;
    OneShot done = adoption->done;
    co_await done;
    co_return adoption->adopted;
}

QCoro::Task<> NativeExoPlayerEngine::resolveAdoption() {
    QPointer<NativeExoPlayerEngine> self(this);
    // The view was created with this token, so it must no longer be released as unused; a newer
    // open now makes itself known through m_superseded.
    m_adoptToken.reset();
    QVariantMap answer;
    bool answered = false;
    try {
        QCoro::Task<QVariant> calling = call(QStringLiteral("adoptState"));
        const QVariant result = co_await std::move(calling);
        if (result.typeId() == QMetaType::QVariantMap) {
            answer = result.toMap();
            answered = true;
        }
    } catch (...) {
        log::caught(u"native-adoptState");
    }
    if (!self) co_return;
    const qint64 state = number(answer, "state", -1);
    // The player is accepted only if nothing overtook the adoption during the wait and the native
    // side reports it as adopted and in state 2 or 3. A failed call leaves `answered` false and
    // ends as not adopted.
    const bool adopted = !m_disposed && !m_superseded && answered && isTrue(answer, "adopted") &&
                         (state == 2 || state == 3);
    if (adopted) {
        m_playing = isTrue(answer, "playing");
        m_buffering = isTrue(answer, "buffering");
        m_wantPlay = isTrue(answer, "wantPlay");
        m_renderedFrames = int(number(answer, "rendered", 0));
        m_lastProgressMs = now();
        m_positionMs = number(answer, "ms", 0);
        m_videoWidth = int(number(answer, "videoW", m_videoWidth));
        m_videoHeight = int(number(answer, "videoH", m_videoHeight));
        // The picture is already on screen, so the engine does not wait for a "firstFrame" event
        // and the pending timeout is dropped.
        m_firstPicture = true;
        cancelTimer();
        raise(std::nullopt);
        auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
        log::line(u"HANDOFF", QStringLiteral("adopted — frames=%1 playing=%2 buffering=%3 — no reconnect")
                                  .arg(m_renderedFrames)
                                  .arg(flag(m_playing), flag(m_buffering)));
    } else if (m_superseded) {
        log::line(u"HANDOFF", QStringLiteral("superseded — a newer open took the player"));
    } else {
        log::line(u"HANDOFF", QStringLiteral("not adopted — this screen opens the stream itself"));
    }
    // Comes last, so the caller of adopt() wakes to fields that already describe the adopted
    // player. After dispose() the adoption is already settled and this does nothing.
    completeAdoption(adopted);
}

} // namespace tarvo::player
