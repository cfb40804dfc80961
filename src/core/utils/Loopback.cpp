#include "core/utils/Loopback.h"

#include <QHostAddress>
#include <QUrl>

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

} // namespace tarvo
