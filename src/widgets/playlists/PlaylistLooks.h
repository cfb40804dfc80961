#pragma once

// How playlists look: the twelve colours and the icon list. Which colour and icon a playlist has
// is decided in state/app/PlaylistStyles.h.

#include "data/domain/PlaylistColour.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::ui {

// The colour of an index; indexes outside 0..11 wrap around.
[[nodiscard]] QColor playlistColour(int index);
// Icon names in stored-index order (127 of them; the first nine are the numbers 1 to 9).
[[nodiscard]] const QStringList& playlistIcons();
// The name of the icon at an index, "" for none or an index outside the list.
[[nodiscard]] QString playlistIconName(std::optional<int> index);

} // namespace tarvo::ui
