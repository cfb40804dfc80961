/*
 * Turns sizes, times and file titles into the figures and labels that recording screens show.
 * Title parsing rests on one stamp pattern: the start, the first file's title and the stem all
 * require it, and an unstamped title passes through unchanged or yields no start. Apart from
 * constant patterns and keys built once, nothing is kept between calls.
 */
#include "state/recordings/RecordingLabels.h"

#include <QRegularExpression>

#include <algorithm>

namespace tarvo::state {

namespace {

const QRegularExpression& stampPattern() {
    // Anchored at the end, so only a closing stamp counts, with or without a part suffix. Groups 1
    // to 5 are year, month, day, hour and minute, the order recordingStartFromTitle reads them in.
    static const QRegularExpression re(QStringLiteral("_(\\d{4})-(\\d{2})-(\\d{2})_(\\d{2})(\\d{2})(?:_part\\d+)?$"));
    return re;
}

const QRegularExpression& partSuffix() {
    static const QRegularExpression re(QStringLiteral("_part\\d+$"));
    return re;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

qint64 usableForRecording(qint64 freeBytes, bool removable) {
    if (removable) return freeBytes;
    // This guard must come before the clamp, whose upper bound would otherwise fall below its
    // lower bound for a negative size.
    if (freeBytes <= 0) return 0;
    // With 1,000,000,000 bytes free on a fixed drive, 370,854,400 remain usable; with 500,000,000
    // the difference is negative and becomes 0.
    return std::clamp<qint64>(freeBytes - kRecordingKeptFreeBytes, 0, freeBytes);
}

QString durationLabel(qint64 seconds) {
    // A negative length counts as 0, and seconds are cut off: 3,599 gives "59m", 3,900 gives 65
    // minutes and so "1h 5m".
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    if (minutes < 60) return QString::number(minutes) + u'm';
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0) return QString::number(hours) + u'h';
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + u'm';
}

QString recordingStamp(const QDateTime& at) {
    const QDateTime local = at.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return twoDigits(d.day()) + u'-' + twoDigits(d.month()) + u'-' + twoDigits(d.year() % 100) +
           QStringLiteral(" \u00B7 ") + twoDigits(t.hour()) + u':' + twoDigits(t.minute());
}

QString recordingSizeLabel(qint64 bytes) {
    constexpr qint64 kMiB = 1'048'576;
    constexpr qint64 kGiB = 1'073'741'824;
    if (bytes < kGiB) return QString::number(qint64(double(bytes) / kMiB + 0.5)) + QStringLiteral(" MB");
    return QString::number(double(bytes) / kGiB, 'f', 1) + QStringLiteral(" GB");
}

std::optional<QDateTime> recordingStartFromTitle(const QString& title) {
    const auto m = stampPattern().match(title);
    if (!m.hasMatch()) return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    // The pattern accepts two digits of any value, such as month 13 or hour 24, so ranges are
    // checked here; the date check below catches days like 31 April.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59) return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    return QDateTime(date, QTime(hour, minute));
}

QString recordingFirstTitle(const QString& title) {
    // Without a stamp the "_part2" ending may belong to the name itself, so "News_part2" stays
    // whole.
    if (!stampPattern().match(title).hasMatch()) return title;
    QString first = title;
    first.remove(partSuffix());
    return first;
}

QString recordingTitleStem(const QString& title) {
    const auto m = stampPattern().match(title);
    return m.hasMatch() ? title.left(m.capturedStart()) : title;
}

int daysUntilAutoDelete(qint64 startedMs, qint64 nowMs) {
    const qint64 left = startedMs + kRecordingRetentionMs - nowMs;
    if (left <= 0) return 0;
    // Part days round up: one millisecond left gives 1, a day and a half gives 2.
    return int(left / 86'400'000) + 1;
}

QString recordingStorageKey(const QString& key) {
    static const QSet<QString> pcKeys{
        QStringLiteral("recording_room_body"),      QStringLiteral("recording_space_none"),
        QStringLiteral("recording_no_space"),       QStringLiteral("recording_no_volume"),
        QStringLiteral("recording_space_short"),    QStringLiteral("recording_space_needs"),
        QStringLiteral("recording_low_space_body"), QStringLiteral("recording_low_space_body_full")};
    return pcKeys.contains(key) ? key + QStringLiteral("_pc") : key;
}

Translate pcRecordingWording(Translate translate) {
    return [translate = std::move(translate)](const QString& key) { return translate(recordingStorageKey(key)); };
}

} // namespace tarvo::state
