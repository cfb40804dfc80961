#pragma once

// Who on this device may use the provider line: a user asks the arbiter for a lease and gives it
// back when done. The account subsystem installs the arbiter that ranks its users; until it does,
// every request is granted.

#include "state/cells/Cell.h"
#include "state/playback/OpenPlayer.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace tarvo::state {

// A granted use of the line; released once (later calls do nothing).
class LineLease {
public:
    explicit LineLease(std::function<void()> giveBack = {}) : m_giveBack(std::move(giveBack)) {}
    LineLease(const LineLease&) = delete;
    LineLease& operator=(const LineLease&) = delete;
    void release() {
        if (m_released) return;
        m_released = true;
        if (m_giveBack) m_giveBack();
    }
    [[nodiscard]] bool released() const { return m_released; }

private:
    std::function<void()> m_giveBack;
    bool m_released{false};
};

class LineArbiter {
public:
    virtual ~LineArbiter() = default;
    // A lease for `user`, or none when the arbiter enforces and the holder outranks `user`.
    virtual std::unique_ptr<LineLease> acquire(LineUser user, QString label) {
        (void)user;
        (void)label;
        return std::make_unique<LineLease>();
    }
};

[[nodiscard]] inline LineArbiter* grantingLineArbiter() {
    static LineArbiter arbiter;
    return &arbiter;
}

extern const Provider<LineArbiter*> lineArbiterProvider;

} // namespace tarvo::state
