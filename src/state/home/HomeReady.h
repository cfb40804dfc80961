#pragma once

// When the home may be shown: its first belts and the hero are loaded, or 90 s have passed. The
// readiness object writes the scaffold's `homeReadyProvider` from the warm-up cell below.

#include "state/cells/Cell.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <cstdint>

namespace tarvo::state {

inline constexpr qint64 kHomeReadyLimitMs = 90'000;

// Whether the home pools' newest-series belt has loaded.
QCoro::Task<bool> buildHomeSeriesBeltLoaded(std::shared_ptr<Ref> ref);
extern const FutureProvider<bool> homeSeriesBeltLoadedProvider;

// Awaits the active playlist's catalogue; with one, the newest films, the newest series, the hero
// films and continue watching together. True at once without a catalogue.
QCoro::Task<bool> buildHomeWarmup(std::shared_ptr<Ref> ref);
extern const FutureProvider<bool> homeWarmupProvider;

// Keeps the warm-up built and mirrors it into `homeReadyProvider`: loading while it runs, true
// once it ended or 90 s after it started, whichever comes first. A warm-up that fails ends the
// wait as well: the home then shows what it has rather than holding the scaffold back.
class HomeReadiness : public QObject {
    Q_OBJECT
public:
    explicit HomeReadiness(Container& container, QObject* parent = nullptr);
    ~HomeReadiness() override;
    void start();

private:
    void follow();
    void cancelLimit();

    Container& m_container;
    QPointer<CellBase> m_warmup;
    bool m_waiting{false};
    std::uint64_t m_limitTimer{0};
};

} // namespace tarvo::state
