#pragma once

#include "data/repositories/ContentRepository.h"

namespace tarvo {

// The built-in catalogue of demo mode: openly licensed and public-domain films, answered
// locally. Its clips and pictures ship with the program (DemoMedia), so nothing in demo mode
// leaves the machine.
class DemoContentRepository : public ContentRepository {
public:
    explicit DemoContentRepository(db::AppDatabase* database, QObject* parent = nullptr);

    QCoro::Task<QList<Category>> liveCategories() override;
    QCoro::Task<QList<Category>> vodCategories() override;
    QCoro::Task<QList<Category>> seriesCategories() override;
    QCoro::Task<QList<LiveChannel>> liveStreams(ListOptions options = {}) override;
    QCoro::Task<QList<Movie>> vodStreams(ListOptions options = {}) override;
    QCoro::Task<QList<Series>> series(ListOptions options = {}) override;
    // An unknown id answers the first title of its kind.
    QCoro::Task<Series> seriesInfo(QString seriesId, FetchPriority priority = FetchPriority::user) override;
    QCoro::Task<Movie> vodInfo(QString vodId, FetchPriority priority = FetchPriority::user) override;
    QCoro::Task<QList<EpgProgramme>> shortEpg(QString streamId) override;
    QCoro::Task<QList<EpgProgramme>> fullEpg(QString streamId, std::optional<qint64> ttlMs = std::nullopt,
                                             GuideReadOptions options = {}) override;
    QCoro::Task<QList<EpgProgramme>> catchupEpg(QString streamId) override;
};

} // namespace tarvo
