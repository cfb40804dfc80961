/*
 * Decides whether the active playlist lacks a login, trying the cheap answers first (demo mode, no
 * playlist, a login still in the row) and asking the repository only after them.
 */
#include "PlaylistLogin.h"

#include "core/utils/Log.h"
#include "state/app/AppCells.h"
#include "state/app/ContentCells.h"
#include "state/app/RepositoryCells.h"

namespace tarvo::app {

const state::FutureProvider<std::optional<MissingLogin>> missingLoginProvider{
    "missingLoginProvider", [](std::shared_ptr<state::Ref> ref) -> QCoro::Task<std::optional<MissingLogin>> {
        // Select follows just the source key, while the row below is taken with a plain read, so
        // the key is what ties this provider to playlist changes.
        const auto key = ref->select(state::activePlaylistProvider, state::contentSourceKey);
        const bool demo = ref->watch(state::demoModeProvider);
        const auto repository = ref->watch(state::playlistRepositoryProvider);
        const auto playlist = state::activePlaylistRow(ref->read(state::activePlaylistProvider));
        if (demo || !key || !playlist) co_return std::nullopt;
        // A login still in the old columns stays there until a keyring exists; it is not lost.
        if (playlist->type == u"xtream" && !playlist->username.value_or(QString()).isEmpty()) co_return std::nullopt;
        // A URL of spaces trims to nothing and goes on to the lookup, as does a playlist of any
        // other type.
        if (playlist->type == u"m3u" && !playlist->m3uUrl.value_or(QString()).trimmed().isEmpty())
            co_return std::nullopt;
        LoginLookup found;
        // A lookup that throws proves nothing about the login, so it is logged and reported as
        // nothing missing.
        try {
            QCoro::Task<LoginLookup> finding = repository->findLogin(*playlist);
            found = co_await std::move(finding);
        } catch (const std::exception& e) {
            log::line(u"STARTUP",
                      {{u"login_check", QStringLiteral("failed")}, {u"reason", QString::fromUtf8(e.what())}});
            co_return std::nullopt;
        }
        if (found.found) co_return std::nullopt;
        log::line(u"STARTUP", {{u"login_missing", playlist->id},
                               {u"store", found.noKeyring ? QStringLiteral("none (no system keyring)")
                                                          : QStringLiteral("system keyring")}});
        co_return MissingLogin{playlist->id, playlist->name, found.noKeyring};
    }};

} // namespace tarvo::app
