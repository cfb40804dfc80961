/*
 * Runs the app shell: the current tab, the empty state or splash shown in its place, badges, key
 * focus, back and exit. mount() connects it to the state cells, the window, the navigator and the
 * exit question, and unmount() undoes this; m_mounted guards callbacks that arrive late. State
 * flows in through cell changes that call the refresh methods, and out through publishTab(),
 * publishLiveActive() and signals. Whether another page covers the shell is worked out from the
 * navigator in onNavigatorDepth() and steers both the published flags and the focus rules.
 */
#include "app/scaffold/MainScaffoldState.h"

#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "core/DesktopExit.h"
#include "core/DeviceFacts.h"
#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Log.h"
#include "core/utils/NextSignal.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/SignalCells.h"
#include "state/app/UiContext.h"
#include "state/cells/KeepAlive.h"
#include "state/home/LiveHero.h"
#include "state/notifications/NotificationBadge.h"
#include "state/playback/OpenPlayer.h"
#include "widgets/focus/FocusTree.h"
#include "widgets/navigation/RootNavigator.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QQuickWindow>

#include <cmath>

namespace tarvo::app {

namespace {

// Detached has no counterpart in Qt::ApplicationState; it comes from aboutToQuit instead. A value
// outside the four cases counts as Resumed.
AppLifecycle lifecycleOf(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive: return AppLifecycle::Resumed;
    case Qt::ApplicationInactive: return AppLifecycle::Inactive;
    case Qt::ApplicationHidden: return AppLifecycle::Hidden;
    case Qt::ApplicationSuspended: return AppLifecycle::Paused;
    }
    return AppLifecycle::Resumed;
}

bool isNavKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return: return true;
    default: return false;
    }
}

} // namespace

MainScaffoldState::MainScaffoldState(QQuickItem* parent) : MainScaffoldState(ui::appContainer(), parent) {}

MainScaffoldState::MainScaffoldState(state::Container* container, QQuickItem* parent)
    : QQuickItem(parent), m_container(container), m_polls(std::make_unique<ScaffoldPolls>(container, this)) {
    m_wideLayout = useWideLayout();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState s) { onLifecycle(lifecycleOf(s)); });
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] { onLifecycle(AppLifecycle::Detached); });
}

MainScaffoldState::~MainScaffoldState() { unmount(); }

// The array is indexed by the tab's number, so a new tab needs its label at the same place. The
// texts are published as the current activity and do not pass through the string table.
QString MainScaffoldState::activityLabel(int tab) {
    static const char* const labels[state::kShellTabCount] = {"Home",  "Live TV", "Movies", "Series",
                                                              "Radio", "Hub",     "Search"};
    if (tab < 0 || tab >= state::kShellTabCount) return {};
    return QString::fromLatin1(labels[tab]);
}

// 0 gives no badge, 9 gives 9, and 10 or more gives 9+.
QString MainScaffoldState::badgeText(int count) {
    if (count <= 0) return {};
    return count < 10 ? QString::number(count) : QStringLiteral("9+");
}

// Without a container the default seams serve, so callers need no test for one.
state::ShellSeams& MainScaffoldState::seams() {
    return m_container ? *m_container->read(state::shellSeamsProvider) : *state::defaultShellSeams();
}

void MainScaffoldState::setWideLayout(bool on) {
    if (m_wideLayout == on) return;
    m_wideLayout = on;
    Q_EMIT wideLayoutChanged();
}

// An item that was destroyed stays in the list as null, so the others keep their place, which is
// the tab number.
QList<QQuickItem*> MainScaffoldState::navItems() const {
    QList<QQuickItem*> out;
    for (const auto& item : m_navItems) out.push_back(item.data());
    return out;
}

void MainScaffoldState::setNavItems(const QList<QQuickItem*>& items) {
    m_navItems.assign(items.begin(), items.end());
    Q_EMIT navItemsChanged();
}

QVariantList MainScaffoldState::navItemList() const {
    QVariantList out;
    for (const auto& item : m_navItems) out.push_back(QVariant::fromValue(static_cast<QObject*>(item.data())));
    return out;
}

