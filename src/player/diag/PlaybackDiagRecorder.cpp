/*
 * Keeps a diagnostic trace for each playback of one player and writes it out as short text lines.
 * beginPlayback opens a session, or continues the current one for the same stream, and starts
 * sampling through a worker or, failing that, a main-thread timer. Sample batches, engine
 * callbacks and a process-wide probe for lag and frame times then feed the session's trace.
 * stopPlayback freezes the session so that it can be continued, while endPlayback writes the
 * totals, drops the session and passes its lines to the report. Sampling and probe callbacks carry
 * a generation number, so those left over from an earlier run are ignored.
 */
#include "player/diag/PlaybackDiagRecorder.h"

#include "player/diag/PlaybackDiagReport.h"

#include "core/BuildConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <vector>

namespace tarvo::player {

namespace {

// event() cuts this prefix off again before it keeps a line for the report, so only the line given
// to sink() carries it.
const QString kPrefix = QStringLiteral("PBDIAG ");

// Only ASCII letters, digits and the characters in extra survive. The rest is dropped, not
// replaced, so callers must turn spaces into underscores first if words are to stay apart.
QString keepOnly(QString text, const QString& extra) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || extra.contains(c)) out += c;
    }
    return out;
}

QString cpus() { return QString::number(std::max(0, QThread::idealThreadCount())); }

QString osName() {
    const QString name = QSysInfo::productType();
    if (name.isEmpty() || name == QLatin1String("unknown")) return QStringLiteral("?");
    return name + QLatin1Char('-') + QSysInfo::productVersion();
}

QString displayHz() {
    // The screen list needs a GUI application, so under a plain QCoreApplication the answer is
    // "-". Two screens at 59.94 and 144 Hz give "60/144".
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QStringLiteral("-");
    QStringList rates;
    for (const QScreen* s : QGuiApplication::screens()) rates << QString::number(std::lround(s->refreshRate()));
    return rates.isEmpty() ? QStringLiteral("-") : rates.join(QLatin1Char('/'));
}

QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

// The main-thread probe every running recorder shares: the 100 ms lag tick, the optional
// artificial load, the window's frame times and the application's lifecycle.
class PbProbe : public QObject {
public:
    // Allocated on first use and not deleted, so a recorder destroyed late in shutdown can still
    // call leave() on it.
    static PbProbe& instance() {
        static auto* probe = new PbProbe;
        return *probe;
    }

    // Joining twice keeps one entry, so a recorder may join again when its playback continues. The
    // first member starts the timers and connections.
    void join(PlaybackDiagRecorder* r) {
        const bool wasEmpty = m_members.empty();
        if (std::find(m_members.begin(), m_members.end(), r) == m_members.end()) m_members.push_back(r);
        if (wasEmpty) start();
    }

    // A recorder that is not a member is ignored, which lets stopPlayback, endPlayback and the
    // destructor each call this without tracking who left already. The last one out stops the
    // probe.
    void leave(PlaybackDiagRecorder* r) {
        const auto it = std::find(m_members.begin(), m_members.end(), r);
        if (it == m_members.end()) return;
        m_members.erase(it);
        if (m_members.empty()) stop();
    }

private:
    void start() {
        // start() and stop() both raise the generation. A tick, load or frame call that was queued
        // under an older number then returns without touching the members.
        ++m_generation;
        // The first tick measures from here; without this the time since the previous run would be
        // reported as one huge lag.
        m_lastTick = Clock::instance().monotonicMs();
        scheduleTick(m_generation);
        if (const auto& load = PlaybackDiag::mode().mainLoad) scheduleLoad(m_generation, *load);
        watchFrames();
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            m_lifecycle = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
                QString name = QStringLiteral("active");
                if (s == Qt::ApplicationSuspended) name = QStringLiteral("suspended");
                else if (s == Qt::ApplicationHidden) name = QStringLiteral("hidden");
                else if (s == Qt::ApplicationInactive) name = QStringLiteral("inactive");
                // The loop runs over a copy, so a join or leave made from inside a member's
                // handler cannot invalidate the iteration.
                const auto members = m_members;
                for (auto* m : members) m->event(QStringLiteral("lifecycle"), name);
            });
        }
    }

    void stop() {
        ++m_generation;
        Clock::instance().cancel(m_tickTimer);
        Clock::instance().cancel(m_loadTimer);
        m_tickTimer = m_loadTimer = 0;
        disconnect(m_lifecycle);
        for (const auto& c : m_frameConnections) disconnect(c);
        m_frameConnections.clear();
    }

    // Every frame of the program's windows: from the start of its synchronisation to its swap,
    // measured on the thread that renders it and handed to the members on the main thread.
    void watchFrames() {
        // The connections are made once per start(), for the Quick windows that exist at that
        // moment. Other kinds of top-level window have no scene graph signals and are skipped.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(w);
            if (!quick) continue;
            // One start time per window, shared by its two lambdas. The value -1 means that no
            // synchronisation is waiting for its swap.
            auto started = std::make_shared<std::atomic<qint64>>(-1);
            // A direct connection runs the lambda on the thread that emits the signal. A queued
            // one would measure how busy the main thread is instead of how long the frame takes.
            m_frameConnections << connect(
                quick, &QQuickWindow::beforeSynchronizing, this,
                [started, clock = m_frameClock] { started->store(clock->nsecsElapsed()); }, Qt::DirectConnection);
            m_frameConnections << connect(
                quick, &QQuickWindow::frameSwapped, this,
                [this, started, clock = m_frameClock, gen = m_generation] {
                    // Taking the value and putting -1 back pairs each swap with one
                    // synchronisation. A swap without a fresh start is skipped rather than timed
                    // from an older frame.
                    const qint64 from = started->exchange(-1);
                    if (from < 0) return;
                    // Nanoseconds to milliseconds: a start at 1,000,000,000 and a swap at
                    // 1,018,500,000 give 18.5 ms, which noteFrame counts as slow but not as jank.
                    const double ms = double(clock->nsecsElapsed() - from) / 1e6;
                    // The member list and the generation belong to the main thread, so the result
                    // is posted there, and the generation is compared on arrival rather than on
                    // the render thread.
                    QMetaObject::invokeMethod(
                        this,
                        [this, ms, gen] {
                            if (gen != m_generation) return;
                            const auto members = m_members;
                            for (auto* m : members) m->noteFrame(ms);
                        },
                        Qt::QueuedConnection);
                },
                Qt::DirectConnection);
        }
    }

    void scheduleTick(int gen) {
        m_tickTimer = Clock::instance().callLater(100, this, [this, gen] {
            if (gen != m_generation) return;
            const qint64 now = Clock::instance().monotonicMs();
            // Lag is how far the tick came in beyond its 100 ms. A tick 180 ms after the last one
            // gives 80, and an early tick gives 0, not a negative value.
            const int lag = int(std::max<qint64>(0, now - m_lastTick - 100));
            m_lastTick = now;
            // Re-armed before the members are told. If a handler leads to stop(), the new timer is
            // then cancelled with the rest, instead of an outdated tick being armed after the
            // stop.
            scheduleTick(gen);
            const auto members = m_members;
            for (auto* m : members) m->onLagTick(lag);
        });
    }

    void scheduleLoad(int gen, PbMainLoad load) {
        m_loadTimer = Clock::instance().callLater(load.everyMs, this, [this, gen, load] {
            if (gen != m_generation) return;
            QElapsedTimer busy;
            busy.start();
            // Spins on purpose to block the main thread, which the lag tick then sees as a stall.
            // The next spell is scheduled only when this one is over, so busyMs 200 with everyMs
            // 500 starts a spell about every 700 ms.
            while (busy.elapsed() < load.busyMs) {
            }
            scheduleLoad(gen, load);
        });
    }

    // Plain pointers that own nothing. A recorder has to leave before it is destroyed, which its
    // destructor sees to.
    std::vector<PlaybackDiagRecorder*> m_members;
    int m_generation{0};
    qint64 m_lastTick{0};
    Clock::TimerId m_tickTimer{0};
    Clock::TimerId m_loadTimer{0};
    QMetaObject::Connection m_lifecycle;
    QList<QMetaObject::Connection> m_frameConnections;
    // Read from the render thread as well; a started QElapsedTimer is only read.
    std::shared_ptr<QElapsedTimer> m_frameClock = [] {
        auto t = std::make_shared<QElapsedTimer>();
        t->start();
        return t;
    }();
};

