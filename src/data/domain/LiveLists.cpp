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
    // A list already in order stays the same list (shared, not copied).
    if (std::is_sorted(keys.begin(), keys.end())) return channels;
    std::sort(keys.begin(), keys.end());
    QList<LiveChannel> sorted;
    sorted.reserve(channels.size());
    // A list shared with its cell is read, not detached: detaching would copy every channel first.
    if (channels.isDetached())
        for (const auto& key : keys) sorted.append(std::move(channels[key.second]));
    else
        for (const auto& key : keys) sorted.append(channels.at(key.second));
    return sorted;
}

} // namespace

bool isChannelDividerName(QStringView name) { return hasDividerRun(name); }

// The divider characters are ASCII, so the UTF-8 bytes can be scanned as they are.
bool isChannelDividerName(QByteArrayView utf8Name) { return hasDividerRun(utf8Name); }

QList<LiveChannel> stampPlaylistId(QList<LiveChannel> channels, const QString& playlistId) {
    if (playlistId.isEmpty()) return channels;
    const auto unstamped = [](const LiveChannel& channel) {
        return !channel.playlistId() || channel.playlistId()->isEmpty();
    };
    // Channels that all carry an id already (a repository that knows its playlist stamps them
    // itself) are returned as they are: writing through the list would copy every channel.
    const auto first = std::find_if(channels.cbegin(), channels.cend(), unstamped);
    if (first == channels.cend()) return channels;
    for (qsizetype i = first - channels.cbegin(); i < channels.size(); ++i) {
        if (unstamped(channels.at(i))) channels[i] = channels.at(i).withPlaylist(playlistId);
    }
    return channels;
}

QList<LiveChannel> visibleChannels(const QList<LiveChannel>& channels, const QSet<QString>& hiddenChannels,
                                   const QSet<QString>& hiddenCategories) {
    const Utf8IdSet hiddenIds(hiddenChannels);
    const Utf8IdSet hiddenCats(hiddenCategories);
    const auto shown = [&](const LiveChannel& channel) {
        if (isChannelDividerName(channel.nameUtf8())) return false;
        if (!hiddenIds.isEmpty() && hiddenIds.contains(channel.streamIdUtf8())) return false;
        return hiddenCats.isEmpty() || !hiddenCats.contains(channel.categoryIdUtf8());
    };
    // A list that loses nothing is returned as it is (shared, not copied).
    const auto first = std::find_if_not(channels.cbegin(), channels.cend(), shown);
    if (first == channels.cend()) return channels;
    QList<LiveChannel> kept;
    kept.reserve(channels.size());
    for (auto it = channels.cbegin(); it != first; ++it) kept.append(*it);
    for (auto it = first + 1; it != channels.cend(); ++it)
        if (shown(*it)) kept.append(*it);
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
