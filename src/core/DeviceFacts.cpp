/*
 * Holds the few facts the app keeps about its device and finds a stable identity for the machine.
 * The tier facts live in one static record that is filled once and afterwards only read. The
 * device name and the beta flag each have a single object that mirrors a preference: load copies
 * the stored value in, while set changes the object, signals, and then stores. The machine
 * identity comes from the output of reg.exe on Windows and from a text file elsewhere.
 */
#include "core/DeviceFacts.h"

#include "core/AsyncWait.h"
#include "core/Preferences.h"
#include "core/utils/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace tarvo {

namespace {

// Until recorded is true, the other fields hold nothing but their defaults.
struct Facts {
    bool recorded{false};
    QString make;
    QString model;
    int ramMb{0};
    bool isTv{false};
};

Facts& facts() {
    static Facts f;
    return f;
}

std::optional<QJsonValue> readFact(const QString& key) { return Preferences::instance().value(key); }

// A failed write keeps the value for this run; the next start reads the old one.
void writeFact(const QString& key, const QJsonValue& value) { (void)Preferences::instance().setValue(key, value); }

} // namespace

// The first call fills the record and later ones change nothing. Memory and the TV mark keep their
// defaults, 0 and false, so isLowRam and holdsFewerImages answer false and vodBufferMb answers
// 160.
QCoro::Task<> DeviceTier::init() {
    Facts& f = facts();
    if (f.recorded) co_return;
    f.make = QStringLiteral("Windows");
    f.model = QStringLiteral("PC");
    f.recorded = true;
    co_return;
}

bool DeviceTier::recorded() { return facts().recorded; }
QString DeviceTier::make() { return facts().make; }
QString DeviceTier::model() { return facts().model; }
int DeviceTier::ramMb() { return facts().ramMb; }
bool DeviceTier::isTv() { return facts().isTv; }

bool DeviceTier::isLowRam() {
    const Facts& f = facts();
    // An unmeasured 0 must not pass for a small device. 1599 MB counts as low, 1600 does not.
    return f.recorded && f.ramMb > 0 && f.ramMb < 1600;
}

bool DeviceTier::holdsFewerImages() { return isLowRam() || (facts().recorded && facts().isTv); }

int DeviceTier::vodBufferMb() { return isLowRam() ? 80 : 160; }

MyDeviceName* MyDeviceName::listenable() {
    static MyDeviceName* instance = new MyDeviceName();
    return instance;
}

// A missing or non-text preference counts as an empty name. Listeners hear about a real change
// only, and nothing is written back.
QCoro::Task<> MyDeviceName::load() {
    MyDeviceName* self = listenable();
    const auto stored = readFact(kPrefKey);
    const QString name = stored && stored->isString() ? stored->toString() : QString();
    if (name != self->m_value) {
        self->m_value = name;
        Q_EMIT self->valueChanged(name);
    }
    co_return;
}

// No name and a name made of blanks both become empty text. Comparing with the held value first
// means a repeated name neither signals nor writes. Listeners run before the preference is
// written.
QCoro::Task<> MyDeviceName::set(const std::optional<QString>& name, bool allowEmpty) {
    MyDeviceName* self = listenable();
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed == self->m_value) co_return;
    if (trimmed.isEmpty() && !allowEmpty) co_return;
    self->m_value = trimmed;
    Q_EMIT self->valueChanged(trimmed);
    writeFact(kPrefKey, trimmed);
    co_return;
}

BetaFlag* BetaFlag::listenable() {
    static BetaFlag* instance = new BetaFlag();
    return instance;
}

QCoro::Task<> BetaFlag::load() {
    BetaFlag* self = listenable();
    const auto stored = readFact(kPrefKey);
    const bool on = stored && stored->isBool() && stored->toBool();
    if (on != self->m_enabled) {
        self->m_enabled = on;
        Q_EMIT self->enabledChanged(on);
    }
    co_return;
}

// load has to come first: m_enabled starts false, so an early set(false) would look like no change
// and leave a stored true in place.
QCoro::Task<> BetaFlag::set(bool on) {
    BetaFlag* self = listenable();
    if (on == self->m_enabled) co_return;
    self->m_enabled = on;
    Q_EMIT self->enabledChanged(on);
    writeFact(kPrefKey, on);
    co_return;
}

// The text "true" and the number 1 both answer false.
bool BetaFlag::fromServiceValue(const QJsonValue& value) { return value.isBool() && value.toBool(); }

