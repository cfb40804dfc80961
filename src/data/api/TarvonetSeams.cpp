/*
 * Turns the channel lists of the repository and cache interfaces into the service client's request
 * records, then awaits the client's call and hands its result back unchanged.
 */
#include "data/api/TarvonetSeams.h"

using namespace Qt::StringLiterals;

namespace tarvo::tarvonet {

QCoro::Task<QHash<QString, QJsonArray>> ServicePooledGuide::pooledEpg(QString deviceId, QString deviceKey,
                                                                      QJsonArray channels, int hours) {
    QList<PooledChannel> asked;
    for (const QJsonValue& v : channels) {
        // An element that is not an object reads as an empty one, so it is still asked for, with
        // three empty texts.
        const QJsonObject o = v.toObject();
        asked.append(PooledChannel{o.value(u"sid").toString(), o.value(u"id").toString(), o.value(u"name").toString()});
    }
    // This copy lives in the coroutine frame, so the client outlasts the wait even if this object
    // is destroyed meanwhile.
    std::shared_ptr<TarvonetApi> api = m_api;
    QCoro::Task<QHash<QString, QJsonArray>> asking = api->pooledEpg(LinkInfo{std::move(deviceId), std::move(deviceKey)},
                                                                    std::move(asked), hours);
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QHash<QString, ChannelLogo>>> ServiceChannelLogos::channelLogos(
    QList<ChannelLogoQuery> channels) {
    QList<ChannelLogoRequest> asked;
    for (const ChannelLogoQuery& q : channels) asked.append(ChannelLogoRequest{q.guideId, q.nameKey, q.name});
    // Held across the wait for the same reason as in pooledEpg.
    std::shared_ptr<TarvonetApi> api = m_api;
    QCoro::Task<std::optional<QHash<QString, ChannelLogo>>> asking = api->askChannelLogos(std::move(asked));
    co_return co_await std::move(asking);
}

} // namespace tarvo::tarvonet
