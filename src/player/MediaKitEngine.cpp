#include "player/MediaKitEngine.h"

#include "player/diag/PlaybackDiag.h"
#include "player/diag/PlaybackDiagRecorder.h"

#include "player/DecoderBarrier.h"
#include "player/HlsFastStart.h"

#include "core/utils/Log.h"
#include "core/utils/NextSignal.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace tarvo::player {

namespace {

MediaKitEngine::CloseStepHook& closeStepHook() {
    static MediaKitEngine::CloseStepHook hook;
    return hook;
}

QString schemeOf(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() ? url.scheme().toLower() : QString();
}

QString wholeSeconds(qint64 ms) { return QString::number(ms / 1000); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Library functions

std::pair<std::optional<QString>, PlayerEngine::Headers> splitStreamAgent(const PlayerEngine::Headers& headers) {
    std::optional<QString> agent;
    PlayerEngine::Headers rest;
    // QMap iterates in key order; "later" means the later key, which for keys that differ only
    // in case is the lower-case one ("User-Agent" < "user-agent").
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(QLatin1String("user-agent"), Qt::CaseInsensitive) == 0) {
            const QString v = it.value().trimmed();
            if (!v.isEmpty()) agent = v;
        } else {
            rest.insert(it.key(), it.value());
        }
    }
    return {agent, rest};
}

PlayerEngine::Headers refuseUnsafeHeaders(const PlayerEngine::Headers& headers, QStringList* refused) {
    PlayerEngine::Headers out;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const auto unsafe = [](const QString& s) {
            return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
        };
        if (unsafe(it.key()) || unsafe(it.value()) || it.key().trimmed().isEmpty()) {
            if (refused) *refused << it.key();
            continue;
        }
        out.insert(it.key(), it.value());
    }
    return out;
}

bool isAllowedStreamAddress(const QString& address) {
    static const QStringList allowed{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtmp"),
                                     QStringLiteral("rtsp"), QStringLiteral("udp"),   QStringLiteral("rtp")};
    return allowed.contains(schemeOf(address));
}

namespace {
QString& localMediaFolder() {
    static QString folder;
    return folder;
}
} // namespace

void setLocalMediaFolder(const QString& folder) { localMediaFolder() = folder; }

bool isAllowedLocalMedia(const QString& address) {
    const QString folder = localMediaFolder();
    if (folder.isEmpty() || address.isEmpty()) return false;
    const QString path = address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? QUrl(address).toLocalFile()
                                                                                         : address;
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    const QFileInfo file(path);
    if (file.isSymLink() || !file.isFile()) return false;
    const QString inside = QFileInfo(file.absolutePath()).canonicalFilePath();
    return !inside.isEmpty() && inside == QFileInfo(folder).canonicalFilePath();
}

bool isAllowedSubtitleAddress(const QString& address) {
    const QString s = schemeOf(address);
    return s == QLatin1String("http") || s == QLatin1String("https");
}

bool isBenignMpvError(const QString& message) {
    // Hardware decoding ("auto-safe") probes the device's decoders and reports each one it cannot
    // load as an error; libmpv then decodes in software, so none of them is a playback failure.
    static const char* phrases[] = {"cannot seek in this stream",   "--force-seekable",   "failed to create file cache",
                                    "failed to create egl surface", "property not found", "could not set avoption",
                                    "avhwdevicecontext:",           "vaapi: libva:"};
    const QString lower = message.toLower();
    for (const char* p : phrases)
        if (lower.contains(QLatin1String(p))) return true;
    return false;
}

bool liveStreamStalled(int advances, std::optional<qint64> stalledForMs) {
    return advances >= 3 && stalledForMs && *stalledForMs >= 12'000;
}

bool canRecordAddress(const QString& address) {
    QString a = address.toLower();
    if (const qsizetype q = a.indexOf(QLatin1Char('?')); q >= 0) a.truncate(q);
    return !a.endsWith(QLatin1String(".m3u8"));
}

namespace {

bool seekableTuning(const MediaKitFlags& f, bool lowRam) { return f.networkVod || (f.deepBuffer && !lowRam); }

// A live stream opens with the quick probe; everything else with libavformat's usual one.
bool quickProbeTuning(const MediaKitFlags& f, bool lowRam) { return f.isLive && !seekableTuning(f, lowRam); }

} // namespace

QByteArray mkLavfOptions(const MediaKitFlags& f, bool lowRam, bool fullProbe) {
    QByteArray lavf;
    if (quickProbeTuning(f, lowRam)) {
        // A live stream has no length: estimating one from the last timestamps costs MPEG-TS two
        // extra range requests (to the end and back) before the first picture.
        // libavformat's HLS reader opens the next segment on a second connection as soon as the
        // first one answers, and waits for that answer too before it hands out a packet: a whole
        // round trip added to every live start.
        lavf = "skip_estimate_duration_from_pts=1,http_multiple=0,";
        // The probe of a live stream reads it as it is sent. libavformat holds it until it has
        // timed 20 video frames to guess their rate, 0.8 s of a 25 fps channel, although the
        // codec header carries the rate and libmpv times frames by their stamps: the quick probe
        // ends once every stream of the program map can be decoded. The full probe, for a stream
        // whose first program map names no video, goes on reading for streams that a later map
        // adds, up to the probe's length and size.
        lavf += fullProbe ? "scan_all_pmts=1," : "fpsprobesize=0,";
    }
    // What libavformat opens by itself (segments, keys and playlists named inside a stream) is
    // held to the network protocols of the stream schemes we accept and the layers they stand
    // on, so a playlist cannot make it read local files or devices. The brackets quote the list.
    lavf += QByteArrayLiteral("protocol_whitelist=[") + (f.audioOnly ? kAudioLavfProtocols : kLavfProtocols) + ']';
    return lavf;
}

