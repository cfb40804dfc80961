#pragma once

// Turning catalogue items into play requests. The one place that decides which address an item
// plays from (its own, or an Xtream address built from the login of the playlist it belongs to),
// which login that is, whether it counts as adult or high-resolution content, where a film or an
// episode resumes and how a catch-up programme becomes a timeshift slice.
//
// Every builder answers none when the item cannot be played (no address and no login to build
// one), never throws and shows nothing: callers decide what to tell the user.

#include "data/models/EpgProgramme.h"
#include "data/models/LiveChannel.h"
#include "data/models/Movie.h"
#include "data/models/Series.h"
#include "data/playback/Playable.h"
#include "data/repositories/ContentRepository.h"
#include "state/cells/Cell.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarvo::state {

using playback::CatchupSlice;
using playback::Playable;
using playback::PlayKind;

// ---- seams of later subsystems --------------------------------------------------------------------

// The catalogue of a playlist that is not the active one (the live tab's per-playlist sources).
// Default: none, so such items fall back to their login or give none.
class PlaylistCatalogueSeam {
public:
    virtual ~PlaylistCatalogueSeam() = default;
    virtual QCoro::Task<std::shared_ptr<ContentRepository>> contentRepoFor(QString playlistId);
};
[[nodiscard]] PlaylistCatalogueSeam* nullPlaylistCatalogue();
extern const Provider<PlaylistCatalogueSeam*> playlistCatalogueSeamProvider;

// The ids of the active playlist's live, film and series categories whose names mark adult
// content; none until all three lists were read (the adult filter fills it).
extern const Provider<std::optional<QSet<QString>>> adultCategoryIdsSeamProvider;

// ---- logins ----------------------------------------------------------------------------------------

// The Xtream login of one playlist, used to build addresses. Never logged.
struct PlaylistContext {
    QString playlistId;
    QString base; // on the scheme the provider answers on
    QString username;
    QString password;
};

// The login that an item of `playlistId` plays with: its own playlist's; none when the playlist
// is known but has no Xtream login (an M3U playlist never borrows another playlist's login);
// the active playlist's for an item without a playlist or of a playlist not on this device.
QCoro::Task<std::optional<PlaylistContext>> contextForOwner(Container& container, std::optional<QString> playlistId);

// One per list of channels being turned into requests: each playlist's login is looked up once.
class LiveLoginCache {
public:
    QCoro::Task<std::optional<PlaylistContext>> contextFor(Container& container, LiveChannel channel);
    // How many lookups were started (one per playlist id).
    [[nodiscard]] int lookups() const { return m_lookups; }

private:
    struct Entry;
    QHash<QString, std::shared_ptr<Entry>> m_entries;
    int m_lookups{0};
};

// ---- rules -----------------------------------------------------------------------------------------

// Whether the active playlist's adult categories hold the id; false while they are not known.
[[nodiscard]] bool isAdultCategory(Container& container, const std::optional<QString>& categoryId);
// A channel is adult by its own flag, its category or a marked name.
[[nodiscard]] bool isAdultChannel(Container& container, const LiveChannel& channel);
// The title starts "[x]", "(x)" or an XXX filing tag.
[[nodiscard]] bool isAdultItemTitle(const QString& title);

// A high-resolution copy: marked so in the name (or name and year), else by its category's name;
// a name marked as a low-resolution copy, a missing category or a lookup over 3 s says no.
QCoro::Task<bool> resolveHighRes(Container& container, std::optional<QString> categoryId, QString name, bool isSeries,
                                 std::optional<QString> year = std::nullopt);

// The container extension as addresses and history rows carry it: trimmed, without leading dots,
// "mp4" when missing or blank.
[[nodiscard]] QString containerOrDefault(const std::optional<QString>& containerExt);

// "S2 E3", or "Episode" when the episode has no number.
[[nodiscard]] QString episodeLabel(const Episode& episode);

// ---- builders --------------------------------------------------------------------------------------

QCoro::Task<std::optional<Playable>> buildLivePlayable(Container& container, LiveChannel channel,
                                                       std::shared_ptr<LiveLoginCache> logins = nullptr,
                                                       std::optional<QString> nowPlaying = std::nullopt);
QCoro::Task<std::optional<Playable>> buildVodPlayable(Container& container, Movie movie);
QCoro::Task<std::optional<Playable>> buildEpisodePlayable(Container& container, Episode episode, Series series);
QCoro::Task<std::optional<Playable>> buildCatchupPlayable(Container& container, LiveChannel channel,
                                                          EpgProgramme programme);

// The timeshift address of a slice; the player rebuilds it whenever it moves in the programme.
// None when the slice's start cannot be read.
[[nodiscard]] std::optional<QString> catchupUrl(const CatchupSlice& slice);

// The title and second line as the player shows them: provider tags written out for network
// films and episodes, live channel names unchanged.
[[nodiscard]] QString shownTitle(const Playable& playable);
[[nodiscard]] std::optional<QString> shownSubtitle(const Playable& playable);

} // namespace tarvo::state
