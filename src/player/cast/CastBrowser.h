#pragma once

// The mDNS/DNS-SD browse behind discovery: a found service can be asked to resolve; a resolved
// one carries its instance name, port, host addresses and TXT attributes.

#include "player/cast/CastTypes.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tarvo::cast {

class CastBrowser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CastBrowser() override = default;

    // Starts browsing for the service type; a failure is reported through failed().
    virtual void start(const QString& serviceType) = 0;
    virtual void resolve(const QString& instanceName) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void found(const QString& instanceName);
    void resolved(const tarvo::cast::ResolvedService& service);
    void failed(const QString& error);
};

// Each discovery makes its own browser.
using CastBrowserFactory = std::function<std::unique_ptr<CastBrowser>()>;

} // namespace tarvo::cast
