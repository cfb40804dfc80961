/*
 * Appends chunks to numbered files and moves on when one has reached the part size. The index and
 * the byte count of the current part are the whole position: open() chooses append or truncate
 * from them, write() advances them, and resumeFromDisk() rebuilds them, so it belongs before the
 * first write. A file is opened only when a chunk needs it.
 */
#include "features/recordings/pc/PcPartWriter.h"

#include "features/recordings/pc/PcLog.h"

#include "core/utils/Clock.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace tarvo::recordings {

namespace {

[[noreturn]] void fileFailure(const QString& what, const QFile& file) {
    throw PcError(PcError::Kind::File, what + u' ' + file.fileName(), file.errorString());
}

} // namespace

PcPartWriter::PcPartWriter(std::function<QString(int)> partPath, qint64 partSize, qint64 flushIntervalMs)
    : m_partPath(std::move(partPath)), m_partSize(partSize), m_flushIntervalMs(flushIntervalMs),
      m_lastFlushMs(Clock::instance().monotonicMs()) {}

PcPartWriter::~PcPartWriter() { close(); }

void PcPartWriter::open(qint64 nowMs) {
    auto file = std::make_unique<QFile>(m_partPath(m_partIndex));
    // A part that already holds bytes (a resumed recording, or a reconnect) is continued, never
    // emptied; a fresh part starts empty even when an old file of that name lies there.
    const QIODevice::OpenMode mode = m_bytesInPart > 0 ? QIODevice::WriteOnly | QIODevice::Append
                                                       : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!file->open(mode)) fileFailure(QStringLiteral("cannot open"), *file);
    m_file = std::move(file);
    m_lastFlushMs = nowMs;
}

void PcPartWriter::write(const QByteArray& bytes) { write(bytes, Clock::instance().monotonicMs()); }

void PcPartWriter::write(const QByteArray& bytes, qint64 nowMs) {
    if (bytes.isEmpty()) return;
    if (!m_file) open(nowMs);
    const qint64 written = m_file->write(bytes);
    // Counted before the check below, so the count matches the file even when the write fell
    // short.
    if (written > 0) m_bytesInPart += written;
    if (written != bytes.size()) fileFailure(QStringLiteral("cannot write"), *m_file);
    // A chunk is never split: with a part size of 100, 90 bytes plus a chunk of 30 close the part
    // at 120.
    if (m_bytesInPart < m_partSize) {
        if (nowMs - m_lastFlushMs >= m_flushIntervalMs) {
            if (!m_file->flush()) fileFailure(QStringLiteral("cannot flush"), *m_file);
            m_lastFlushMs = nowMs;
        }
        return;
    }
    close();
    ++m_partIndex;
    m_bytesInPart = 0;
}

void PcPartWriter::close() {
    // Moved out first, so a second close() finds nothing to do.
    std::unique_ptr<QFile> file = std::move(m_file);
    if (!file) return;
    file->flush();
    file->close();
}

bool PcPartWriter::resumeFromDisk() {
    try {
        const QFileInfo first(m_partPath(0));
        if (!first.exists()) return false;
        int index = 0;
        qint64 bytes = first.size();
        for (int i = 1; i < kMaxParts; ++i) {
            const QFileInfo part(m_partPath(i));
            // The first gap ends the search: with parts 0, 1 and 3 on disk, writing goes on at
            // part 1.
            if (!part.exists()) break;
            index = i;
            bytes = part.size();
        }
        // A full last part moves to the next index with a count of 0, which makes open() truncate.
        if (bytes >= m_partSize) {
            ++index;
            bytes = 0;
        }
        m_partIndex = index;
        m_bytesInPart = bytes;
        return m_bytesInPart > 0 || m_partIndex > 0;
    } catch (...) {
        m_partIndex = 0;
        m_bytesInPart = 0;
        return false;
    }
}

} // namespace tarvo::recordings