// Waits for one event with three possible sources: the program ended, it could not start, or the
// limit passed.
QCoro::Task<CommandResult> ProcessCommandRunner::run(const QString& program, const QStringList& arguments,
                                                     qint64 limitMs) {
    CommandResult result;
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    OneShot ended;
    QObject::connect(process.get(), &QProcess::finished, process.get(), [ended]() mutable { ended.set(); });
    // QProcess sends no finished signal when a program fails to start, so this error has to end
    // the wait as well. A crash still brings finished and needs nothing here. Both connections are
    // made before start so that an early failure is not missed.
    QObject::connect(process.get(), &QProcess::errorOccurred, process.get(), [ended](QProcess::ProcessError e) mutable {
        if (e == QProcess::FailedToStart) ended.set();
    });
    process->start(program, arguments);
    bool timedOut = false;
    QProcess* raw = process.get();
    // The callback writes to timedOut in this coroutine's frame, which is why the timer is
    // cancelled as soon as the wait is over.
    const auto timer = Clock::instance().callLater(limitMs, process.get(), [raw, &timedOut, ended]() mutable {
        timedOut = true;
        raw->kill();
        ended.set();
    });
    co_await ended;
    Clock::instance().cancel(timer);
    result.started = process->error() != QProcess::FailedToStart;
    result.timedOut = timedOut;
    // After a timeout or a crash exitCode stays -1, so a caller that tests for 0 rejects both.
    if (!timedOut && process->exitStatus() == QProcess::NormalExit) result.exitCode = process->exitCode();
    result.standardOutput = process->readAllStandardOutput();
    // kill does not wait for the process to go, so after a timeout it may still be running here.
    // It gets up to one second to end before the QProcess is destroyed.
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(1000);
    }
    co_return result;
}

QString WindowsRegistry::program(const QString& systemRoot) {
    if (!systemRoot.isEmpty()) {
        const QString candidate = systemRoot + QStringLiteral("\\System32\\reg.exe");
        if (QFileInfo::exists(candidate)) return candidate;
    }
    return QStringLiteral("reg");
}

QStringList WindowsRegistry::arguments() {
    // /reg:64 asks for the 64-bit view of the registry; a 32-bit reg.exe would otherwise be
    // redirected to the separate 32-bit copy of HKLM\SOFTWARE.
    return {QStringLiteral("query"), QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Cryptography"), QStringLiteral("/v"),
            QStringLiteral("MachineGuid"), QStringLiteral("/reg:64")};
}

// The first matching line decides. "    MachineGuid    REG_SZ    abc-123" gives "abc-123"; the
// key's heading line does not match and is passed over.
std::optional<QString> WindowsRegistry::parseQueryOutput(const QString& output) {
    static const QRegularExpression line(QStringLiteral(R"(^\s*MachineGuid\s+(?:REG_SZ|REG_EXPAND_SZ)\s+(.*)$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lineEnd(QStringLiteral("\r?\n"));
    for (const QString& l : output.split(lineEnd)) {
        const auto m = line.match(l);
        if (!m.hasMatch()) continue;
        const QString rest = m.captured(1).trimmed();
        if (rest.isEmpty()) return std::nullopt;
        return rest;
    }
    return std::nullopt;
}

// The runner is held by reference and must outlive the task; readMachineIdentity keeps it in its
// own frame across the await.
QCoro::Task<std::optional<QString>> WindowsRegistry::readString(CommandRunner& runner) {
    try {
        const QString prog = program(qEnvironmentVariable("SystemRoot"));
        QCoro::Task<CommandResult> running = runner.run(prog, arguments(), 5000);
        const CommandResult r = co_await std::move(running);
        if (!r.started || r.timedOut || r.exitCode != 0) co_return std::nullopt;
        co_return parseQueryOutput(QString::fromLocal8Bit(r.standardOutput));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

std::optional<QString> readMachineIdFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Reading stops at 4096 bytes whatever the file's size, and trimming drops the line break at
    // its end.
    const QString id = QString::fromUtf8(file.read(4096)).trimmed();
    if (id.isEmpty()) return std::nullopt;
    return id;
}

QCoro::Task<std::optional<QString>> readMachineIdentity() {
#ifdef Q_OS_WIN
    ProcessCommandRunner runner;
    QCoro::Task<std::optional<QString>> reading = WindowsRegistry::readString(runner);
    co_return co_await std::move(reading);
#else
    co_return readMachineIdFile();
#endif
}

} // namespace tarvo
