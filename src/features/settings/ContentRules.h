#pragma once

// The pure rules behind the playlists, guide-source, clear-history and About pages.

#include "data/database/Queries.h"
#include "data/domain/PlaylistExpiry.h"
#include "data/repositories/HistoryRemoval.h"
#include "state/live/LiveListSeams.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tarvo::features::settings {

// The body of the remove-from-this-device question: what goes with the playlist on this device,
// or the text saying nothing does. `tr` looks a text key up.
[[nodiscard]] QString removeFromDeviceWarning(const std::function<QString(const QString&)>& tr,
                                              const db::PlaylistDataCounts& counts);

// The colour role of the active playlist's expiry line: "error" (expired), "warning" (30 days or
// fewer known to be left) or "secondary".
[[nodiscard]] QString expiryTone(const PlaylistExpiry& expiry);

// " · 5m ago", " · 3h ago", " · 2d ago" from a fetch time and now (epoch seconds); "" without one.
[[nodiscard]] QString fetchedAgo(std::optional<qint64> lastFetchedSecs, qint64 nowSecs);

// The host of an address that parses with one, else "Guide".
[[nodiscard]] QString guideHostOf(const QString& address);

// Whether a typed guide address is a link (it begins with "http://" or "https://" exactly).
[[nodiscard]] bool isGuideLink(const QString& address);

// The id of a guide source for `address` on the playlist, given the sources already stored (by id,
// their addresses): the address's own id when it is free or already names this address; when a
// different address holds it, the id derived again from the address with a salt until one is
// free, so that two addresses never share a row. A source already stored for the address keeps
// its id whatever it is.
[[nodiscard]] QString uniqueGuideSourceId(const QString& playlistId, const QString& address,
                                          const std::map<QString, QString>& storedAddressById);

// Which rows a clear of history takes: channel rows with `live`, every other row with `vod`.
[[nodiscard]] bool clearTakes(const QString& contentType, bool live, bool vod);

// The local rows as removals, newest first, of the chosen kinds.
[[nodiscard]] std::vector<HistoryRemoval> localHistoryRemovals(const std::vector<db::WatchHistoryData>& rows, bool live,
                                                               bool vod);

// The other devices' rows of the chosen kinds, with a content id, that the local removals do not
// hold already, each key (type|playlist|id) once, in order.
[[nodiscard]] std::vector<HistoryRemoval> otherRoomsHistoryRemovals(const QList<state::HistoryRecord>& rows, bool live,
                                                                    const std::vector<HistoryRemoval>& local, bool vod);

// A device id as the About page shows it: upper case, in groups of four joined by "-".
[[nodiscard]] QString aboutDeviceId(const QString& rawId);

} // namespace tarvo::features::settings