void MainScaffoldState::setNavItemList(const QVariantList& items) {
    QList<QQuickItem*> list;
    // A value that is no item becomes null rather than being left out, so the items after it keep
    // their tab numbers.
    for (const QVariant& v : items) list.push_back(qobject_cast<QQuickItem*>(v.value<QObject*>()));
    setNavItems(list);
}

void MainScaffoldState::setNavBar(QQuickItem* bar) {
    if (m_navBar == bar) return;
    m_navBar = bar;
    Q_EMIT navItemsChanged();
}

// ---- insertion and removal ----------------------------------------------------------------------

void MainScaffoldState::componentComplete() {
    QQuickItem::componentComplete();
    mount();
}

void MainScaffoldState::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    // Before mounting this keeps no window; mount() asks again with the window of that time.
    if (change == ItemSceneChange) attachToWindow(data.window);
    if (change == ItemParentHasChanged && m_mounted) findRoute();
}

void MainScaffoldState::mount() {
    if (m_mounted) return;
    m_mounted = true;
    watchCells();
    attachToWindow(window());
    QPointer<MainScaffoldState> self(this);
    // setConfirm() gives back a function that removes the question; unmount() calls it. With the
    // scaffold gone the answer is yes, so closing is not held up.
    m_clearConfirm = DesktopExit::setConfirm([self]() -> QCoro::Task<bool> {
        if (!self) co_return true;
        auto answer = self->confirmPcExit();
        co_return co_await answer;
    });
    publishTab();
    armSplashTimer();
    // After the first frame: a recorder self-test left from the last run.
    Clock::instance().callLater(0, this, [this] {
        if (m_mounted) seams().evaluatePendingStandbyTest();
    });
    m_polls->start();
}

void MainScaffoldState::unmount() {
    if (!m_mounted) return;
    // Cleared first: queued calls and timers then do nothing, and attachToWindow(nullptr) lets go
    // of the window without looking for a route again.
    m_mounted = false;
    attachToWindow(nullptr);
    if (m_clearConfirm) m_clearConfirm();
    m_clearConfirm = {};
    cancelSplashTimer();
    m_polls->stop();
    for (const auto& c : m_cellConnections) disconnect(c);
    m_cellConnections.clear();
    disconnect(m_depthConnection);
    releaseBackGuard();
}

void MainScaffoldState::watchCells() {
    if (!m_container) return;
    auto& c = *m_container;
    // Keeps each connection so that unmount() can cut it. A slot runs on changes alone, so the
    // present values are read at the end of this method.
    auto on = [this](state::CellBase& cell, auto slot) {
        m_cellConnections.push_back(connect(&cell, &state::CellBase::changed, this, slot));
    };
    // The catalogue warm-up runs once for each catalogue source shown under the scaffold.
    m_cellConnections.push_back(state::keepBuilt(c.cell(state::contentPrefetchProvider), this));
    on(c.cell(state::playlistsProvider), [this] { refreshShown(); });
    on(c.cell(state::demoModeProvider), [this] { refreshShown(); });
    on(c.cell(state::homeReadyProvider), [this] { onHomeReady(); });
    on(c.cell(state::requestShellTabProvider), [this] { onRequestTab(); });
    // Queued, so focus moves after the change that asked for it has been dealt with; the scaffold
    // may be unmounted by then, hence the test inside.
    on(c.cell(state::requestNavFocusProvider), [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_mounted) focusNavTab();
            },
            Qt::QueuedConnection);
    });
    on(c.cell(state::homeExitTopPulseProvider), [this] {
        if (m_mounted) focusNavTab();
    });
    on(c.cell(state::exitQuestionRequestProvider), [this] {
        if (m_mounted) askExit();
    });
    on(c.cell(state::yieldedLineToOtherDevicePulseProvider), [this] {
        if (m_mounted && m_currentTab == int(state::ShellTab::Live)) selectTab(int(state::ShellTab::Home));
    });
    on(c.cell(state::friendsListProvider), [this] { refreshFriendRequests(); });
    // The player's guard frees its route only after the player's page has gone; the Live tab is
    // active again from then on.
    m_cellConnections.push_back(
        connect(&c.read(state::playerGuardProvider), &state::PlayerGuard::stateChanged, this, [this] {
            if (m_mounted) publishLiveActive();
        }));
    on(c.cell(state::notificationBadgeCountProvider), [this] {
        // Read after the change has settled: the count is rebuilt from its inputs on that read.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_mounted) refreshNotificationCount();
            },
            Qt::QueuedConnection);
    });
    // Read once so each cell is built and tells us about its next change.
    c.read(state::requestNavFocusProvider);
    c.read(state::homeExitTopPulseProvider);
    c.read(state::exitQuestionRequestProvider);
    c.read(state::yieldedLineToOtherDevicePulseProvider);
    // The present state is the starting point, so onHomeReady() restarts the splash time only on a
    // later return to loading.
    m_homeWasLoading = c.read(state::homeReadyProvider).isLoading();
    if (c.read(state::homeReadyProvider).hasData()) m_homeReadySeen = true;
    refreshShown();
    refreshFriendRequests();
    refreshNotificationCount();
    // Picks up a tab request made before the scaffold was mounted.
    onRequestTab();
}

