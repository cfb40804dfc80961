#include "core/utils/Loopback.h"

#include "core/utils/Log.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QSet>
#include <QUrl>

#include <mutex>

namespace tarvo {

bool isLoopbackHost(const QString& host) {
    if (host.isEmpty()) return false;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isOwnServerUrl(const QString& url) {
    // QUrl gives the host in lower case.
    const QString host = QUrl(url).host();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

namespace {

class LoopbackOnlyProxies final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        const QString host = query.peerHostName();
        if (query.queryType() == QNetworkProxyQuery::TcpServer || host.isEmpty() || isLoopbackHost(host))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        {
            // Asked from any thread that connects; each host is named once.
            const std::lock_guard lock(m_mutex);
            if (!m_refused.contains(host)) {
                m_refused.insert(host);
                log::line(u"NETWORK", {{u"refused", host}, {u"why", QStringLiteral("outside this machine")}});
            }
        }
        const auto type = query.queryType() == QNetworkProxyQuery::UrlRequest ? QNetworkProxy::HttpProxy
                                                                              : QNetworkProxy::Socks5Proxy;
        // The discard port of this machine, where nothing listens: the connection is refused at once.
        return {QNetworkProxy(type, QStringLiteral("127.0.0.1"), 9)};
    }

private:
    std::mutex m_mutex;
    QSet<QString> m_refused;
};

} // namespace

namespace {
int loopbackOnlyHolds = 0;
} // namespace

LoopbackOnly::LoopbackOnly() {
    // Qt takes the factory over and deletes the one it replaces.
    if (loopbackOnlyHolds++ == 0) QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnlyProxies);
}

LoopbackOnly::~LoopbackOnly() {
    if (--loopbackOnlyHolds == 0) QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
}

} // namespace tarvo
