#pragma once

// How much room the drive of the recordings folder has. The recorder refuses to start below
// 900 MiB free and stops below 600 MiB, testing every 10 s while it records; the probe keeps
// each answer for 5 s per path, so a recording and a few operations in a row cost one query.

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace tarvo::recordings {

struct PcDiskSpace {
    qint64 free{0};  // bytes this user may still write (reserved blocks and quotas applied)
    qint64 total{0}; // the file system's size
    friend bool operator==(const PcDiskSpace&, const PcDiskSpace&) = default;
};

// A path in, the reading of its file system out; none when there is no reading (never "full").
using PcDiskSpaceFn = std::function<std::optional<PcDiskSpace>(const QString& path)>;

// statvfs on the path, or on its nearest existing parent when the path is not there yet (the
// folder may be made only when the first recording starts); none when no parent can be read.
[[nodiscard]] std::optional<PcDiskSpace> pcStatvfsDiskSpace(const QString& path);

class PcDiskSpaceProbe {
public:
    explicit PcDiskSpaceProbe(PcDiskSpaceFn query = pcStatvfsDiskSpace, qint64 cacheLifetimeMs = 5'000);

    // The cached answer for this exact path while it is younger than the lifetime (a missing
    // reading is cached too, so a failing drive is not asked again at once), else a fresh one.
    // Never throws: a query that throws counts as no reading.
    std::optional<PcDiskSpace> call(const QString& path);
    std::optional<PcDiskSpace> operator()(const QString& path) { return call(path); }

private:
    struct Entry {
        qint64 atMs{0}; // monotonic
        std::optional<PcDiskSpace> value;
    };
    PcDiskSpaceFn m_query;
    qint64 m_lifetimeMs;
    QHash<QString, Entry> m_cache;
};

} // namespace tarvo::recordings
