#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarvo::test {

// A gate a fake server's handler thread waits at until the test opens it: the handler holds its
// answer for exactly as long as the test needs, with no polling. `waitOpen` gives up after
// `limit` (a test that failed before opening must not hang its server's shutdown).
class ThreadGate {
public:
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    [[nodiscard]] bool waitOpen(std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open{false};
};

// Opens the gate when it goes: declared after the server whose handlers wait at the gate, it goes
// first, so the server's shutdown never waits for a handler still held.
class GateOpener {
public:
    explicit GateOpener(ThreadGate& gate) : m_gate(gate) {}
    ~GateOpener() { m_gate.open(); }
    GateOpener(const GateOpener&) = delete;
    GateOpener& operator=(const GateOpener&) = delete;

private:
    ThreadGate& m_gate;
};

} // namespace tarvo::test
