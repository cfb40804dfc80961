/*
 * Decides whether playback diagnostics run, prints their lines to standard output without stalling
 * the player, and hands finished reports to an uploader. One process-wide record, reached through
 * diagRun(), holds the mode, the joined recorders, the waiting lines and the replaceable hooks;
 * nothing locks it, so the facade has to be called from one thread. loadFrom() comes first,
 * because the mode stays off until it has run. Recorders then join, receive note() events, print
 * through out() and finally pass their report to submitReport(). The text functions shorten
 * addresses, stack traces and messages to what a diagnostics line may show.
 */
#include "player/diag/PlaybackDiag.h"

#include "player/diag/PlaybackDiagReport.h"

#include "core/AsyncWait.h"
#include "core/CrashLog.h"
#include "core/Preferences.h"
#include "core/Scrub.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace tarvo::player {

namespace {

// ---- labels and redaction -------------------------------------------------------------------

const QRegularExpression& diagReUrl() {
    static const QRegularExpression re(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://\S+)"));
    return re;
}
const QRegularExpression& diagRePath() {
    // Two slashes within one word are needed, so "/home/x" matches while "and/or" stays readable.
    static const QRegularExpression re(QStringLiteral(R"(\S*/\S*/\S*)"));
    return re;
}
const QRegularExpression& diagReQuery() {
    // Needs an equals sign in the same word after the question mark, so an ordinary question is
    // left alone.
    static const QRegularExpression re(QStringLiteral(R"(\?\S*=\S*)"));
    return re;
}
const QRegularExpression& diagReKv() {
    // The value ends at "&" or white space, and group 1 keeps the key name: "pwd=abc&x=1" becomes
    // "pwd=<redacted>&x=1".
    static const QRegularExpression re(
        QStringLiteral(R"(\b(username|user|password|pass|pwd|token|auth|key|sig|signature)=[^&\s]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression& diagReSpace() {
    static const QRegularExpression re(QStringLiteral(R"(\s+)"));
    return re;
}

// Blanks and letter case are ignored; an unset variable or any other word counts as off.
bool diagEnvOn(const DiagEnv& env) {
    const QString v = env.value(kEnvPlaybackDiag).trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes") ||
           v == QLatin1String("on");
}

// Frames of code that only passes a request on: the C++ runtime, Qt and QCoro, the test
// framework, libmpv, the engine's own files and this module.
bool diagPassThroughFrame(const QString& location) {
    // Matched case-sensitively anywhere in the location, hence both spellings of qcoro. The dot in
    // "MpvCore." limits that mark to files of exactly that base name.
    static const char* const kMarks[] = {"/usr/include/c++/",
                                         "libstdc++",
                                         "libc.so",
                                         "/qt6/",
                                         "/Qt",
                                         "libQt6",
                                         "qcoro",
                                         "QCoro",
                                         "gtest",
                                         "gmock",
                                         "googletest",
                                         "libmpv",
                                         "MpvCore.",
                                         "MediaKitEngine.",
                                         "player/diag/PlaybackDiag"};
    // Skips every system header, not just the C++ ones listed above.
    if (location.startsWith(QLatin1String("/usr/include/"))) return true;
    for (const char* mark : kMarks)
        if (location.contains(QLatin1String(mark))) return true;
    return false;
}

// ---- the standard-output sink ---------------------------------------------------------------

// Standard output through its descriptor: a write happens only when poll says the descriptor
// can take it now, so a reader that stopped reading (a full pipe) makes the line wait instead of
// blocking the player. SIGPIPE is held off around the write, so a reader that went away ends the
// sink rather than the process.
class StdoutConsole final : public PbConsole {
public:
    // Busy means that no byte of the line went out and the caller may offer it again. Failed is
    // final: m_completed stays set and later calls return at once.
    Write write(const QByteArray& bytes) override {
        if (m_completed) return Write::Failed;
        // Lines the rest of the program wrote through stdio go first.
        std::fflush(stdout);
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        // The zero timeout makes poll report the present state instead of waiting.
        const int ready = ::poll(&p, 1, 0);
        if (ready < 0) return errno == EINTR || errno == EAGAIN ? Write::Busy : fail();
        // Tested before POLLOUT because a pipe whose reader has gone can report both bits
        // together.
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return fail();
        if (!(p.revents & POLLOUT)) return Write::Busy;
        return writeAll(bytes);
    }
    // fflush can block on a full pipe, so it runs on a thread of its own while the caller's
    // coroutine is suspended.
    QCoro::Task<> flush() override {
        OneShot done;
        QObject* home = QCoreApplication::instance();
        // Without an application object there is no event loop to bring the completion back, so
        // the flush runs in place.
        if (!home) {
            std::fflush(stdout);
            co_return;
        }
        std::thread([done, home]() mutable {
            std::fflush(stdout);
            // Queued to the application object's thread, so that set() does not run on the worker
            // thread.
            QMetaObject::invokeMethod(
                home, [done]() mutable { done.set(); }, Qt::QueuedConnection);
        }).detach();
        co_await done;
    }
    [[nodiscard]] bool completed() const override { return m_completed; }

private:
    Write fail() {
        m_completed = true;
        return Write::Failed;
    }
    // Writes the whole line, going on after partial writes, with SIGPIPE blocked for this thread
    // only.
    Write writeAll(const QByteArray& bytes) {
        sigset_t pipeSet, before;
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSet, &before);
        qsizetype done = 0;
        Write result = Write::Ok;
        while (done < bytes.size()) {
            const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // Nothing of the line went out yet: try it again later.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && done == 0) {
                result = Write::Busy;
                break;
            }
            // Also reached when the descriptor fills up in the middle of a line. With 40 of 100
            // bytes written, a later retry of the line would print those 40 twice, so the sink
            // ends here instead of reporting Busy.
            m_completed = true;
            result = Write::Failed;
            break;
        }
        if (result == Write::Failed) {
            // Takes the SIGPIPE of the failed write, if one is pending, before unblocking.
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE)) {
                // The zero timeout collects the pending signal without waiting for another.
                const timespec zero{0, 0};
                sigtimedwait(&pipeSet, nullptr, &zero);
            }
        }
        // Restores the saved mask rather than unblocking SIGPIPE, so a caller that had it blocked
        // keeps it blocked.
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return result;
    }

