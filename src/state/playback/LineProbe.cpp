#include "state/playback/LineProbe.h"

#include "core/AsyncWait.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"

namespace tarvo::state {

struct LineProbe::Shared {
    OneShot settled; // the answer came, or the limit passed
    bool answered{false};
    bool timedOut{false};
    std::optional<LineProbeAnswer> result;
    std::optional<qint64> freeAtMs;
    Clock::TimerId limit{0};
};

namespace {

QCoro::Task<> runLineProbe(std::shared_ptr<LineProbe::Shared> shared,
                           std::function<QCoro::Task<std::optional<LineProbeAnswer>>()> probe) {
    std::optional<LineProbeAnswer> result;
    try {
        QCoro::Task<std::optional<LineProbeAnswer>> asking = probe();
        result = co_await std::move(asking);
    } catch (...) {
        log::caught(u"line probe");
    }
    // A late answer is dropped: the caller already went ahead on the time-out.
    if (shared->timedOut) co_return;
    shared->answered = true;
    shared->result = result;
    if (result && !result->busy) shared->freeAtMs = Clock::instance().nowMs();
    Clock::instance().cancel(shared->limit);
    shared->settled.set();
}

} // namespace

LineProbe::LineProbe(std::function<QCoro::Task<std::optional<LineProbeAnswer>>()> probe)
    : m_shared(std::make_shared<Shared>()) {
    std::weak_ptr<Shared> weak = m_shared;
    m_shared->limit = Clock::instance().callLater(kLimitMs, nullptr, [weak] {
        const auto shared = weak.lock();
        if (!shared || shared->answered) return;
        shared->timedOut = true;
        shared->settled.set();
    });
    // The frame keeps the shared state until the probe ends, however long the service takes.
    runDetached(runLineProbe(m_shared, std::move(probe)), QStringLiteral("line probe"));
}

// The limit's timer holds the state weakly and the probe's frame strongly: neither outlives its use.
LineProbe::~LineProbe() = default;

QCoro::Task<std::optional<LineProbeAnswer>> LineProbe::answer() {
    const std::shared_ptr<Shared> shared = m_shared;
    co_await shared->settled;
    std::optional<LineProbeAnswer> out;
    if (shared->answered) out = shared->result;
    co_return out;
}

std::optional<qint64> LineProbe::answeredFreeAtMs() const { return m_shared->freeAtMs; }

} // namespace tarvo::state