bool wantsFullProbe(const MediaKitFlags& f, bool lowRam, const QString& fileFormat, bool hasVideo, bool fullProbeDone) {
    return quickProbeTuning(f, lowRam) && !fullProbeDone && !hasVideo && fileFormat == QLatin1String("mpegts");
}

QList<std::pair<QByteArray, QByteArray>> mkTuningOptions(const MediaKitFlags& f, bool lowRam) {
    const bool deep = f.deepBuffer && !lowRam;
    const bool seekable = seekableTuning(f, lowRam);
    const bool cachePause = f.desktop && seekable;
    QList<std::pair<QByteArray, QByteArray>> o;
    o.append(std::pair<QByteArray, QByteArray>("hwdec", f.hwdec.toUtf8()));
    o.append(std::pair<QByteArray, QByteArray>("demuxer-lavf-analyzeduration", deep ? "10" : "1"));
    o.append(std::pair<QByteArray, QByteArray>("demuxer-lavf-probesize", deep ? "32000000" : "1000000"));
    o.append(std::pair<QByteArray, QByteArray>("cache", "yes"));
    o.append(std::pair<QByteArray, QByteArray>("cache-secs", deep ? "60" : lowRam ? "4" : "8"));
    o.append(std::pair<QByteArray, QByteArray>("demuxer-readahead-secs", deep ? "60" : lowRam ? "4" : "8"));
    o.append(std::pair<QByteArray, QByteArray>("demuxer-max-bytes", deep ? "128MiB" : lowRam ? "24MiB" : "96MiB"));
    o.append(std::pair<QByteArray, QByteArray>("demuxer-max-back-bytes", lowRam ? "8MiB" : "32MiB"));
    o.append(std::pair<QByteArray, QByteArray>("cache-pause-initial", cachePause ? "yes" : "no"));
    o.append(std::pair<QByteArray, QByteArray>("cache-pause", cachePause ? "yes" : "no"));
    if (cachePause) o.append(std::pair<QByteArray, QByteArray>("cache-pause-wait", "4"));
    o.append(std::pair<QByteArray, QByteArray>("network-timeout", "20"));
    if (f.desktop) o.append(std::pair<QByteArray, QByteArray>("user-agent", kDefaultStreamAgent));
    o.append(std::pair<QByteArray, QByteArray>("demuxer-lavf-o", mkLavfOptions(f, lowRam, false)));
    if (seekable) {
        o.append(std::pair<QByteArray, QByteArray>("force-seekable", "yes"));
        o.append(std::pair<QByteArray, QByteArray>("stream-lavf-o", "seekable=1"));
    }
    return o;
}

void MediaKitEngine::setCloseStepHook(CloseStepHook hook) { closeStepHook() = std::move(hook); }

// ---------------------------------------------------------------------------------------------
// Construction

MediaKitEngine::MediaKitEngine(MediaKitFlags flags, QObject* parent) : PlayerEngine(parent), m_flags(std::move(flags)) {
    qRegisterMetaType<std::optional<PlayerError>>();
    if (closeStepHook()) {
        QPointer<MediaKitEngine> self(this);
        m_closeStepRemover = closeStepHook()(QStringLiteral("player"), [self] {
            if (self) {
                auto t = self->dispose();
            }
        });
    }

    // Nothing from the user's machine or the stream may run code or change behaviour: no config
    // files, no scripts, no youtube-dl hook, no input bindings.
    MpvCore::Options options{
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"terminal", "no"},
        {"idle", "yes"},
        // With no audio device libmpv keeps a film at its last frame forever (no end, no error) and
        // never starts a radio stream: playing on silently keeps the ends and failures as they are.
        {"audio-fallback-to-null", "yes"},
        // The view attaches the picture through the render API when it exists.
        {"vo", "null"},
    };
    if (!m_flags.audioOutput.isEmpty())
        options.append(std::pair<QByteArray, QByteArray>("ao", m_flags.audioOutput.toUtf8()));
    // A podcast's cover art is a picture track: decoding it would only cost time.
    if (m_flags.audioOnly) options.append(std::pair<QByteArray, QByteArray>("vid", "no"));
    // Without a GPU, probing hardware interop only costs time.
    if (m_flags.hwdec == QLatin1String("no"))
        options.append(std::pair<QByteArray, QByteArray>("gpu-hwdec-interop", "no"));
    const auto memory = playerDeviceMemoryMb();
    m_lowRam = memory && *memory >= 1 && *memory <= 1599;
    options.append(mkTuningOptions(m_flags, m_lowRam));
    // A diagnostic run may add a few cache options after the engine's own.
    if (m_flags.desktop)
        for (const auto& [key, value] : DiagTestSwitches::instance().mpvOptions)
            options.append(std::pair<QByteArray, QByteArray>(key.toUtf8(), value.toUtf8()));

    m_core = MpvCore::create(options, &m_initError);
    if (!m_core) {
        log::line(u"MK", {{u"event", QStringLiteral("no-player")}, {u"error", m_initError}});
        return;
    }
    const MpvApi& api = m_core->api();
    mpv_handle* h = m_core->handle();
    m_core->setEventTarget(this, "drainEvents", "onRenderReady");
    m_mpvLog = m_flags.desktop ? PbMpvLog::forProcess() : nullptr;
    if (PlaybackDiag::recordsPlayer(m_flags.desktop, m_flags.fullPlayer)) {
        m_diag = std::make_unique<PlaybackDiagRecorder>([this](const QString& name) { return diagRead(name); },
                                                        [this] { return diagHandle(); });
    }
    const bool verboseLog = m_mpvLog || (m_diag && PlaybackDiag::verboseMpvLog());
    api.request_log_messages(h, verboseLog ? "v" : m_diag ? "warn" : "error");
    for (const ObservedProperty& p : kObservedProperties) api.observe_property(h, uint64_t(p.id), p.name, p.format);
}

