#pragma once

// The title pages on the root navigator: each call pushes a film's page and completes when it
// closes. The app installs it over `state::openMovieDetailProvider`.

#include "data/models/Movie.h"
#include "state/cells/Cell.h"

#include <QObject>
#include <QQuickItem>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tarvo::features::detail {

class MovieDetailState;

class DetailPresenter : public QObject {
    Q_OBJECT

public:
    explicit DetailPresenter(state::Container& container, QObject* parent = nullptr);

    // `carried`: another household device's position in the film; `sharerName`: the friend
    // who shared it.
    QCoro::Task<> showMovie(Movie movie, std::optional<qint64> carried = {}, QString sharerName = {});

Q_SIGNALS:
    // A page is up (tests and screenshots reach its state through this).
    void shown(tarvo::features::detail::MovieDetailState* screen, QQuickItem* page);

private:
    state::Container& m_container;
};

} // namespace tarvo::features::detail