// ---- what is shown ------------------------------------------------------------------------------

void MainScaffoldState::refreshShown() {
    if (!m_container) return;
    const auto& playlists = m_container->read(state::playlistsProvider);
    const bool demo = m_container->read(state::demoModeProvider);
    const auto* list = playlists.value();
    // A list without a value counts as empty, and demo mode overrules both.
    const bool empty = (!list || list->empty()) && !demo;
    const auto& home = m_container->read(state::homeReadyProvider);
    // The empty state goes before the splash. With a playlist and home still loading, the splash
    // shows until the time runs out, data is seen or loading ends.
    const bool splash = !empty && home.isLoading() && !m_splashTimedOut && !m_homeReadySeen;
    if (empty == m_showEmptyState && splash == m_showSplash) return;
    m_showEmptyState = empty;
    m_showSplash = splash;
    Q_EMIT shownChanged();
}

void MainScaffoldState::onHomeReady() {
    if (!m_container) return;
    const auto& next = m_container->read(state::homeReadyProvider);
    const bool loading = next.isLoading();
    // A return to loading starts the 90 s over; a value once seen keeps the splash away for good.
    if (loading && m_homeWasLoading != true) armSplashTimer();
    if (next.hasData()) m_homeReadySeen = true;
    m_homeWasLoading = loading;
    refreshShown();
}

// Also restarts a running wait: the old timer is cancelled before a new one starts, so at most one
// is pending.
void MainScaffoldState::armSplashTimer() {
    m_splashTimedOut = false;
    cancelSplashTimer();
    m_splashTimer = Clock::instance().callLater(kSplashTimeoutMs, this, [this] {
        // The timer has fired, so its number is dropped and cancelSplashTimer() will not cancel it
        // again.
        m_splashTimer = 0;
        if (!m_mounted) return;
        m_splashTimedOut = true;
        refreshShown();
    });
    refreshShown();
}

void MainScaffoldState::cancelSplashTimer() {
    if (m_splashTimer) Clock::instance().cancel(m_splashTimer);
    m_splashTimer = 0;
}

void MainScaffoldState::enterDemoMode() {
    if (m_container) m_container->set(state::demoModeProvider, true);
}

void MainScaffoldState::refreshFriendRequests() {
    if (!m_container) return;
    const auto& friends = m_container->read(state::friendsListProvider);
    const int n = friends.value() ? int(friends.value()->incoming.size()) : 0;
    if (n == m_friendRequestCount) return;
    m_friendRequestCount = n;
    Q_EMIT friendRequestCountChanged();
}

void MainScaffoldState::refreshNotificationCount() {
    if (!m_container) return;
    const int n = m_container->read(state::notificationBadgeCountProvider);
    if (n == m_notificationCount) return;
    m_notificationCount = n;
    Q_EMIT notificationCountChanged();
}

// Shows the full number, unlike badgeText(): 12 stays 12 here and becomes 9+ there.
QString MainScaffoldState::notificationBadge() const {
    return m_notificationCount > 0 ? QString::number(m_notificationCount) : QString();
}

// ---- tabs ---------------------------------------------------------------------------------------

