#pragma once

// The rules of the two linking pages that need no service: how the device id is shown, the
// account page's address, how a typed code is cleaned, which text a refused link shows and how
// a sync's outcome reads.

#include "data/api/TarvonetRecords.h"
#include "state/account/LinkPages.h"

#include <QSet>
#include <QString>

namespace tarvo::features::devices {

// "AB12CD34EF56" → "AB:12:CD:34:EF:56": upper case, ":" between every two characters.
[[nodiscard]] QString formatDeviceId(const QString& id);

// The service's account page; with a device id, bound to this device (its id and key as query
// values, each encoded). `plain` leaves the query out: the text shown under the code.
[[nodiscard]] QString accountPageAddress(const QString& baseUrl, const tarvonet::LinkInfo& link, bool plain = false);

// Every character outside A-Z, a-z and 0-9 removed, then upper case.
[[nodiscard]] QString normaliseLinkInput(const QString& text);

// The text key of a refused link.
[[nodiscard]] QString linkErrorKey(tarvonet::LinkError error);

// The message after a completed sync, in the page's language: the count added, then the playlists
// taken over and the rows skipped when there are any, two spaces apart.
[[nodiscard]] QString syncMessage(const state::ManualSyncOutcome& outcome);

// Whether another device's watching line is shown, and in which form.
[[nodiscard]] bool showsWatching(const QString& title, bool adultVisible);
[[nodiscard]] QString watchingTitle(const QString& title, const QSet<QString>& channelTitles);

} // namespace tarvo::features::devices