MediaKitEngine::~MediaKitEngine() {
    // The recorder's worker holds a client of its own on the core: it goes first.
    m_diag.reset();
    PlaybackDiag::trackStream(this, false);
    if (m_core) m_core->clearEventTarget();
    if (!m_disposed) {
        m_disposed = true;
        if (m_closeStepRemover) m_closeStepRemover();
        cancelTimer(m_firstFrameTimer);
        cancelTimer(m_liveErrorTimer);
        cancelTimer(m_stallTimer);
        if (m_core) m_core->api().command(m_core->handle(), std::array<const char*, 2>{"stop", nullptr}.data());
    }
}

// ---------------------------------------------------------------------------------------------
// libmpv calls

bool MediaKitEngine::mpvCommand(const QList<QByteArray>& args) {
    if (!m_core || m_disposed) return false;
    std::vector<const char*> argv;
    argv.reserve(args.size() + 1);
    for (const QByteArray& a : args) argv.push_back(a.constData());
    argv.push_back(nullptr);
    const int rc = m_core->api().command(m_core->handle(), argv.data());
    if (rc < 0) {
        log::line(u"MK", {{u"command", QString::fromUtf8(args.value(0))},
                          {u"error", QString::fromUtf8(m_core->api().error_string(rc))}});
    }
    return rc >= 0;
}

bool MediaKitEngine::mpvSetString(const char* name, const QString& value) {
    if (!m_core || m_disposed) return false;
    return m_core->api().set_property_string(m_core->handle(), name, value.toUtf8().constData()) >= 0;
}

std::optional<QString> MediaKitEngine::mpvGetString(const char* name) const {
    if (!m_core || m_disposed) return std::nullopt;
    char* v = m_core->api().get_property_string(m_core->handle(), name);
    if (!v) return std::nullopt;
    QString out = QString::fromUtf8(v);
    m_core->api().free(v);
    return out;
}

bool MediaKitEngine::loadFile(const QString& url) {
    if (!m_core || m_disposed) return false;
    // A list node keeps header values with commas intact (the string form splits at commas).
    QList<QByteArray> lines;
    if (m_flags.desktop) {
        for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
            lines << (it.key() + QStringLiteral(": ") + it.value()).toUtf8();
    }
    std::vector<mpv_node> values(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        values[i].format = MPV_FORMAT_STRING;
        values[i].u.string = const_cast<char*>(lines[i].constData());
    }
    mpv_node_list list{int(values.size()), values.data(), nullptr};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    m_core->api().set_property(m_core->handle(), "http-header-fields", MPV_FORMAT_NODE, &node);

    // libmpv opens an address once itself to sniff its format, and libavformat's HLS reader then
    // opens it a second time. A variant the fast start took from a master is known to be an HLS
    // playlist, so it goes straight to that reader: one round trip less before the first picture.
    QString target = url;
    if (m_flags.desktop && !m_openedUrl.isEmpty() && url == m_openedUrl && m_openedUrl != m_requestedUrl)
        target = QStringLiteral("av://hls:") + url;
    // libmpv reads its options when it opens the next file: each load says which probe it gets.
    if (quickProbeTuning(m_flags, m_lowRam))
        mpvSetString("demuxer-lavf-o", QString::fromUtf8(mkLavfOptions(m_flags, m_lowRam, m_fullProbe)));

    m_working.fileActive = true;
    m_errorLoggedThisLoad = false;
    return mpvCommand({"loadfile", target.toUtf8(), "replace"});
}

std::optional<quintptr> MediaKitEngine::diagHandle() const {
    if (!m_core || m_disposed) return std::nullopt;
    return reinterpret_cast<quintptr>(m_core->handle());
}

std::optional<QString> MediaKitEngine::diagRead(const QString& property) const {
    return mpvGetString(property.toUtf8().constData());
}

std::shared_ptr<MpvCore> MediaKitEngine::attachVideoOutput() {
    if (!m_core || m_disposed) return nullptr;
    if (!m_videoAttached) {
        m_videoAttached = true;
        mpvSetString("vo", QStringLiteral("libmpv"));
        // An open waiting for the view now waits for its renderer.
        Q_EMIT renderReadyChanged();
    }
    return m_core;
}

void MediaKitEngine::onRenderReady() { Q_EMIT renderReadyChanged(); }

