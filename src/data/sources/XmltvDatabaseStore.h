#pragma once

#include "data/sources/EpgIngest.h"

namespace tarvo::db {
class AppDatabase;
}

namespace tarvo {

// The guide ingest's store over the app database: `epg_sources` and `epg_entries`, every
// statement on the database worker, each batch of programmes in one transaction.
class XmltvDatabaseStore final : public EpgIngestStore {
public:
    explicit XmltvDatabaseStore(db::AppDatabase& database) : m_db(database) {}

    // Sources of the playlist ordered by label.
    QCoro::Task<std::vector<EpgIngestSource>> epgSourcesFor(QString playlistId) override;
    QCoro::Task<> upsertEpgSource(EpgSourceStatus status) override;
    QCoro::Task<> upsertEpg(std::shared_ptr<const std::vector<EpgRow>> rows) override;
    QCoro::Task<qint64> pruneEpgBefore(qint64 epochSeconds) override;

private:
    db::AppDatabase& m_db;
};

} // namespace tarvo
