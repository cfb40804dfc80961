/*
 * Answers poster queries from the container's cells: the query's kind selects a cell, the cell is
 * followed, and whatever it holds at that moment is returned. A later change in a followed cell
 * leads to a queued signal, on which listeners are expected to query again.
 */
#include "widgets/cards/CellPosterLookups.h"

#include "state/cells/Cell.h"
#include "state/vod/PosterFallbackCells.h"

#include <QMetaObject>

namespace tarvo::ui {

namespace {

// Merges two cases, no value yet and a value that says there is no poster, so callers cannot tell
// them apart.
std::optional<QString> valueOf(const state::AsyncValue<std::optional<QString>>& answer) {
    const std::optional<QString>* value = answer.value();
    return value ? *value : std::nullopt;
}

} // namespace

CellPosterLookups::CellPosterLookups(state::Container& container, QObject* parent)
    : PosterLookups(parent), m_container(&container) {}

void CellPosterLookups::follow(state::CellBase& cell) {
    // The same cell is queried repeatedly; without this check each query would add another pair of
    // connections.
    if (m_followed.contains(&cell)) return;
    m_followed.insert(&cell);
    // The pointer serves only as a key. Dropping it lets a new cell at the same address be
    // followed.
    connect(&cell, &QObject::destroyed, this, [this](QObject* gone) { m_followed.remove(gone); });
    connect(&cell, &state::CellBase::changed, this, [this] {
        if (m_changePending) return;
        m_changePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before emitting, so a change set off by a listener queues another
                // signal.
                m_changePending = false;
                Q_EMIT changed();
            },
            Qt::QueuedConnection);
    });
}

std::optional<QString> CellPosterLookups::current(const Query& query) {
    auto read = [this](auto& cell) {
        follow(cell);
        return valueOf(cell.get());
    };
    switch (query.lookup) {
    case Lookup::MovieFallback: return read(m_container->cell(state::moviePosterFallbackProvider, query.id));
    case Lookup::SeriesFallback: return read(m_container->cell(state::seriesPosterFallbackProvider, query.id));
    case Lookup::Share:
        return read(
            m_container->cell(state::sharePosterProvider,
                              state::SharePosterArgs{query.series ? QStringLiteral("series") : QStringLiteral("movie"),
                                                     query.id, query.title}));
    case Lookup::External:
        return read(
            m_container->cell(state::externalPosterProvider, state::ExternalPosterArgs{query.series, query.title}));
    case Lookup::CatalogMovieByTitle:
    case Lookup::CatalogSeriesByTitle: break;
    }
    return std::nullopt;
}

} // namespace tarvo::ui
