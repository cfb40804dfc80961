/*
 * Holds the system's sleep lock by running a child process, and gives it up by killing that child.
 * The child is the only state: holding() asks whether it still runs, and setKeepAwake() compares
 * its argument with that answer. pcSystemKeepAwake() chooses between this and a no-op by looking
 * for the program on the path.
 */
#include "features/recordings/pc/PcKeepAwake.h"

#include "features/recordings/pc/PcLog.h"

#include <QProcess>
#include <QStandardPaths>

namespace tarvo::recordings {

PcInhibitKeepAwake::PcInhibitKeepAwake(QString program) : m_program(std::move(program)) {}

PcInhibitKeepAwake::~PcInhibitKeepAwake() { setKeepAwake(false); }

void PcInhibitKeepAwake::setKeepAwake(bool on) {
    // A child that ended by itself counts as off, so the next `true` starts a new one.
    if (on == holding()) return;
    if (!on) {
        // The lock is the child's life: ending it lets the system sleep again.
        m_child->kill();
        m_child->waitForFinished(1'000);
        m_child.reset();
        return;
    }
    m_child = std::make_unique<QProcess>();
    m_child->setProgram(m_program);
    // `sleep infinity` only keeps the child alive; the lock is released when it is killed.
    m_child->setArguments({QStringLiteral("--what=sleep:idle"), QStringLiteral("--who=TarvoTV"),
                           QStringLiteral("--why=Recording"), QStringLiteral("--mode=block"), QStringLiteral("sleep"),
                           QStringLiteral("infinity")});
    m_child->setStandardOutputFile(QProcess::nullDevice());
    m_child->setStandardErrorFile(QProcess::nullDevice());
    m_child->start();
    // Blocks the calling thread for up to 2 s. A failed start leaves holding() false, so a later
    // `true` tries again.
    if (!m_child->waitForStarted(2'000)) {
        pcLog(QStringLiteral("keep-awake lock could not start"));
        m_child.reset();
    }
}

bool PcInhibitKeepAwake::holding() const { return m_child && m_child->state() != QProcess::NotRunning; }

std::unique_ptr<PcKeepAwake> pcSystemKeepAwake() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("systemd-inhibit"));
    if (program.isEmpty()) return std::make_unique<PcNoKeepAwake>();
    return std::make_unique<PcInhibitKeepAwake>(program);
}

} // namespace tarvo::recordings
