/*
 * Opens a film's or a series' page and keeps the returned task pending until that page has gone.
 * Each call builds a state object, has it handed to the new page as `screen`, announces the pair
 * by signal and then waits. Without a page engine, or when the push fails, the task completes
 * early and no signal is sent.
 */
#include "features/detail/DetailPresenter.h"

#include "features/detail/MovieDetailState.h"
#include "features/detail/SeriesDetailState.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::detail {

DetailPresenter::DetailPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QPointer<QQuickItem> DetailPresenter::pushPage(QObject* screen, const QString& type, const QString& route) {
    QPointer<QQuickItem> page = ui::pushRootPage(
        {u"TarvoTV.Detail"_s, type, route, {{u"screen"_s, QVariant::fromValue(screen)}}}, u"DETAIL"_s);
    if (!page) {
        // Nothing has taken ownership yet, so the state must be disposed of here; the callers only
        // see a null page and return.
        screen->deleteLater();
        return nullptr;
    }
    // From here the page's destruction also destroys the state.
    screen->setParent(page);
    return page;
}

QCoro::Task<> DetailPresenter::showMovie(Movie movie, std::optional<qint64> carried, QString sharerName) {
    // Checked before the state is allocated, so this exit has nothing to free.
    if (!ui::rootPageEngine()) co_return;
    // The state lives as long as the page: a play sequence still running when the page closes
    // keeps only what it copied.
    auto* screen = new MovieDetailState(&m_container, std::move(movie), carried, std::move(sharerName));
    QPointer<QQuickItem> page = pushPage(screen, u"MovieDetailScreen"_s, u"qrc:/detail/MovieDetailRoute.qml"_s);
    if (!page) co_return;
    // Sent before the wait, so receivers get the state while the page is still up.
    Q_EMIT shown(screen, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

QCoro::Task<> DetailPresenter::showSeries(Series series, std::optional<QString> resumeEpisodeId,
                                          std::optional<qint64> resumeSeconds, QString sharerName) {
    if (!ui::rootPageEngine()) co_return;
    auto* screen = new SeriesDetailState(&m_container, std::move(series), std::move(resumeEpisodeId), resumeSeconds,
                                         std::move(sharerName));
    QPointer<QQuickItem> page = pushPage(screen, u"SeriesDetailScreen"_s, u"qrc:/detail/SeriesDetailRoute.qml"_s);
    if (!page) co_return;
    Q_EMIT seriesShown(screen, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

} // namespace tarvo::features::detail
