#pragma once

// Whether a playlist's search index can be trusted, read from the builder's records.

#include "data/database/AppDatabase.h"
#include "data/search/SearchIndexBuilder.h"

#include <QCoroTask>

namespace tarvo::search {

enum class CatalogueIndexState { absent, building, stale, ready };

// Built within 12 hours by this builder, with at least one row.
[[nodiscard]] QCoro::Task<bool> searchIndexReady(db::AppDatabase& database, QString playlistId);
[[nodiscard]] QCoro::Task<bool> searchIndexHasRows(db::AppDatabase& database, QString playlistId);
// Complete at some time, whatever its age.
[[nodiscard]] QCoro::Task<bool> searchIndexCompleteEver(db::AppDatabase& database, QString playlistId);
[[nodiscard]] QCoro::Task<CatalogueIndexState> catalogueIndexState(db::AppDatabase& database, QString playlistId);

// The categories of a kind that the walk left out as hidden; empty on any failure.
[[nodiscard]] QCoro::Task<QSet<QString>> leftOutFolders(db::AppDatabase& database, QString playlistId, int kind);
// Reopens the index when a category it left out as hidden is shown again: the version is
// emptied, full set to "0" and the on-demand stamp cleared, so the next build runs (and walks
// only the categories not yet done). Answers whether it reopened; false on any failure.
[[nodiscard]] QCoro::Task<bool> reopenIfShown(db::AppDatabase& database, QString playlistId, HiddenFolders hidden);

} // namespace tarvo::search
