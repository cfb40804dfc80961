/*
 * Waits for the home's first belts and turns that wait into the ready flag the scaffold reads. The
 * warm-up cell starts four loads at once and ends when the last has settled, whether or not one
 * failed. HomeReadiness follows that cell: it marks the home as loading, starts a time limit, and
 * sets the flag to true at whichever comes first, the end of the warm-up or the limit. Nothing is
 * followed until start() is called.
 */
#include "state/home/HomeReady.h"

#include "core/utils/Clock.h"
#include "state/app/ContentCells.h"
#include "state/home/HeroFilms.h"
#include "state/home/HomePools.h"
#include "state/shell/ShellCells.h"

#include <exception>

namespace tarvo::state {

namespace {
// Awaits one belt and keeps its failure for later, so every belt is awaited before one throws.
struct BeltOutcome {
    std::exception_ptr failure;
};
// Takes the task by value, so the coroutine frame owns it until it has finished.
QCoro::Task<BeltOutcome> settled(QCoro::Task<> waiting) {
    BeltOutcome outcome;
    try {
        co_await std::move(waiting);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

template <typename P>
QCoro::Task<> loaded(std::shared_ptr<Ref> ref, const P& provider) {
    auto loading = awaitData(std::move(ref), provider);
    (void)co_await std::move(loading);
}
} // namespace

QCoro::Task<bool> buildHomeSeriesBeltLoaded(std::shared_ptr<Ref> ref) {
    auto loading = loaded(ref, recentSeriesProvider);
    co_await std::move(loading);
    co_return true;
}

QCoro::Task<bool> buildHomeWarmup(std::shared_ptr<Ref> ref) {
    auto finding = awaitData(ref, contentRepoForActivePlaylistProvider);
    const std::shared_ptr<ContentRepository> repository = co_await std::move(finding);
    if (!repository) co_return true;
    // Started together: each task runs up to its first wait before the next one starts.
    auto films = settled(loaded(ref, heroNewestFilmsProvider));
    auto series = settled(loaded(ref, homeSeriesBeltLoadedProvider));
    auto hero = settled(loaded(ref, heroMoviesProvider));
    auto resumes = settled(loaded(ref, heroResumeEntriesProvider));
    BeltOutcome outcomes[4];
    // The order of these awaits costs no time, since all four loads already run; it only decides
    // whose failure is rethrown first.
    outcomes[0] = co_await std::move(films);
    outcomes[1] = co_await std::move(series);
    outcomes[2] = co_await std::move(hero);
    outcomes[3] = co_await std::move(resumes);
    for (const auto& outcome : outcomes)
        if (outcome.failure) std::rethrow_exception(outcome.failure);
    co_return true;
}

HomeReadiness::HomeReadiness(Container& container, QObject* parent) : QObject(parent), m_container(container) {}

HomeReadiness::~HomeReadiness() { cancelLimit(); }

void HomeReadiness::start() {
    // A second call returns here, so the cell is never connected twice.
    if (m_warmup) return;
    auto& cell = m_container.cell(homeWarmupProvider);
    m_warmup = &cell;
    // After the change has settled, so the rebuild it calls for runs on this read.
    connect(&cell, &CellBase::changed, this, &HomeReadiness::follow, Qt::QueuedConnection);
    // The signal reports later changes only, so the present state is taken up here.
    follow();
}

void HomeReadiness::follow() {
    if (!m_warmup) return;
    const AsyncValue<bool>& warmup = m_container.cell(homeWarmupProvider).get();
    if (warmup.isLoading()) {
        // One limit covers one wait. After the timer fires m_waiting stays true, so a warm-up
        // still loading neither restarts the timer nor takes the ready flag back.
        if (m_waiting) return;
        m_waiting = true;
        // The earlier value travels with the loading state, so a reload after a finished warm-up
        // still carries true.
        const auto* previous = m_container.read(homeReadyProvider).value();
        m_container.set(homeReadyProvider,
                        AsyncValue<bool>::loading(previous ? std::optional<bool>(*previous) : std::optional<bool>()));
        QPointer<HomeReadiness> self(this);
        m_limitTimer = Clock::instance().callLater(kHomeReadyLimitMs, this, [self] {
            if (!self) return;
            self->m_limitTimer = 0;
            self->m_container.set(homeReadyProvider, AsyncValue<bool>::ofData(true));
        });
        return;
    }
    // Data and error both arrive here. Clearing m_waiting lets the next reload begin a new wait
    // with its own limit.
    cancelLimit();
    m_waiting = false;
    m_container.set(homeReadyProvider, AsyncValue<bool>::ofData(true));
}

void HomeReadiness::cancelLimit() {
    if (m_limitTimer) Clock::instance().cancel(m_limitTimer);
    m_limitTimer = 0;
}

} // namespace tarvo::state

namespace tarvo::state {

const FutureProvider<bool> homeSeriesBeltLoadedProvider{"homeSeriesBeltLoadedProvider", buildHomeSeriesBeltLoaded};

const FutureProvider<bool> homeWarmupProvider{"homeWarmupProvider", buildHomeWarmup};

} // namespace tarvo::state
