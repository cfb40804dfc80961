#pragma once

// Fills a recording's part files one chunk at a time. A part is closed at the first chunk
// boundary at or past the part size, so it holds at least that many bytes and at most one chunk
// more; the next chunk opens the next part. The open part is flushed at most every flush
// interval (Clock time), so a reader of the growing file sees it grow. A recording continued
// after a restart picks up after the parts already on disk.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QFile;

namespace tarvo::recordings {

class PcPartWriter {
public:
    // `partPath`: part index in, full path out.
    PcPartWriter(std::function<QString(int)> partPath, qint64 partSize, qint64 flushIntervalMs = 2'000);
    ~PcPartWriter();
    PcPartWriter(const PcPartWriter&) = delete;
    PcPartWriter& operator=(const PcPartWriter&) = delete;

    // Appends a chunk (an empty one does nothing). Throws PcError (file) when a part cannot be
    // opened, written or flushed; the bytes counted are those the part really took.
    void write(const QByteArray& bytes);
    // The same with the monotonic time given: a writer driven from another thread takes the
    // time from the thread that owns the clock.
    void write(const QByteArray& bytes, qint64 nowMs);
    // Flushes and closes the open part, if any; never throws.
    void close();
    // Moves the writer after the parts already on disk (at most 64 are looked for): appends to
    // the last one, or starts the next when the last is full. True when there was something to
    // continue; any failure leaves the writer at the first part with nothing written.
    bool resumeFromDisk();

    [[nodiscard]] int partIndex() const { return m_partIndex; }
    [[nodiscard]] qint64 bytesInPart() const { return m_bytesInPart; }
    [[nodiscard]] QString partPath(int index) const { return m_partPath(index); }

    static constexpr int kMaxParts = 64;

private:
    void open(qint64 nowMs);

    std::function<QString(int)> m_partPath;
    qint64 m_partSize;
    qint64 m_flushIntervalMs;
    int m_partIndex{0};
    qint64 m_bytesInPart{0};
    std::unique_ptr<QFile> m_file;
    qint64 m_lastFlushMs{0};
};

} // namespace tarvo::recordings
