#pragma once

// The view-all pages on the root navigator: each call pushes a page of the whole list and
// completes when the page closes. The app installs them over `state::openViewAllMoviesProvider`
// and `state::openViewAllSeriesProvider`.

#include "state/vod/ViewAllSeams.h"

#include <QObject>
#include <QQuickItem>

#include <QCoroTask>

#include <memory>

namespace tarvo::ui {

class ViewAllScreenState;

class ViewAllPresenter : public QObject {
    Q_OBJECT

public:
    explicit ViewAllPresenter(state::Container& container, QObject* parent = nullptr);

    QCoro::Task<> showMovies(state::ViewAllRequest<Movie> request);
    QCoro::Task<> showSeries(state::ViewAllRequest<Series> request);

Q_SIGNALS:
    // A page is up (tests and screenshots reach its state through this).
    void shown(tarvo::ui::ViewAllScreenState* screen, QQuickItem* page);

private:
    QCoro::Task<> show(std::unique_ptr<ViewAllScreenState> screen);

    state::Container& m_container;
};

} // namespace tarvo::ui