    bool m_completed{false};
};

// ---- process-wide state ---------------------------------------------------------------------

struct DiagRun {
    DiagEnv env;
    // False until loadFrom() runs, which keeps the mode off whatever the environment says.
    bool available{false};
    bool pref{false};
    PlaybackDiagMode mode;
    // True while a report started by the preference is being submitted; enabled() answers false
    // during that time.
    bool reporting{false};
    std::optional<QString> lastReport;
    int reportsThisRun{0};
    // Engine addresses serve only as identities here and are not dereferenced.
    std::set<const void*> streams;
    // Not owned: a recorder has to call leave() before it is destroyed.
    std::vector<PbSessionEvents*> active;

    // The console writer.
    std::deque<QByteArray> held;
    // A drain timer is already set, so no second one is needed.
    bool drainPending{false};
    // While set, new lines are only queued and no timer is started; diagRunFlush() drains the
    // queue at its end.
    bool flushing{false};
    // Set by the first failed write. From then on lines are dropped, until reset().
    bool dead{false};
    // Present while a flush is under way, so that further callers of flushOut() wait for the same
    // one.
    std::optional<OneShot> flushDone;
    std::function<void(const QString&)> outReplacement;
    // Not owned; it has to outlive its use, and null selects the standard console.
    PbConsole* consoleReplacement{nullptr};

    PlaybackDiag::Uploader uploader;
    PlaybackDiag::Sender sender;
    PlaybackDiag::DeviceId deviceId;
};

DiagRun& diagRun() {
    static DiagRun r;
    return r;
}

PbConsole& diagConsole() {
    // Lives outside DiagRun, so its completed state outlasts reset().
    static StdoutConsole standard;
    DiagRun& r = diagRun();
    return r.consoleReplacement ? *r.consoleReplacement : standard;
}

// The mode is stored, not worked out on reading, so this has to follow each change of available,
// env or pref.
void diagResolve() {
    DiagRun& r = diagRun();
    r.mode = resolvePlaybackDiagMode(r.available, r.env, r.pref);
}

