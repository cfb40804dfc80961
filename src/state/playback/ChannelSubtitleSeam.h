#pragma once

// Where the live tab's preview stores the subtitle choice made for a channel, so the full-screen
// player opens that channel with it. The player feature keeps the choices; the app installs it.
// The default stores nothing.

#include "state/cells/Cell.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarvo::state {

// `choice` is "__off__", "__on__" or a lower-case language.
using StoreChannelSubtitle = std::function<void(QString streamId, std::optional<QString> playlistId, QString choice)>;

extern const Provider<StoreChannelSubtitle> storeChannelSubtitleProvider;

} // namespace tarvo::state
