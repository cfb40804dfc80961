#include "state/live/LiveListSeams.h"

#include <algorithm>

namespace tarvo::state {

namespace {

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

QList<LiveChannel> channelsNamed(const QList<LiveChannel>& channels, const QString& query) {
    if (query.isEmpty()) return channels;
    QList<LiveChannel> out;
    // Most names are ASCII: those are matched on their stored bytes without building a string.
    const QByteArray asciiQuery = query.toLatin1();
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

LiveCatalogueStats statsOf(const QList<LiveChannel>& channels) {
    LiveCatalogueStats stats;
    stats.total = int(channels.size());
    for (const LiveChannel& ch : channels)
        if (const auto cat = ch.categoryId()) ++stats.perCategory[*cat];
    return stats;
}

} // namespace tarvo::state
