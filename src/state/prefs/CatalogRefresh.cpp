/*
 * Keeps the user's refresh choice, turns it into a list lifetime, and spaces out the ticks that
 * make screens fetch again. Revalidation signals arrive from a cell and from the process-wide
 * counter, and both lead to one handler that arms a single timer. When the timer fires, it notes
 * the time and bumps the tick cell. The bridge lives as long as its provider's value: disposing
 * that deletes the bridge.
 */
#include "state/prefs/CatalogRefresh.h"

#include "core/utils/Clock.h"
#include "data/repositories/ContentRepository.h"

#include <algorithm>

namespace tarvo::state {

qint64 listLifetimeSeconds(CatalogRefresh choice) {
    switch (choice) {
    case CatalogRefresh::Auto: return 21'600;
    case CatalogRefresh::Daily: return 86'400;
    case CatalogRefresh::Every2Days: return 172'800;
    case CatalogRefresh::Weekly: return 604'800;
    }
    // Reached only by a value outside the enum, which gets the same day as Daily.
    return 86'400;
}

namespace {
const QString kRefreshKey = QStringLiteral("catalog_refresh_interval");
}

CatalogRefreshNotifier::CatalogRefreshNotifier(Preferences& prefs) : m_prefs(prefs) {
    const auto v = m_prefs.value(kRefreshKey);
    if (!v || !v->isDouble()) return;
    const double d = v->toDouble();
    // Only the exact numbers 0 to 3 are taken; a stored 1.5 or 7 leaves the default, Daily.
    for (int i = 0; i <= 3; ++i)
        if (d == i) m_state = static_cast<CatalogRefresh>(i);
}

void CatalogRefreshNotifier::set(CatalogRefresh choice) {
    if (choice == m_state) return;
    m_state = choice;
    Q_EMIT stateChanged();
    m_prefs.setValue(kRefreshKey, static_cast<int>(choice));
}

qint64 revalidationWait(std::optional<qint64> lastBumpMs, qint64 nowMs) {
    if (!lastBumpMs) return kRevalidationMinWaitMs;
    const qint64 since = nowMs - *lastBumpMs;
    if (since >= kRevalidationSpacingMs) return kRevalidationMinWaitMs;
    // With the last tick 15,000 ms ago the wait is 45,000; at 59,500 ms only 500 would remain, so
    // it is raised to 2,000.
    return std::max(kRevalidationSpacingMs - since, kRevalidationMinWaitMs);
}

RevalidationBridge::RevalidationBridge(Container& container) : m_container(container) {
    auto& source = m_container.cell(contentRevalidatedProvider);
    (void)source.get();
    connect(&source, &CellBase::changed, this, &RevalidationBridge::onRevalidated);
    connect(&ContentRepository::revalidated(), &ChangeCounter::changed, this, &RevalidationBridge::onRevalidated);
}

RevalidationBridge::~RevalidationBridge() {
    // The waiting callback captures `this`, so it is withdrawn together with the bridge.
    if (m_timer) Clock::instance().cancel(m_timer);
}

void RevalidationBridge::onRevalidated() {
    // Signals during the wait join the tick already due. The timer is not pushed back, so a steady
    // stream of signals cannot put the tick off for ever.
    if (m_timer) return;
    auto& clock = Clock::instance();
    m_timer = clock.callLater(revalidationWait(m_lastBumpMs, clock.monotonicMs()), this, [this] {
        // Cleared, and the time noted, before the bump: a signal raised by the bump itself can
        // then arm the next timer, which waits the full spacing.
        m_timer = 0;
        m_lastBumpMs = Clock::instance().monotonicMs();
        m_container.bump(catalogueRefreshTickProvider);
    });
}

int maxFreshCategories() {
    static const int limit = DeviceTier::isLowRam() ? 4 : 8;
    return limit;
}

const QRegularExpression& freshNamePattern() {
    // Whole words only: "Newest films" and "Recently added" match, "News" and "Transport" do not.
    static const QRegularExpression re(QStringLiteral("\\b(new(est)?|added|recent(ly)?|latest|sports?)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace tarvo::state

namespace tarvo::state {

const NotifierProvider<CatalogRefreshNotifier> catalogRefreshProvider{
    "catalogRefreshProvider",
    [](Ref& ref) { return std::make_unique<CatalogRefreshNotifier>(*ref.read(preferencesProvider)); }};

const StateProvider<int> catalogueRefreshTickProvider{"catalogueRefreshTickProvider", [](Ref&) { return 0; }};

const StateProvider<int> contentRevalidatedProvider{"contentRevalidatedProvider", [](Ref&) { return 0; }};

const Provider<bool> catalogueRevalidationBridgeProvider{"catalogueRevalidationBridgeProvider", [](Ref& ref) {
                                                             auto* bridge = new RevalidationBridge(ref.container());
                                                             ref.onDispose([bridge] { delete bridge; });
                                                             return true;
                                                         }};

} // namespace tarvo::state
