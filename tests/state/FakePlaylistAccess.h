#pragma once

// A stand-in for the playlist repository as the state cells use it: Xtream rows get a client (no
// request is ever sent), answers are set per playlist id, and a gate can hold client building.

#include "data/sources/Completion.h"
#include "data/sources/XtreamApi.h"
#include "state/app/ContentCells.h"

#include <QHash>
#include <QPointer>

#include <optional>
#include <vector>

namespace tarvo::test {

struct FakePlaylistAccess : state::PlaylistAccess {
    std::vector<QPointer<XtreamApi>> clients;  // every client handed out
    std::optional<Completion<bool>> buildGate; // when set, client building waits for it
    QHash<QString, XtreamCreds> creds;
    QHash<QString, AccountProbe> probes;
    QHash<QString, bool> reachable; // missing: reachable
    QHash<QString, db::Playlist> rows;
    QHash<QString, XtreamConfig> logins;
    int probeCalls{0};
    int reachCalls{0};

    // Whether a client handed out was disposed (or is gone already).
    [[nodiscard]] bool disposed(size_t i) const { return !clients.at(i) || clients.at(i)->isDisposed(); }

    QCoro::Task<std::unique_ptr<XtreamApi>> buildXtreamApi(db::Playlist playlist) override {
        if (buildGate) {
            auto wait = buildGate->wait();
            co_await wait;
        }
        if (playlist.type != QLatin1String("xtream")) co_return std::unique_ptr<XtreamApi>{};
        auto api = std::make_unique<XtreamApi>(playlist.serverUrl.value_or(QStringLiteral("http://127.0.0.1:9")),
                                               QStringLiteral("user"), QStringLiteral("pass"));
        clients.emplace_back(api.get());
        co_return api;
    }
    QCoro::Task<std::optional<XtreamCreds>> getCreds(QString playlistId) override {
        if (!creds.contains(playlistId)) co_return std::nullopt;
        co_return creds.value(playlistId);
    }
    QCoro::Task<AccountProbe> fetchAccountProbe(db::Playlist playlist) override {
        ++probeCalls;
        co_return probes.value(playlist.id);
    }
    QCoro::Task<bool> providerReachable(db::Playlist playlist) override {
        ++reachCalls;
        co_return reachable.value(playlist.id, true);
    }
    QCoro::Task<std::optional<db::Playlist>> byId(QString playlistId) override {
        if (!rows.contains(playlistId)) co_return std::nullopt;
        co_return rows.value(playlistId);
    }
    QCoro::Task<std::optional<XtreamConfig>> resolveXtreamConfig(db::Playlist playlist) override {
        if (!logins.contains(playlist.id)) co_return std::nullopt;
        co_return logins.value(playlist.id);
    }
};

} // namespace tarvo::test