QCoro::Task<bool> MediaKitEngine::waitForRenderer() {
    // libmpv refuses to load a file with the render-API output before the render context exists,
    // and a view attached after the file was loaded switches the output under the playing file,
    // which libmpv cannot set up: an open for a view that is coming waits for it.
    QPointer<MediaKitEngine> self(this);
    Clock::TimerId viewTimer = 0;
    const auto waiting = [&] {
        if (!self || m_disposed || !m_core) return false;
        if (m_flags.viewComing && m_viewWaitOver) return false;
        if (m_videoAttached) return !m_core->renderReady();
        return m_flags.viewComing;
    };
    if (m_flags.viewComing && waiting()) {
        viewTimer = Clock::instance().callLater(kViewWaitMs, this, [this, &viewTimer] {
            viewTimer = 0;
            m_viewWaitOver = true;
            log::line(u"MK", {{u"event", QStringLiteral("no-view")}});
            Q_EMIT renderReadyChanged();
        });
    }
    while (waiting()) {
        auto ready = nextSignal(this, &MediaKitEngine::renderReadyChanged);
        co_await ready;
    }
    if (viewTimer != 0) Clock::instance().cancel(viewTimer);
    co_return self && !m_disposed;
}

// ---------------------------------------------------------------------------------------------
// Operations

QCoro::Task<> MediaKitEngine::open(QString url, Headers headers, bool uaFallback, qint64 startPositionMs,
                                   QList<SubtitleSource> subtitles) {
    if (m_disposed) co_return;
    QPointer<MediaKitEngine> self(this);
    QStringList refused;
    headers = refuseUnsafeHeaders(headers, &refused);
    if (!refused.isEmpty())
        log::line(u"MK", {{u"event", QStringLiteral("header-refused")}, {u"names", refused.join(QLatin1Char(','))}});

    QString toOpen = url;
    if (m_flags.desktop) {
        const int token = ++m_fastStartGen;
        auto [agent, rest] = splitStreamAgent(headers);
        QCoro::Task<QString> resolving = resolveHlsFastStart(
            url, agent.value_or(QString::fromLatin1(kDefaultStreamAgent)), rest, uaFallback);
        toOpen = co_await std::move(resolving);
        if (!self || m_disposed || token != m_fastStartGen) co_return;
    }

    if (m_flags.desktop) PlaybackDiag::trackStream(this, true);
    m_working.ended = false;
    m_working.positionMs = 0;
    m_working.positionSeconds = 0;
    m_working.durationMs = 0;
    ++m_seekGen;

    ++m_openGen;
    const int gen = m_openGen;
    m_requestedUrl = url;
    m_wantPlay = true;
    m_working.renderedFrames = 0;
    m_working.stalled = false;
    m_lastAdvanceAt.reset();
    m_liveHealRaised = false;
    m_fullProbe = false;
    m_awaitingReopen = false;
    cancelTimer(m_liveErrorTimer);
    cancelTimer(m_stallTimer);
    if (m_flags.desktop) {
        auto [agent, rest] = splitStreamAgent(headers);
        m_headers = rest;
        m_userAgent = agent.value_or(QString::fromLatin1(kDefaultStreamAgent));
        m_browserRetryAllowed = uaFallback && !agent;
        m_browserRetryUsed = false;
        m_masterRetryUsed = false;
        m_errorsMutedUntil.reset();
        m_pendingSubtitles = subtitles;
        m_openedUrl = toOpen;
    }
    if (m_diag) {
        m_diagPlaying = false;
        m_diag->beginPlayback({m_userAgent, m_flags.deepBuffer, int(m_headers.size()), m_flags.hwdec, m_flags.isLive,
                               startPositionMs, url, toOpen != url, m_flags.networkVod});
    }

    mpvSetString("volume", QString::number(m_flags.desktop ? m_working.volume : 100.0));
    // Every open plays at once, also after a pause or a stop left libmpv paused.
    mpvSetString("pause", QStringLiteral("no"));
    // Under a second plays from the beginning. "none" rather than "0": libmpv takes "0" as a seek to
    // time zero, which costs an MPEG-TS stream whose clock does not start at zero one more request.
    mpvSetString("start", startPositionMs < 1000 ? QStringLiteral("none") : wholeSeconds(startPositionMs));
    if (m_flags.desktop) mpvSetString("user-agent", m_userAgent);

    m_working.firstFrameSeen = false;
    pushError(std::nullopt);
    commit();

    QString failure;
    if (!m_core) {
        failure = QStringLiteral("libmpv is not available: ") + m_initError;
    } else if (!m_flags.audioOnly && isAllowedLocalMedia(url) && toOpen == url) {
        // A recording on the disk: opened as the file it is.
        QCoro::Task<bool> rendererReady = waitForRenderer();
        if (!co_await std::move(rendererReady)) co_return;
        if (!self || gen != m_openGen) co_return;
        if (!loadFile(
                QFileInfo(url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? QUrl(url).toLocalFile() : url)
                    .absoluteFilePath()))
            failure = QStringLiteral("libmpv refused to load the file");
    } else if (!isAllowedStreamAddress(url) || !isAllowedStreamAddress(toOpen)) {
        failure = QStringLiteral("address scheme not allowed: ") + schemeOf(url);
    } else {
        QCoro::Task<bool> rendererReady = waitForRenderer();
        if (!co_await std::move(rendererReady)) co_return;
        if (!self || gen != m_openGen) co_return;
        if (!loadFile(toOpen)) failure = QStringLiteral("libmpv refused to load the address");
    }
    if (!failure.isEmpty()) {
        if (!m_disposed) {
            cancelTimer(m_firstFrameTimer);
            pushError(PlayerError{QString::fromLatin1(errors::MediaKitError), failure});
            commit();
        }
        throw std::runtime_error(failure.toStdString());
    }
    if (m_disposed) co_return;
    startFirstFrameTimer();
    commit();
    if (startPositionMs > 0) {
        auto roll = seekRolling(startPositionMs);
    }
}

