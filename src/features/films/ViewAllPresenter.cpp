/*
 * Opens a view-all page and keeps its state alive for as long as the page is up. Both public calls
 * build the state for their kind of list and wait on show(), which owns that state while the page
 * displays it.
 */
#include "features/films/ViewAllPresenter.h"

#include "features/films/ViewAllScreenState.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>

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

// The unique_ptr lives in the coroutine's frame, so the state lasts through the wait below and is
// destroyed when the coroutine ends. The page receives only a raw pointer.
QCoro::Task<> ViewAllPresenter::show(std::unique_ptr<ViewAllScreenState> screen) {
    QPointer<QQuickItem> page = pushRootPage({u"TarvoTV.Films"_s,
                                              u"ViewAllScreen"_s,
                                              u"qrc:/films/ViewAllRoute.qml"_s,
                                              {{u"screen"_s, QVariant::fromValue(screen.get())}}},
                                             u"VIEWALL"_s);
    // With no page there is nothing to wait for: the call completes without shown().
    if (!page) co_return;
    Q_EMIT shown(screen.get(), page);
    auto waiting = pageGone(page, this);
    co_await std::move(waiting);
}

} // namespace tarvo::ui