// True only when the line went out. On false, callers look at `dead` to tell a busy sink, where
// the line may be retried, from a failed one, where the queue has already been cleared. An
// exception from the sink counts as a failure.
bool diagTryWrite(const QByteArray& line) {
    DiagRun& r = diagRun();
    PbConsole& sink = diagConsole();
    PbConsole::Write result = PbConsole::Write::Failed;
    if (!sink.completed()) {
        try {
            result = sink.write(line + '\n');
        } catch (...) {
            result = PbConsole::Write::Failed;
        }
    }
    if (result == PbConsole::Write::Ok) return true;
    if (result == PbConsole::Write::Failed) {
        r.dead = true;
        r.held.clear();
    }
    return false;
}

void diagDrain();

// Keeps at most one timer waiting. None is set during a flush, since its end drains the queue
// anyway.
void diagScheduleDrain() {
    DiagRun& r = diagRun();
    if (r.flushing || r.drainPending) return;
    r.drainPending = true;
    Clock::instance().callLater(PlaybackDiag::kDrainMs, PlaybackDiag::instance(), [] {
        // Cleared before draining, otherwise a sink that is still busy could not get its next
        // timer.
        diagRun().drainPending = false;
        diagDrain();
    });
}

// Writes the oldest line first and stops at the first refusal. A line is removed only after it was
// written, so a busy sink loses nothing and keeps the order.
void diagDrain() {
    DiagRun& r = diagRun();
    while (!r.held.empty() && !r.dead) {
        if (!diagTryWrite(r.held.front())) {
            if (!r.dead) diagScheduleDrain();
            return;
        }
        r.held.pop_front();
    }
}

void diagStdoutLine(const QString& text) {
    DiagRun& r = diagRun();
    if (r.dead) return;
    const QByteArray line = text.toUtf8();
    // A direct write is allowed only while nothing waits; otherwise this line would overtake the
    // queued ones.
    if (!r.flushing && r.held.empty() && diagTryWrite(line)) return;
    if (r.dead) return;
    // A full queue drops the new line and keeps the older ones.
    if (int(r.held.size()) < PlaybackDiag::kMaxHeldLines) r.held.push_back(line);
    diagScheduleDrain();
}

QCoro::Task<> diagRunFlush(OneShot done) {
    try {
        QCoro::Task<> flushing = diagConsole().flush();
        co_await std::move(flushing);
    } catch (...) {
        log::caught(u"PlaybackDiag.flushOut");
    }
    DiagRun& r = diagRun();
    // The order matters: with `flushing` still set, diagDrain() could not schedule a retry for a
    // busy sink. Resetting flushDone before set() lets a caller woken by it start a fresh flush.
    r.flushing = false;
    r.flushDone.reset();
    diagDrain();
    done.set();
}

QCoro::Task<> diagSendCrashLog() {
    // Without the device id the parts stay queued for the crash log's next upload.
    PlaybackDiag::DeviceId deviceId = diagRun().deviceId;
    if (!deviceId) co_return;
    QString id;
    try {
        QCoro::Task<QString> asking = deviceId();
        id = co_await std::move(asking);
    } catch (...) {
        log::caught(u"PlaybackDiag.deviceId");
        co_return;
    }
    QCoro::Task<> flushing = CrashLog::flush(QCoreApplication::applicationVersion(), id);
    co_await std::move(flushing);
}

// Gives the plain queueing function the coroutine form that Uploader expects.
QCoro::Task<int> diagQueueDefault(QStringList parts) { co_return pbQueueViaCrashLog(parts); }

} // namespace

// ---- mode and switches ----------------------------------------------------------------------

DiagEnv processDiagEnv() {
    DiagEnv env;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys()) env.insert(key, system.value(key));
    return env;
}

// Any one of the three switches enables diagnostics, and the source is named in the order
// autoplay, env, pref. With the variable set to "1" and the preference on, the source is "env" and
// uploads are on; adding a play address makes it "autoplay" with uploads off.
PlaybackDiagMode resolvePlaybackDiagMode(bool available, const DiagEnv& env, bool pref) {
    if (!available) return PlaybackDiagMode::off();
    const bool on = diagEnvOn(env);
    const bool autoplay = !env.value(kEnvDiagPlayUrl).trimmed().isEmpty();
    if (!pref && !on && !autoplay) return PlaybackDiagMode::off();
    PlaybackDiagMode mode;
    mode.enabled = true;
    mode.uploads = !autoplay;
    // Verbose unless the variable says "warn", so leaving it unset gives the verbose log.
    mode.verboseMpvLog = env.value(kEnvPlaybackDiagMpvLog).trimmed().toLower() != QLatin1String("warn");
    mode.source = autoplay ? QStringLiteral("autoplay") : on ? QStringLiteral("env") : QStringLiteral("pref");
    if (autoplay) mode.mainLoad = parsePbMainLoad(env.value(kEnvDiagMainLoad));
    return mode;
}