void MainScaffoldState::selectTab(int index) {
    if (index < 0 || index >= state::kShellTabCount) return;
    // Moving to a tab other than Home empties the hero's preview slot; a slot already empty is not
    // written again.
    if (m_container && index != int(state::ShellTab::Home) && m_container->read(state::heroPreviewSlotProvider))
        m_container->set(state::heroPreviewSlotProvider, std::optional<QString>{});
    // Selecting the current tab again is not skipped: it signals and publishes once more.
    m_currentTab = index;
    Q_EMIT currentTabChanged();
    publishTab();
}

// Writes the tab's cells afresh from m_currentTab. It runs again when the shell is uncovered,
// which also puts the tab's label back after openSettings() replaced it.
void MainScaffoldState::publishTab() {
    if (!m_container) return;
    publishLiveActive();
    m_container->set(state::moviesTabActiveProvider, m_currentTab == int(state::ShellTab::Movies));
    m_container->set(state::seriesTabActiveProvider, m_currentTab == int(state::ShellTab::Series));
    m_container->set(state::currentActivityProvider, std::optional<QString>(activityLabel(m_currentTab)));
}

// Sets Home's flag as well as Live's. Each needs its tab selected, the app resumed or inactive, no
// open player and no page over the shell; with the Live tab chosen and a player open, both are
// false. It must run again whenever one of these inputs changes.
void MainScaffoldState::publishLiveActive() {
    if (!m_container) return;
    const bool live = m_appActive && m_currentTab == int(state::ShellTab::Live) && !seams().playerOpen() &&
                      !pageCoversShell();
    m_container->set(state::liveTabActiveProvider, live);
    const bool home = m_appActive && m_currentTab == int(state::ShellTab::Home) && !seams().playerOpen() &&
                      !pageCoversShell();
    m_container->set(state::homeTabActiveProvider, home);
}

void MainScaffoldState::onRequestTab() {
    if (!m_container) return;
    const auto request = m_container->read(state::requestShellTabProvider);
    if (!request) return;
    // Emptied before use, so a later request for the same tab is a change again. Should this write
    // lead back here, it ends at the test above.
    m_container->set(state::requestShellTabProvider, std::optional<int>{});
    const int index = *request;
    // The switch waits for the event loop, so it does not run inside the cell's change; a number
    // out of range is then dropped by selectTab().
    QMetaObject::invokeMethod(
        this,
        [this, index] {
            if (m_mounted) selectTab(index);
        },
        Qt::QueuedConnection);
}

void MainScaffoldState::openFavourites() { Q_EMIT pageRequested(QStringLiteral("favourites")); }

void MainScaffoldState::openNotifications() { Q_EMIT pageRequested(QStringLiteral("notifications")); }

void MainScaffoldState::openWatchlist() { Q_EMIT pageRequested(QStringLiteral("watchlist")); }

void MainScaffoldState::openSettings() {
    if (m_container)
        m_container->set(state::currentActivityProvider, std::optional<QString>(QStringLiteral("Settings")));
    Q_EMIT pageRequested(QStringLiteral("settings"));
}

// ---- lifecycle ----------------------------------------------------------------------------------

void MainScaffoldState::onLifecycle(AppLifecycle state) {
    if (!m_mounted) return;
    // Inactive counts as active, so a window that merely lost focus keeps its Live or Home flag;
    // hidden, paused and detached clear it.
    m_appActive = state == AppLifecycle::Resumed || state == AppLifecycle::Inactive;
    publishLiveActive();
    if (state == AppLifecycle::Detached) seams().lockAdult();
    m_polls->onLifecycle(state);
}

// ---- route awareness ----------------------------------------------------------------------------

void MainScaffoldState::attachToWindow(QQuickWindow* w) {
    if (m_window == w && (w || !m_window)) {
        if (m_mounted) findRoute();
        return;
    }
    if (m_window) m_window->removeEventFilter(this);
    m_window = m_mounted ? w : nullptr;
    if (m_window) m_window->installEventFilter(this);
    if (m_mounted) findRoute();
}

