#pragma once

// The main scaffold's behaviour: which of the seven tabs is shown and who else must know, what
// the scaffold shows instead of the tabs (the add-playlist screen, the Home splash), where focus
// goes when it is lost or when Up leaves the content, the back path Live → Home → exit dialog,
// the close confirmation while recordings run, and the lifecycle with its polls. MainScaffold.qml
// creates it as an invisible item and lays out what it says.

#include "app/scaffold/ScaffoldPolls.h"
#include "state/shell/ShellCells.h"
#include "widgets/navigation/RootNavigator.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

class MainScaffoldState : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentTab READ currentTab NOTIFY currentTabChanged)
    Q_PROPERTY(bool showEmptyState READ showEmptyState NOTIFY shownChanged)
    Q_PROPERTY(bool showSplash READ showSplash NOTIFY shownChanged)
    Q_PROPERTY(bool wideLayout READ wideLayout WRITE setWideLayout NOTIFY wideLayoutChanged)
    Q_PROPERTY(bool covered READ covered NOTIFY coveredChanged)
    Q_PROPERTY(int friendRequestCount READ friendRequestCount NOTIFY friendRequestCountChanged)
    Q_PROPERTY(QString settingsBadge READ settingsBadge NOTIFY friendRequestCountChanged)
    // The bell's count of unacknowledged notifications, and its badge text ("" for none).
    Q_PROPERTY(int notificationCount READ notificationCount NOTIFY notificationCountChanged)
    Q_PROPERTY(QString notificationBadge READ notificationBadge NOTIFY notificationCountChanged)
    // The navigation bar's items of the tabs Home to Hub, by tab (Search has none), and the bar itself.
    Q_PROPERTY(QVariantList navItems READ navItemList WRITE setNavItemList NOTIFY navItemsChanged)
    Q_PROPERTY(QQuickItem* navBar READ navBar WRITE setNavBar NOTIFY navItemsChanged)
    Q_PROPERTY(tarvo::ui::RootNavigator* navigator READ navigator NOTIFY navigatorChanged)
public:
    static constexpr qint64 kSplashTimeoutMs = 90'000;
    static constexpr qint64 kDoublePressMs = 250;
    static constexpr int kSnapToTopMs = 250;

    explicit MainScaffoldState(QQuickItem* parent = nullptr);
    // Tests hand a container of their own; QML-created instances read the app's container.
    MainScaffoldState(state::Container* container, QQuickItem* parent);
    ~MainScaffoldState() override;

    // The fixed English screen name of a tab that the heartbeat reports.
    [[nodiscard]] static QString activityLabel(int tab);
    // The settings button's badge: nothing for none, the count below 10, else "9+".
    [[nodiscard]] static QString badgeText(int count);

    [[nodiscard]] int currentTab() const { return m_currentTab; }
    [[nodiscard]] bool showEmptyState() const { return m_showEmptyState; }
    [[nodiscard]] bool showSplash() const { return m_showSplash; }
    [[nodiscard]] bool wideLayout() const { return m_wideLayout; }
    void setWideLayout(bool on);
    [[nodiscard]] bool covered() const { return m_covered; }
    [[nodiscard]] int friendRequestCount() const { return m_friendRequestCount; }
    [[nodiscard]] QString settingsBadge() const { return badgeText(m_friendRequestCount); }
    [[nodiscard]] int notificationCount() const { return m_notificationCount; }
    // The whole count, however large.
    [[nodiscard]] QString notificationBadge() const;
    [[nodiscard]] QList<QQuickItem*> navItems() const;
    void setNavItems(const QList<QQuickItem*>& items);
    [[nodiscard]] QVariantList navItemList() const;
    void setNavItemList(const QVariantList& items);
    [[nodiscard]] QQuickItem* navBar() const { return m_navBar; }
    void setNavBar(QQuickItem* bar);
    [[nodiscard]] ui::RootNavigator* navigator() const { return m_navigator; }
    [[nodiscard]] bool mounted() const { return m_mounted; }
    [[nodiscard]] ScaffoldPolls& polls() { return *m_polls; }
    [[nodiscard]] bool splashTimedOut() const { return m_splashTimedOut; }

    // Insertion and removal (QML calls them from completion and destruction; tests directly).
    void mount();
    void unmount();

    // The tab action of the bars, the requests and Back; choosing the shown tab runs it again.
    Q_INVOKABLE void selectTab(int index);
    // Gives focus to the current tab's navigation item, else Home's; false when none took it.
    Q_INVOKABLE bool focusNavTab();
    // A back request that closed nothing above the scaffold.
    Q_INVOKABLE void back();
    // The empty state's back: the tabs without a playlist.
    Q_INVOKABLE void enterDemoMode();
    Q_INVOKABLE void openFavourites();
    Q_INVOKABLE void openSettings();
    // The bell: the notifications inbox.
    Q_INVOKABLE void openNotifications();
    // The narrow layout's my-list button.
    Q_INVOKABLE void openWatchlist();
    // The answer of a dialog raised by dialogRequested; `result` true only from "Close".
    Q_INVOKABLE void answerDialog(int id, bool result);

    // The application's lifecycle (QGuiApplication's state, or a test).
    void onLifecycle(AppLifecycle state);
    // The desktop exit coordinator's question before any close.
    QCoro::Task<bool> confirmPcExit();
    // The general exit question, then the adult lock and the exit request.
    QCoro::Task<> askExit();

    // Up inside the tab content (the content's key area calls it). True when used up.
    bool handleContentUp(bool autoRepeat);
    // Down on the navigation bar (TV devices only). True when used up.
    bool handleNavDown();
    // The global key handler for one key-down or key-repeat event; true when consumed.
    bool handleAnyKey(int key, bool pressOrRepeat);

