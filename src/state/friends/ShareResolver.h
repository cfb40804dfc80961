#pragma once

// Finds the receiver's own copy of a shared channel, film or series. A share names the item as
// the sender's playlist knows it (title, reference id, category id, TMDB id, guide id); this
// looks in the shared category of the active playlist first, then in the search index, and
// never offers what the receiver hid on their own line. No dialog, no service call.

#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "state/cells/Cell.h"
#include "state/shares/SharedItems.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tarvo::state {

// The searches stop once they hold this many candidates.
inline constexpr int kShareChannelCandidates = 8;
inline constexpr int kShareTitleCandidates = 12;
// A whole local resolution gives up after this long (on the Clock) and finds nothing.
inline constexpr qint64 kShareResolveBudgetMs = 20'000;

// The hints of a share's extras: "categoryId" (text, none when empty), "tmdb" (an integer or
// numeric text, none below 1) and "epgId" (trimmed, none when empty).
[[nodiscard]] std::optional<QString> shareCategoryIdOf(const QVariantMap& extra);
[[nodiscard]] std::optional<qint64> shareTmdbOf(const QVariantMap& extra);
[[nodiscard]] std::optional<QString> shareEpgIdOf(const QVariantMap& extra);

// The search texts for a title, without repeats (ignoring case): the title, the title without a
// short leading language tag, its plain search form, and that form without a year.
[[nodiscard]] QStringList shareQueries(const QString& title);
// The same, then the longest word of the channel name's key.
[[nodiscard]] QStringList shareChannelQueries(const QString& title);

// True when both titles carry a language tag and the tags differ.
[[nodiscard]] bool shareNeedsConfirming(const QString& sharedTitle, const QString& foundTitle);

struct ShareLookup {
    QString title;
    QString referenceId;
    std::optional<QString> categoryId;
    std::optional<qint64> tmdbId;
    std::optional<QString> epgId;
};

// How many index searches the look-ups of a container made (benchmarks and tests read it).
extern const StateProvider<int> shareSearchCountProvider;

// The candidates the opening of a share offers: the category match, then guide-id matches, then
// name matches (each best quality first), and channels carrying the reference id.
QCoro::Task<QList<LiveChannel>> shareChannelCandidates(QPointer<Container> container, ShareLookup lookup);
QCoro::Task<std::optional<LiveChannel>> resolveSharedChannel(QPointer<Container> container, ShareLookup lookup);
// The chosen film and then its other copies with the same title; a film found in the shared
// category comes alone.
QCoro::Task<QList<Movie>> shareMovieCandidates(QPointer<Container> container, ShareLookup lookup);
QCoro::Task<std::optional<Series>> resolveSharedSeries(QPointer<Container> container, ShareLookup lookup);

// One film, series or channel for the share, or none: nothing found, a failure, or the budget
// passed.
QCoro::Task<std::optional<LocalShareMatch>> resolveSharedItemLocally(QPointer<Container> container, QString kind,
                                                                     QString title, QString referenceId,
                                                                     QVariantMap extra);
QCoro::Task<std::optional<LocalShareMatch>> resolveSharedItemLocally(QPointer<Container> container, SharedItem item);

} // namespace tarvo::state
