#include "features/detail/DetailPresenter.h"

#include "core/utils/Log.h"
#include "features/detail/MovieDetailState.h"
#include "features/detail/SeriesDetailState.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/RootNavigator.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::detail {

namespace {

QQmlEngine* navigatorEngine() {
    ui::RootNavigator* navigator = ui::RootNavigator::root();
    return navigator ? qmlEngine(navigator) : nullptr;
}

} // namespace

DetailPresenter::DetailPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QPointer<QQuickItem> DetailPresenter::pushPage(QObject* screen, const QByteArray& source, const QString& route) {
    ui::RootNavigator* navigator = ui::RootNavigator::root();
    QQmlEngine* engine = navigatorEngine();
    if (!engine) {
        delete screen;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    auto* component = new QQmlComponent(engine, this);
    component->setData(source, QUrl(route));
    QPointer<QQuickItem> page = navigator->push(QVariant::fromValue(component),
                                                {{u"screen"_s, QVariant::fromValue(screen)}});
    if (!page) {
        log::line(u"DETAIL"_s, {{u"page"_s, u"not shown"_s}, {u"why"_s, component->errorString()}});
        component->deleteLater();
        screen->deleteLater();
        return nullptr;
    }
    component->setParent(page);
    screen->setParent(page);
    return page;
}

QCoro::Task<> DetailPresenter::showMovie(Movie movie, std::optional<qint64> carried, QString sharerName) {
    if (!navigatorEngine()) co_return;
    // The state lives as long as the page: a play sequence still running when the page closes
    // keeps only what it copied.
    auto* screen = new MovieDetailState(&m_container, std::move(movie), carried, std::move(sharerName));
    QPointer<QQuickItem> page = pushPage(screen, "import TarvoTV.Detail\nMovieDetailScreen {}"_ba,
                                         u"qrc:/detail/MovieDetailRoute.qml"_s);
    if (!page) co_return;
    Q_EMIT shown(screen, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

QCoro::Task<> DetailPresenter::showSeries(Series series, std::optional<QString> resumeEpisodeId,
                                          std::optional<qint64> resumeSeconds, QString sharerName) {
    if (!navigatorEngine()) co_return;
    auto* screen = new SeriesDetailState(&m_container, std::move(series), std::move(resumeEpisodeId), resumeSeconds,
                                         std::move(sharerName));
    QPointer<QQuickItem> page = pushPage(screen, "import TarvoTV.Detail\nSeriesDetailScreen {}"_ba,
                                         u"qrc:/detail/SeriesDetailRoute.qml"_s);
    if (!page) co_return;
    Q_EMIT seriesShown(screen, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

} // namespace tarvo::features::detail
