#pragma once

// Playback diagnostics: an opt-in record of why a stream stutters, stalls or fails, printed as
// "PBDIAG " lines on standard output and, at the end of a long enough playback, queued as a
// report in the crash log. This file holds what every part of it shares: the mode (on or off,
// and why), the switches a diagnostic run may set through the environment, the console writer,
// the redaction of free text and the small labels of an address.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tarvo::player {

// Artificial main-thread load while a session runs: busy for `busyMs` every `everyMs`, so that a
// stutter under a loaded UI can be reproduced.
struct PbMainLoad {
    int busyMs{0};
    int everyMs{0};
    friend bool operator==(const PbMainLoad&, const PbMainLoad&) = default;
};

struct PlaybackDiagMode {
    bool enabled{false};
    // A report goes to the crash log at the end of each playback (never in autoplay).
    bool uploads{false};
    // libmpv's log at level "v"; false means "warn".
    bool verboseMpvLog{false};
    // "off", "autoplay", "env" or "pref".
    QString source{QStringLiteral("off")};
    std::optional<PbMainLoad> mainLoad;

    [[nodiscard]] static PlaybackDiagMode off() { return {}; }
    friend bool operator==(const PlaybackDiagMode&, const PlaybackDiagMode&) = default;
};

// Names to values; an absent name counts as the empty text wherever it is read.
using DiagEnv = QHash<QString, QString>;
[[nodiscard]] DiagEnv processDiagEnv();

inline const QString kEnvPlaybackDiag = QStringLiteral("TARVOTV_PLAYBACK_DIAG");
inline const QString kEnvPlaybackDiagMpvLog = QStringLiteral("TARVOTV_PLAYBACK_DIAG_MPVLOG");
inline const QString kEnvDiagPlayUrl = QStringLiteral("TARVOTV_DIAG_PLAY_URL");
inline const QString kEnvDiagMainLoad = QStringLiteral("TARVOTV_DIAG_MAIN_LOAD");
inline const QString kEnvDiagMpvOpts = QStringLiteral("TARVOTV_DIAG_MPV_OPTS");
inline const QString kEnvDiagMpvLog = QStringLiteral("TARVOTV_DIAG_MPV_LOG");
inline const QString kEnvDiagSwVideo = QStringLiteral("TARVOTV_DIAG_SW_VIDEO");
inline const QString kPrefPlaybackDiag = QStringLiteral("playback_diag");

// Autoplay wins over the environment switch, which wins over the preference; autoplay never
// uploads. Off whenever `available` is false (before start-up loaded the setting).
[[nodiscard]] PlaybackDiagMode resolvePlaybackDiagMode(bool available, const DiagEnv& env, bool pref);
// "busy:every" in milliseconds (blanks allowed around both numbers), or none.
[[nodiscard]] std::optional<PbMainLoad> parsePbMainLoad(const QString& text);

// What a diagnostic run (one with an http(s) autoplay address) may change in the libmpv player.
struct DiagTestSwitches {
    // The video view is made without hardware acceleration.
    bool softwareVideo{false};
    // Extra libmpv options applied after the engine's own; only the cache-pause family.
    std::map<QString, QString> mpvOptions;
    // libmpv's log, written line by line (each scrubbed of logins) into this absolute path.
    std::optional<QString> mpvLogPath;

    // Read from the process environment on first use, then the same for the whole process.
    [[nodiscard]] static const DiagTestSwitches& instance();
    friend bool operator==(const DiagTestSwitches&, const DiagTestSwitches&) = default;
};
[[nodiscard]] DiagTestSwitches diagTestSwitchesFromEnv(const DiagEnv& env, bool desktop);

// The libmpv log of a diagnostic run. libmpv's own "log-file" would write stream addresses with
// the logins in them, so the engine takes the log messages itself and every line goes through
// the credential scrubber before it reaches the file.
class PbMpvLog {
public:
    // Truncates the file, as libmpv's log file does.
    explicit PbMpvLog(const QString& path);
    // One "[prefix] level: text" line; a file that cannot be written is given up silently.
    void write(const QString& prefix, const QString& level, const QString& text);
    [[nodiscard]] bool usable() const { return m_usable; }
    // The log of the process when the test switches name one, else nullptr.
    [[nodiscard]] static PbMpvLog* forProcess();

private:
    std::unique_ptr<QFile> m_file;
    bool m_usable{false};
};

// Free text made safe to print and report: addresses, paths, queries and credential values go,
// white space is folded and the text is cut to 160 characters and "…".
[[nodiscard]] QString pbRedact(const QString& text);
// Up to three "member(file:line)" entries of a trace in "#N member (location)" lines, innermost
// first, joined by " < ", leaving out the runtime, Qt, the test framework, libmpv, the engine
// and this module; "?" when nothing is left.
[[nodiscard]] QString pbCaller(const QString& stackTrace);
// "local", "file", "?", host, or host:port when the port is not the scheme's default.
[[nodiscard]] QString pbHost(const QString& address);
// The last path segment's extension, lower-cased, when it is 1 to 5 letters or digits; else "-".
[[nodiscard]] QString pbContainer(const QString& address);

