#include "data/domain/LiveLists.h"

#include "data/domain/Utf8Ids.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace tarvo {

namespace {

constexpr int kDividerRun = 3;

char32_t codeOf(QChar c) { return c.unicode(); }
char32_t codeOf(char c) { return static_cast<unsigned char>(c); }

bool isDividerChar(char32_t c) { return c == '#' || c == '=' || c == '-' || c == '*' || c == '_'; }

template <typename Chars>
bool hasDividerRun(const Chars& chars) {
    int run = 0;
    for (const auto c : chars) {
        run = isDividerChar(codeOf(c)) ? run + 1 : 0;
        if (run >= kDividerRun) return true;
    }
    return false;
}

// Stable sort on a rank per element: (rank, index in the input).
template <typename Rank>
QList<LiveChannel> sortByRank(QList<LiveChannel> channels, Rank rankOf) {
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(channels.size()));
    for (qsizetype i = 0; i < channels.size(); ++i) keys.emplace_back(rankOf(channels.at(i)), i);
    std::sort(keys.begin(), keys.end());
    QList<LiveChannel> sorted;
    sorted.reserve(channels.size());
    for (const auto& key : keys) sorted.append(std::move(channels[key.second]));
    return sorted;
}

} // namespace

bool isChannelDividerName(QStringView name) { return hasDividerRun(name); }

// The divider characters are ASCII, so the UTF-8 bytes can be scanned as they are.
bool isChannelDividerName(QByteArrayView utf8Name) { return hasDividerRun(utf8Name); }

QList<LiveChannel> stampPlaylistId(QList<LiveChannel> channels, const QString& playlistId) {
    if (playlistId.isEmpty()) return channels;
    for (LiveChannel& channel : channels) {
        if (!channel.playlistId() || channel.playlistId()->isEmpty()) channel = channel.withPlaylist(playlistId);
    }
    return channels;
}

QList<LiveChannel> visibleChannels(const QList<LiveChannel>& channels, const QSet<QString>& hiddenChannels,
                                   const QSet<QString>& hiddenCategories) {
    const Utf8IdSet hiddenIds(hiddenChannels);
    const Utf8IdSet hiddenCats(hiddenCategories);
    QList<LiveChannel> kept;
    kept.reserve(channels.size());
    for (const LiveChannel& channel : channels) {
        if (isChannelDividerName(channel.nameUtf8())) continue;
        if (!hiddenIds.isEmpty() && hiddenIds.contains(channel.streamIdUtf8())) continue;
        if (!hiddenCats.isEmpty() && hiddenCats.contains(channel.categoryIdUtf8())) continue;
        kept.append(channel);
    }
    return kept;
}

QList<LiveChannel> applyChannelOrder(QList<LiveChannel> channels, const QHash<QString, qint64>& positions) {
    if (positions.isEmpty()) return channels;
    return sortByRank(std::move(channels),
                      [&](const LiveChannel& c) { return positions.value(c.streamId(), kUnplacedRank); });
}

QList<LiveChannel> orderByCategories(QList<LiveChannel> channels, const QList<Category>& categories) {
    if (categories.isEmpty()) return channels;
    QStringList ids;
    ids.reserve(categories.size());
    for (const Category& category : categories) ids.append(category.categoryId());
    const Utf8IdIndex index(ids);
    return sortByRank(std::move(channels), [&](const LiveChannel& c) {
        return index.value(c.categoryIdUtf8().value_or(QByteArrayView()), kUnplacedRank);
    });
}

QList<LiveChannel> catchupChannels(const QList<LiveChannel>& channels) {
    QList<LiveChannel> out;
    for (const LiveChannel& channel : channels)
        if (channel.tvArchive()) out.append(channel);
    return out;
}

} // namespace tarvo
