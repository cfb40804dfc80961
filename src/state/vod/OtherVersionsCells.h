#pragma once

// The other copies of one film or series inside its own playlist (dubbed, subtitled, 4K, under a
// provider label, a cam copy), found in the playlist's search index, cleared of what the user may
// not or cannot see, and ranked. Detail pages and the player's versions card watch it.

#include "data/database/AppDatabase.h"
#include "data/domain/TitleVersions.h"
#include "state/cells/Cell.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace tarvo::state {

// The title whose copies are looked for.
struct OtherVersionsArgs {
    QString id; // its stream id or series id
    QString playlistId;
    bool series{false};
    QString title; // its catalogue name
    std::optional<QString> year;

    bool operator==(const OtherVersionsArgs&) const = default;
    bool operator<(const OtherVersionsArgs& o) const {
        return std::tie(id, playlistId, series, title, year) < std::tie(o.id, o.playlistId, o.series, o.title, o.year);
    }
};

inline constexpr int kVersionProbeRows = 300;
inline constexpr int kMaxVersions = 25;
inline constexpr qint64 kVersionBudgetMs = 3'000;
inline constexpr int kVersionYieldEvery = 50;
inline constexpr qint64 kSlowProbeMs = 50;
inline constexpr int kLoggedProbes = 5;
inline constexpr qint64 kVersionIdsLimitMs = 10'000;

// What the look-up reaches outside the cells; tests replace a part.
struct OtherVersionsHooks {
    // The index probe: summaries of rows of the playlist and kind whose name holds the term
    // (AppDatabase::searchIndexProbe).
    std::function<QCoro::Task<QStringList>(std::shared_ptr<db::AppDatabase>, QString playlistId, int kind, QString term,
                                           int limit)>
        query;
    // Starts a background build of the playlist's index.
    std::function<void(Container&, const QString& playlistId)> ensureIndex;
    std::function<bool()> lowRam;

    bool operator==(const OtherVersionsHooks&) const { return false; }
};

[[nodiscard]] OtherVersionsHooks defaultOtherVersionsHooks();

extern const Provider<OtherVersionsHooks> otherVersionsHooksProvider;

// The other copies, best first (high resolution, the title's own language, English, no cam copy,
// the same year; equal scores in the order found). Never fails: every failure gives the empty
// list. Recomputes when the kind's hidden categories change. A playlist without index rows gives
// the empty list and starts a build of its index, as does a look-up that found nothing in an
// index that was never complete.
QCoro::Task<QList<TitleVersion>> otherVersionsOf(std::shared_ptr<Ref> ref, OtherVersionsArgs args);

extern const Family<OtherVersionsArgs, FutureProvider<QList<TitleVersion>>> otherVersionsProvider;

// The versions a screen shows for a title, watched through `ref` so the screen follows them: none
// without a playlist id (no look-up is made), none while the look-up runs or when it failed.
[[nodiscard]] QList<TitleVersion> watchOtherVersions(Ref& ref, const QString& id,
                                                     const std::optional<QString>& playlistId, bool series,
                                                     const QString& name, const std::optional<QString>& year);

} // namespace tarvo::state
