/*
 * Turns the collected lines of a finished playback into numbered text parts and gets them into the
 * crash log. pbFinishReport decides whether there is a report at all; pbSendReport then builds the
 * id, cuts the parts, awaits the submission and prints its outcome. pbQueueViaCrashLog does the
 * storing, choosing the leading parts that fit and counting what arrived. Nothing is kept between
 * calls, and lengths are counted in QString characters, not encoded bytes.
 */
#include "player/diag/PlaybackDiagReport.h"

#include "player/diag/PlaybackDiag.h"

#include "core/CrashLog.h"
#include "core/utils/Clock.h"
#include "core/utils/Log.h"

#include <algorithm>
#include <vector>

namespace tarvo::player {

namespace {

// `size` counts one line break per line, so it is one more than the length of the joined text.
struct ReportPart {
    QStringList lines;
    int size{0};
};

QString reportCutNote(int cut) {
    return QStringLiteral("report-cut lines=") + QString::number(cut) + QStringLiteral(" (the rest is on stdout)");
}

} // namespace

// Date and time come from the same UTC value, so they cannot disagree around midnight. Two reports
// of one label within the same second get the same id.
QString pbReportId(const QDateTime& utc, const QString& label) {
    const QDateTime t = utc.toUTC();
    const QDate d = t.date();
    QString label2 = label;
    label2.remove(QLatin1Char('#'));
    return QString::number(d.year()) +
           QStringLiteral("%1%2").arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0')) +
           QLatin1Char('-') + t.time().toString(QStringLiteral("HHmmss")) + QLatin1Char('-') + label2;
}

QStringList pbChunkReport(const QStringList& lines, const QString& id) {
    constexpr int limit = std::max(200, kReportPartChars);
    std::vector<ReportPart> parts(1);
    int cut = 0;
    for (QString line : lines) {
        // The ellipsis takes the last place: a line of 4,000 characters keeps 3,735 and ends up
        // exactly 3,736 long.
        if (line.size() > limit) line = line.left(limit - 1) + QChar(0x2026);
        ReportPart* last = &parts.back();
        // A full-length line costs 3,737 with its break and would never pass the size test, so an
        // empty part takes it unconditionally.
        if (!last->lines.isEmpty() && last->size + line.size() + 1 > limit) {
            if (int(parts.size()) >= PlaybackDiag::kMaxReportParts) {
                // A later, shorter line may still fit into the last part.
                ++cut;
                continue;
            }
            parts.emplace_back();
            last = &parts.back();
        }
        last->lines << line;
        last->size += int(line.size()) + 1;
    }
    if (cut > 0) {
        ReportPart& last = parts.back();
        QString note = reportCutNote(cut);
        // Dropping lines raises the count, and the note itself grows when the count goes from 9 to
        // 10, so it is rebuilt before each new test.
        while (!last.lines.isEmpty() && last.size + note.size() + 1 > limit) {
            last.size -= int(last.lines.takeLast().size()) + 1;
            note = reportCutNote(++cut);
        }
        last.lines << note;
        last.size += int(note.size()) + 1;
    }
    QStringList texts;
    const int n = int(parts.size());
    for (int k = 0; k < n; ++k) {
        texts << QStringLiteral("PBDIAG-REPORT ") + id + QStringLiteral(" part ") + QString::number(k + 1) +
                     QLatin1Char('/') + QString::number(n) + QLatin1Char('\n') +
                     parts[size_t(k)].lines.join(QLatin1Char('\n'));
    }
    return texts;
}

QStringList pbPartsThatFit(const QStringList& parts, qint64 bytesInCrashLog) {
    QStringList chosen;
    qint64 sum = bytesInCrashLog;
    for (const QString& part : parts.mid(0, PlaybackDiag::kMaxReportParts)) {
        // A line break costs two here: a part of 3,700 characters with 50 breaks adds 4,006.
        sum += part.size() + part.count(QLatin1Char('\n')) + 256;
        if (sum > CrashLog::kMaxBytes) break;
        chosen << part;
    }
    return chosen;
}

int pbQueueViaCrashLog(const QStringList& parts) {
    if (CrashLog::path().isEmpty()) return 0;
    // Taken before recording, because the result is the difference between the two line counts.
    const CrashLog::Pending before = CrashLog::pending();
    const QStringList chosen = pbPartsThatFit(parts, before.bytes);
    for (const QString& part : chosen) CrashLog::record(kPlaybackDiagKind, part);
    const CrashLog::Pending after = CrashLog::pending();
    // The crash log may stop appending on its own cap meanwhile: count what really arrived.
    return std::clamp(after.lines - before.lines, 0, int(chosen.size()));
}

QString pbReportStatus(int result, int partCount) {
    // Negative codes are refusals before any queueing; 0 means that no part reached the crash log.
    if (result == -1) return QStringLiteral("not sent (this mode never uploads)");
    if (result == -2)
        return QStringLiteral("not sent (") + QString::number(PlaybackDiag::kReportsPerRun) +
               QStringLiteral(" already this run)");
    if (result <= 0) return QStringLiteral("not queued (crash-log queue full or unavailable)");
    return QStringLiteral("queued ") + QString::number(result) + QLatin1Char('/') + QString::number(partCount) +
           QStringLiteral(" parts");
}

// The parameters are values because the coroutine still needs them after its suspension, when the
// caller's strings may be gone.
QCoro::Task<> pbSendReport(QString label, QStringList reportLines, QString reason) {
    const QString id = pbReportId(Clock::instance().nowUtc(), label);
    const QStringList parts = pbChunkReport(reportLines, id);
    try {
        QCoro::Task<int> submitting = PlaybackDiag::submitReport(parts, id);
        const int result = co_await std::move(submitting);
        PlaybackDiag::out(QStringLiteral("PBDIAG ") + label + QStringLiteral(" report ") + id + QLatin1Char(' ') +
                          pbReportStatus(result, int(parts.size())) + QStringLiteral(" (") + reason + QLatin1Char(')'));
    } catch (...) {
        // A failed submission prints nothing.
        log::caught(u"PlaybackDiag.sendReport");
    }
}

std::optional<QCoro::Task<>> pbFinishReport(const QString& label, const QStringList& reportLines, qint64 playedMs,
                                            const QString& reason) {
    if (!PlaybackDiag::uploads()) return std::nullopt;
    // A QCoro task starts running when it is called, so the submission is already under way when
    // the caller gets the task.
    if (playedMs >= kMinReportPlayedMs) return pbSendReport(label, reportLines, reason);
    PlaybackDiag::out(QStringLiteral("PBDIAG ") + label + QStringLiteral(" report not sent: played ") +
                      QString::number(playedMs / 1000) + QStringLiteral(" s (under ") +
                      QString::number(kMinReportPlayedMs / 1000) + QStringLiteral(" s)"));
    return std::nullopt;
}

} // namespace tarvo::player
