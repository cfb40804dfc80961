#pragma once

// The end of a diagnosed playback: its report lines are cut into parts that fit the crash log's
// error text, queued there under the kind "playback-diag" and sent with the crash log. Reports
// travel only through the crash log; this code opens no connection of its own.

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::player {

inline const QString kPlaybackDiagKind = QStringLiteral("playback-diag");

// Characters of report lines per part; with its header a part stays within the 4,000 characters
// the crash log keeps of an error text.
inline constexpr int kReportPartChars = 3736;
// Below this much playing time a playback sends no report.
inline constexpr qint64 kMinReportPlayedMs = 20'000;

// "YYYYMMDD-HHMMSS-" and the session label without its "#" ("#1.2" ends the id with "1.2").
[[nodiscard]] QString pbReportId(const QDateTime& utc, const QString& label);

// At most 12 parts, each "PBDIAG-REPORT <id> part k/n" and its lines. A line longer than a part
// is shortened to fit one; lines beyond the twelfth part are left out and the last part ends
// with "report-cut lines=N (the rest is on stdout)".
[[nodiscard]] QStringList pbChunkReport(const QStringList& lines, const QString& id);

// The leading parts (of the first 12) whose costs (characters + line breaks + 256) added to the
// bytes already in the crash log stay within its cap; the first that does not fit ends the choice.
[[nodiscard]] QStringList pbPartsThatFit(const QStringList& parts, qint64 bytesInCrashLog);

// Records the parts that fit in the crash log; the number of lines that really arrived.
[[nodiscard]] int pbQueueViaCrashLog(const QStringList& parts);

// The status text of a submission's result.
[[nodiscard]] QString pbReportStatus(int result, int partCount);

// Cuts and submits the report and prints "PBDIAG <label> report <id> <status> (<reason>)".
QCoro::Task<> pbSendReport(QString label, QStringList reportLines, QString reason);

// The end of a session: nothing when the mode does not upload; with at least 20 s played the
// report is sent (the task to await); else "PBDIAG <label> report not sent: played N s (under
// 20 s)" is printed.
[[nodiscard]] std::optional<QCoro::Task<>> pbFinishReport(const QString& label, const QStringList& reportLines,
                                                          qint64 playedMs, const QString& reason);

} // namespace tarvo::player