int g_recorderSeq = 0;

} // namespace

// ---------------------------------------------------------------------------------------------
// Library functions

std::optional<QString> pbMpvLogType(const QString& prefix, const QString& level, const QString& text) {
    // The first match wins, so the order of the tests is part of the result. Text and prefix are
    // compared in lower case, but the level has to arrive in lower case already.
    const QString m = text.toLower();
    const QString p = prefix.toLower();
    const auto has = [&m](const char* s) { return m.contains(QLatin1String(s)); };
    if (has("not being called or stuck")) return QStringLiteral("stuck");
    if (has("underrun")) {
        // An underrun counts as audio if it comes from "ao", from something like "ao/alsa", or
        // mentions audio in its text. Otherwise it gets its own type, "dunderrun".
        const bool audio = p == QLatin1String("ao") || p.startsWith(QLatin1String("ao/")) || has("audio");
        return audio ? QStringLiteral("underrun") : QStringLiteral("dunderrun");
    }
    if (has("desynchroni")) return QStringLiteral("desync");
    if (has("using hardware decoding")) return QStringLiteral("hwdec-on");
    if (has("using software decoding")) return QStringLiteral("hwdec-off");
    // The tests above apply at every level, because they look for wording that matters even in an
    // informational line. From here on, only warnings and worse get a type.
    if (level != QLatin1String("error") && level != QLatin1String("warn") && level != QLatin1String("fatal"))
        return std::nullopt;
    // Has to come before the plain "reconnect" test, which would match this text too and hide the
    // difference.
    if (has("will reconnect")) return QStringLiteral("willrc");
    if (has("reconnect")) return QStringLiteral("reconnect");
    if (has("prematurely")) return QStringLiteral("premature");
    if (has("http error") || has("server returned")) return QStringLiteral("http");
    if (has("too many packets")) return QStringLiteral("toomany");
    if (has("invalid data")) return QStringLiteral("invalid");
    if (p == QLatin1String("vd") || p.contains(QLatin1String("hwdec")) || p.startsWith(QLatin1String("ffmpeg/video")) ||
        has("hwdec"))
        return QStringLiteral("decode");
    return level == QLatin1String("warn") ? QStringLiteral("warn") : QStringLiteral("error");
}

// Reads sizes such as "150MiB" or "2048"; text in another form gives no value. With an "i" the
// base is 1024, so "150MiB" is 157286400, while "150MB" uses 1000 and is 150000000. A bare number
// has exponent 0 and stays as it is.
std::optional<qint64> pbByteSize(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d+(?:\.\d+)?)\s*([KMGT]?)(i?)B?\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(*text);
    if (!m.hasMatch()) return std::nullopt;
    const double number = m.captured(1).toDouble();
    const QString letter = m.captured(2).toUpper();
    const int exponent = letter.isEmpty() ? 0 : int(QStringLiteral("KMGT").indexOf(letter)) + 1;
    const double base = (!m.captured(3).isEmpty() || letter.isEmpty()) ? 1024.0 : 1000.0;
    return qint64(std::llround(number * std::pow(base, exponent)));
}

// Makes a value fit for a "key=value" line: the result holds no spaces and is not empty, since
// missing or fully filtered text becomes "-". Spaces become underscores before the filter runs, so
// "Intel HD (630)" turns into "Intel_HD_630". The limit applies to the filtered text.
QString pbTok(const std::optional<QString>& text, int limit) {
    if (!text || text->isEmpty()) return QStringLiteral("-");
    QString t = *text;
    t.replace(QLatin1Char(' '), QLatin1Char('_'));
    t = keepOnly(t, QStringLiteral("._:+-"));
    if (t.isEmpty()) return QStringLiteral("-");
    return t.left(limit);
}

// Like pbTok, but trims first and keeps the punctuation a user agent is made of. "Lavf/60.3" stays
// whole here, where pbTok would make it "Lavf60.3".
QString pbUaTok(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return QStringLiteral("-");
    QString t = text->trimmed();
    t.replace(QLatin1Char(' '), QLatin1Char('_'));
    t = keepOnly(t, QStringLiteral("._:+-/();,"));
    if (t.isEmpty()) return QStringLiteral("-");
    return t.left(48);
}

// ---------------------------------------------------------------------------------------------
// The trace