// Reads "busy:every" in milliseconds: "50:1000" gives 50 busy in every 1000. Busy must lie in 1 to
// 5000 and every in 20 to 600000, with busy the smaller, so "1000:1000" gives none. The digit
// limits in the pattern keep toInt() from overflowing.
std::optional<PbMainLoad> parsePbMainLoad(const QString& text) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,5})\s*:\s*(\d{1,6})\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int busy = m.captured(1).toInt();
    const int every = m.captured(2).toInt();
    if (busy <= 0 || busy > 5000 || every < 20 || every > 600'000 || busy >= every) return std::nullopt;
    return PbMainLoad{busy, every};
}

DiagTestSwitches diagTestSwitchesFromEnv(const DiagEnv& env, bool desktop) {
    if (!desktop) return {};
    // Stricter than the mode, which accepts any non-blank play address: without an http or https
    // one, all test switches stay at their defaults.
    const QString url = env.value(kEnvDiagPlayUrl).trimmed().toLower();
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://"))) return {};

    DiagTestSwitches switches;
    static const QRegularExpression value(QStringLiteral(R"(^[a-z0-9.]{1,8}$)"));
    static const QStringList keys{QStringLiteral("cache-pause"), QStringLiteral("cache-pause-initial"),
                                  QStringLiteral("cache-pause-wait")};
    // Each item is judged alone, so a bad one does not spoil the rest: "cache-pause=no,other=1"
    // keeps only the first. For a repeated key the last accepted value wins.
    for (const QString& item : env.value(kEnvDiagMpvOpts).split(QLatin1Char(','))) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Skips items with no equals sign as well as those with nothing before it.
        if (eq <= 0) continue;
        const QString k = item.left(eq).trimmed();
        const QString v = item.mid(eq + 1).trimmed();
        if (keys.contains(k) && value.match(v).hasMatch()) switches.mpvOptions[k] = v;
    }

    const QString path = env.value(kEnvDiagMpvLog).trimmed();
    // Only absolute paths pass, either from a slash or from a drive letter. An empty value passes
    // neither test and leaves mpvLogPath unset.
    static const QRegularExpression drive(QStringLiteral(R"(^[A-Za-z]:[\\/])"));
    if (path.size() <= 400 && !path.contains(QLatin1Char('\n')) &&
        (path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch()))
        switches.mpvLogPath = path;

    switches.softwareVideo = env.value(kEnvDiagSwVideo) == QLatin1String("1");
    return switches;
}

const DiagTestSwitches& DiagTestSwitches::instance() {
    // The desktop build is the only one there is.
    static const DiagTestSwitches switches = diagTestSwitchesFromEnv(processDiagEnv(), true);
    return switches;
}