QCoro::Task<> MediaKitEngine::seekRolling(qint64 targetMs) {
    QPointer<MediaKitEngine> self(this);
    const int seekGen = m_seekGen;
    qint64 baseline = m_working.positionMs;
    const QString target = wholeSeconds(targetMs);
    int corrections = 0;
    for (int pass = 0; pass < 75; ++pass) {
        if (!self || m_disposed || seekGen != m_seekGen) co_return;
        auto pause = sleepFor(400, this);
        co_await pause;
        if (!self || m_disposed || seekGen != m_seekGen) co_return;
        if (m_working.positionMs == baseline) continue;
        if (m_working.positionMs >= targetMs - 10'000) {
            baseline = m_working.positionMs;
            continue;
        }
        if (corrections == 4) {
            log::line(u"SEEKROLL", QStringLiteral("gave up at %1s — %2 seek(s) to %3s did not stick")
                                       .arg(wholeSeconds(m_working.positionMs))
                                       .arg(corrections)
                                       .arg(target));
            co_return;
        }
        ++corrections;
        log::line(u"SEEKROLL", QStringLiteral("at %1s, behind %2s — correction %3")
                                   .arg(wholeSeconds(m_working.positionMs), target)
                                   .arg(corrections));
        if (m_diag)
            m_diag->event(QStringLiteral("seekroll"),
                          QStringLiteral("to=%1s from=%2s correction %3")
                              .arg(target, wholeSeconds(m_working.positionMs))
                              .arg(corrections),
                          targetMs);
        mpvCommand({"seek", QByteArray::number(double(targetMs) / 1000.0, 'f', 3), "absolute"});
        auto settle = sleepFor(900, this);
        co_await settle;
        if (!self) co_return;
        baseline = m_working.positionMs;
    }
    if (self)
        log::line(u"SEEKROLL", QStringLiteral("window closed at %1s (target %2s, %3 correction(s))")
                                   .arg(wholeSeconds(m_working.positionMs), target)
                                   .arg(corrections));
}

QCoro::Task<> MediaKitEngine::play() {
    if (m_diag) m_diag->event(QStringLiteral("play()"), {}, std::nullopt);
    if (!m_wantPlay && m_lastAdvanceAt) m_lastAdvanceAt = Clock::instance().monotonicMs();
    m_wantPlay = true;
    mpvSetString("pause", QStringLiteral("no"));
    co_return;
}

QCoro::Task<> MediaKitEngine::pause() {
    if (m_diag) m_diag->event(QStringLiteral("pause()"), {}, std::nullopt);
    m_wantPlay = false;
    mpvSetString("pause", QStringLiteral("yes"));
    co_return;
}

QCoro::Task<> MediaKitEngine::seek(qint64 positionMs) {
    ++m_seekGen;
    if (m_diag)
        m_diag->event(
            QStringLiteral("seek"),
            QStringLiteral("to=%1s from=%2s").arg(wholeSeconds(positionMs), wholeSeconds(m_working.positionMs)),
            positionMs);
    mpvCommand({"seek", QByteArray::number(double(positionMs) / 1000.0, 'f', 3), "absolute"});
    co_return;
}

QCoro::Task<> MediaKitEngine::stop() {
    if (m_disposed) co_return;
    ++m_fastStartGen;
    if (m_diag) m_diag->stopPlayback({});
    PlaybackDiag::trackStream(this, false);
    cancelTimer(m_firstFrameTimer);
    m_working.firstFrameSeen = false;
    m_working.stalled = false;
    m_wantPlay = false;
    cancelTimer(m_liveErrorTimer);
    cancelTimer(m_stallTimer);
    mpvSetString("pause", QStringLiteral("yes"));
    mpvSetString("volume", QStringLiteral("0"));
    mpvCommand({"stop"});
    commit();
    co_return;
}

QCoro::Task<> MediaKitEngine::setVolume(double volume) {
    if (m_disposed) co_return;
    m_working.volume = std::clamp(volume, 0.0, 100.0);
    mpvSetString("volume", QString::number(m_working.volume));
    commit();
    co_return;
}

QCoro::Task<> MediaKitEngine::setAudioTrack(AudioTrackInfo track) {
    QString id = QStringLiteral("auto");
    for (const AudioTrackInfo& t : m_working.audioTracks) {
        if (t.id == track.id) {
            id = t.id;
            break;
        }
    }
    mpvSetString("aid", id);
    if (m_flags.desktop) refreshSelectedTracks();
    co_return;
}

QCoro::Task<> MediaKitEngine::setSubtitle(std::optional<SubtitleTrackInfo> track) {
    if (m_diag) m_diag->event(QStringLiteral("subtitle"), track ? track->id : QStringLiteral("off"));
    QString id = QStringLiteral("no");
    if (track) {
        for (const SubtitleTrackInfo& t : m_working.subtitleTracks) {
            if (t.id == track->id) {
                id = t.id;
                break;
            }
        }
    }
    mpvSetString("sid", id);
    if (m_flags.desktop) refreshSelectedTracks();
    co_return;
}