struct PlaybackDiagRecorder::Sess {
    PbTrace trace;
    // On the monotonic clock. The other times in this struct are offsets from it, as nowT()
    // returns them.
    qint64 startMs{0};
    // Together with kind, this decides whether beginPlayback continues the session or replaces it.
    // Two addresses with the same hash would count as the same stream.
    size_t urlHash{0};
    QString kind;
    std::shared_ptr<PbMpvSampler> sampler;
    int number{0};
    // Renewed whenever sampling starts or stops. A sampling callback that holds an older number is
    // ignored.
    int generation{0};
    Clock::TimerId mainTimer{0};
    bool sawPosition{false};
    // Counts batches from either source. sampleNow uses it to add the info properties to the first
    // batch and every tenth after it.
    int batches{0};
    QString infoSignature;
    qint64 lastInfoMs{-1'000'000};
    std::optional<qint64> pauseChangeMs;
    // (second index, time) of the last pause the app did not ask for.
    std::optional<std::pair<int, qint64>> pendingEofPause;
    // Time of the last open, reload, retry, reopen or seek. onBatch uses it to tell expected jumps
    // from unexplained ones.
    std::optional<qint64> lastMarkMs;
    bool stopped{false};
    qint64 stoppedAtMs{0};
    // When each type of mpv line last became an event; onMpvLog uses it to limit repeats.
    std::map<QString, qint64> mpvTypeLastMs;
};

qint64 PlaybackDiagRecorder::monotonicMs() { return Clock::instance().monotonicMs(); }

// Nothing runs yet: sampling and the probe start with beginPlayback. The enabled check and the
// sampler start are stored as callables, and both are tested for being set before they are called.
PlaybackDiagRecorder::PlaybackDiagRecorder(ReadFn read, HandleFn handle, QObject* parent)
    : QObject(parent), m_read(std::move(read)), m_handle(std::move(handle)),
      m_enabled([] { return PlaybackDiag::enabled(); }),
      m_samplerStart([](mpv_handle* h, PbMpvSampler::BatchFn onBatch, PbMpvSampler::DeathFn onDeath) {
          return PbMpvSampler::start(h, std::move(onBatch), std::move(onDeath));
      }),
      m_seq(++g_recorderSeq) {}

// Ends a playback that is still open. Its report may still be on the way after this, but the
// coroutine holds only a QPointer and leaves the counter alone once the recorder is gone.
PlaybackDiagRecorder::~PlaybackDiagRecorder() {
    dispose();
    PbProbe::instance().leave(this);
}

QString PlaybackDiagRecorder::label() const { return m_current ? m_current->trace.label : QString(); }
QString PlaybackDiagRecorder::readSource() const { return m_current ? m_current->trace.readSource : QString(); }
const PbTrace* PlaybackDiagRecorder::trace() const { return m_current ? &m_current->trace : nullptr; }

// Goes on counting while a session is stopped. The stopped time is collected in stoppedTotalMs and
// taken off when the total is worked out.
qint64 PlaybackDiagRecorder::nowT() const { return m_current ? monotonicMs() - m_current->startMs : 0; }

void PlaybackDiagRecorder::sink(const QString& line) const { PlaybackDiag::out(line); }

