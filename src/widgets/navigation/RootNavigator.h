#pragma once

#include <QJSValue>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <functional>
#include <vector>

namespace tarvo::ui {

class RootNavigator;

// One entry of the navigator: a focus scope holding one page or dialog. Routes that are not on
// top switch their descendants off for focus, so arrow keys and focus seating never wander
// onto a page under a dialog.
class NavRoute : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Routes are made by RootNavigator.push")
    Q_PROPERTY(bool dialog READ isDialog CONSTANT)
    Q_PROPERTY(QQuickItem* page READ page CONSTANT)
public:
    explicit NavRoute(bool dialog = false, QQuickItem* parent = nullptr);

    [[nodiscard]] bool isDialog() const { return m_dialog; }
    [[nodiscard]] QQuickItem* page() const { return m_page; }
    void setPage(QQuickItem* page);
    [[nodiscard]] bool descendantsFocusable() const { return m_descendantsFocusable; }
    void setDescendantsFocusable(bool on) { m_descendantsFocusable = on; }

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void layoutPage();

    bool m_dialog{false};
    bool m_descendantsFocusable{true};
    QPointer<QQuickItem> m_page;
};

// What a page knows of the navigator it sits on (RootNavigator.navigator, .popGuard, ...).
class NavigatorAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(tarvo::ui::RootNavigator* navigator READ navigator NOTIFY routeChanged)
    Q_PROPERTY(bool isCurrent READ isCurrent NOTIFY routeChanged)
    // A function returning false to refuse a back-driven pop (maybePop); plain pop ignores it.
    Q_PROPERTY(QJSValue popGuard READ popGuard WRITE setPopGuard NOTIFY popGuardChanged)
public:
    explicit NavigatorAttached(QObject* page);

    [[nodiscard]] RootNavigator* navigator() const;
    [[nodiscard]] bool isCurrent() const;
    [[nodiscard]] QJSValue popGuard() const { return m_popGuard; }
    void setPopGuard(const QJSValue& guard);
    void notifyRouteChanged() { Q_EMIT routeChanged(); }

Q_SIGNALS:
    void routeChanged();
    void popGuardChanged();

private:
    QJSValue m_popGuard;
};

// The stack of pages and dialogs that every screen is pushed onto. The first route is the
// app's home and is never popped; back on it only runs its pop guard.
class RootNavigator : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(tarvo::ui::NavigatorAttached)
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY depthChanged)
    Q_PROPERTY(QQuickItem* currentPage READ currentPage NOTIFY depthChanged)
    // Pushed once when the navigator is complete: a Component or a URL.
    Q_PROPERTY(QVariant initialPage READ initialPage WRITE setInitialPage NOTIFY initialPageChanged)
    // The app's one root navigator, reachable without an item through RootNavigator::root().
    Q_PROPERTY(bool isRoot READ isRoot WRITE setIsRoot NOTIFY isRootChanged)
public:
    using Guard = std::function<bool()>;

    explicit RootNavigator(QQuickItem* parent = nullptr);
    ~RootNavigator() override;

    static NavigatorAttached* qmlAttachedProperties(QObject* object);

    // `page`: a QQmlComponent, a URL (string or QUrl) or an existing item (reparented).
    Q_INVOKABLE QQuickItem* push(const QVariant& page, const QVariantMap& properties = {});
    // A dialog keeps the route below visible behind a dimming barrier.
    Q_INVOKABLE QQuickItem* pushDialog(const QVariant& page, const QVariantMap& properties = {});
    // Removes the top route (never the first); false when nothing can be popped.
    Q_INVOKABLE bool pop();
    // Back: the top route's guard may refuse. On the first route only the guard runs.
    // True when a route was removed.
    Q_INVOKABLE bool maybePop();
    // Removes the route of `page` from wherever it is in the stack (never the first): the top one
    // as pop does, one further down without touching the routes above it. False when not found.
    Q_INVOKABLE bool remove(QQuickItem* page);

    [[nodiscard]] int depth() const { return int(m_routes.size()); }
    [[nodiscard]] bool canPop() const { return m_routes.size() > 1; }
    [[nodiscard]] QQuickItem* currentPage() const;
    [[nodiscard]] NavRoute* currentRoute() const;
    [[nodiscard]] QVariant initialPage() const { return m_initialPage; }
    void setInitialPage(const QVariant& page);

    // A guard set from C++ for a page item; checked before the attached QML guard.
    void setPopGuard(QQuickItem* page, Guard guard);

    [[nodiscard]] bool isRoot() const { return root() == this; }
    void setIsRoot(bool on);
    [[nodiscard]] static RootNavigator* root();

    // The navigator a given item lives in (nearest ancestor), or null.
    [[nodiscard]] static RootNavigator* of(const QQuickItem* item);

Q_SIGNALS:
    void depthChanged();
    void initialPageChanged();
    void isRootChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QQuickItem* pushRoute(const QVariant& page, const QVariantMap& properties, bool dialog);
    QQuickItem* createPage(const QVariant& page, const QVariantMap& properties, NavRoute* route);
    bool guardAllows(NavRoute* route);
    void restack();

    std::vector<QPointer<NavRoute>> m_routes;
    std::vector<std::pair<QPointer<QQuickItem>, Guard>> m_cppGuards;
    QVariant m_initialPage;
};

} // namespace tarvo::ui
