/*
 * Judges whether the active playlist can be used, and if not, why. One account probe supplies both
 * the account and the refusal flag, and leaves a positive expiry date in the preferences as a
 * fallback for when no account is loaded. A reachability check runs beside it, and the status
 * service is asked only once that check has answered no. The rule functions take their inputs as
 * arguments, and the providers further down feed them and rebuild the verdict when a watched input
 * changes.
 */
#include "state/health/PlaylistHealth.h"

#include "core/utils/Clock.h"
#include "core/utils/Log.h"
#include "data/domain/StreamUrl.h"
#include "state/cells/SettledValue.h"

#include <QPointer>

#include <cmath>

namespace tarvo::state {

QString kLastExpiryPrefKey(const QString& playlistId) { return QStringLiteral("playlist_expiry_") + playlistId; }

QCoro::Task<AccountProbe> probeActivePlaylist(std::shared_ptr<Ref> ref) {
    const auto key = ref->select(activePlaylistProvider, contentSourceKey);
    const auto playlist = activePlaylistRow(ref->read(activePlaylistProvider));
    if (!key || !playlist) co_return AccountProbe{};
    auto access = ref->read(playlistAccessProvider);
    auto* prefs = ref->read(preferencesProvider);
    auto probing = access->fetchAccountProbe(*playlist);
    AccountProbe probe = co_await probing;
    // The build may have been cancelled during the wait. The probe is still returned, but the
    // preferences pointer taken before the wait is then left alone.
    if (ref->cancelled()) co_return probe;
    if (probe.account) {
        // A probe without an account or without a positive date leaves the stored date as it was.
        // The number is kept as a double, which is the type rememberedExpiry insists on.
        if (const auto exp = probe.account->expiryEpoch(); exp && *exp > 0)
            prefs->setValue(kLastExpiryPrefKey(playlist->id), static_cast<double>(*exp));
    }
    co_return probe;
}

QCoro::Task<std::optional<XtreamAccount>> activeAccountOf(std::shared_ptr<Ref> ref) {
    // Waits on the shared probe cell rather than asking the provider again, so the account and the
    // refusal flag come from the same answer.
    auto waiting = awaitData(ref, activePlaylistProbeProvider);
    const AccountProbe probe = co_await waiting;
    co_return probe.account;
}

std::optional<qint64> rememberedExpiry(const Preferences& prefs, const std::optional<QString>& playlistId) {
    if (!playlistId) return std::nullopt;
    const auto v = prefs.value(kLastExpiryPrefKey(*playlistId));
    if (!v || !v->isDouble()) return std::nullopt;
    const double d = v->toDouble();
    // Casting a non-finite or oversized double to qint64 would be undefined. The limit lies just
    // under 2^53, where doubles still hold whole numbers exactly, and it keeps the later
    // conversion to milliseconds in range: 9e15 * 1000 is 9e18, below the qint64 maximum of about
    // 9.22e18. Zero and negative dates pass here and are ruled out by playlistExpired.
    if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 9e15) return std::nullopt;
    return static_cast<qint64>(d);
}

bool playlistExpired(const AsyncValue<std::vector<db::Playlist>>& playlists,
                     const AsyncValue<std::optional<XtreamAccount>>& account,
                     const AsyncValue<std::optional<qint64>>& remembered, qint64 nowMs) {
    const auto* list = playlists.value();
    if (!list || list->empty()) return false;
    std::optional<qint64> expiry;
    if (const auto* a = account.value(); a && *a) {
        // An account that names no end does not fall back to an older remembered one.
        expiry = (*a)->expiryEpoch();
    } else if (const auto* r = remembered.value()) {
        // The remembered value may be loaded and still hold no date; expiry then stays empty and
        // the playlist counts as not expired.
        expiry = *r;
    }
    if (!expiry || *expiry <= 0) return false;
    // The date is in seconds, the clock in milliseconds. An expiry of 1,700,000,000 becomes
    // 1,700,000,000,000: at exactly that millisecond the playlist still runs, one millisecond
    // later it has expired.
    return *expiry * 1000 < nowMs;
}

QCoro::Task<bool> activeProviderReachable(std::shared_ptr<Ref> ref) {
    const auto playlist = activePlaylistRow(ref->watch(activePlaylistProvider));
    // With no playlist there is nobody to ask. Answering true keeps servicePlaylistStatus from
    // treating the absence as a silent provider.
    if (!playlist) co_return true;
    auto access = ref->read(playlistAccessProvider);
    auto checking = access->providerReachable(*playlist);
    co_return co_await checking;
}

QCoro::Task<ServicePlaylistStatus> servicePlaylistStatus(std::shared_ptr<Ref> ref) {
    const auto& reachable = ref->watch(providerReachableProvider);
    // Only a finished answer of false counts as silence; a check without data does not. Both cells
    // are watched before the early return, so a change in either one runs this again.
    const bool silent = reachable.hasData() && !*reachable.data;
    auto* service = ref->watch(playlistStatusServiceProvider);
    if (!silent || !service) co_return ServicePlaylistStatus{};
    try {
        auto asking = service->playlistStatus(false);
        co_return co_await asking;
    } catch (...) {
        // A failed request ends as the default status instead of an error of this cell, so a
        // provider that is silent is still judged by the remaining rules.
        log::caught(u"servicePlaylistStatus");
        co_return ServicePlaylistStatus{};
    }
}

PlaylistHealth judgePlaylistHealth(const HealthInputs& in) {
    const auto* list = in.playlists().value();
    if (!list || list->empty()) return PlaylistHealth::Ok;
    if (in.expired()) return PlaylistHealth::Expired;
    if (in.refused()) return PlaylistHealth::Refused;
    const auto& reachable = in.reachable();
    if (!reachable.hasData() || *reachable.data) return PlaylistHealth::Ok;
    // While the service's answer is still loading the verdict is Unreachable. The status cell is
    // being watched by then, so an answer of "expired" turns the verdict to Expired when it
    // arrives.
    if (const auto* s = in.status().value(); s && s->status == QLatin1String("expired")) return PlaylistHealth::Expired;
    return PlaylistHealth::Unreachable;
}

