#include "features/films/ViewAllPresenter.h"

#include "core/utils/Log.h"
#include "features/films/ViewAllScreenState.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

ViewAllPresenter::ViewAllPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<> ViewAllPresenter::showMovies(state::ViewAllRequest<Movie> request) {
    auto showing = show(std::make_unique<ViewAllScreenState>(&m_container, std::move(request)));
    co_await std::move(showing);
}

QCoro::Task<> ViewAllPresenter::showSeries(state::ViewAllRequest<Series> request) {
    auto showing = show(std::make_unique<ViewAllScreenState>(&m_container, std::move(request)));
    co_await std::move(showing);
}

QCoro::Task<> ViewAllPresenter::show(std::unique_ptr<ViewAllScreenState> screen) {
    RootNavigator* navigator = RootNavigator::root();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) co_return;
    QQmlEngine::setObjectOwnership(screen.get(), QQmlEngine::CppOwnership);
    auto* component = new QQmlComponent(engine, this);
    component->setData("import TarvoTV.Films\nViewAllScreen {}"_ba, QUrl(u"qrc:/films/ViewAllRoute.qml"_s));
    QPointer<QQuickItem> page = navigator->push(QVariant::fromValue(component),
                                                {{u"screen"_s, QVariant::fromValue(screen.get())}});
    if (!page) {
        log::line(u"VIEWALL"_s, {{u"page"_s, u"not shown"_s}, {u"why"_s, component->errorString()}});
        component->deleteLater();
        co_return;
    }
    component->setParent(page);
    Q_EMIT shown(screen.get(), page);
    auto waiting = pageGone(page, this);
    co_await std::move(waiting);
}

} // namespace tarvo::ui
