#include "data/domain/GuideDay.h"

namespace tarvo {

QDateTime guideDayStart(const QDateTime& now, int day) {
    const QDate date = now.toLocalTime().date().addDays(day);
    // A zone whose clocks skip midnight begins the day at the first instant that exists.
    return date.startOfDay();
}

QDateTime guideTabInstant(const QDateTime& now, int day) { return now.toLocalTime().addDays(day); }

QList<EpgProgramme> guideDayWindow(const QList<EpgProgramme>& programmes, int day, const QDateTime& now) {
    // The bounds in UTC: a bound in local time is converted back for every comparison, and on Qt
    // 6.4 each conversion reads the time-zone file's status again.
    QList<EpgProgramme> out;
    if (day <= 0) {
        const QDateTime until = guideTabInstant(now, 1).toUTC();
        for (const EpgProgramme& p : programmes)
            if (p.end() > now && p.start() < until) out.push_back(p);
        return out;
    }
    const QDateTime from = guideDayStart(now, day).toUTC();
    const QDateTime to = guideDayStart(now, day + 1).toUTC();
    for (const EpgProgramme& p : programmes)
        if (p.start() >= from && p.start() < to) out.push_back(p);
    return out;
}

} // namespace tarvo
