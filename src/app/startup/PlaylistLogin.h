#pragma once

// The active playlist whose login cannot be found (without a keyring a login lives only as long
// as the run that took it): the root gate asks for it again through the edit screen before the
// playlist loads.

#include "state/cells/Cell.h"

#include <QString>

#include <optional>

namespace tarvo::app {

struct MissingLogin {
    QString playlistId;
    QString playlistName;
    bool noKeyring{false};
    bool operator==(const MissingLogin&) const = default;
};

// None while demo mode is on, without playlists, when the login is there, or when the keyring
// fails otherwise than by being absent (the playlist's own loading reports that).
extern const state::FutureProvider<std::optional<MissingLogin>> missingLoginProvider;

} // namespace tarvo::app