QCoro::Task<bool> playlistIsPublic(std::shared_ptr<Ref> ref, QString playlistId) {
    try {
        auto access = ref->watch(playlistAccessProvider);
        auto finding = access->byId(playlistId);
        const auto playlist = co_await finding;
        if (!playlist) co_return false;
        auto resolving = access->resolveXtreamConfig(*playlist);
        const auto login = co_await resolving;
        // Address by precedence: the base of the resolved login, else the playlist's server URL.
        // Without a login, a non-blank M3U URL from the credentials replaces either.
        QString address = login && !login->base.isEmpty() ? login->base : playlist->serverUrl.value_or(QString());
        if (!login) {
            auto reading = access->getCreds(playlist->id);
            const auto creds = co_await reading;
            if (creds && creds->m3uUrl && !creds->m3uUrl->trimmed().isEmpty()) address = creds->m3uUrl->trimmed();
        }
        // The user name is passed only when a login was resolved. No line id at all gives false,
        // like a line whose scope is not "url".
        const auto line = lineIdFor(address, login ? std::optional<QString>(login->username) : std::nullopt);
        co_return line && line->scope == QLatin1String("url");
    } catch (...) {
        log::caught(u"playlistIsPublic");
        co_return false;
    }
}

QCoro::Task<> recheckPlaylistHealth(Container& container) {
    // The container can be destroyed during the wait, so the waiting part gets a guarded pointer
    // instead of the reference.
    QPointer<Container> guard(&container);
    container.invalidate(activePlaylistProbeProvider);
    container.invalidate(activePlaylistAccountProvider);
    container.invalidate(providerReachableProvider);
    container.invalidate(serverPlaylistStatusProvider);
    container.invalidate(rememberedExpiryProvider);
    // The result of the wait is dropped: returning means only that waiting has ended, and the
    // outcome has to be read from the cells.
    auto settling = settledState(guard, {12'000}, activePlaylistAccountProvider);
    (void)co_await std::move(settling);
}

} // namespace tarvo::state

namespace tarvo::state {

const Provider<PlaylistStatusService*> playlistStatusServiceProvider{
    "playlistStatusServiceProvider", [](Ref&) -> PlaylistStatusService* { return nullptr; }};

const FutureProvider<AccountProbe> activePlaylistProbeProvider{
    "activePlaylistProbeProvider", [](std::shared_ptr<Ref> ref) { return probeActivePlaylist(std::move(ref)); }};

const FutureProvider<std::optional<XtreamAccount>> activePlaylistAccountProvider{
    "activePlaylistAccountProvider", [](std::shared_ptr<Ref> ref) { return activeAccountOf(std::move(ref)); }};

const FutureProvider<std::optional<qint64>> rememberedExpiryProvider{
    "rememberedExpiryProvider", [](std::shared_ptr<Ref> ref) -> QCoro::Task<std::optional<qint64>> {
        // The preferences are read, not watched, so a date the probe stores later is taken up when
        // this cell is next built. recheckPlaylistHealth invalidates it for that reason.
        const auto id = ref->select(activePlaylistProvider, activePlaylistId);
        co_return rememberedExpiry(*ref->read(preferencesProvider), id);
    }};

const Provider<bool> playlistExpiredProvider{
    "playlistExpiredProvider", [](Ref& ref) {
        // The current time is taken when the cell is built; the comparison is made again when one
        // of the three watched cells changes.
        return playlistExpired(ref.watch(playlistsProvider), ref.watch(activePlaylistAccountProvider),
                               ref.watch(rememberedExpiryProvider), Clock::instance().nowMs());
    }};

const Provider<bool> providerRefusedProvider{"providerRefusedProvider", [](Ref& ref) {
                                                 const auto* probe = ref.watch(activePlaylistProbeProvider).value();
                                                 // A probe that has no value yet, or failed without
                                                 // one, does not count as a refusal.
                                                 return probe && probe->refused;
                                             }};

const FutureProvider<bool> providerReachableProvider{
    "providerReachableProvider", [](std::shared_ptr<Ref> ref) { return activeProviderReachable(std::move(ref)); }};

const FutureProvider<ServicePlaylistStatus> serverPlaylistStatusProvider{
    "serverPlaylistStatusProvider", [](std::shared_ptr<Ref> ref) { return servicePlaylistStatus(std::move(ref)); }};

const Provider<PlaylistHealth> playlistHealthProvider{
    "playlistHealthProvider",
    [](Ref& ref) {
        // Each watch sits inside its callback, so the cell depends only on the inputs the rules
        // reached. The lambdas spell out `const auto&` because a plain return would copy the
        // value, and the reference handed on by std::function would then point to a destroyed
        // temporary.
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

const Provider<bool> playlistUnusableProvider{"playlistUnusableProvider", [](Ref& ref) {
                                                  const auto h = ref.watch(playlistHealthProvider);
                                                  // Unreachable is left out on purpose of the rule: a
                                                  // silent provider does not make the playlist
                                                  // unusable.
                                                  return h == PlaylistHealth::Expired || h == PlaylistHealth::Refused;
                                              }};

const Family<QString, FutureProvider<bool>> playlistIsPublicProvider{
    "playlistIsPublicProvider", [](const QString& playlistId) {
        return [playlistId](std::shared_ptr<Ref> ref) { return playlistIsPublic(std::move(ref), playlistId); };
    }};

} // namespace tarvo::state
