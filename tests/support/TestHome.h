#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tarvo::test {

// HOME and the XDG data, config and cache folders point into `dir`; false if `dir` is not there.
[[nodiscard]] inline bool pointHomeInto(const QTemporaryDir& dir) {
    if (!dir.isValid()) return false;
    qputenv("HOME", dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toUtf8());
    return true;
}

} // namespace tarvo::test