// No reader, no value, an empty value and an exception all come back as nullopt, so one failing
// property shows as "-" and does not end the sample.
std::optional<QString> PlaybackDiagRecorder::safeRead(const QString& name) const {
    if (!m_read) return std::nullopt;
    try {
        auto v = m_read(name);
        if (!v || v->isEmpty()) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

void PlaybackDiagRecorder::beginPlayback(const PbBeginInfo& in) {
    if (m_disposed) return;
    const QString kind = in.isLive       ? QStringLiteral("live")
                         : in.networkVod ? QStringLiteral("vod")
                                         : QStringLiteral("local");
    const size_t hash = qHash(in.address);
    if (m_current) {
        // The same address and kind mean the player has reopened its stream, so the trace goes on
        // under the same label. Anything else closes the old playback first.
        if (m_current->urlHash == hash && m_current->kind == kind) {
            continueTrace(in);
            return;
        }
        endPlayback(QStringLiteral("new-stream"));
    }
    // Asked only after the branch above, so a trace that is already open continues on the same
    // stream even if recording has been switched off since. No new trace starts in that case.
    if (!m_enabled || !m_enabled()) return;

    ++m_playbacks;
    m_current = std::make_unique<Sess>();
    Sess& s = *m_current;
    s.number = m_playbacks;
    s.startMs = monotonicMs();
    s.urlHash = hash;
    s.kind = kind;
    // Recorder number, then playback number: the third recorded playback of the second recorder is
    // "#2.3".
    s.trace.label = QLatin1Char('#') + QString::number(m_seq) + QLatin1Char('.') + QString::number(m_playbacks);
    s.trace.sink = [](const QString& line) { PlaybackDiag::out(line); };
    s.trace.openStreams = [] { return PlaybackDiag::openStreams(); };
    PlaybackDiag::join(this);
    PbProbe::instance().join(this);

    const PlaybackDiagMode& mode = PlaybackDiag::mode();
    // Whole seconds, rounded down: a start at 90500 ms is shown as 90.
    const QString seconds = QString::number(in.startMs / 1000);
    QString header = kPrefix + s.trace.label + QStringLiteral(" h app=") +
                     pbTok(QString::fromLatin1(build::kVersionName)) + QStringLiteral(" os=") + pbTok(osName(), 60) +
                     QStringLiteral(" cpus=") + cpus() + QStringLiteral(" kind=") + kind + QStringLiteral(" host=") +
                     pbTok(pbHost(in.address), 60) + QStringLiteral(" container=") + pbContainer(in.address) +
                     QStringLiteral(" start=") + seconds + QStringLiteral("s hwdec=") + pbTok(in.hwdec) +
                     QStringLiteral(" deep=") + (in.deepBuffer ? QStringLiteral("true") : QStringLiteral("false")) +
                     QStringLiteral(" variant=") + (in.variant ? QStringLiteral("true") : QStringLiteral("false")) +
                     QStringLiteral(" ua=") + pbUaTok(in.userAgent) + QStringLiteral(" hdrs=") +
                     QString::number(in.headerCount) + QStringLiteral(" mode=") + mode.source +
                     QStringLiteral(" report=") + (mode.uploads ? QStringLiteral("end") : QStringLiteral("no"));
    if (mode.verboseMpvLog) header += QStringLiteral(" mpvlog=v");
    // Busy time first, then the interval: 200 ms of load with an interval of 500 ms reads
    // "load=200:500".
    if (mode.mainLoad)
        header += QStringLiteral(" load=") + QString::number(mode.mainLoad->busyMs) + QLatin1Char(':') +
                  QString::number(mode.mainLoad->everyMs);
    s.trace.headerLine = header;
    sink(header);

    // The "open" event also sets the trace to opening. It has to come before sampling starts, so
    // that the first batches are not judged as normal playback.
    event(QStringLiteral("open"), QStringLiteral("kind=") + kind + QStringLiteral(" host=") + pbHost(in.address) +
                                      QStringLiteral(" container=") + pbContainer(in.address) +
                                      QStringLiteral(" start=") + seconds + QLatin1Char('s'));
    startSampling();
}

void PlaybackDiagRecorder::continueTrace(const PbBeginInfo& in) {
    Sess& s = *m_current;
    // The session may still be running, when the player reopens without a stop. Then sampling goes
    // on untouched and only the event below is written.
    if (s.stopped) {
        const qint64 now = nowT();
        // A stop at 40000 and a reopening at 55000 add 15000 ms, which endPlayback later takes off
        // the played time.
        s.trace.stoppedTotalMs += std::max<qint64>(0, now - s.stoppedAtMs);
        // Has to be cleared before the event() calls that follow, directly or through
        // startSampling, because a stopped session accepts only "end".
        s.stopped = false;
        // The new period begins now and the last batch is forgotten, so the stopped gap is neither
        // charged to a period nor compared across.
        s.trace.periodStartMs = now;
        s.trace.lastBatch.reset();
        s.trace.paused = false;
        s.trace.buffering = false;
        PlaybackDiag::join(this);
        PbProbe::instance().join(this);
        startSampling();
    }
    event(QStringLiteral("reopen"), QStringLiteral("the same stream again at ") + QString::number(in.startMs / 1000) +
                                        QLatin1Char('s') + (in.variant ? QStringLiteral(" (variant)") : QString()) +
                                        QStringLiteral("; this playback continues"));
}

// Keeps the session, so that the same stream can be continued or the playback ended later. A
// second stop does nothing.
void PlaybackDiagRecorder::stopPlayback(const QString& caller) {
    if (!m_current || m_current->stopped) return;
    Sess& s = *m_current;
    // Written while the session still counts as running; after stopped is set, event() would
    // discard it.
    event(QStringLiteral("stop"), caller.isEmpty() ? QStringLiteral("stop()") : QStringLiteral("stop() ") + caller);
    const qint64 now = nowT();
    s.trace.finishLines(now);
    stopSampling();
    s.stopped = true;
    s.stoppedAtMs = now;
    s.trace.paused = false;
    s.trace.opening = false;
    s.trace.tracker.setRunning(false, now);
    s.trace.tracker.resetForOpen(now);
    PlaybackDiag::leave(this);
    PbProbe::instance().leave(this);
}

void PlaybackDiagRecorder::endPlayback(const QString& reason) {
    if (!m_current) return;
    event(QStringLiteral("end"), reason);
    Sess& s = *m_current;
    const qint64 now = nowT();
    // A stopped session has already finished its lines and its sampling, so neither is done twice.
    if (!s.stopped) {
        s.trace.finishLines(now);
        stopSampling();
    }
    // Time from the beginning to the end, or to the last stop, less the earlier stopped spells.
    // Ending at 100000 after a 15000 ms stop gives 85000; if the session was stopped at 90000 and
    // not continued, 90000 replaces 100000.
    const qint64 played = std::max<qint64>(0, (s.stopped ? s.stoppedAtMs : now) - s.trace.stoppedTotalMs);
    const QString total = s.trace.totalLine(played);
    sink(total);
    // The label and the report lines are copied out because the reset below destroys the trace
    // that holds them.
    const QString traceLabel = s.trace.label;
    const QStringList lines = s.trace.reportLines(total);
    m_current.reset();
    PlaybackDiag::leave(this);
    PbProbe::instance().leave(this);

    auto sending = pbFinishReport(traceLabel, lines, played, reason);
    if (!sending) return;
    // Raised before the coroutine is called. A QCoro task starts running at once and may finish,
    // and lower the counter, before the call returns.
    ++m_reportsRunning;
    QPointer<PlaybackDiagRecorder> self(this);
    // The lambda captures nothing and takes its arguments by value, so they live in the
    // coroutine's own frame. Captures would vanish with the lambda object while the task is still
    // suspended.
    auto track = [](QCoro::Task<> task, QPointer<PlaybackDiagRecorder> owner) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
        }
        if (owner) --owner->m_reportsRunning;
    };
    // Runs on by itself (a dropped task lives until it ends); the counter says when it did.
    auto running = track(std::move(*sending), self);
}

// The flag is set after the playback has ended and keeps beginPlayback from opening another. Later
// calls return at once.
void PlaybackDiagRecorder::dispose() {
    if (m_disposed) return;
    endPlayback(QStringLiteral("dispose"));
    m_disposed = true;
}

QCoro::Task<> PlaybackDiagRecorder::untilNoneRunning(const int* running, qint64 limitMs) {
    QPointer<PlaybackDiagRecorder> self(this);
    // The limit on the clock the pauses run on, so a test that moves the clock sees it end.
    const qint64 started = Clock::instance().monotonicMs();
    // The recorder is checked first on each round, because the counter is one of its members and
    // may not be read once the recorder is gone.
    while (self && *running > 0 && Clock::instance().monotonicMs() - started < limitMs) {
        auto pause = sleepFor(10, this);
        co_await pause;
    }
}

// Returns when the workers have stopped or the limit has passed, and does not tell the caller
// which it was.
QCoro::Task<> PlaybackDiagRecorder::samplerStopped() { return untilNoneRunning(&m_stopsRunning, kSamplerStopLimitMs); }

QCoro::Task<> PlaybackDiagRecorder::reportsDone() { return untilNoneRunning(&m_reportsRunning, kReportsLimitMs); }

// ---------------------------------------------------------------------------------------------
// Sampling

