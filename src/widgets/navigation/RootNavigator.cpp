/*
 * Keeps a stack of routes, each an item wrapping one page, and decides which are visible and which
 * may hold the focus. Both kinds of push go through pushRoute, which creates the page, wraps it
 * and appends the route; pushing, popping and removing all call restack to bring the remaining
 * routes into line. maybePop consults the page's guards first, whereas pop and remove do not. The
 * bottom route cannot be popped or removed, and a page is deleted with its route.
 */
#include "RootNavigator.h"

#include "core/utils/Log.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>

namespace tarvo::ui {

namespace {
// Dims the page under a dialog and swallows pointer input so it cannot be clicked.
constexpr auto kBarrierQml = R"(import QtQuick
MouseArea { anchors.fill: parent; z: -1; acceptedButtons: Qt.AllButtons; hoverEnabled: true
    Rectangle { anchors.fill: parent; color: "#8a000000" } })";
// A QPointer, so root() becomes null by itself once the navigator is destroyed.
QPointer<RootNavigator>& rootNavigator() {
    static QPointer<RootNavigator> nav;
    return nav;
}
} // namespace

NavRoute::NavRoute(bool dialog, QQuickItem* parent) : QQuickItem(parent), m_dialog(dialog) {
    setFlag(ItemIsFocusScope, true);
}

void NavRoute::setPage(QQuickItem* page) {
    m_page = page;
    layoutPage();
}

void NavRoute::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    layoutPage();
}

// Runs when the page is set and whenever the route is resized. A 400 x 200 dialog in a 1920 x 1080
// route lands at (760, 440).
void NavRoute::layoutPage() {
    if (!m_page) return;
    if (m_dialog) {
        // A dialog keeps its own size and is centred; a page fills the route.
        m_page->setPosition(QPointF((width() - m_page->width()) / 2, (height() - m_page->height()) / 2));
    } else {
        m_page->setPosition(QPointF(0, 0));
        m_page->setSize(size());
    }
}

NavigatorAttached::NavigatorAttached(QObject* page) : QObject(page) {}

// Looked up afresh on each call by walking up from the page, so the result is null until the page
// sits inside a navigator.
RootNavigator* NavigatorAttached::navigator() const { return RootNavigator::of(qobject_cast<QQuickItem*>(parent())); }

bool NavigatorAttached::isCurrent() const {
    auto* nav = navigator();
    return nav && nav->currentPage() == parent();
}

void NavigatorAttached::setPopGuard(const QJSValue& guard) {
    m_popGuard = guard;
    Q_EMIT popGuardChanged();
}

RootNavigator::RootNavigator(QQuickItem* parent) : QQuickItem(parent) {
    // Focus stays with the routes; the navigator itself is never a focus target.
    setFlag(ItemIsFocusScope, true);
}

RootNavigator::~RootNavigator() = default;

RootNavigator* RootNavigator::root() { return rootNavigator(); }

void RootNavigator::setIsRoot(bool on) {
    if (on == isRoot()) return;
    if (on) rootNavigator() = this;
    else rootNavigator() = nullptr;
    Q_EMIT isRootChanged();
}

NavigatorAttached* RootNavigator::qmlAttachedProperties(QObject* object) { return new NavigatorAttached(object); }

// The search starts at the parent, so passing a navigator finds the one enclosing it, not itself.
RootNavigator* RootNavigator::of(const QQuickItem* item) {
    for (QQuickItem* it = item ? item->parentItem() : nullptr; it; it = it->parentItem())
        if (auto* nav = qobject_cast<RootNavigator*>(it)) return nav;
    return nullptr;
}

QQuickItem* RootNavigator::currentPage() const {
    NavRoute* r = currentRoute();
    return r ? r->page() : nullptr;
}

NavRoute* RootNavigator::currentRoute() const { return m_routes.empty() ? nullptr : m_routes.back().data(); }

