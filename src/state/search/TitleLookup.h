#pragma once

// Which titles, known only by name, the active playlist owns: names from outside the catalogue
// (the related-titles feed, a TMDB search, a seed title) are matched against the search index
// with short LIKE queries and then by normalised title keys, leaving out adult, hidden and
// high-resolution entries. `franchiseSiblings` asks our web service for a title's franchise and
// resolves it this way.

#include "data/sources/RelatedTitlesService.h"
#include "state/cells/Cell.h"
#include "state/vod/CatalogueSeams.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarvo::state {

// A title's matching key: lower-case letters and digits only, leading tags, bracketed groups and
// the first parenthesised year left out. May be empty.
[[nodiscard]] QString titleMatchKey(const QString& title);
// Up to four keys in order: the key, the key without a leading "the" (when longer than 6), and
// the same two with every "&" read as "and".
[[nodiscard]] QStringList titleKeysOf(const QString& title);
// Whether a key tail ("hd", "1995", "s02", …) may trail a key without changing the title it names.
[[nodiscard]] bool isNoiseTail(const QString& tail);
// The wanted key one of `keys` names: itself, or itself without a noise tail of 1 to 4
// characters while at least 4 characters stay.
[[nodiscard]] std::optional<QString> matchedWantKey(const QStringList& keys, const QSet<QString>& wanted);
// Whether one of `keys` names the title of one of `excluded` (equal, or longer by a noise tail).
[[nodiscard]] bool sameTitleKeys(const QStringList& keys, const QStringList& excluded);
// The short text a LIKE query looks for to find candidates for a title in the index.
[[nodiscard]] QString indexLikeTerm(const QString& title);

struct OwnedMatchOptions {
    qint64 budgetMs{6'000};
    bool crossKind{true};
    QStringList excludeKeys;
    int perTitle{1};
};

// The active playlist's films and series that the titles name, in the order found, at most
// `resultCap`; `termCap` bounds the LIKE terms and the queries run. The caller's cell is given
// as `ref` so that a change of the hidden film and series categories recomputes it. Never fails:
// every failure gives the empty list.
[[nodiscard]] QCoro::Task<QList<CatalogueTitle>> ownedTitleMatches(std::shared_ptr<Ref> ref, QSet<QString> excludeIds,
                                                                   int resultCap, int termCap, bool seriesFirst,
                                                                   QStringList titles, OwnedMatchOptions options = {});
// The same for a caller without a cell of its own.
[[nodiscard]] QCoro::Task<QList<CatalogueTitle>> ownedTitleMatches(QPointer<Container> container,
                                                                   QSet<QString> excludeIds, int resultCap, int termCap,
                                                                   bool seriesFirst, QStringList titles,
                                                                   OwnedMatchOptions options = {});

// The attribution text of the related-titles answers; "" until one brings a text.
extern const StateProvider<QString> wikipediaAttributionProvider;

// The client of the related-titles feed on the build's service address.
[[nodiscard]] std::shared_ptr<const RelatedTitlesService> makeRelatedTitlesService();
extern const Provider<std::shared_ptr<const RelatedTitlesService>> relatedTitlesServiceProvider;

// Up to 12 films and series of the active playlist in the franchise of the title (not the title
// itself nor other copies of it). May update wikipediaAttributionProvider. Never fails.
[[nodiscard]] QCoro::Task<QList<CatalogueTitle>> franchiseSiblings(QPointer<Container> container, QString itemId,
                                                                   QString title, QSet<QString> excludeIds = {},
                                                                   bool seriesFirst = false);

} // namespace tarvo::state