// Takes the nearest NavRoute above this item; there may be none, when the shell is the navigator's
// own first page.
void MainScaffoldState::findRoute() {
    ui::NavRoute* route = nullptr;
    for (QQuickItem* it = parentItem(); it; it = it->parentItem()) {
        if (auto* r = qobject_cast<ui::NavRoute*>(it)) {
            route = r;
            break;
        }
    }
    ui::RootNavigator* nav = ui::RootNavigator::of(this);
    // Nothing moved, yet the depth is checked again, since the guard may now find the route's
    // page.
    if (nav == m_navigator && route == m_route) {
        onNavigatorDepth();
        return;
    }
    // Done before m_navigator is replaced: the guard must be taken off the navigator that holds
    // it.
    disconnect(m_depthConnection);
    releaseBackGuard();
    m_navigator = nav;
    m_route = route;
    if (m_navigator)
        m_depthConnection = connect(m_navigator, &ui::RootNavigator::depthChanged, this,
                                    &MainScaffoldState::onNavigatorDepth);
    Q_EMIT navigatorChanged();
    onNavigatorDepth();
}

void MainScaffoldState::installBackGuard() {
    // The route learns its page only once the page is built: install the guard when it is known.
    QQuickItem* page = m_route ? m_route->page() : nullptr;
    if (!m_navigator || !page || m_guardPage == page) return;
    releaseBackGuard();
    m_guardPage = page;
    // The shell itself is never popped: back on it runs the back path instead.
    QPointer<MainScaffoldState> self(this);
    m_navigator->setPopGuard(page, [self] {
        if (self) self->back();
        return false;
    });
}

void MainScaffoldState::releaseBackGuard() {
    if (m_navigator && m_guardPage) m_navigator->setPopGuard(m_guardPage, {});
    m_guardPage = nullptr;
}

void MainScaffoldState::onNavigatorDepth() {
    installBackGuard();
    // While the scaffold's own route is still being pushed there is no current route yet.
    const ui::NavRoute* top = m_navigator ? m_navigator->currentRoute() : nullptr;
    // In doubt the shell counts as on top: without a current route, or a route of its own, it is
    // not covered.
    const bool onTop = !top || !m_route || top == m_route;
    if (onTop == !m_covered) return;
    // Set before publishing, because publishLiveActive() reads it through pageCoversShell().
    setCovered(!onTop);
    if (onTop) {
        // A closed page may have left a full-screen player's mark behind.
        seams().forceClearFullscreenPlayer();
        publishTab();
    } else {
        publishLiveActive();
    }
}

void MainScaffoldState::setCovered(bool on) {
    if (m_covered == on) return;
    m_covered = on;
    Q_EMIT coveredChanged();
}

bool MainScaffoldState::pageCoversShell() const { return m_covered && m_route; }

// ---- navigation focus ---------------------------------------------------------------------------

bool MainScaffoldState::focusNavTab() {
    // Never from under a page pushed over the shell: a late request (a tab's own, a pulse) would
    // take the keys away from the player or dialog on top.
    if (pageCoversShell() || focusOnAnotherPage()) return false;
    // The current tab's item comes first and Home's second; missing or hidden items are left out.
    QList<QQuickItem*> candidates;
    auto add = [&](int i) {
        if (i >= 0 && i < int(m_navItems.size()) && m_navItems[std::size_t(i)]) {
            QQuickItem* item = m_navItems[std::size_t(i)];
            if (item->isVisible()) candidates.push_back(item);
        }
    };
    // A tab after Hub adds no item of its own, so focus goes to Home.
    if (m_currentTab <= int(state::ShellTab::Hub)) add(m_currentTab);
    add(int(state::ShellTab::Home));
    return ui::focus::moveFocusFirst(candidates);
}

bool MainScaffoldState::elementHoldsFocus() const {
    QQuickItem* f = m_window ? m_window->activeFocusItem() : nullptr;
    if (!f || !f->isVisible()) return false;
    // Focus resting on a scope (a route, the navigator, a rescue area) or the window's root is
    // focus that no control holds.
    if (f == m_window->contentItem() || ui::focus::isFocusScope(f)) return false;
    return true;
}

