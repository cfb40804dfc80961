#pragma once

// The service client behind the seams that repositories and caches were given before it existed:
// the pooled guide of the content repositories and the channel-logo lookup.

#include "data/api/TarvonetApi.h"
#include "data/repositories/ContentRepository.h"
#include "data/repositories/ServiceSeams.h"

#include <memory>

namespace tarvo::tarvonet {

class ServicePooledGuide final : public PooledGuideService {
public:
    explicit ServicePooledGuide(std::shared_ptr<TarvonetApi> api) : m_api(std::move(api)) {}
    // `channels` as the content repository builds them: {"sid", "id", "name"}.
    QCoro::Task<QHash<QString, QJsonArray>> pooledEpg(QString deviceId, QString deviceKey, QJsonArray channels,
                                                      int hours) override;

private:
    std::shared_ptr<TarvonetApi> m_api;
};

class ServiceChannelLogos final : public ChannelLogoService {
public:
    explicit ServiceChannelLogos(std::shared_ptr<TarvonetApi> api) : m_api(std::move(api)) {}
    QCoro::Task<std::optional<QHash<QString, ChannelLogo>>> channelLogos(QList<ChannelLogoQuery> channels) override;

private:
    std::shared_ptr<TarvonetApi> m_api;
};

} // namespace tarvo::tarvonet
