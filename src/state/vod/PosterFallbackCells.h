#pragma once

// Where a film or series tile without a picture of its own finds one: the cover (else the
// backdrop) of the title's information from the active playlist's provider, the same for an
// item a friend shared when its name still matches, the poster of the catalogue title that
// best matches its name, and our web service's poster for a title.
// Each answer is kept for the run (a failure too: it gives none and is not asked again). The
// requests to the provider and the web service go through one poster gate of six slots, the
// provider's at background priority, so tiles never crowd out the screens' own requests.

#include "core/AsyncWait.h"
#include "data/sources/PosterService.h"
#include "state/cells/Cell.h"

#include <QString>

#include <memory>
#include <optional>
#include <tuple>

namespace tarvo::state {

// A client on the build's service address with its own network access manager.
[[nodiscard]] std::shared_ptr<const PosterService> makePosterService();

// The client; tests point it at a loopback fake.
extern const Provider<std::shared_ptr<const PosterService>> posterServiceProvider;

// The gate every poster request waits its turn at: six run at once, the rest in arrival order.
inline constexpr int kPosterGateSlots = 6;
extern const Provider<std::shared_ptr<SlotGate>> posterGateProvider;
// Detail fallbacks ask the provider itself, which also answers the catalogue: they pass its gate
// as well, one at a time, so six of them never hold back the lists a screen waits for (with six, a
// discover page's film list took 14 s on the loopback panel and its belts missed their turn).
extern const Provider<std::shared_ptr<SlotGate>> providerPosterGateProvider;

struct ExternalPosterArgs {
    bool series{false};
    QString title;
    bool operator==(const ExternalPosterArgs&) const = default;
    bool operator<(const ExternalPosterArgs& o) const { return std::tie(series, title) < std::tie(o.series, o.title); }
};

struct SharePosterArgs {
    QString kind; // "movie" or "series"
    QString id;
    QString title; // the title under which the item was shared
    bool operator==(const SharePosterArgs&) const = default;
    bool operator<(const SharePosterArgs& o) const {
        return std::tie(kind, id, title) < std::tie(o.kind, o.id, o.title);
    }
};

// A name with only its letters a to z and digits kept, lower-cased ("Up (2009)!" -> "up2009").
[[nodiscard]] QString posterMatchKey(const QString& name);

// The film's cover, else its backdrop, by stream id; none without a repository for the active
// playlist or when the request fails.
extern const Family<QString, FutureProvider<std::optional<QString>>> moviePosterFallbackProvider;
// The same for a series, by series id.
extern const Family<QString, FutureProvider<std::optional<QString>>> seriesPosterFallbackProvider;
// A shared item's cover (else backdrop), only while its name still matches the shared title.
extern const Family<SharePosterArgs, FutureProvider<std::optional<QString>>> sharePosterProvider;
// The text a title is looked up by in the search index: its plain search form without a
// bracketed year ("(1995)"), blanks folded.
[[nodiscard]] QString posterSearchText(const QString& title);

// Once the active playlist's search index is ready: the poster of the catalogue film that best
// matches the title among those found for its search text that have one; none before the index
// is ready (asked again when a build of it finishes), for a search text under 2 characters, and
// on any failure.
extern const Family<QString, FutureProvider<std::optional<QString>>> catalogPosterByTitleProvider;
// The same over the catalogue's series.
extern const Family<QString, FutureProvider<std::optional<QString>>> catalogSeriesPosterByTitleProvider;
// The web service's poster for a title.
extern const Family<ExternalPosterArgs, FutureProvider<std::optional<QString>>> externalPosterProvider;

} // namespace tarvo::state