bool MainScaffoldState::focusOnAnotherPage() const {
    // The shell may be the navigator's first page rather than a route of its own; then only the
    // focus tells that a page pushed over it (the player, a dialog) holds the keys. Focus resting
    // on a scope above the shell (the navigator) is still the shell's to bring back.
    QQuickItem* f = m_window ? m_window->activeFocusItem() : nullptr;
    QQuickItem* shell = parentItem();
    if (!f || !shell || f == shell) return false;
    // Focus inside the shell, or on something that contains it, is the shell's; in a separate
    // branch, such as a sibling page, it belongs to another.
    return !shell->isAncestorOf(f) && !f->isAncestorOf(shell);
}

bool MainScaffoldState::insideNavBar(const QQuickItem* item) const {
    return item && m_navBar && (item == m_navBar || m_navBar->isAncestorOf(item));
}

// Notes the time of each press, used or not, then helps when no control has focus. True means
// focus was moved and the key is spent.
bool MainScaffoldState::handleAnyKey(int key, bool pressOrRepeat) {
    if (!pressOrRepeat) return false;
    if (m_container)
        m_container->set(state::lastInteractionAtProvider, QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()));
    if (elementHoldsFocus()) return false;
    if (!isNavKey(key) || !m_mounted || pageCoversShell()) return false;
    // Only brings focus back; the key itself moves nothing.
    return focusNavTab();
}

bool MainScaffoldState::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The filter sees the press before the focus item does; swallowing it keeps the key that
        // restored focus from also acting on the item it landed on.
        if (handleAnyKey(key->key(), true)) return true;
    }
    return QQuickItem::eventFilter(watched, event);
}

// Decides Up for the content, in order: a held key, a quick second press, a step to the item
// above, and last the navigation bar. True means the key was used. On the Live tab it does
// nothing.
bool MainScaffoldState::handleContentUp(bool autoRepeat) {
    if (!m_mounted || m_currentTab == int(state::ShellTab::Live)) return false;
    QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
    // Up on the bar itself is the bar's business.
    if (insideNavBar(focused)) return false;
    QQuickItem* scroller = focused ? ui::focus::verticalScrollerAround(focused) : nullptr;
    bool scrolled = false;
    if (scroller) {
        // Measured from originY, which need not be 0: contentY 60 with originY -40 is 100 scrolled
        // down.
        const double offset = scroller->property("contentY").toDouble() - scroller->property("originY").toDouble();
        scrolled = std::isfinite(offset) && offset > 0;
    }
    const qint64 now = Clock::instance().monotonicMs();
    // A held key jumps to the tabs from a scrolled list. At the top it is not used here, so
    // holding Up does not run on into the bar.
    if (autoRepeat) {
        if (scrolled && focusNavTab()) {
            snapToTop(scroller);
            return true;
        }
        return false;
    }
    // Presses at 1000 and 1200 ms are a pair if kDoublePressMs is above 200. Repeats return
    // earlier and do not count as presses.
    const bool doublePress = m_lastUpPressMs && now - *m_lastUpPressMs < kDoublePressMs;
    m_lastUpPressMs = now;
    if (doublePress) {
        // Forgotten, so a third quick press starts a new pair. When the list is not scrolled, the
        // pair has no jump to make and goes on like a single press.
        m_lastUpPressMs.reset();
        if (scrolled) {
            if (!focusNavTab()) return false;
            snapToTop(scroller);
            return true;
        }
    }
    if (m_window && ui::focus::moveFocusDirectionally(m_window, ui::FocusDirection::Up)) {
        QQuickItem* next = m_window->activeFocusItem();
        // The current tab's item, not whichever navigation item lay above, takes focus.
        if (!next || insideNavBar(next)) {
            focusNavTab();
            snapToTop(scroller);
        }
        return true;
    }
    if (focusNavTab()) {
        snapToTop(scroller);
        return true;
    }
    return false;
}

// Acts on a TV, on Movies or Series, with focus in the bar; otherwise Down is not used here.
bool MainScaffoldState::handleNavDown() {
    if (!DeviceTier::isTv() || !m_container) return false;
    if (m_currentTab != int(state::ShellTab::Movies) && m_currentTab != int(state::ShellTab::Series)) return false;
    QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (!insideNavBar(focused)) return false;
    m_container->bump(state::navDownToContentPulseProvider);
    return true;
}