Q_SIGNALS:
    void currentTabChanged();
    void shownChanged();
    void wideLayoutChanged();
    void coveredChanged();
    void friendRequestCountChanged();
    void notificationCountChanged();
    void navItemsChanged();
    void navigatorChanged();
    // QML shows the exit dialog (empty texts: the general ones) and answers through answerDialog.
    void dialogRequested(int id, const QString& title, const QString& message);
    void dialogAnswered(int id, bool result);
    // QML pushes the page ("favourites", "settings", "watchlist", "notifications") on the navigator.
    void pageRequested(const QString& page);

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchCells();
    void refreshShown();
    void onHomeReady();
    void armSplashTimer();
    void cancelSplashTimer();
    void publishTab();
    // Whether the Live tab and Home are shown with nothing over them: their previews play only then.
    void publishLiveActive();
    void onRequestTab();
    void refreshFriendRequests();
    void refreshNotificationCount();
    void attachToWindow(QQuickWindow* window);
    void findRoute();
    void onNavigatorDepth();
    void installBackGuard();
    void releaseBackGuard();
    void setCovered(bool on);
    [[nodiscard]] bool pageCoversShell() const;
    [[nodiscard]] bool elementHoldsFocus() const;
    [[nodiscard]] bool focusOnAnotherPage() const;
    [[nodiscard]] bool insideNavBar(const QQuickItem* item) const;
    void snapToTop(QQuickItem* scroller);
    QCoro::Task<bool> askDialog(QString title, QString message);
    [[nodiscard]] state::ShellSeams& seams();

    state::Container* m_container{nullptr};
    std::unique_ptr<ScaffoldPolls> m_polls;
    std::vector<QMetaObject::Connection> m_cellConnections;
    std::function<void()> m_clearConfirm;

    int m_currentTab{0};
    bool m_mounted{false};
    bool m_showEmptyState{false};
    bool m_showSplash{false};
    bool m_wideLayout{true};
    bool m_covered{false};
    bool m_appActive{true};
    int m_friendRequestCount{0};
    int m_notificationCount{0};

    // Splash gate.
    bool m_splashTimedOut{false};
    bool m_homeReadySeen{false};
    std::optional<bool> m_homeWasLoading; // none before the first value
    Clock::TimerId m_splashTimer{0};

    // Navigation focus.
    std::vector<QPointer<QQuickItem>> m_navItems;
    QPointer<QQuickItem> m_navBar;
    std::optional<qint64> m_lastUpPressMs;

    // Route awareness.
    QPointer<QQuickWindow> m_window;
    QPointer<ui::RootNavigator> m_navigator;
    QPointer<ui::NavRoute> m_route;
    QPointer<QQuickItem> m_guardPage;
    QMetaObject::Connection m_depthConnection;

    int m_nextDialogId{1};
};

// The shell's key area: hands Up inside the content (and Down on the bar) to the scaffold before
// the default directional handling, after any handler nearer to the focused element.
class ScaffoldContentKeys : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvo::app::MainScaffoldState* scaffold READ scaffold WRITE setScaffold NOTIFY scaffoldChanged)
public:
    explicit ScaffoldContentKeys(QQuickItem* parent = nullptr);
    [[nodiscard]] MainScaffoldState* scaffold() const { return m_scaffold; }
    void setScaffold(MainScaffoldState* s);

Q_SIGNALS:
    void scaffoldChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<MainScaffoldState> m_scaffold;
};

} // namespace tarvo::app
