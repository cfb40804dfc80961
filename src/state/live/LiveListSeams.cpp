/*
 * Matches channels by name, counts them per category and defines the cells that serve those
 * results. For the counts, the full list comes from allChannelsForCategoryProvider under the empty
 * key, buildCountedLiveChannels counts it on a worker, and liveChannelCountsProvider passes the
 * finished figures on as an optional. The last three cells are constant starting values that need
 * no other cell.
 */
#include "state/live/LiveListSeams.h"

#include "core/AsyncWait.h"
#include "state/line/LineLedger.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tarvo::state {

namespace {

// The cast matters: where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass as
// less than 0x80. Empty input counts as ASCII.
bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// The query must already be lower-case: the string path lowers only the name, so "News" would
// match there never, yet match on the ASCII path, which ignores case.
QList<LiveChannel> channelsNamed(const QList<LiveChannel>& channels, const QString& query) {
    if (query.isEmpty()) return channels;
    QList<LiveChannel> out;
    // Most names are ASCII: those are matched on their stored bytes without building a string.
    const QByteArray asciiQuery = query.toLatin1();
    // toLatin1 loses characters outside Latin-1, which the round trip detects. "é" survives that
    // trip as byte 0xE9, so isAscii is still needed to send it to the string path.
    const bool asciiQueryOk = QString::fromLatin1(asciiQuery) == query && isAscii(asciiQuery);
    for (const LiveChannel& ch : channels) {
        const QByteArrayView name = ch.nameUtf8();
        const bool hit = asciiQueryOk && isAscii(name)
                             ? QLatin1StringView(name).contains(QLatin1StringView(asciiQuery), Qt::CaseInsensitive)
                             : ch.name().toLower().contains(query);
        if (hit) out.append(ch);
    }
    return out;
}

// A channel without a category counts in the total only, so the categories may add up to less: two
// channels in "5" and one without give total 3 and {"5": 2}.
LiveCatalogueStats statsOf(const QList<LiveChannel>& channels) {
    LiveCatalogueStats stats;
    stats.total = int(channels.size());
    // Counted on the ids' bytes (a list has a few hundred categories and can have hundreds of
    // thousands of channels); a string is made once per category.
    QHash<QByteArrayView, int> counts;
    // The keys are views that own no bytes, so the channels must stay alive until the loop below
    // has made strings of them.
    for (const LiveChannel& ch : channels)
        if (const auto cat = ch.categoryIdUtf8()) ++counts[*cat];
    stats.perCategory.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        stats.perCategory.insert(QString::fromUtf8(it.key()), it.value());
    return stats;
}

QCoro::Task<LiveCatalogueStats> buildCountedLiveChannels(std::shared_ptr<Ref> ref) {
    auto waiting = awaitData(ref, allChannelsForCategoryProvider, QString());
    const QList<LiveChannel> all = co_await waiting;
    // The worker's copy of the list shares its data and keeps it alive while counting.
    QFuture<LiveCatalogueStats> counting = QtConcurrent::run([all] { return statsOf(all); });
    LiveCatalogueStats stats = co_await counting;
    co_return stats;
}

} // namespace tarvo::state

namespace tarvo::state {

// resolvedSharedChannelsProvider and resolvedSentChannelsProvider: state/friends/FriendsState.cpp.

const Family<QString, FutureProvider<QList<LiveChannel>>> visibleLiveSearchProvider{
    "visibleLiveSearchProvider", [](const QString& query) {
        // The query is copied into the builder, which can outlive the reference to the key.
        return [query](std::shared_ptr<Ref> ref) { return buildVisibleLiveSearch(std::move(ref), query); };
    }};

const Provider<std::optional<LiveCatalogueStats>> liveChannelCountsProvider{
    "liveChannelCountsProvider", [](Ref& ref) -> std::optional<LiveCatalogueStats> {
        const auto* stats = ref.watch(countedLiveChannelsProvider).value();
        if (!stats) return std::nullopt;
        return *stats;
    }};

const FutureProvider<LiveCatalogueStats> countedLiveChannelsProvider{"countedLiveChannelsProvider",
                                                                     buildCountedLiveChannels};

// The ledger's limit: 999 on a public line, 1 off the active playlist, else the account's.
const Family<QString, Provider<int>> lineConnectionLimitProvider{
    "lineConnectionLimitProvider",
    [](const QString& playlistId) { return [playlistId](Ref& ref) { return buildLineLimit(ref, playlistId); }; }};

const Provider<QList<HistoryRecord>> crossDeviceHistoryProvider{"crossDeviceHistoryProvider",
                                                                [](Ref&) { return QList<HistoryRecord>{}; }};

// Null by default, so a reader has to check before reporting a removal.
const Provider<HouseholdSyncRemover*> householdSyncRemoverProvider{
    "householdSyncRemoverProvider", [](Ref&) -> HouseholdSyncRemover* { return nullptr; }};

const StateProvider<std::optional<QString>> restoreRowIdentityProvider{"restoreRowIdentityProvider",
                                                                       [](Ref&) { return std::optional<QString>{}; }};

} // namespace tarvo::state
