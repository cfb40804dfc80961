/*
 * Keeps a record of the playing title, with the current time, in a shared container cell for as
 * long as the scope lives. componentComplete() defers the first stamp, and from then on restamp()
 * renews it on a timer that re-arms itself. A record counts as this scope's own when its title
 * equals m_title, which decides both the renewal and the clearing in the destructor.
 */
#include "NowPlayingScope.h"

#include "core/utils/Clock.h"
#include "state/app/UiContext.h"
#include "state/cells/Cell.h"
#include "state/playback/PlayerServices.h"

namespace tarvo::ui {

NowPlayingScope::NowPlayingScope(QObject* parent) : NowPlayingScope(appContainer(), parent) {}

NowPlayingScope::NowPlayingScope(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {}

NowPlayingScope::~NowPlayingScope() {
    if (m_timer) Clock::instance().cancel(m_timer);
    if (m_container && m_started && cellHoldsOurs())
        m_container->set(state::nowWatchingProvider, std::optional<state::NowWatching>());
}

// Before the start only the title is stored, and the first stamp picks it up. Afterwards a change
// stamps at once without moving the timer: with a start at 0 s and a new title at 50 s, stamps
// fall at 0, 45, 50 and 90 s.
void NowPlayingScope::setTitle(const QString& title) {
    if (m_title == title) return;
    m_title = title;
    Q_EMIT titleChanged();
    if (m_started) stamp();
}

void NowPlayingScope::componentComplete() {
    // After the first frame, as the player shows.
    Clock::instance().callLater(0, this, [this] {
        m_started = true;
        stamp();
        m_timer = Clock::instance().callLater(kRestampMs, this, [this] { restamp(); });
    });
}

// Reads m_container unchecked, so callers test it for null first.
bool NowPlayingScope::cellHoldsOurs() const {
    const auto& record = m_container->read(state::nowWatchingProvider);
    return record && record->title == m_title;
}

// The timer is re-armed even when another title is in the cell, so renewal resumes if this scope's
// title is found there on a later tick.
void NowPlayingScope::restamp() {
    m_timer = Clock::instance().callLater(kRestampMs, this, [this] { restamp(); });
    if (m_container && cellHoldsOurs()) stamp();
}

void NowPlayingScope::stamp() {
    if (!m_container) return;
    m_container->set(state::nowWatchingProvider,
                     std::optional(state::NowWatching{m_title, Clock::instance().nowMs(), std::nullopt}));
}

} // namespace tarvo::ui