// Opening truncates the file, so the previous content is lost. If it cannot be opened, write()
// does nothing.
PbMpvLog::PbMpvLog(const QString& path) : m_file(std::make_unique<QFile>(path)) {
    m_usable = m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void PbMpvLog::write(const QString& prefix, const QString& level, const QString& text) {
    if (!m_usable) return;
    // Trailing newlines are cut so that the line ends with exactly one, and secrets are scrubbed
    // before anything reaches the file. The first short write or failed flush turns the log off
    // for good.
    QString line = QLatin1Char('[') + prefix + QStringLiteral("] ") + level + QStringLiteral(": ") + text;
    while (line.endsWith(QLatin1Char('\n'))) line.chop(1);
    const QByteArray bytes = scrubSecrets(line).toUtf8() + '\n';
    // Flushed line by line, so the log survives a crash of the player.
    if (m_file->write(bytes) != bytes.size() || !m_file->flush()) m_usable = false;
}

// Opened on the first call and owned by the static pointer. The result is null when no path was
// given, so callers have to check it.
PbMpvLog* PbMpvLog::forProcess() {
    static const std::unique_ptr<PbMpvLog> log = []() -> std::unique_ptr<PbMpvLog> {
        const auto& path = DiagTestSwitches::instance().mpvLogPath;
        if (!path) return nullptr;
        return std::make_unique<PbMpvLog>(*path);
    }();
    return log.get();
}

// ---- text functions -------------------------------------------------------------------------

QString pbRedact(const QString& text) {
    // The order matters: an address also has two slashes, so the path pattern would turn it into
    // "<path>" if it ran before the address pattern.
    QString s = text;
    s.replace(diagReUrl(), QStringLiteral("<url>"));
    s = scrubSecrets(s);
    s.replace(diagRePath(), QStringLiteral("<path>"));
    s.replace(diagReQuery(), QStringLiteral("<query>"));
    s.replace(diagReKv(), QStringLiteral("\\1=<redacted>"));
    s.replace(diagReSpace(), QStringLiteral(" "));
    s = s.trimmed();
    // Cut last, so that a value split at the limit cannot slip past the patterns. The ellipsis
    // makes the longest result 161 characters.
    if (s.size() > 160) s = s.left(160) + QChar(0x2026);
    return s;
}

// Names up to three frames nearest the call, leaving out pass-through code. "#4  Page::open
// (/src/ui/Page.cpp:12)" becomes "Page::open(Page.cpp:12)", entries are joined with " < ", and "?"
// means that no frame qualified.
QString pbCaller(const QString& stackTrace) {
    static const QRegularExpression frame(QStringLiteral(R"(^#\d+\s+(.+?)\s+\((.*)\)$)"));
    QStringList entries;
    for (const QString& raw : stackTrace.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.contains(QLatin1String("<asynchronous suspension>"))) continue;
        const auto m = frame.match(line);
        if (!m.hasMatch()) continue;
        const QString location = m.captured(2);
        if (diagPassThroughFrame(location)) continue;
        QString name = m.captured(1);
        name.remove(QLatin1Char(' '));
        entries << name + QLatin1Char('(') + location.section(QLatin1Char('/'), -1) + QLatin1Char(')');
        if (entries.size() == 3) break;
    }
    return entries.isEmpty() ? QStringLiteral("?") : entries.join(QStringLiteral(" < "));
}

// Gives only the host, so user name, path and query stay out of the result. Text that is no valid
// address or has no scheme counts as "local", and a missing host gives "?".
QString pbHost(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return QStringLiteral("local");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file")) return QStringLiteral("file");
    const QString host = url.host();
    if (host.isEmpty()) return QStringLiteral("?");
    const int port = url.port();
    // An http address with port 8080 gives "host:8080", and with port 80 just "host". Other
    // schemes have no standard port here, so an explicit one is shown.
    const int standard = scheme == QLatin1String("http") ? 80 : scheme == QLatin1String("https") ? 443 : -1;
    if (port >= 0 && port != standard) return host + QLatin1Char(':') + QString::number(port);
    return host;
}

// Returns the lower-case extension of the last path segment, or "-" when it is missing or not 1 to
// 5 letters or digits. In a valid address the query is dropped first, so "movie.MKV?x=a.b" gives
// "mkv".
QString pbContainer(const QString& address) {
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString path = url.isValid() ? url.path() : trimmed;
    const QString segment = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QStringLiteral("-");
    static const QRegularExpression ext(QStringLiteral("^[a-z0-9]{1,5}$"));
    const QString e = segment.mid(dot + 1).toLower();
    return ext.match(e).hasMatch() ? e : QStringLiteral("-");
}

// ---- the facade -----------------------------------------------------------------------------

PlaybackDiag* PlaybackDiag::instance() {
    // Not deleted here, so the pointer stays usable while other statics are destroyed at exit.
    static PlaybackDiag* diag = new PlaybackDiag();
    return diag;
}

QCoro::Task<> PlaybackDiag::load() {
    DiagEnv env;
    bool pref = false;
    try {
        env = processDiagEnv();
        // A missing or non-boolean stored value counts as off.
        pref = Preferences::instance().value(kPrefPlaybackDiag).value_or(QJsonValue(false)).toBool(false);
    } catch (...) {
        log::caught(u"PlaybackDiag.load");
        diagRun().mode = PlaybackDiagMode::off();
        co_return;
    }
    loadFrom(std::move(env), pref);
    co_return;
}

