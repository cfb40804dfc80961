#pragma once

#include <QString>

#include <optional>

namespace tarvo::app {

// The version the program reports (crash uploads, device registration, Settings) and its build
// number (the heartbeat sends it only when above 0). Set once by the entry point before the first
// screen; the version also becomes QCoreApplication::applicationVersion so lower layers read it.
inline const QString kDefaultAppVersion = QStringLiteral("1.0.0");

[[nodiscard]] QString appVersion();
[[nodiscard]] int appBuildNumber();

// What the package says about itself; either text may be empty.
struct PackageInfo {
    QString version;
    QString buildNumber;
};

// An empty version keeps the current one; an empty build number keeps the current one, and one
// that is not a whole number becomes 0.
void applyPackageInfo(const PackageInfo& info);
// Back to the built-in values (tests).
void resetAppInfo();

} // namespace tarvo::app