QCoro::Task<bool> MediaKitEngine::reloadLive(bool /*hard: every reload reopens the stream*/) {
    if (m_disposed || m_requestedUrl.isEmpty()) co_return false;
    const int gen = m_openGen;
    m_lastAdvanceAt = Clock::instance().monotonicMs();
    m_working.ended = false;
    m_working.stalled = false;
    m_liveHealRaised = false;
    cancelTimer(m_liveErrorTimer);
    m_wantPlay = true;
    QString url = m_requestedUrl;
    if (m_flags.desktop) {
        if (!m_openedUrl.isEmpty()) url = m_openedUrl;
        m_masterRetryUsed = false;
    }
    if (m_diag) {
        m_diagPlaying = false;
        m_diag->event(QStringLiteral("reload"), {}, std::nullopt);
    }
    const bool loaded = loadFile(url);
    commit();
    if (!loaded || m_disposed || gen != m_openGen) co_return false;
    startFirstFrameTimer();
    commit();
    co_return true;
}

QCoro::Task<> MediaKitEngine::dispose() {
    if (m_disposed) co_return;
    QPointer<MediaKitEngine> self(this);
    if (m_diag) m_diag->dispose();
    // Stop first, while calls may still reach libmpv; from here on nothing does.
    if (m_core) {
        m_core->clearEventTarget();
        m_core->api().command(m_core->handle(), std::array<const char*, 2>{"stop", nullptr}.data());
    }
    m_disposed = true;
    PlaybackDiag::trackStream(this, false);
    if (m_closeStepRemover) {
        auto remover = std::move(m_closeStepRemover);
        m_closeStepRemover = nullptr;
        remover();
    }
    cancelTimer(m_firstFrameTimer);
    cancelTimer(m_liveErrorTimer);
    cancelTimer(m_stallTimer);
    // The sampler worker reads through a client of its own: it is stopped before the core can go.
    if (m_diag) {
        auto stopped = m_diag->samplerStopped();
        co_await std::move(stopped);
        if (!self) co_return;
    }
    // The view's renderer may still hold the core; libmpv is destroyed when it lets go.
    m_core.reset();
    Q_EMIT renderReadyChanged();
    if (m_diag) {
        auto reports = m_diag->reportsDone();
        co_await std::move(reports);
        if (!self) co_return;
        auto flushed = PlaybackDiag::flushOut();
        co_await std::move(flushed);
    }
}

// ---------------------------------------------------------------------------------------------
// Events

void MediaKitEngine::drainEvents() {
    // Keeps libmpv alive while this batch is handled, even if a listener disposes the engine.
    const std::shared_ptr<MpvCore> core = m_core;
    QPointer<MediaKitEngine> self(this);
    QList<PlaybackHappening> happenings;
    m_inBatch = true;
    while (core && !m_disposed) {
        mpv_event* ev = core->api().wait_event(core->handle(), 0);
        if (!ev || ev->event_id == MPV_EVENT_NONE) break;
        if ((m_mpvLog || m_diag) && ev->event_id == MPV_EVENT_LOG_MESSAGE) {
            const auto* msg = static_cast<const mpv_event_log_message*>(ev->data);
            if (msg) {
                const QString prefix = QString::fromUtf8(msg->prefix);
                const QString level = QString::fromUtf8(msg->level);
                const QString text = QString::fromUtf8(msg->text).trimmed();
                if (m_mpvLog) m_mpvLog->write(prefix, level, text);
                if (m_diag) m_diag->onMpvLog(prefix, level, text);
            }
        }
        // Until the reopen starts, libmpv still reports the load it replaces.
        if (m_awaitingReopen) {
            if (ev->event_id != MPV_EVENT_START_FILE) continue;
            m_awaitingReopen = false;
        }
        if (ev->event_id == MPV_EVENT_FILE_LOADED && loadWantsFullProbe()) {
            reopenWithFullProbe();
            continue;
        }
        const PlaybackState before = m_working;
        m_working = foldMpvEvent(std::move(m_working), *ev, m_flags.desktop, happenings);
        if (m_diag) {
            if (m_working.positionMs != before.positionMs) m_diag->onPosition(m_working.positionMs);
            // Playing, for the recorder, starts with the open's first picture.
            const bool playing = m_working.playing() && m_working.firstFrameSeen;
            if (playing != m_diagPlaying) {
                m_diagPlaying = playing;
                m_diag->onPlaying(playing, m_wantPlay && !m_working.ended);
            }
            if (m_working.buffering() != before.buffering()) m_diag->onBuffering(m_working.buffering());
        }
    }
    for (const PlaybackHappening& h : std::as_const(happenings)) {
        if (!self || m_disposed) return;
        act(h);
    }
    if (!self) return;
    m_inBatch = false;
    commit();
}

void MediaKitEngine::act(const PlaybackHappening& h) {
    switch (h.kind) {
    case PlaybackHappening::FirstFrame: markFirstFrame(); break;
    case PlaybackHappening::Advanced: onAdvanced(); break;
    case PlaybackHappening::Completed: onCompleted(); break;
    case PlaybackHappening::MpvError:
        // A live source that broke off early can do so before its first picture is up: what came
        // still plays and its end hands the line over, so the open has not failed.
        if (m_flags.isLive && h.beforeFirstFrame && isCutShortError(h.text)) {
            confirmLiveError(h.text);
            break;
        }
        m_errorLoggedThisLoad = true;
        onMpvError(h.text, h.beforeFirstFrame);
        break;
    case PlaybackHappening::FailedEnd:
        // Some failures end the file without an error line of their own.
        if (!m_errorLoggedThisLoad && m_core)
            onMpvError(QStringLiteral("playback ended: ") + QString::fromUtf8(m_core->api().error_string(h.code)),
                       h.beforeFirstFrame);
        break;
    case PlaybackHappening::TracksChanged:
        if (m_flags.desktop) refreshSelectedTracks();
        break;
    }
}

