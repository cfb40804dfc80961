#include "features/detail/DetailPresenter.h"

#include "core/utils/Log.h"
#include "features/detail/MovieDetailState.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::detail {

DetailPresenter::DetailPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<> DetailPresenter::showMovie(Movie movie, std::optional<qint64> carried, QString sharerName) {
    ui::RootNavigator* navigator = ui::RootNavigator::root();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) co_return;
    // The state lives as long as the page: a play sequence still running when the page closes
    // keeps only what it copied.
    auto* screen = new MovieDetailState(&m_container, std::move(movie), carried, std::move(sharerName));
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    auto* component = new QQmlComponent(engine, this);
    component->setData("import TarvoTV.Detail\nMovieDetailScreen {}"_ba, QUrl(u"qrc:/detail/MovieDetailRoute.qml"_s));
    QPointer<QQuickItem> page = navigator->push(QVariant::fromValue(component),
                                                {{u"screen"_s, QVariant::fromValue(screen)}});
    if (!page) {
        log::line(u"DETAIL"_s, {{u"page"_s, u"not shown"_s}, {u"why"_s, component->errorString()}});
        component->deleteLater();
        screen->deleteLater();
        co_return;
    }
    component->setParent(page);
    screen->setParent(page);
    Q_EMIT shown(screen, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

} // namespace tarvo::features::detail