// Standard output as the console writer sees it. Writing never blocks: a sink that cannot take
// a line now answers Busy and the line waits; Failed means the sink is unusable for good.
class PbConsole {
public:
    enum class Write { Ok, Busy, Failed };
    virtual ~PbConsole() = default;
    virtual Write write(const QByteArray& lineWithNewline) = 0;
    // Pushes out what the sink buffers; may take time, so it must not block the main thread.
    virtual QCoro::Task<> flush() = 0;
    // The sink ended (its reader went away); checked before every write.
    [[nodiscard]] virtual bool completed() const = 0;
};

// A running session of a recorder, as `note` reaches it.
class PbSessionEvents {
public:
    virtual ~PbSessionEvents() = default;
    virtual void event(const QString& kind, const QString& detail) = 0;
};

// The process-wide facade; everything on the main thread. The object itself only carries the
// observable preference and last report id for the settings screen.
class PlaybackDiag : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool pref READ prefValue NOTIFY prefChanged)
    Q_PROPERTY(QString lastReport READ lastReportText NOTIFY lastReportChanged)
    Q_PROPERTY(bool forcedByEnv READ forcedByEnv CONSTANT)

public:
    static constexpr int kMaxHeldLines = 20'000;
    static constexpr int kDrainMs = 20;
    static constexpr int kFlushWaitMs = 1000;
    static constexpr int kReportsPerRun = 3;
    static constexpr int kMaxReportParts = 12;

    [[nodiscard]] static PlaybackDiag* instance();

    // Start-up step (desktop only): reads the environment and the preference, resolves the mode
    // and prints "PBDIAG on (…)" when diagnostics are on. Any failure leaves the mode off.
    static QCoro::Task<> load();
    // Test entry of load: the given environment and preference value instead of the process's.
    static void loadFrom(DiagEnv env, bool pref);

    [[nodiscard]] static const PlaybackDiagMode& mode();
    [[nodiscard]] static bool enabled();
    [[nodiscard]] static bool uploads();
    [[nodiscard]] static bool verboseMpvLog();
    [[nodiscard]] static bool recordsPlayer(bool desktop, bool fullPlayer);
    [[nodiscard]] bool forcedByEnv() const;
    [[nodiscard]] bool prefValue() const;
    [[nodiscard]] QString lastReportText() const;
    [[nodiscard]] static std::optional<QString> lastReport();

    // Sets the preference (observers are told), resolves again, then stores it; a failure to
    // store is ignored.
    static QCoro::Task<> setPref(bool on);

    // Engines with an open libmpv stream (counted only while diagnostics are on).
    static void trackStream(const void* engine, bool open);
    [[nodiscard]] static int openStreams();

    // Recorders with a running session, in the order they joined.
    static void join(PbSessionEvents* session);
    static void leave(PbSessionEvents* session);
    // Tells every running session that something happened outside the engine.
    static void note(const QString& kind, const QString& detail = {});

    // The line sink every diagnostics line goes through.
    static void out(const QString& line);
    // Replaces the line sink (nullptr: the standard-output writer again).
    static void setOut(std::function<void(const QString&)> sink);
    // Replaces the standard-output sink under the writer (nullptr: the process's standard output).
    static void setConsole(PbConsole* console);
    // Lines waiting for a busy standard output.
    [[nodiscard]] static int heldLines();
    [[nodiscard]] static bool stdoutDead();

    // Before an engine goes away: holds new lines while standard output is flushed, then writes
    // the held ones; waits at most 1 s. Completes at once when standard output is dead or the
    // line sink was replaced.
    static QCoro::Task<> flushOut();

    // Queues at most 12 parts of a report through the crash log: -1 when the mode never uploads,
    // -2 when three reports were already sent this run, else the number of parts queued.
    static QCoro::Task<int> submitReport(QStringList parts, QString id);
    [[nodiscard]] static int reportsThisRun();

    using Uploader = std::function<QCoro::Task<int>(QStringList parts)>;
    using Sender = std::function<QCoro::Task<>()>;
    using DeviceId = std::function<QCoro::Task<QString>()>;
    // nullptr restores the default (crash log queue, crash log upload, no device id: then the
    // parts wait in the crash log for its next upload).
    static void setUploader(Uploader uploader);
    static void setSender(Sender sender);
    static void setDeviceId(DeviceId deviceId);

    // Forgets the whole run: mode, preference, counters, writer state and replacements (tests).
    static void reset();

Q_SIGNALS:
    void prefChanged(bool on);
    void lastReportChanged();

private:
    PlaybackDiag() = default;
};

} // namespace tarvo::player
