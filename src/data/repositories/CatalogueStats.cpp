#include "data/repositories/CatalogueStats.h"

#include "core/utils/Clock.h"
#include "data/database/AppDatabase.h"
#include "data/repositories/CategoryCounter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tarvo {

namespace {
constexpr double kMaxPartial = 0.99;
constexpr auto kScopeRecordTtl = std::chrono::milliseconds(kCountRecordTtlMs);
} // namespace

CatalogueStats CatalogueStats::withoutHidden(const QSet<QString>& hidden) const {
    if (hidden.isEmpty()) return *this;
    CatalogueStats out;
    out.total = visibleCachedTotal(total, byId, hidden);
    out.complete = complete;
    for (auto it = byId.begin(); it != byId.end(); ++it) {
        if (!hidden.contains(it.key())) out.byId.insert(it.key(), it.value());
    }
    const qint64 done = std::clamp<qint64>(counted, 0, categories.size());
    for (qsizetype i = 0; i < categories.size(); ++i) {
        if (hidden.contains(categories.at(i).categoryId())) continue;
        out.categories.append(categories.at(i));
        if (i < done) ++out.counted;
    }
    return out;
}

bool CatalogueStats::operator==(const CatalogueStats& o) const {
    if (total != o.total || byId != o.byId || complete != o.complete || counted != o.counted) return false;
    if (categories.size() != o.categories.size()) return false;
    for (qsizetype i = 0; i < categories.size(); ++i) {
        if (categories.at(i).categoryId() != o.categories.at(i).categoryId()) return false;
    }
    return true;
}

qint64 visibleCachedTotal(qint64 total, const QHash<QString, qint64>& byId, const QSet<QString>& hidden) {
    for (const QString& id : hidden) total -= byId.value(id, 0);
    return std::max<qint64>(0, total);
}

std::optional<int> scopePercent(const std::optional<ScopeRecord>& scope) {
    if (!scope || scope->lines <= 0 || scope->known >= scope->lines) return std::nullopt;
    const auto p = static_cast<int>(std::floor((double(scope->known) + scope->partial) * 100.0 / double(scope->lines)));
    if (p <= 0 || p >= 100) return std::nullopt;
    return p;
}

QCoro::Task<ScopeSum> sumCachedTotals(db::AppDatabase& database, QString kind, QStringList playlistIds,
                                      QHash<QString, QSet<QString>> hiddenByPlaylist, AdultVisibility visibility) {
    const QString mode = adultModeName(visibility);
    ScopeSum sum;
    sum.record.lines = playlistIds.size();
    qint64 total = 0;
    bool anyRecord = false;
    for (const QString& id : playlistIds) {
        const QSet<QString> hidden = hiddenByPlaylist.value(id);
        try {
            QCoro::Task<std::optional<db::CacheAge>> readingFinished = database.getCacheWithAge(
                countStatsKey(kind, mode, id), kScopeRecordTtl);
            const auto stored = co_await std::move(readingFinished);
            const qint64 now = Clock::instance().nowMs();
            const auto finished = stored ? decodeFinishedCount(stored->payload, now) : std::nullopt;
            if (finished) {
                anyRecord = true;
                total += visibleCachedTotal(finished->total, finished->by, hidden);
                ++sum.record.known;
                const bool otherMode = finished->mode && *finished->mode != mode;
                const bool unhidden = std::any_of(finished->hidden.begin(), finished->hidden.end(),
                                                  [&](const QString& h) { return !hidden.contains(h); });
                if (otherMode || unhidden) sum.unfinished << id;
                continue;
            }
            sum.unfinished << id;
            QCoro::Task<std::optional<db::CacheAge>> readingProgress = database.getCacheWithAge(
                countProgressKey(kind, mode, id), kScopeRecordTtl);
            const auto saved = co_await std::move(readingProgress);
            const auto progress = saved ? decodePartialCount(saved->payload, mode, now) : std::nullopt;
            if (!progress || progress->by.isEmpty()) continue;
            anyRecord = true;
            qint64 counts = 0;
            for (const qint64 n : progress->by) counts += n;
            total += visibleCachedTotal(counts, progress->by, hidden);
            const auto done = static_cast<double>(progress->by.size());
            const double of = progress->by.size() < progress->of ? double(progress->of) : done + 1;
            sum.record.partial += std::clamp(done / of, 0.0, kMaxPartial);
        } catch (const std::exception&) {
            if (!sum.unfinished.contains(id)) sum.unfinished << id;
        }
    }
    if (anyRecord) sum.record.total = total;
    co_return sum;
}

} // namespace tarvo