void PlaybackDiagRecorder::startSampling() {
    if (!m_current) return;
    Sess& s = *m_current;
    // A new number before anything starts makes callbacks from earlier sampling stale.
    s.generation = ++m_generationSeq;
    const int g = s.generation;
    std::optional<quintptr> handle;
    try {
        // A missing or zero handle, or a callable that throws, is no error here. It leads to
        // reading on the main thread instead.
        if (m_handle) handle = m_handle();
    } catch (...) {
        handle.reset();
    }
    std::unique_ptr<PbMpvSampler> sampler;
    if (handle && *handle != 0 && m_samplerStart) {
        // The plain pointer is compared with the current session before it is used, so a deleted
        // session is not touched. The generation covers the case where a later session lands at
        // the same address.
        Sess* sess = &s;
        QPointer<PlaybackDiagRecorder> self(this);
        try {
            sampler = m_samplerStart(
                reinterpret_cast<mpv_handle*>(*handle),
                [self, sess, g](const PbHelperBatch& b) {
                    if (self) self->onHelperBatch(sess, g, b);
                },
                [self, sess, g] {
                    if (self) self->helperDied(sess, g);
                });
        } catch (...) {
            sampler.reset();
        }
    }
    if (sampler) {
        s.sampler = std::move(sampler);
        s.trace.readSource = QStringLiteral("helper");
        return;
    }
    s.trace.readSource = QStringLiteral("main");
    event(QStringLiteral("diag"),
          QStringLiteral("libmpv is read on the main thread: the sampling worker is unavailable"));
    startMainTimer();
}

void PlaybackDiagRecorder::startMainTimer() {
    if (!m_current) return;
    Sess& s = *m_current;
    // At most one sampling timer is pending; starting again replaces it.
    if (s.mainTimer) Clock::instance().cancel(s.mainTimer);
    const int g = s.generation;
    Sess* sess = &s;
    s.mainTimer = Clock::instance().callLater(kSampleMs, this, [this, sess, g] {
        if (m_current.get() != sess || sess->generation != g) return;
        // This timer has fired, so its id is cleared before startMainTimer would try to cancel it.
        sess->mainTimer = 0;
        // Armed before the reads, so slow property reads do not stretch the interval between
        // samples.
        startMainTimer();
        sampleNow();
    });
}

void PlaybackDiagRecorder::stopSampling() {
    if (!m_current) return;
    Sess& s = *m_current;
    // Makes batches and death notices that are already on their way stale before the worker has
    // really ended.
    s.generation = ++m_generationSeq;
    if (s.mainTimer) Clock::instance().cancel(s.mainTimer);
    s.mainTimer = 0;
    if (!s.sampler) return;
    // Ownership moves into the coroutine below, so the worker lives until its stop completes even
    // if the session is deleted meanwhile.
    std::shared_ptr<PbMpvSampler> sampler = std::exchange(s.sampler, nullptr);
    ++m_stopsRunning;
    QPointer<PlaybackDiagRecorder> self(this);
    auto stopping = [](std::shared_ptr<PbMpvSampler> worker, QPointer<PlaybackDiagRecorder> owner) -> QCoro::Task<> {
        try {
            auto stop = worker->stop();
            co_await std::move(stop);
        } catch (...) {
        }
        if (owner) --owner->m_stopsRunning;
    };
    auto running = stopping(std::move(sampler), self);
}

void PlaybackDiagRecorder::sampleNow() {
    // m_sampling keeps a read that leads back into this method from starting a second sample
    // inside the first.
    if (!m_current || m_current->stopped || m_sampling || m_disposed) return;
    Sess* sess = m_current.get();
    m_sampling = true;
    QStringList names = pbSampleProps();
    if (sess->batches % 10 == 0) names += pbInfoProps();
    PbBatch batch;
    QElapsedTimer took;
    took.start();
    for (const QString& name : std::as_const(names)) batch.values.insert(name, safeRead(name));
    batch.readMs = double(took.nsecsElapsed()) / 1e6;
    m_sampling = false;
    // The reader is a callable from outside and may have stopped or replaced the session while the
    // properties were read, so the session is checked again before the batch is used.
    if (m_current.get() != sess || sess->stopped) return;
    batch.atMs = nowT();
    batch.fromHelper = false;
    onBatch(batch);
}

