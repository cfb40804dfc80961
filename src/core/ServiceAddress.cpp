/*
 * Works out the service's base address afresh on each call, so a changed setting counts from the
 * next request on. Only the environment's text passes through serviceBaseUrlFrom; the override,
 * the session's and the build's address are taken as given, less their trailing slashes. One mutex
 * guards the stored strings.
 */
#include "core/ServiceAddress.h"

#include "core/BuildConfig.h"
#include "core/utils/Log.h"
#include "core/utils/Loopback.h"

#include <QMutex>
#include <QUrl>

namespace tarvo {

namespace {
QMutex g_mutex;
QString g_override;
QString g_sessionBase;
// The last refused text, kept so that the log reports it once rather than on each call.
QString g_refusedFromEnvironment;

QString withoutTrailingSlash(QString url) {
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

} // namespace

QString serviceBaseUrlFrom(const QString& text) {
    const QString trimmed = withoutTrailingSlash(text.trimmed());
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    const QString scheme = url.scheme().toLower();
    // The device key travels in every request: plain HTTP only to this machine.
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host())))
        return trimmed;
    return {};
}

QString serviceBaseUrl() {
    // Not recursive, and still held while log::line runs: nothing called from here may ask for the
    // address again.
    QMutexLocker lock(&g_mutex);
    if (!g_override.isEmpty()) return g_override;
    const QString fromEnvironment = qEnvironmentVariable(kServiceUrlVariable);
    if (!fromEnvironment.isEmpty()) {
        const QString chosen = serviceBaseUrlFrom(fromEnvironment);
        if (!chosen.isEmpty()) return chosen;
        if (g_refusedFromEnvironment != fromEnvironment) {
            g_refusedFromEnvironment = fromEnvironment;
            log::line(u"SERVICE", {{u"refused", QString::fromLatin1(kServiceUrlVariable)},
                                   {u"why", QStringLiteral("not https, nor http to this machine")}});
        }
    }
    if (!g_sessionBase.isEmpty()) return g_sessionBase;
    return withoutTrailingSlash(QString::fromUtf8(build::kServiceBaseUrl));
}

void setSessionServiceBaseUrl(const QString& baseUrl) {
    QMutexLocker lock(&g_mutex);
    g_sessionBase = withoutTrailingSlash(baseUrl);
}

void setServiceBaseUrlOverride(const QString& baseUrl) {
    QMutexLocker lock(&g_mutex);
    // A text of slashes alone ends up empty too, and so lifts the override.
    g_override = withoutTrailingSlash(baseUrl);
}

} // namespace tarvo