// Only stores the value; the push happens in componentComplete, and only if no route exists by
// then.
void RootNavigator::setInitialPage(const QVariant& page) {
    m_initialPage = page;
    Q_EMIT initialPageChanged();
}

void RootNavigator::componentComplete() {
    QQuickItem::componentComplete();
    if (m_initialPage.isValid() && !m_initialPage.isNull() && m_routes.empty()) push(m_initialPage);
}

void RootNavigator::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    for (auto& r : m_routes)
        if (r) r->setSize(size());
}

QQuickItem* RootNavigator::push(const QVariant& page, const QVariantMap& properties) {
    return pushRoute(page, properties, false);
}

QQuickItem* RootNavigator::pushDialog(const QVariant& page, const QVariantMap& properties) {
    return pushRoute(page, properties, true);
}

// Accepts a ready item, a component, or a URL or string to load one from. Returns null on failure
// and leaves deleting the route to pushRoute.
QQuickItem* RootNavigator::createPage(const QVariant& page, const QVariantMap& properties, NavRoute* route) {
    if (auto* item = page.value<QQuickItem*>()) {
        item->setParentItem(route);
        for (auto it = properties.begin(); it != properties.end(); ++it)
            item->setProperty(it.key().toUtf8().constData(), it.value());
        return item;
    }
    QQmlEngine* engine = qmlEngine(this);
    if (!engine) return nullptr;
    QQmlComponent* component = page.value<QQmlComponent*>();
    std::unique_ptr<QQmlComponent> owned;
    if (!component) {
        const QUrl url = page.typeId() == QMetaType::QUrl ? page.toUrl() : QUrl(page.toString());
        owned = std::make_unique<QQmlComponent>(engine, url);
        component = owned.get();
    }
    // A component declared in QML keeps its own context, so the ids and properties around it still
    // resolve; one made in C++ has none and uses the navigator's.
    QQmlContext* ctx = component->creationContext() ? component->creationContext() : qmlContext(this);
    // Creation is split in two so that the parent and the initial properties are in place before
    // completeCreate runs the page's Component.onCompleted.
    QObject* obj = component->beginCreate(ctx);
    auto* item = qobject_cast<QQuickItem*>(obj);
    if (!item) {
        delete obj;
        log::line(u"NAV", {{u"push", QStringLiteral("failed")}, {u"error", component->errorString().trimmed()}});
        return nullptr;
    }
    item->setParentItem(route);
    // Keeps the JavaScript garbage collector from deleting a page that is still on the stack.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    component->setInitialProperties(item, properties);
    component->completeCreate();
    return item;
}

QQuickItem* RootNavigator::pushRoute(const QVariant& page, const QVariantMap& properties, bool dialog) {
    auto* route = new NavRoute(dialog, this);
    route->setSize(size());
    if (dialog) {
        if (QQmlEngine* engine = qmlEngine(this)) {
            QQmlComponent barrier(engine);
            barrier.setData(kBarrierQml, QUrl(QStringLiteral("qrc:/tarvo/RouteBarrier.qml")));
            if (auto* b = qobject_cast<QQuickItem*>(barrier.create(qmlContext(this)))) {
                // The parent item makes the barrier show, while the QObject parent set next
                // deletes it with the route. Its z of -1 keeps it beneath the dialog.
                b->setParentItem(route);
                b->setParent(route);
            }
        }
    }
    QQuickItem* item = createPage(page, properties, route);
    if (!item) {
        // The route joins the stack only after its page exists, so a failed push leaves the stack
        // and the focus untouched; any barrier goes with the route.
        delete route;
        return nullptr;
    }
    route->setPage(item);
    item->setParent(route);
    m_routes.emplace_back(route);
    restack();
    // Focus moves into the new route first, so the route below keeps what it had focused.
    route->forceActiveFocus(Qt::OtherFocusReason);
    restack();
    Q_EMIT depthChanged();
    return item;
}