void MainScaffoldState::snapToTop(QQuickItem* scroller) {
    if (!scroller) return;
    const double origin = scroller->property("originY").toDouble();
    const double y = scroller->property("contentY").toDouble();
    if (std::isfinite(y) && y - origin <= 0) return;
    // Parented to the scroller, so it goes with it, and deleted when it stops. No start value is
    // set: from contentY 300 with origin -40 it runs from 300 to -40.
    auto* animation = new QPropertyAnimation(scroller, "contentY", scroller);
    animation->setDuration(kSnapToTopMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(origin);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// ---- back and exit ------------------------------------------------------------------------------

void MainScaffoldState::back() {
    if (!m_mounted) return;
    // The Live tab may use back for itself first. Otherwise back from another tab goes Home, and
    // on Home it asks to exit: from Movies the first press goes Home, the second asks.
    if (m_currentTab == int(state::ShellTab::Live) && m_container) {
        const auto interceptor = m_container->read(state::liveBackInterceptorProvider);
        if (interceptor && interceptor()) return;
    }
    if (m_currentTab != int(state::ShellTab::Home)) {
        selectTab(int(state::ShellTab::Home));
        return;
    }
    askExit();
}

QCoro::Task<> MainScaffoldState::askExit() {
    QPointer<MainScaffoldState> self(this);
    auto asking = askDialog({}, {});
    const bool close = co_await asking;
    // The scaffold may be gone by the time the answer arrives.
    if (!self || !close) co_return;
    self->seams().lockAdult();
    self->seams().exitApp();
}

QCoro::Task<bool> MainScaffoldState::confirmPcExit() {
    const int n = seams().runningRecordings();
    // No running recording means nothing to warn of, and an unmounted scaffold does not ask: both
    // let the exit go on.
    if (n <= 0 || !m_mounted) co_return true;
    const auto& strings = i18n::LocaleController::instance();
    const QString message = n == 1 ? strings.tr(QStringLiteral("close_stops_recording_one"))
                                   : i18n::fillPlaceholder(strings.tr(QStringLiteral("close_stops_recordings")), u"{n}",
                                                           QString::number(n));
    auto asking = askDialog(strings.tr(QStringLiteral("recording_in_progress_title")), message);
    co_return co_await asking;
}

QCoro::Task<bool> MainScaffoldState::askDialog(QString title, QString message) {
    QPointer<MainScaffoldState> self(this);
    // The number ties an answer to its question: with 4 and 5 both open, an answer to 5 wakes both
    // waits, and 4 goes back to waiting.
    const int id = m_nextDialogId++;
    // The wait starts after this signal returns, so the answer has to come later than its
    // handlers.
    Q_EMIT dialogRequested(id, title, message);
    while (self) {
        auto answer = nextSignal(self.data(), &MainScaffoldState::dialogAnswered);
        const auto got = co_await answer;
        // A wait that ends without an answer counts as no.
        if (!got) break;
        const auto [answeredId, result] = *got;
        if (answeredId == id) co_return result;
    }
    co_return false;
}

void MainScaffoldState::answerDialog(int id, bool result) { Q_EMIT dialogAnswered(id, result); }

// ---- content keys -------------------------------------------------------------------------------

ScaffoldContentKeys::ScaffoldContentKeys(QQuickItem* parent) : QQuickItem(parent) {}

void ScaffoldContentKeys::setScaffold(MainScaffoldState* s) {
    if (m_scaffold == s) return;
    m_scaffold = s;
    Q_EMIT scaffoldChanged();
}

void ScaffoldContentKeys::keyPressEvent(QKeyEvent* event) {
    // Keys with a modifier are not taken. Up is passed on with its repeats, Down on the first
    // press alone.
    if (m_scaffold && event->modifiers() == Qt::NoModifier) {
        const bool used = (event->key() == Qt::Key_Up && m_scaffold->handleContentUp(event->isAutoRepeat())) ||
                          (event->key() == Qt::Key_Down && !event->isAutoRepeat() && m_scaffold->handleNavDown());
        if (used) {
            event->accept();
            return;
        }
    }
    // Ignored, so Qt offers the key to the parent item.
    event->ignore();
}

} // namespace tarvo::app
