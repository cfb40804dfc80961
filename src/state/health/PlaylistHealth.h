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
inline const Provider<PlaylistStatusService*> playlistStatusServiceProvider{
    "playlistStatusServiceProvider", [](Ref&) -> PlaylistStatusService* { return nullptr; }};

QCoro::Task<AccountProbe> probeActivePlaylist(std::shared_ptr<Ref> ref);
QCoro::Task<std::optional<XtreamAccount>> activeAccountOf(std::shared_ptr<Ref> ref);
QCoro::Task<bool> activeProviderReachable(std::shared_ptr<Ref> ref);
QCoro::Task<ServicePlaylistStatus> servicePlaylistStatus(std::shared_ptr<Ref> ref);
QCoro::Task<bool> playlistIsPublic(std::shared_ptr<Ref> ref, QString playlistId);

inline const FutureProvider<AccountProbe> activePlaylistProbeProvider{
    "activePlaylistProbeProvider", [](std::shared_ptr<Ref> ref) { return probeActivePlaylist(std::move(ref)); }};

inline const FutureProvider<std::optional<XtreamAccount>> activePlaylistAccountProvider{
    "activePlaylistAccountProvider", [](std::shared_ptr<Ref> ref) { return activeAccountOf(std::move(ref)); }};

// The stored expiry of the active playlist, none when there is none or it cannot be read.
[[nodiscard]] std::optional<qint64> rememberedExpiry(const Preferences& prefs,
                                                     const std::optional<QString>& playlistId);

inline const FutureProvider<std::optional<qint64>> rememberedExpiryProvider{
    "rememberedExpiryProvider", [](std::shared_ptr<Ref> ref) -> QCoro::Task<std::optional<qint64>> {
        const auto id = ref->select(activePlaylistProvider, activePlaylistId);
        co_return rememberedExpiry(*ref->read(preferencesProvider), id);
    }};

// True when the playlist list is loaded and not empty and the expiry (the account's "exp_date",
// else the remembered one when no account is loaded) lies strictly before now.
[[nodiscard]] bool playlistExpired(const AsyncValue<std::vector<db::Playlist>>& playlists,
                                   const AsyncValue<std::optional<XtreamAccount>>& account,
                                   const AsyncValue<std::optional<qint64>>& remembered, qint64 nowMs);

inline const Provider<bool> playlistExpiredProvider{
    "playlistExpiredProvider", [](Ref& ref) {
        return playlistExpired(ref.watch(playlistsProvider), ref.watch(activePlaylistAccountProvider),
                               ref.watch(rememberedExpiryProvider), Clock::instance().nowMs());
    }};

inline const Provider<bool> providerRefusedProvider{
    "providerRefusedProvider", [](Ref& ref) {
        const auto* probe = ref.watch(activePlaylistProbeProvider).value();
        return probe && probe->refused;
    }};

inline const FutureProvider<bool> providerReachableProvider{
    "providerReachableProvider", [](std::shared_ptr<Ref> ref) { return activeProviderReachable(std::move(ref)); }};

inline const FutureProvider<ServicePlaylistStatus> serverPlaylistStatusProvider{
    "serverPlaylistStatusProvider", [](std::shared_ptr<Ref> ref) { return servicePlaylistStatus(std::move(ref)); }};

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

inline const Provider<PlaylistHealth> playlistHealthProvider{
    "playlistHealthProvider",
    [](Ref& ref) {
        return judgePlaylistHealth(HealthInputs{
            [&ref]() -> const auto& { return ref.watch(playlistsProvider);
    },
    [&ref] { return ref.watch(playlistExpiredProvider); }, [&ref] { return ref.watch(providerRefusedProvider); },
    [&ref]() -> const auto& {return ref.watch(providerReachableProvider);
}
, [&ref]() -> const auto& { return ref.watch(serverPlaylistStatusProvider); }
,
});
}
}
;

inline const Provider<bool> playlistUnusableProvider{"playlistUnusableProvider", [](Ref& ref) {
                                                         const auto h = ref.watch(playlistHealthProvider);
                                                         return h == PlaylistHealth::Expired ||
                                                                h == PlaylistHealth::Refused;
                                                     }};

// Whether the playlist's provider line is identified by its address alone (no user's connection
// limit applies). Any failure gives false.
inline const Family<QString, FutureProvider<bool>> playlistIsPublicProvider{
    "playlistIsPublicProvider", [](const QString& playlistId) {
        return [playlistId](std::shared_ptr<Ref> ref) { return playlistIsPublic(std::move(ref), playlistId); };
    }};

// The recheck of the expired-playlist empty state: asks everything again, then waits up to 12 s
// for the account.
QCoro::Task<> recheckPlaylistHealth(Container& container);

} // namespace tarvo::state
