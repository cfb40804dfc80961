/*
 * Measures the free and total bytes of the file system a path lies on. One function climbs to a
 * folder that exists and asks statvfs there. The probe wraps such a query and answers repeats from
 * a per-path cache.
 */
#include "features/recordings/pc/PcDiskSpace.h"

#include "core/utils/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

#include <utility>

namespace tarvo::recordings {

namespace {

std::optional<PcDiskSpace> statvfsOf(const QString& path) {
    struct statvfs info {};
    const QByteArray native = QFile::encodeName(path);
    if (::statvfs(native.constData(), &info) != 0) return std::nullopt;
    // Block counts are in f_frsize units, with f_bsize standing in when that is 0: 262144 blocks
    // of 4096 bytes give 1 GiB.
    const auto unit = qint64(info.f_frsize ? info.f_frsize : info.f_bsize);
    return PcDiskSpace{qint64(info.f_bavail) * unit, qint64(info.f_blocks) * unit};
}

} // namespace

std::optional<PcDiskSpace> pcStatvfsDiskSpace(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    QString at = QDir::cleanPath(QDir::fromNativeSeparators(path));
    // A folder not made yet lies on the file system of its nearest existing parent.
    while (!QFileInfo::exists(at)) {
        const QString parent = QFileInfo(at).path();
        // The root is its own parent, so the climb ends here instead of looping.
        if (parent == at || parent.isEmpty()) return std::nullopt;
        at = parent;
    }
    return statvfsOf(at);
}

PcDiskSpaceProbe::PcDiskSpaceProbe(PcDiskSpaceFn query, qint64 cacheLifetimeMs)
    : m_query(std::move(query)), m_lifetimeMs(cacheLifetimeMs) {}

std::optional<PcDiskSpace> PcDiskSpaceProbe::call(const QString& path) {
    // Read before the query, so the time a slow query takes counts towards the entry's age.
    const qint64 now = Clock::instance().monotonicMs();
    if (const auto it = m_cache.constFind(path); it != m_cache.cend() && now - it->atMs < m_lifetimeMs)
        return it->value;
    std::optional<PcDiskSpace> value;
    try {
        if (m_query) value = m_query(path);
    } catch (...) {
        value = std::nullopt;
    }
    m_cache.insert(path, Entry{now, value});
    return value;
}

} // namespace tarvo::recordings