void PlaybackDiagRecorder::onHelperBatch(Sess* sess, int generation, const PbHelperBatch& in) {
    if (m_current.get() != sess || sess->stopped || sess->generation != generation) return;
    // Turns the worker's time stamp into an age and then into session time. With the clock at 5000
    // ms and a stamp of 4880000 µs the age is 120 ms, so at session time 30000 the batch is dated
    // 29880. The clamp keeps a clock difference from dating a batch in the future or more than a
    // minute back.
    const qint64 ageMs = std::clamp<qint64>(
        std::llround(double(Clock::instance().nowMs() * 1000 - in.atMicros) / 1000.0), 0, 60'000);
    PbBatch batch;
    batch.atMs = nowT() - ageMs;
    batch.values = in.values;
    batch.readMs = double(in.readMicros) / 1000.0;
    batch.fromHelper = true;
    onBatch(batch);
}

void PlaybackDiagRecorder::helperDied(Sess* sess, int generation) {
    // A worker that was stopped on purpose has an older generation, so its end does not trigger
    // the fallback.
    if (m_current.get() != sess || sess->stopped || sess->generation != generation) return;
    if (sess->sampler) {
        // The worker has ended on its own; stopping it only collects the thread.
        stopSampling();
    }
    sess->trace.readSource = QStringLiteral("main");
    event(QStringLiteral("diag"), QStringLiteral("the sampling worker ended: libmpv is now read on the main thread"));
    // Comes after stopSampling, which cancels the main timer and changes the generation; started
    // earlier, the new timer would be lost.
    startMainTimer();
}

// Both sampling paths end here, and each has checked that a running session exists. The batch adds
// to the read statistics, feeds the tracker and closes the current period.
void PlaybackDiagRecorder::onBatch(const PbBatch& batch) {
    Sess& s = *m_current;
    PbTrace& tr = s.trace;
    ++s.batches;
    tr.readMsSum += batch.readMs;
    ++tr.readCount;
    tr.readMsMax = std::max(tr.readMsMax, batch.readMs);
    // Tests for the key, not its value. sampleNow inserts unreadable properties as empty, so
    // info() still runs and shows them as "-".
    if (batch.values.contains(QStringLiteral("hwdec-current"))) info(batch);
    // The first known position triggers the single reading of the options. The flag survives a
    // stop and reopen, so a continued playback does not read them again.
    if (!s.sawPosition && pbD(batch[QStringLiteral("time-pos")])) {
        s.sawPosition = true;
        auto reading = readOnce();
    }
    const bool pausedNow = pbYn(batch[QStringLiteral("pause")]) == true ||
                           pbYn(batch[QStringLiteral("seeking")]) == true || tr.paused;
    const bool ok = !pausedNow && !tr.opening;
    const auto before = [&tr](std::optional<qint64> at) {
        if (!at) return true;
        return tr.lastBatch && *at < tr.lastBatch->atMs;
    };
    // True only if the last mark and the last pause change both lie before the previous batch.
    // With that batch at 10000 and a seek at 10400 it is false, so the tracker learns that the
    // audio clock may have jumped in between.
    const bool cont = before(s.lastMarkMs) && before(s.pauseChangeMs);
    tr.tracker.audio(batch.atMs, pbD(batch[QStringLiteral("audio-pts")]), cont, ok);
    // A seek with no recorded open or seek in the 2500 ms before it gets the mark M. After a mark
    // at 10000, a seeking batch at 12000 is taken as explained, while one at 13000 is not. The
    // letter appears once per period, but the count grows with each such batch.
    if (pbYn(batch[QStringLiteral("seeking")]) == true && (!s.lastMarkMs || batch.atMs - *s.lastMarkMs > 2500)) {
        if (!tr.period.marks.contains(QLatin1Char('M'))) tr.period.marks += QLatin1Char('M');
        tr.markCounts.add(QStringLiteral("M"));
    }
    // A worker batch is dated in the past, so the period ends at the later of the two times.
    tr.closePeriod(std::max(batch.atMs, nowT()), &batch);
}

// Reads the option properties once, from the worker if it answers and otherwise on the main
// thread, and writes them as the "o" line. It may suspend, so the playback number is noted
// beforehand to recognise the session afterwards.
QCoro::Task<> PlaybackDiagRecorder::readOnce() {
    QPointer<PlaybackDiagRecorder> self(this);
    Sess* sess = m_current.get();
    const int number = sess->number;
    QHash<QString, std::optional<QString>> values;
    double readMs = 0;
    QChar where = QLatin1Char('m');
    bool answered = false;
    // The local shared pointer keeps the worker alive across the wait, even if sampling stops in
    // the meantime.
    if (std::shared_ptr<PbMpvSampler> worker = sess->sampler; worker && !worker->isDead()) {
        auto asking = worker->once();
        const std::optional<PbHelperBatch> answer = co_await std::move(asking);
        // Checked in this order after the wait: the recorder, then its session, then the playback
        // number. The number rather than the generation is compared, so a stop and reopen of the
        // same playback still accepts the answer, and an equal number means that sess is still
        // valid.
        if (!self || !m_current || m_current->number != number) co_return;
        if (answer) {
            values = answer->values;
            readMs = double(answer->readMicros) / 1000.0;
            where = QLatin1Char('h');
            answered = true;
        }
    }
    // Reached with no worker, a dead one, or one that gave no answer. The letter after the read
    // time tells the source: "h" for the worker, "m" for the main thread.
    if (!answered) {
        QElapsedTimer took;
        took.start();
        for (const QString& name : pbOptionProps()) values.insert(name, safeRead(name));
        readMs = double(took.nsecsElapsed()) / 1e6;
    }
    PbTrace& tr = sess->trace;
    const auto v = [&values](const char* name) { return values.value(QString::fromLatin1(name)); };
    const auto t = [&v](const char* name, int limit = 24) { return pbTok(v(name), limit); };
    const auto readahead = pbD(v("demuxer-readahead-secs"));
    const auto cacheSecs = pbD(v("cache-secs"));
    // The larger of the two counts: a readahead of 1 and cache-secs of 20 give 20. If neither can
    // be read, the earlier value stays.
    if (readahead || cacheSecs) tr.readaheadSecs = std::max(readahead.value_or(0), cacheSecs.value_or(0));
    tr.maxBytes = pbByteSize(v("demuxer-max-bytes"));
    const QString line = kPrefix + tr.label + QStringLiteral(" o rdsrc=") + tr.readSource + QStringLiteral(" rd=") +
                         fixed(readMs, 1) + where + QStringLiteral(" ua=") + pbUaTok(v("user-agent")) +
                         QStringLiteral(" hwdec=") + t("hwdec") + QStringLiteral(" interop=") + t("hwdec-interop") +
                         QStringLiteral(" vo=") + t("current-vo") + QStringLiteral(" ao=") + t("current-ao") +
                         QStringLiteral(" video-sync=") + t("video-sync") + QStringLiteral(" framedrop=") +
                         t("framedrop") + QStringLiteral(" vto=") + t("video-timing-offset", 10) +
                         QStringLiteral(" cache=") + t("cache") + QStringLiteral(" cache-secs=") + t("cache-secs", 10) +
                         QStringLiteral(" readahead=") + t("demuxer-readahead-secs", 10) +
                         QStringLiteral(" max-bytes=") + t("demuxer-max-bytes") + QStringLiteral(" back-bytes=") +
                         t("demuxer-max-back-bytes") + QStringLiteral(" cache-pause=") + t("cache-pause") +
                         QStringLiteral(" cache-pause-initial=") + t("cache-pause-initial") +
                         QStringLiteral(" cache-pause-wait=") + t("cache-pause-wait", 10) +
                         QStringLiteral(" on-disk=") + t("cache-on-disk") + QStringLiteral(" net-timeout=") +
                         t("network-timeout", 10) + QStringLiteral(" force-seekable=") + t("force-seekable") +
                         QStringLiteral(" acodec=") + t("audio-codec-name") + QStringLiteral(" mpv=") +
                         t("mpv-version", 40) + QStringLiteral(" ffmpeg=") + t("ffmpeg-version", 32) +
                         QStringLiteral(" dfps=") + t("display-fps", 8) + QStringLiteral(" edfps=") +
                         t("estimated-display-fps", 8) + QStringLiteral(" dhz=") + displayHz();
    tr.optionsLine = line;
    sink(line);
}

void PlaybackDiagRecorder::info(const PbBatch& b) {
    Sess& s = *m_current;
    PbTrace& tr = s.trace;
    const auto t = [&b](const char* name, int limit = 24) { return pbTok(b[QString::fromLatin1(name)], limit); };
    const auto size = pbD(b[QStringLiteral("file-size")]);
    const auto duration = pbD(b[QStringLiteral("duration")]);
    // Average rate in megabits per second: 1.5e9 bytes over 6000 s give 2.0. Durations up to one
    // second are left out, which also avoids dividing by zero.
    if (size && duration && *duration > 1) tr.fileBitrate = *size * 8 / *duration / 1e6;
    // The rate stated by the container is preferred; the measured estimate only fills in when
    // there is none.
    auto fps = pbD(b[QStringLiteral("container-fps")]);
    if (!fps) fps = pbD(b[QStringLiteral("estimated-vf-fps")]);
    tr.tracker.setFps(fps);
    // Holds only values that describe the stream and its decoder. Measured ones such as vfps stay
    // out, since their small changes would make nearly every line look new.
    const QString signature = QStringLiteral("hwdec=") + t("hwdec-current") + QStringLiteral(" codec=") +
                              t("video-format") + QLatin1Char(' ') + t("width", 6) + QLatin1Char('x') + t("height", 6) +
                              QStringLiteral(" cfps=") + t("container-fps", 8);
    const auto vdel = pbI(b[QStringLiteral("vo-delayed-frame-count")]);
    const auto mist = pbI(b[QStringLiteral("mistimed-frame-count")]);
    const QString line = kPrefix + tr.label + QStringLiteral(" i t=") + QString::number(b.atMs / 1000) +
                         QLatin1Char(' ') + signature + QStringLiteral(" vfps=") + t("estimated-vf-fps", 8) +
                         QStringLiteral(" fsize=") + (size ? fixed(*size / 1e6, 1) : QStringLiteral("-")) +
                         QStringLiteral("MB dur=") +
                         (duration ? QString::number(std::llround(*duration)) : QStringLiteral("-")) +
                         QStringLiteral("s fbr=") + (tr.fileBitrate ? fixed(*tr.fileBitrate, 1) : QStringLiteral("-")) +
                         QStringLiteral(" vdel=") + (vdel ? QString::number(*vdel) : QStringLiteral("-")) +
                         QStringLiteral(" mist=") + (mist ? QString::number(*mist) : QStringLiteral("-")) +
                         QStringLiteral(" tavs=") + t("total-avsync-change", 8) + QStringLiteral(" floor=") +
                         QString::number(tr.tracker.stopFloor()) + QStringLiteral("ms");
    // Stored before the early return below, so the trace has the latest counters even when no line
    // is written.
    tr.voDelayed = vdel;
    tr.mistimed = mist;
    // An unchanged signature is repeated once a minute at most: after a line at 10000, a batch at
    // 50000 is silent and one at 70000 writes again.
    if (signature == s.infoSignature && b.atMs - s.lastInfoMs < 60'000) return;
    s.infoSignature = signature;
    s.lastInfoMs = b.atMs;
    if (!tr.firstInfoLine) tr.firstInfoLine = line;
    tr.lastInfoLine = line;
    sink(line);
}

// ---------------------------------------------------------------------------------------------
// Events and the engine's callbacks

void PlaybackDiagRecorder::event(const QString& kind, const QString& detail, std::optional<qint64> toMs) {
    if (!m_current) return;
    Sess& s = *m_current;
    // A stopped session takes only "end", which endPlayback writes even after a stop.
    if (s.stopped && kind != QLatin1String("end")) return;
    PbTrace& tr = s.trace;
    const qint64 t = nowT();
    // The kinds that open the stream or move within it, each with its mark letter. Retry and
    // reopen share T, so the marks alone do not tell them apart.
    static const std::map<QString, QChar> letters{
        {QStringLiteral("open"), QLatin1Char('O')},  {QStringLiteral("reload"), QLatin1Char('L')},
        {QStringLiteral("retry"), QLatin1Char('T')}, {QStringLiteral("reopen"), QLatin1Char('T')},
        {QStringLiteral("seek"), QLatin1Char('A')},  {QStringLiteral("seekroll"), QLatin1Char('R')}};
    QString text = detail;
    if (const auto it = letters.find(kind); it != letters.end()) {
        s.lastMarkMs = t;
        // A letter appears once in a period however often it happens, while markCounts adds up
        // every occurrence.
        if (!tr.period.marks.contains(it->second)) tr.period.marks += it->second;
        tr.markCounts.add(QString(it->second));
        if (kind == QLatin1String("seek") || kind == QLatin1String("seekroll")) {
            tr.tracker.resetForSeek(t, toMs);
        } else {
            // Any kind of open puts the trace into opening until onPlaying reports that playback
            // runs. A seek leaves that state alone and only resets the tracker.
            tr.opening = true;
            tr.tracker.setRunning(false, t);
            tr.tracker.resetForOpen(t);
        }
    }
    if (kind == QLatin1String("first-frame")) tr.firstFrameSeen = true;
    // eofPause is called only for "completed", and the call itself corrects the pause counters.
    if (kind == QLatin1String("completed") && eofPause(t))
        text = QStringLiteral("the pause just before was mpv keep-open at the end, not a pause toggle");
    ++tr.eventCount;
    // Past the limit only the writing stops. The marks, the tracker and the event count above have
    // been updated already.
    if (tr.eventCount > kMaxEvents) return;
    QString line = kPrefix + tr.label + QStringLiteral(" e t=") + fixed(double(t) / 1000.0, 3) + QStringLiteral(" @") +
                   pbClock() + QLatin1Char(' ') + kind;
    if (!text.isEmpty()) line += QLatin1Char(' ') + pbRedact(text);
    sink(line);
    const QString kept = line.mid(kPrefix.size());
    // The report keeps the first events and the latest ones. With H places at the head and T at
    // the tail, event H+T+1 pushes out event H+1, which is counted as dropped.
    if (tr.headEvents.size() < kHeadEvents) {
        tr.headEvents << kept;
    } else {
        tr.tailEvents << kept;
        if (tr.tailEvents.size() > kTailEvents) {
            tr.tailEvents.removeFirst();
            ++tr.eventsDropped;
        }
    }
}

// Takes back an unasked pause if the file completed within 1500 ms of it, as with a pause at 60000
// and the end at 60300. The remembered pause is cleared either way, so it is used once at most.
bool PlaybackDiagRecorder::eofPause(qint64 t) {
    Sess& s = *m_current;
    const auto last = std::exchange(s.pendingEofPause, std::nullopt);
    if (!last || t - last->second > 1500) return false;
    PbTrace& tr = s.trace;
    // The pause may belong to the period still being collected or to a second that is closed but
    // still pending, so both are searched. Only the unasked count goes down; the pause itself
    // stays counted.
    if (last->first == tr.secondIndex) {
        if (tr.period.unaskedPauses > 0) --tr.period.unaskedPauses;
        return true;
    }
    for (PbSecond& sec : tr.pending) {
        if (sec.index == last->first) {
            if (sec.unaskedPauses > 0) --sec.unaskedPauses;
            return true;
        }
    }
    return false;
}

void PlaybackDiagRecorder::onPosition(qint64 positionMs) {
    if (!m_current || m_current->stopped) return;
    PbTrace& tr = m_current->trace;
    tr.tracker.pos(nowT(), positionMs);
    tr.lastPosMs = positionMs;
}

void PlaybackDiagRecorder::onPlaying(bool playing, bool notAskedByApp) {
    if (!m_current || m_current->stopped) return;
    Sess& s = *m_current;
    PbTrace& tr = s.trace;
    const qint64 t = nowT();
    QString detail;
    // During an open, playing off is not a pause: it is logged but changes no counter. Playing on
    // ends the open and sets the tracker running.
    if (tr.opening) {
        if (playing) {
            tr.opening = false;
            // A pause from before the open is closed here, so its time is not lost and later
            // batches are no longer treated as paused.
            if (tr.paused) {
                tr.paused = false;
                tr.period.pausedMs += std::max<qint64>(0, t - tr.pausedSinceMs);
            }
            tr.tracker.opened();
            tr.tracker.setRunning(true, t);
        }
        detail = playing ? QStringLiteral("on (open done)") : QStringLiteral("off (inside the open)");
    } else {
        // Only a real change touches the counters. A repeated state still writes its event line.
        if (!playing && !tr.paused) {
            tr.paused = true;
            tr.pausedSinceMs = t;
            ++tr.period.pauses;
            if (notAskedByApp) {
                ++tr.period.unaskedPauses;
                // Keeps the second's index as well as the time, because that second may be closed
                // by the time "completed" arrives and eofPause has to find it.
                s.pendingEofPause = std::pair<int, qint64>(tr.secondIndex, t);
            }
            s.pauseChangeMs = t;
            tr.tracker.setRunning(false, t);
        } else if (playing && tr.paused) {
            tr.paused = false;
            tr.period.pausedMs += std::max<qint64>(0, t - tr.pausedSinceMs);
            s.pauseChangeMs = t;
            tr.tracker.setRunning(true, t);
        }
        detail = playing         ? QStringLiteral("on")
                 : notAskedByApp ? QStringLiteral("off NOT-ASKED-BY-APP")
                                 : QStringLiteral("off");
    }
    event(QStringLiteral("playing"), detail);
}

void PlaybackDiagRecorder::onBuffering(bool buffering) {
    if (!m_current || m_current->stopped) return;
    PbTrace& tr = m_current->trace;
    const qint64 t = nowT();
    // A repeated "on" neither counts again nor moves the start time, so the buffered time runs
    // from the first one.
    if (buffering && !tr.buffering) {
        tr.buffering = true;
        tr.bufferingSinceMs = t;
        ++tr.period.bufferingCount;
    } else if (!buffering && tr.buffering) {
        tr.buffering = false;
        tr.period.bufferingMs += std::max<qint64>(0, t - tr.bufferingSinceMs);
    }
    event(QStringLiteral("buffering"), buffering ? QStringLiteral("on") : QStringLiteral("off"));
}

void PlaybackDiagRecorder::onCacheEnd(qint64 cacheEndMs) {
    if (!m_current || m_current->stopped) return;
    PbTrace& tr = m_current->trace;
    if (!tr.lastPosMs || tr.paused || tr.opening) return;
    // Seconds buffered ahead of the last position: a cache end at 42500 with the position at 40000
    // gives 2.5. A lead below -5 is ignored, since the two values then hardly belong together, and
    // one between -5 and 0 counts as 0. The period keeps the smallest lead.
    double lead = double(cacheEndMs - *tr.lastPosMs) / 1000.0;
    if (lead < -5) return;
    lead = std::max(lead, 0.0);
    if (!tr.period.cacheMin || *tr.period.cacheMin > lead) tr.period.cacheMin = lead;
}

void PlaybackDiagRecorder::onMpvLog(const QString& prefix, const QString& level, const QString& text) {
    if (!m_current || m_current->stopped) return;
    Sess& s = *m_current;
    // Counts every line, including those that get no type and go no further.
    ++s.trace.period.mpvLines;
    const auto type = pbMpvLogType(prefix, level, text);
    if (!type) return;
    ++s.trace.period.mpvTypes[*type];
    const qint64 t = nowT();
    const auto last = s.mpvTypeLastMs.find(*type);
    // Each type becomes an event at most once in 2000 ms, though the period counts all of them.
    // After an event at 1000, a line at 2500 is only counted and one at 3100 is written. Skipped
    // lines do not move the time, so a steady stream still shows up.
    if (last != s.mpvTypeLastMs.end() && t - last->second < 2000) return;
    s.mpvTypeLastMs[*type] = t;
    event(QStringLiteral("mpv"), *type);
}

void PlaybackDiagRecorder::onMpvError(const QString& message, bool beforeFirstFrame, bool benign) {
    if (!m_current || m_current->stopped) return;
    // Classified like a log line of level error without a prefix. Only the type is written, not
    // the message itself.
    QString detail = pbMpvLogType(QString(), QStringLiteral("error"), message).value_or(QStringLiteral("error"));
    if (benign) detail += QStringLiteral(" benign");
    if (beforeFirstFrame) detail += QStringLiteral(" before-first-frame");
    event(QStringLiteral("mpv-error"), detail);
}

void PlaybackDiagRecorder::onLagTick(int lagMs) {
    if (!m_current || m_current->stopped) return;
    PbTrace& tr = m_current->trace;
    tr.period.lagMax = std::max(tr.period.lagMax, lagMs);
    // Delays below 20 ms can raise the maximum but stay out of the sum, so ordinary timer jitter
    // does not add up.
    if (lagMs >= 20) tr.period.lagSum += lagMs;
    // At most three long stalls per period become events. Further ones still count in the maximum
    // and the sum.
    if (lagMs >= 250 && tr.period.lagEvents < 3) {
        ++tr.period.lagEvents;
        event(QStringLiteral("LAG"),
              QString::number(lagMs) + QStringLiteral("ms pos=") +
                  (tr.lastPosMs ? fixed(double(*tr.lastPosMs) / 1000.0, 2) : QStringLiteral("-")));
    }
    const qint64 now = nowT();
    // Batches normally close the periods. If none has done so for 2500 ms, the tick closes the
    // period without a batch, so the trace goes on while sampling is stuck.
    if (now - tr.periodStartMs >= 2500) tr.closePeriod(now, nullptr);
}

void PlaybackDiagRecorder::noteFrame(double ms) {
    if (!m_current || m_current->stopped) return;
    PbPeriod& p = m_current->trace.period;
    ++p.frames;
    // 16.7 ms is one frame at 60 Hz. The counts overlap: a frame of 60 ms is both slow and jank.
    if (ms > 16.7) ++p.slowFrames;
    if (ms > 50) ++p.jankFrames;
}

} // namespace tarvo::player
