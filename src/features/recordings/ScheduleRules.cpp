/*
 * Does the schedule sheet's time and capacity arithmetic without keeping any state. Lengths are in
 * seconds, and an absent capacity means unknown, which sets no limit.
 */
#include "features/recordings/ScheduleRules.h"

#include "core/i18n/LocaleController.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::recordings {

QDateTime firstScheduleStart(const QDateTime& now) {
    const QTime t = now.time();
    // Seconds are dropped before stepping on. 23:58:40 becomes 23:58 plus 2 minutes, so the date
    // rolls over to midnight of the next day.
    QDateTime start(now.date(), QTime(t.hour(), t.minute()), now.timeSpec());
    return start.addSecs(qint64(5 - t.minute() % 5) * 60);
}

bool startsTomorrow(const QDateTime& start, const QDateTime& now) { return start.date() > now.date(); }

std::vector<qint64> lengthChoices(std::optional<qint64> capacitySeconds) {
    static constexpr qint64 kChips[] = {900, 1800, 3600, 5400, 7200, 10800};
    std::vector<qint64> chips;
    for (qint64 chip : kChips)
        if (!capacitySeconds || *capacitySeconds >= chip) chips.push_back(chip);
    return chips;
}

std::optional<qint64> clampedLength(std::optional<qint64> capacitySeconds, qint64 lengthSeconds) {
    if (!capacitySeconds || *capacitySeconds >= lengthSeconds) return std::nullopt;
    // Integer division rounds down: a capacity of 1700 s gives 5 * 300 = 1500, while 299 s gives 0
    // and so no length.
    const qint64 cut = *capacitySeconds / kStepSeconds * kStepSeconds;
    if (cut < kStepSeconds || cut == lengthSeconds) return std::nullopt;
    return cut;
}

bool canShortenEnd(qint64 lengthSeconds) { return lengthSeconds > kStepSeconds; }

bool canLengthenEnd(std::optional<qint64> capacitySeconds, qint64 lengthSeconds) {
    // The whole next step must fit: at 1800 s the capacity has to be at least 2100 s.
    return !capacitySeconds || *capacitySeconds >= lengthSeconds + kStepSeconds;
}

int firstClash(const QList<state::ScheduledRecording>& rows, const QDateTime& start, qint64 lengthSeconds) {
    const QDateTime end = start.addSecs(lengthSeconds);
    for (int i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // Both comparisons are strict, so a booking that ends exactly at `start` does not clash.
        if (row.start < end && row.start.addSecs(row.durationSeconds) > start) return i;
    }
    return -1;
}

QString capacityText(qint64 capacitySeconds) {
    const qint64 minutes = capacitySeconds / 60;
    if (minutes < 120) return QString::number(minutes) + u' ' + i18n::trKey(u"minutes_short"_s);
    // Part hours are cut off: 9000 s is 150 minutes and reads "2h".
    return QString::number(minutes / 60) + u'h';
}

QString clockText(const QDateTime& at) { return at.toString(u"HH:mm"_s); }

} // namespace tarvo::features::recordings
