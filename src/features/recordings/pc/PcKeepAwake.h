#pragma once

// Keeping the PC from sleeping while anything records. The recorder only says on or off; how
// the system is asked is behind this interface. On Linux the request is a `systemd-inhibit`
// child that holds a sleep and idle lock for as long as it lives; without systemd-inhibit on
// the path nothing is asked (a no-op), which is no worse than a desktop without the lock.

#include <QString>

#include <functional>
#include <memory>

class QProcess;

namespace tarvo::recordings {

class PcKeepAwake {
public:
    virtual ~PcKeepAwake() = default;
    // Idempotent: a second `true` keeps the one lock, a second `false` does nothing.
    virtual void setKeepAwake(bool on) = 0;
};

class PcNoKeepAwake final : public PcKeepAwake {
public:
    void setKeepAwake(bool) override {}
};

// Runs `program` (systemd-inhibit) with its lock arguments while on; ends it when off and when
// destroyed.
class PcInhibitKeepAwake final : public PcKeepAwake {
public:
    explicit PcInhibitKeepAwake(QString program);
    ~PcInhibitKeepAwake() override;
    PcInhibitKeepAwake(const PcInhibitKeepAwake&) = delete;
    PcInhibitKeepAwake& operator=(const PcInhibitKeepAwake&) = delete;

    void setKeepAwake(bool on) override;
    // True while the lock's child runs.
    [[nodiscard]] bool holding() const;

private:
    QString m_program;
    std::unique_ptr<QProcess> m_child;
};

// systemd-inhibit when it is on the path, else the no-op.
[[nodiscard]] std::unique_ptr<PcKeepAwake> pcSystemKeepAwake();

} // namespace tarvo::recordings
