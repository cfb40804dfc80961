#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace tarvo::test {

// The artwork loader is one per process and keeps the disk-cache folder it was first given:
// a temporary folder that goes when the test process ends.
inline QString artworkCacheDir() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tarvo-artwork-XXXXXX"));
    return dir.path();
}

} // namespace tarvo::test
