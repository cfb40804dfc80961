#pragma once

// The number of titles per category and in total, as the catalogue screens show them, and the
// summed figures of every playlist of the all-playlists scope read from the counter's records.

#include "data/domain/AdultContent.h"
#include "data/models/Category.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace tarvo {

namespace db {
class AppDatabase;
}

struct CatalogueStats {
    qint64 total{0};
    QHash<QString, qint64> byId;
    QList<Category> categories; // in counting order
    // The figures cover every category (or are those of an older finished result).
    bool complete{true};
    // How many of `categories` were dealt with so far.
    qint64 counted{0};

    // The statistics when categories cannot be loaded: zero counts, complete.
    [[nodiscard]] static CatalogueStats empty() { return {}; }
    [[nodiscard]] qint64 forId(const QString& id) const { return byId.value(id, 0); }
    // The figures of what stays visible once `hidden` category ids are taken out.
    [[nodiscard]] CatalogueStats withoutHidden(const QSet<QString>& hidden) const;
    bool operator==(const CatalogueStats& o) const;
};

// A stored total less the stored counts of the hidden ids, not below 0.
[[nodiscard]] qint64 visibleCachedTotal(qint64 total, const QHash<QString, qint64>& byId, const QSet<QString>& hidden);

// The all-playlists scope: playlists with a finished record, playlists in the scope, the summed
// progress fractions of the others, and the visible titles of every record (none without any).
struct ScopeRecord {
    qint64 known{0};
    qint64 lines{0};
    double partial{0.0};
    std::optional<qint64> total;
    bool operator==(const ScopeRecord&) const = default;
};

// The counting progress in percent, only strictly between 0 and 100; none when the scope is
// finished, empty or absent.
[[nodiscard]] std::optional<int> scopePercent(const std::optional<ScopeRecord>& scope);

struct ScopeSum {
    ScopeRecord record;
    QStringList unfinished; // playlists that still need counting, in scope order
};

// Sums the stored finished and progress records of the playlists for the current adult mode.
// A playlist whose records cannot be read is left to be counted.
[[nodiscard]] QCoro::Task<ScopeSum> sumCachedTotals(db::AppDatabase& database, QString kind, QStringList playlistIds,
                                                    QHash<QString, QSet<QString>> hiddenByPlaylist,
                                                    AdultVisibility visibility);

} // namespace tarvo
