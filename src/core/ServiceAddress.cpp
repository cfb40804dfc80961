#include "core/ServiceAddress.h"

#include "core/BuildConfig.h"

#include <QMutex>

namespace tarvo {

namespace {
QMutex g_mutex;
QString g_override;

QString withoutTrailingSlash(QString url) {
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}
} // namespace

QString serviceBaseUrl() {
    QMutexLocker lock(&g_mutex);
    if (!g_override.isEmpty()) return g_override;
    return withoutTrailingSlash(QString::fromUtf8(build::kServiceBaseUrl));
}

void setServiceBaseUrlOverride(const QString& baseUrl) {
    QMutexLocker lock(&g_mutex);
    g_override = withoutTrailingSlash(baseUrl);
}

} // namespace tarvo