void PlaybackDiag::loadFrom(DiagEnv env, bool pref) {
    DiagRun& r = diagRun();
    try {
        r.available = true;
        r.env = std::move(env);
        if (r.pref != pref) {
            r.pref = pref;
            // Emitted before diagResolve(), so a directly connected listener still sees the old
            // mode.
            Q_EMIT instance()->prefChanged(pref);
        }
        diagResolve();
        if (!r.mode.enabled) return;
        QString line = QStringLiteral("PBDIAG on (") + r.mode.source + QStringLiteral("; ") +
                       (r.mode.uploads ? QStringLiteral("report at the end of each playback")
                                       : QStringLiteral("stdout only"));
        if (r.mode.verboseMpvLog) line += QStringLiteral("; mpv log v");
        if (r.mode.mainLoad)
            line += QStringLiteral("; main load ") + QString::number(r.mode.mainLoad->busyMs) + QLatin1Char(':') +
                    QString::number(r.mode.mainLoad->everyMs);
        out(line + QLatin1Char(')'));
    } catch (...) {
        log::caught(u"PlaybackDiag.load");
        r.mode = PlaybackDiagMode::off();
    }
}

const PlaybackDiagMode& PlaybackDiag::mode() { return diagRun().mode; }
// Unlike mode().enabled, this turns false while a preference-started report is being submitted.
bool PlaybackDiag::enabled() { return diagRun().mode.enabled && !diagRun().reporting; }
bool PlaybackDiag::uploads() { return diagRun().mode.uploads; }
bool PlaybackDiag::verboseMpvLog() { return diagRun().mode.verboseMpvLog; }
bool PlaybackDiag::recordsPlayer(bool desktop, bool fullPlayer) { return desktop && fullPlayer && enabled(); }
bool PlaybackDiag::forcedByEnv() const { return diagEnvOn(diagRun().env); }
bool PlaybackDiag::prefValue() const { return diagRun().pref; }
QString PlaybackDiag::lastReportText() const { return diagRun().lastReport.value_or(QString()); }
std::optional<QString> PlaybackDiag::lastReport() { return diagRun().lastReport; }

// Changes the preference only; the environment can keep the mode on after setPref(false). An
// unchanged value sends no signal but is still resolved and stored.
QCoro::Task<> PlaybackDiag::setPref(bool on) {
    DiagRun& r = diagRun();
    if (r.pref != on) {
        r.pref = on;
        Q_EMIT instance()->prefChanged(on);
    }
    diagResolve();
    // A store that cannot be written keeps the value for this run; the mode already follows it.
    (void)Preferences::instance().setValue(kPrefPlaybackDiag, on);
    co_return;
}

void PlaybackDiag::trackStream(const void* engine, bool open) {
    if (open) {
        if (diagRun().mode.enabled) diagRun().streams.insert(engine);
    } else {
        // Removed even when diagnostics are off, so an engine opened before they were switched off
        // does not stay counted.
        diagRun().streams.erase(engine);
    }
}
int PlaybackDiag::openStreams() { return int(diagRun().streams.size()); }

void PlaybackDiag::join(PbSessionEvents* session) {
    auto& active = diagRun().active;
    // Joining twice has no effect, so a recorder gets each event once.
    if (std::find(active.begin(), active.end(), session) == active.end()) active.push_back(session);
}
void PlaybackDiag::leave(PbSessionEvents* session) { std::erase(diagRun().active, session); }

void PlaybackDiag::note(const QString& kind, const QString& detail) {
    if (!diagRun().mode.enabled) return;
    // Works on a copy because event() may make recorders join or leave, which would invalidate
    // iteration over the live list. One that joins during the loop misses this event.
    const std::vector<PbSessionEvents*> snapshot = diagRun().active;
    for (PbSessionEvents* session : snapshot) {
        // A recorder that left during an earlier call is not called any more.
        const auto& now = diagRun().active;
        if (std::find(now.begin(), now.end(), session) == now.end()) continue;
        session->event(kind, detail);
    }
}

