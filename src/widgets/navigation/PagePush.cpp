/*
 * Builds a page from a module and type name, pushes it on the root navigator and ties helper
 * objects to its lifetime. showRootPage adds the wait on top of pushRootPage, so its caller
 * resumes when the page is gone.
 */
#include "widgets/navigation/PagePush.h"

#include "core/utils/Log.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/RootNavigator.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

QQmlEngine* rootPageEngine() {
    RootNavigator* navigator = RootNavigator::root();
    return navigator ? qmlEngine(navigator) : nullptr;
}

QPointer<QQuickItem> pushRootPage(const PageRequest& request, const QString& tag) {
    RootNavigator* navigator = RootNavigator::root();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) return nullptr;
    // Otherwise the QML engine could garbage-collect a parentless state object while C++ still
    // uses it.
    for (const QVariant& value : request.properties)
        if (QObject* object = value.value<QObject*>()) QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    auto* component = new QQmlComponent(engine);
    // Module TarvoTV.Films with type ViewAllScreen gives a first line "import TarvoTV.Films" and a
    // second line "ViewAllScreen {}".
    component->setData((u"import "_s + request.module + u'\n' + request.type + u" {}"_s).toUtf8(), QUrl(request.route));
    const QVariant page = QVariant::fromValue(component);
    QPointer<QQuickItem> pushed = request.dialog ? navigator->pushDialog(page, request.properties)
                                                 : navigator->push(page, request.properties);
    if (!pushed) {
        // The error text is read before the component is released.
        log::line(tag, {{u"page"_s, request.type}, {u"shown"_s, u"false"_s}, {u"why"_s, component->errorString()}});
        component->deleteLater();
        return nullptr;
    }
    component->setParent(pushed);
    return pushed;
}

QCoro::Task<> showRootPage(PageRequest request, QString tag, QObject* state) {
    QPointer<QQuickItem> page = pushRootPage(request, tag);
    if (!page) {
        state->deleteLater();
        co_return;
    }
    state->setParent(page);
    auto waiting = pageGone(page, RootNavigator::root());
    co_await std::move(waiting);
}

} // namespace tarvo::ui
