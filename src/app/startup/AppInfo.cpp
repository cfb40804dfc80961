/*
 * Keeps the reported version and build number in two variables of this file, which
 * applyPackageInfo updates independently of each other.
 */
#include "AppInfo.h"

#include <QCoreApplication>

namespace tarvo::app {

namespace {
QString g_version = kDefaultAppVersion;
int g_build = 0;
} // namespace

QString appVersion() { return g_version; }
int appBuildNumber() { return g_build; }

void applyPackageInfo(const PackageInfo& info) {
    if (!info.version.trimmed().isEmpty()) {
        g_version = info.version.trimmed();
        QCoreApplication::setApplicationVersion(g_version);
    }
    if (!info.buildNumber.trimmed().isEmpty()) {
        bool ok = false;
        // "42" gives 42, while "42a" or a number too large for int gives 0.
        const int n = info.buildNumber.trimmed().toInt(&ok);
        g_build = ok ? n : 0;
    }
}

void resetAppInfo() {
    g_version = kDefaultAppVersion;
    g_build = 0;
}

} // namespace tarvo::app
