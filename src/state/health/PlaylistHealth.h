#pragma once

// Why the active playlist shows nothing: its subscription ended, the provider refuses the login,
// or the provider does not answer. Derived from an account probe, a reachability check, the last
// expiry date a probe returned and, when the provider is silent, the maker's service.

#include "data/repositories/ServiceSeams.h"
#include "data/sources/XtreamAccount.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/cells/Cell.h"
#include "state/prefs/PrefHolders.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarvo::state {

enum class PlaylistHealth { Ok, Expired, Refused, Unreachable };

// "playlist_expiry_" + playlist id: the last positive "exp_date" a probe of it returned.
[[nodiscard]] QString kLastExpiryPrefKey(const QString& playlistId);

// The service's subscription status for this device; null until the account service is wired in
// (the status is then the neutral one).
extern const Provider<PlaylistStatusService*> playlistStatusServiceProvider;

QCoro::Task<AccountProbe> probeActivePlaylist(std::shared_ptr<Ref> ref);
QCoro::Task<std::optional<XtreamAccount>> activeAccountOf(std::shared_ptr<Ref> ref);
QCoro::Task<bool> activeProviderReachable(std::shared_ptr<Ref> ref);
QCoro::Task<ServicePlaylistStatus> servicePlaylistStatus(std::shared_ptr<Ref> ref);
QCoro::Task<bool> playlistIsPublic(std::shared_ptr<Ref> ref, QString playlistId);

extern const FutureProvider<AccountProbe> activePlaylistProbeProvider;

extern const FutureProvider<std::optional<XtreamAccount>> activePlaylistAccountProvider;

// The stored expiry of the active playlist, none when there is none or it cannot be read.
[[nodiscard]] std::optional<qint64> rememberedExpiry(const Preferences& prefs,
                                                     const std::optional<QString>& playlistId);

extern const FutureProvider<std::optional<qint64>> rememberedExpiryProvider;

// True when the playlist list is loaded and not empty and the expiry (the account's "exp_date",
// else the remembered one when no account is loaded) lies strictly before now.
[[nodiscard]] bool playlistExpired(const AsyncValue<std::vector<db::Playlist>>& playlists,
                                   const AsyncValue<std::optional<XtreamAccount>>& account,
                                   const AsyncValue<std::optional<qint64>>& remembered, qint64 nowMs);

extern const Provider<bool> playlistExpiredProvider;

extern const Provider<bool> providerRefusedProvider;

extern const FutureProvider<bool> providerReachableProvider;

extern const FutureProvider<ServicePlaylistStatus> serverPlaylistStatusProvider;

// The verdict's inputs, each asked for only when the rules get to it: a provider that is
// already known to be expired or refused is never asked about by the service.
struct HealthInputs {
    std::function<const AsyncValue<std::vector<db::Playlist>>&()> playlists;
    std::function<bool()> expired;
    std::function<bool()> refused;
    std::function<const AsyncValue<bool>&()> reachable;
    std::function<const AsyncValue<ServicePlaylistStatus>&()> status;
};

// First match wins: nothing to judge → ok; expired; refused; provider not known to be silent →
// ok; the service says "expired" → expired; else unreachable.
[[nodiscard]] PlaylistHealth judgePlaylistHealth(const HealthInputs& in);

extern const Provider<PlaylistHealth> playlistHealthProvider;

extern const Provider<bool> playlistUnusableProvider;

// Whether the playlist's provider line is identified by its address alone (no user's connection
// limit applies). Any failure gives false.
extern const Family<QString, FutureProvider<bool>> playlistIsPublicProvider;

// The recheck of the expired-playlist empty state: asks everything again, then waits up to 12 s
// for the account.
QCoro::Task<> recheckPlaylistHealth(Container& container);

} // namespace tarvo::state