void PlaybackDiag::out(const QString& line) {
    const auto& replacement = diagRun().outReplacement;
    // A replacement receives the line directly, without the queue or the dead check.
    if (replacement) {
        replacement(line);
        return;
    }
    diagStdoutLine(line);
}
void PlaybackDiag::setOut(std::function<void(const QString&)> sink) { diagRun().outReplacement = std::move(sink); }
void PlaybackDiag::setConsole(PbConsole* console) { diagRun().consoleReplacement = console; }
int PlaybackDiag::heldLines() { return int(diagRun().held.size()); }
bool PlaybackDiag::stdoutDead() { return diagRun().dead; }

// Waits at most kFlushWaitMs. A flush that takes longer goes on by itself, and lines stay queued
// until it ends.
QCoro::Task<> PlaybackDiag::flushOut() {
    DiagRun& r = diagRun();
    if (r.dead || r.outReplacement) co_return;
    if (!r.flushDone) {
        // Set before the flush starts, so that lines printed meanwhile are held back.
        r.flushing = true;
        OneShot done;
        r.flushDone = done;
        [[maybe_unused]] QCoro::Task<> flushing = diagRunFlush(done);
    }
    const OneShot shared = *r.flushDone;
    try {
        QCoro::Task<bool> waiting = finishWithin(
            [shared]() -> QCoro::Task<> {
                // Copied into the coroutine's own frame, because the capture belongs to the lambda
                // object, which may be gone when the wait resumes.
                const OneShot done = shared;
                co_await done;
            },
            kFlushWaitMs);
        (void)co_await std::move(waiting);
    } catch (...) {
        log::caught(u"PlaybackDiag.flushOut");
    }
}

// Returns -1 when uploads are off, -2 when the run's limit is reached, and otherwise the number of
// parts queued, with 0 for a failed upload.
QCoro::Task<int> PlaybackDiag::submitReport(QStringList parts, QString id) {
    DiagRun& r = diagRun();
    if (!r.mode.uploads) co_return -1;
    if (r.reportsThisRun >= kReportsPerRun) co_return -2;
    // Counted before the first suspension, so overlapping submissions cannot pass the limit
    // together.
    ++r.reportsThisRun;
    // Read before the wait, since the mode may change while the upload runs.
    const bool fromPref = r.mode.source == QLatin1String("pref");
    if (fromPref) r.reporting = true;

    int queued = 0;
    try {
        Uploader uploader = r.uploader ? r.uploader : Uploader(diagQueueDefault);
        // Parts beyond kMaxReportParts are left out.
        QCoro::Task<int> uploading = uploader(parts.mid(0, kMaxReportParts));
        queued = co_await std::move(uploading);
    } catch (...) {
        log::caught(u"PlaybackDiag.submitReport");
        queued = 0;
    }
    DiagRun& after = diagRun();
    // A report that queued nothing does not count towards the limit.
    if (queued < 1) --after.reportsThisRun;
    if (fromPref) {
        // The preference is good for one report: success stores its id and switches the preference
        // off, while failure leaves it on for another try.
        if (queued > 0) {
            after.lastReport = id;
            Q_EMIT instance()->lastReportChanged();
            QCoro::Task<> switchingOff = setPref(false);
            co_await std::move(switchingOff);
        }
        // Cleared only after the preference is off; clearing it earlier would let enabled() answer
        // true for a moment.
        diagRun().reporting = false;
    }
    if (queued > 0) {
        // The parts are already queued, so a failed send is only logged and the count is still
        // returned.
        try {
            Sender sender = diagRun().sender ? diagRun().sender : Sender(diagSendCrashLog);
            QCoro::Task<> sending = sender();
            co_await std::move(sending);
        } catch (...) {
            log::caught(u"PlaybackDiag.send");
        }
    }
    co_return queued;
}

int PlaybackDiag::reportsThisRun() { return diagRun().reportsThisRun; }

void PlaybackDiag::setUploader(Uploader uploader) { diagRun().uploader = std::move(uploader); }
void PlaybackDiag::setSender(Sender sender) { diagRun().sender = std::move(sender); }
void PlaybackDiag::setDeviceId(DeviceId deviceId) { diagRun().deviceId = std::move(deviceId); }

// Drops held lines, joined recorders, streams and all hooks, and puts the preference back to false
// without emitting prefChanged.
void PlaybackDiag::reset() { diagRun() = DiagRun{}; }

} // namespace tarvo::player
