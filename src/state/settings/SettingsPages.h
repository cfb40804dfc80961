#pragma once

// Pages the settings open that belong to other features (the playlist form, the legal notice)
// and the program's restart after a new playlist is made active. The app installs the real ones;
// until then the defaults open nothing and restart nothing.

#include "state/cells/Cell.h"

#include <QString>

#include <QCoroTask>

#include <functional>

namespace tarvo::state {

// Pushes the playlist form with its own title bar and completes when it closes. An empty id adds
// a playlist; otherwise that playlist is edited and `pin` (the account's playlist PIN, empty when
// none was asked) goes with the edit to the account.
using OpenPlaylistForm = std::function<QCoro::Task<>(QString playlistId, QString pin)>;
extern const Provider<OpenPlaylistForm> openPlaylistFormProvider;

// Pushes the legal notice in its settings form and completes when it closes.
using OpenSettingsPage = std::function<QCoro::Task<>()>;
extern const Provider<OpenSettingsPage> openLegalNoticeProvider;

// Throws the whole program below the restart element away and builds it again (every cell anew),
// after the first page of the root navigator is back.
using RestartProgram = std::function<void()>;
extern const Provider<RestartProgram> restartProgramProvider;

} // namespace tarvo::state
