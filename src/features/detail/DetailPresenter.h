#pragma once

// The title pages on the root navigator: each call pushes a film's or a series' page and
// completes when it closes. The app installs it over `state::openMovieDetailProvider` and
// `state::openSeriesDetailProvider`.

#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tarvo::features::detail {

class MovieDetailState;
class SeriesDetailState;

class DetailPresenter : public QObject {
    Q_OBJECT

public:
    explicit DetailPresenter(state::Container& container, QObject* parent = nullptr);

    // `carried`: another household device's position in the film; `sharerName`: the friend
    // who shared it.
    QCoro::Task<> showMovie(Movie movie, std::optional<qint64> carried = {}, QString sharerName = {});
    // `resumeEpisodeId`/`resumeSeconds`: an episode and position to resume (another household
    // device's); `sharerName`: the friend who shared the series.
    QCoro::Task<> showSeries(Series series, std::optional<QString> resumeEpisodeId = {},
                             std::optional<qint64> resumeSeconds = {}, QString sharerName = {});

Q_SIGNALS:
    // A page is up (tests and screenshots reach its state through this).
    void shown(tarvo::features::detail::MovieDetailState* screen, QQuickItem* page);
    void seriesShown(tarvo::features::detail::SeriesDetailState* screen, QQuickItem* page);

private:
    // Pushes the module's `type` with `screen` as its state (owned by the page from then on); none
    // when the page could not be made.
    QPointer<QQuickItem> pushPage(QObject* screen, const QString& type, const QString& route);

    state::Container& m_container;
};

} // namespace tarvo::features::detail
