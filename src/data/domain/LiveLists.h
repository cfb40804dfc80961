#pragma once

// Shaping a playlist's live channels for the screens: divider rows, the playlist stamp, hidden
// ids and the user's saved orders. Pure functions over lists; each keeps the provider order
// wherever no rule says otherwise.

#include "data/models/Category.h"
#include "data/models/LiveChannel.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace tarvo {

// The rank of a channel or category the saved order does not place: after every placed one.
inline constexpr qint64 kUnplacedRank = qint64{1} << 30;

// Three or more of # = - * _ in a row anywhere in the name: a row that only divides the list.
[[nodiscard]] bool isChannelDividerName(QStringView name);
[[nodiscard]] bool isChannelDividerName(QByteArrayView utf8Name);

// Every channel without a playlist id gets `playlistId`; an empty id leaves the list as it is.
[[nodiscard]] QList<LiveChannel> stampPlaylistId(QList<LiveChannel> channels, const QString& playlistId);

// Without divider rows, channels whose stream id is hidden and channels whose category id is hidden.
[[nodiscard]] QList<LiveChannel> visibleChannels(const QList<LiveChannel>& channels,
                                                 const QSet<QString>& hiddenChannels,
                                                 const QSet<QString>& hiddenCategories);

// Sorted by the saved position of each stream id (unplaced ones after, in their own order).
[[nodiscard]] QList<LiveChannel> applyChannelOrder(QList<LiveChannel> channels,
                                                   const QHash<QString, qint64>& positions);

// Sorted by the index of each channel's category in `categories` (a channel without a category
// counts as category ""; one whose category is not listed goes after); provider order within.
[[nodiscard]] QList<LiveChannel> orderByCategories(QList<LiveChannel> channels, const QList<Category>& categories);

// The channels that have a catch-up archive, in order.
[[nodiscard]] QList<LiveChannel> catchupChannels(const QList<LiveChannel>& channels);

} // namespace tarvo