// For page, page, dialog, dialog the lowest shown index is 1: route 0 is hidden, 1 to 3 are
// visible, and only 3 accepts focus. With no opaque route the index stays 0 and everything shows.
void RootNavigator::restack() {
    const std::size_t n = m_routes.size();
    // The first opaque route from the top hides everything under it.
    std::size_t lowestShown = 0;
    for (std::size_t i = n; i-- > 0;) {
        if (m_routes[i] && !m_routes[i]->isDialog()) {
            lowestShown = i;
            break;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        NavRoute* r = m_routes[i];
        if (!r) continue;
        const bool top = i + 1 == n;
        r->setZ(qreal(i));
        r->setDescendantsFocusable(top);
        r->setVisible(i >= lowestShown);
        // Passing false avoids creating an attached object for a page that never used one.
        if (r->page())
            if (auto* att = qobject_cast<NavigatorAttached*>(
                    qmlAttachedPropertiesObject<RootNavigator>(r->page(), false)))
                att->notifyRouteChanged();
    }
}

bool RootNavigator::pop() {
    if (m_routes.size() <= 1) return false;
    QPointer<NavRoute> gone = m_routes.back();
    m_routes.pop_back();
    // The route below must be shown and focusable again before it is given the focus.
    restack();
    if (NavRoute* top = currentRoute()) top->forceActiveFocus(Qt::OtherFocusReason);
    if (gone) {
        gone->setVisible(false);
        // Detaching takes the page out of the window at once, which wakes anyone waiting in
        // pageGone. Deletion is deferred because the call may come from a handler inside that very
        // page.
        gone->setParentItem(nullptr);
        gone->deleteLater();
    }
    Q_EMIT depthChanged();
    return true;
}

bool RootNavigator::remove(QQuickItem* page) {
    if (!page || m_routes.size() <= 1) return false;
    // The top page goes through pop so that the route below gets the focus back; removing a
    // covered route leaves the focus alone.
    if (m_routes.back() && m_routes.back()->page() == page) return pop();
    for (auto it = m_routes.begin() + 1; it != m_routes.end(); ++it) {
        if (!*it || (*it)->page() != page) continue;
        QPointer<NavRoute> gone = *it;
        m_routes.erase(it);
        restack();
        gone->setVisible(false);
        gone->setParentItem(nullptr);
        gone->deleteLater();
        Q_EMIT depthChanged();
        return true;
    }
    return false;
}

void RootNavigator::setPopGuard(QQuickItem* page, Guard guard) {
    // Replaces any earlier guard for this page and drops entries whose page is null. An empty
    // guard therefore just clears the old one.
    std::erase_if(m_cppGuards, [&](const auto& g) { return !g.first || g.first == page; });
    if (guard) m_cppGuards.emplace_back(page, std::move(guard));
}

// C++ guards are asked first, and the first one to answer false refuses the pop without the QML
// guard being called.
bool RootNavigator::guardAllows(NavRoute* route) {
    if (!route || !route->page()) return true;
    for (const auto& [page, guard] : m_cppGuards)
        if (page == route->page() && guard && !guard()) return false;
    auto* att = qobject_cast<NavigatorAttached*>(qmlAttachedPropertiesObject<RootNavigator>(route->page(), false));
    if (!att) return true;
    QJSValue fn = att->popGuard();
    if (!fn.isCallable()) return true;
    const QJSValue answer = fn.call();
    if (answer.isError()) {
        log::line(u"NAV", {{u"guard", QStringLiteral("threw")}, {u"error", answer.toString()}});
        return true;
    }
    // A guard that throws or returns nothing allows the pop, so a faulty one cannot trap the user
    // on the page. Other answers follow JavaScript truthiness: 0, null and an empty string refuse.
    return answer.isUndefined() ? true : answer.toBool();
}

// False means that the stack is empty, a guard refused, or only the bottom route is left.
bool RootNavigator::maybePop() {
    NavRoute* top = currentRoute();
    if (!top) return false;
    if (!guardAllows(top)) return false;
    return pop();
}

} // namespace tarvo::ui