void MediaKitEngine::commit() {
    if (m_inBatch || m_disposed) return;
    publish(m_working);
}

void MediaKitEngine::onAdvanced() {
    m_lastAdvanceAt = Clock::instance().monotonicMs();
    if (m_liveHealRaised && !m_working.ended) {
        m_liveHealRaised = false;
        pushError(std::nullopt);
    }
}

void MediaKitEngine::markFirstFrame() {
    log::line(u"MK", {{u"event", QStringLiteral("first-frame")}});
    if (m_diag) m_diag->event(QStringLiteral("first-frame"), {}, std::nullopt);
    cancelTimer(m_firstFrameTimer);
    pushError(std::nullopt);
    if (m_flags.isLive) armStallWatch();
    if (m_flags.desktop && !m_pendingSubtitles.isEmpty()) addExternalSubtitles();
}

void MediaKitEngine::onCompleted() {
    log::line(u"MK", {{u"event", QStringLiteral("completed")}});
    if (m_diag) m_diag->event(QStringLiteral("completed"), {}, std::nullopt);
    if (m_flags.isLive) raiseLiveHeal(QStringLiteral("the source ended the stream"));
}

void MediaKitEngine::onMpvError(const QString& message, bool beforeFirstFrame) {
    if (message.isEmpty() || m_disposed) return;
    if (m_diag) m_diag->onMpvError(message, beforeFirstFrame, isBenignMpvError(message));
    if ((m_flags.desktop || m_flags.audioOnly) && isBenignMpvError(message)) return;
    if (m_flags.desktop) {
        if (m_errorsMutedUntil && Clock::instance().monotonicMs() < *m_errorsMutedUntil) return;
    }
    if (beforeFirstFrame) {
        if (m_flags.desktop && (retryMasterOnce() || retryAsBrowserOnce())) return;
        cancelTimer(m_firstFrameTimer);
        pushError(PlayerError{QString::fromLatin1(errors::MediaKitError), message});
        return;
    }
    // A sound-only player decides itself whether an error after the first sound stalled it.
    if (m_flags.audioOnly) pushError(PlayerError{QString::fromLatin1(errors::MediaKitError), message});
    else if (m_flags.isLive) confirmLiveError(message);
}

// ---------------------------------------------------------------------------------------------
// Supervision

void MediaKitEngine::cancelTimer(Clock::TimerId& id) {
    if (id) Clock::instance().cancel(id);
    id = 0;
}

void MediaKitEngine::pushError(std::optional<PlayerError> error) {
    if (m_disposed) return;
    m_working.error = error;
    Q_EMIT errorItem(std::move(error));
}

void MediaKitEngine::startFirstFrameTimer() {
    cancelTimer(m_firstFrameTimer);
    m_working.firstFrameSeen = false;
    if (m_flags.audioOnly) return;
    const qint64 seconds = (m_flags.deepBuffer || m_flags.networkVod) ? 30 : 9;
    m_firstFrameTimer = Clock::instance().callLater(seconds * 1000, this, [this, seconds] {
        m_firstFrameTimer = 0;
        if (m_disposed || m_working.firstFrameSeen) return;
        log::line(u"MK",
                  {{u"event", QStringLiteral("first-frame-timeout")}, {u"after", QStringLiteral("%1s").arg(seconds)}});
        if (m_diag)
            m_diag->event(QStringLiteral("first-frame-timeout"), QStringLiteral("%1s").arg(seconds), std::nullopt);
        if (m_flags.desktop && retryMasterOnce()) return;
        pushError(
            PlayerError{QString::fromLatin1(errors::FirstFrameTimeout),
                        QStringLiteral("No first frame within %1s (waited %2 ms)").arg(seconds).arg(seconds * 1000)});
        commit();
    });
}

bool MediaKitEngine::retryMasterOnce() {
    if (m_requestedUrl.isEmpty() || m_openedUrl.isEmpty() || m_openedUrl == m_requestedUrl || m_masterRetryUsed)
        return false;
    m_masterRetryUsed = true;
    m_openedUrl = m_requestedUrl;
    forgetHlsFastStart(m_requestedUrl);
    m_errorsMutedUntil = Clock::instance().monotonicMs() + 2000;
    const int gen = m_openGen;
    QMetaObject::invokeMethod(
        this,
        [this, gen] {
            if (m_disposed || gen != m_openGen) return;
            log::line(u"MK:", QStringLiteral("the HLS variant failed — opening the master"));
            if (m_diag)
                m_diag->event(QStringLiteral("retry"), QStringLiteral("HLS variant failed; opening the master"),
                              std::nullopt);
            if (loadFile(m_requestedUrl) && !m_disposed && gen == m_openGen) startFirstFrameTimer();
            commit();
        },
        Qt::QueuedConnection);
    return true;
}

bool MediaKitEngine::retryAsBrowserOnce() {
    if (!m_browserRetryAllowed || m_browserRetryUsed || m_requestedUrl.isEmpty()) return false;
    m_browserRetryUsed = true;
    m_openedUrl = m_requestedUrl;
    m_errorsMutedUntil = Clock::instance().monotonicMs() + 2000;
    const int gen = m_openGen;
    QMetaObject::invokeMethod(
        this,
        [this, gen] {
            if (m_disposed) return;
            mpvSetString("user-agent", QString::fromLatin1(kBrowserAgent));
            if (gen != m_openGen) return;
            log::line(u"MK:", QStringLiteral("refused with the default agent — retrying as a browser"));
            if (m_diag) m_diag->event(QStringLiteral("retry"), QStringLiteral("as a browser"), std::nullopt);
            if (loadFile(m_requestedUrl) && !m_disposed && gen == m_openGen) startFirstFrameTimer();
            commit();
        },
        Qt::QueuedConnection);
    return true;
}

