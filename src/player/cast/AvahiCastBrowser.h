#pragma once

// The system's Avahi daemon, reached through libavahi-client on Qt's event loop.

#include "player/cast/CastBrowser.h"

#include <QHash>

#include <memory>

namespace tarvo::cast {

class AvahiCastBrowser final : public CastBrowser {
    Q_OBJECT
public:
    explicit AvahiCastBrowser(QObject* parent = nullptr);
    ~AvahiCastBrowser() override;

    void start(const QString& serviceType) override;
    void resolve(const QString& instanceName) override;
    void stop() override;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace tarvo::cast
