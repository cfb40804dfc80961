#pragma once

// Running a capture against loopback fakes on the fake clock. Requests run in real time; the
// fake clock moves on to its next timer only while the capture waits out a pause, when nothing
// is in flight, so a request's time-out never fires early however slow the machine is.

#include "features/recordings/pc/PcCapture.h"

#include "core/utils/Log.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QFile>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo::test {

inline QCoro::Task<> collectCaptureEnd(recordings::PcCapture* capture, std::optional<recordings::PcCaptureEnd>* end) {
    auto running = capture->run();
    *end = co_await running;
}

inline bool driveCapture(FakeClock& clock, recordings::PcCapture& capture, const std::function<bool()>& done,
                         int limitMs = 60'000) {
    return waitUntil(
        [&] {
            if (done()) return true;
            if (capture.pausing()) {
                const qint64 due = clock.nextDueInMs();
                if (due >= 0) clock.advance(due);
            }
            return done();
        },
        limitMs);
}

// The recorder's log lines while it lives.
class RecorderLog {
public:
    RecorderLog() {
        log::setSink([this](const QString& line) { m_lines << line; });
    }
    ~RecorderLog() { log::setSink(nullptr); }
    RecorderLog(const RecorderLog&) = delete;
    RecorderLog& operator=(const RecorderLog&) = delete;

    [[nodiscard]] bool has(const QString& fragment) const {
        for (const QString& line : m_lines)
            if (line.contains(fragment)) return true;
        return false;
    }
    [[nodiscard]] int count(const QString& fragment) const {
        int n = 0;
        for (const QString& line : m_lines) n += line.contains(fragment) ? 1 : 0;
        return n;
    }
    [[nodiscard]] const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tarvo::test