bool MediaKitEngine::loadWantsFullProbe() const {
    if (!quickProbeTuning(m_flags, m_lowRam) || m_fullProbe) return false;
    // The track list is read after the load: a video that a later program map added may be
    // listed by then, but libmpv chose its tracks at the load and left it out.
    bool hasVideo = false;
    const int tracks = mpvGetString("track-list/count").value_or(QString()).toInt();
    for (int i = 0; i < tracks && !hasVideo; ++i) {
        const QByteArray track = "track-list/" + QByteArray::number(i);
        hasVideo = mpvGetString((track + "/type").constData()) == QLatin1String("video") &&
                   mpvGetString((track + "/selected").constData()) == QLatin1String("yes");
    }
    return wantsFullProbe(m_flags, m_lowRam, mpvGetString("file-format").value_or(QString()), hasVideo, m_fullProbe);
}

void MediaKitEngine::reopenWithFullProbe() {
    m_fullProbe = true;
    log::line(u"MK", {{u"event", QStringLiteral("full-probe")}});
    if (m_diag)
        m_diag->event(QStringLiteral("retry"),
                      QStringLiteral("no video in the quick probe; opening with the full probe"), std::nullopt);
    const QString url = m_openedUrl.isEmpty() ? m_requestedUrl : m_openedUrl;
    if (!loadFile(url)) return;
    m_awaitingReopen = true;
    startFirstFrameTimer();
}

void MediaKitEngine::armStallWatch() {
    cancelTimer(m_stallTimer);
    m_stallTimer = Clock::instance().callLater(kStallWatchMs, this, [this] { stallTick(); });
}

void MediaKitEngine::stallTick() {
    m_stallTimer = 0;
    if (m_disposed) return;
    m_stallTimer = Clock::instance().callLater(kStallWatchMs, this, [this] { stallTick(); });
    const auto stalled = pictureStalledForMs();
    // The viewer sees the wait from the first tick that finds the picture still, not only once
    // the stream is handed over.
    const bool still = m_wantPlay && stalled && *stalled >= kStallWatchMs;
    if (still != m_working.stalled) {
        m_working.stalled = still;
        commit();
    }
    if (!m_wantPlay || m_liveHealRaised) return;
    if (liveStreamStalled(m_working.renderedFrames, stalled))
        raiseLiveHeal(QStringLiteral("no progress for %1s").arg(*stalled / 1000));
    commit();
}

void MediaKitEngine::confirmLiveError(const QString& message) {
    if (m_liveHealRaised || m_liveErrorTimer) return;
    const int noted = m_working.renderedFrames;
    m_liveErrorTimer = Clock::instance().callLater(4000, this, [this, noted, message] {
        m_liveErrorTimer = 0;
        if (m_working.renderedFrames == noted)
            raiseLiveHeal(QStringLiteral("error with no progress after: ") + message);
        commit();
    });
}

void MediaKitEngine::raiseLiveHeal(const QString& reason) {
    if (!m_flags.isLive || m_disposed || !m_wantPlay || !m_working.firstFrameSeen || m_liveHealRaised) return;
    m_liveHealRaised = true;
    cancelTimer(m_liveErrorTimer);
    log::line(u"MK live:", reason + QStringLiteral(" — handing to the reconnect ladder"));
    if (m_diag) m_diag->event(QStringLiteral("self-heal"), reason, std::nullopt);
    pushError(PlayerError{QString::fromLatin1(errors::MediaKitError), reason});
}

std::optional<qint64> MediaKitEngine::pictureStalledForMs() const {
    if (!m_lastAdvanceAt) return std::nullopt;
    return Clock::instance().monotonicMs() - *m_lastAdvanceAt;
}

bool MediaKitEngine::canRecord() const { return m_flags.desktop && m_flags.isLive && canRecordAddress(m_requestedUrl); }

// ---------------------------------------------------------------------------------------------
// Tracks

void MediaKitEngine::refreshSelectedTracks() {
    if (m_disposed) return;
    const auto aid = mpvGetString("aid");
    const auto sid = mpvGetString("sid");
    if (m_disposed) return;
    m_working.selectedAudioId = aid;
    m_working.selectedSubtitleId = sid;
    m_working = withSelection(std::move(m_working));
    commit();
}

void MediaKitEngine::addExternalSubtitles() {
    const QList<SubtitleSource> pending = std::exchange(m_pendingSubtitles, {});
    const int gen = m_openGen;
    for (const SubtitleSource& s : pending) {
        if (m_disposed || gen != m_openGen) break;
        const auto clean = cleanTrackField(s.lang);
        QString title = QStringLiteral("Subtitles");
        if (clean) {
            if (auto name = languageName(*clean)) title = *name;
            else title = clean->length() > 3 ? *clean : clean->toUpper();
        }
        const QString lang = clean.value_or(QString());
        if (!isAllowedSubtitleAddress(s.url)) {
            log::line(u"MK", {{u"event", QStringLiteral("subtitle-refused")}});
            continue;
        }
        mpvCommand({"sub-add", s.url.toUtf8(), "auto", title.toUtf8(), lang.toUtf8()});
    }
}

} // namespace tarvo::player
