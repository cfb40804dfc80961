/*
 * Checks which programmes the guide lists for a given day, where day 0 runs from now to the same
 * local time tomorrow and later days run from midnight to midnight. The fixture sets the process
 * time zone first, since every test builds its times as local times and depends on that zone's
 * clock changes. Programmes placed just inside and just outside each window show exactly where it
 * begins and ends.
 */
#include "data/domain/GuideDay.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Runs the test in a zone with daylight saving (Europe/Berlin: clocks go forward at 02:00 on
// 29 March 2026 and back at 03:00 on 25 October 2026), restoring the zone afterwards.
class GuideDayTest : public ::testing::Test {
protected:
    // The flag is needed because qgetenv returns an empty array both for an unset TZ and for an
    // empty one. tzset makes the C library read the new value; without it the old zone could stay
    // in use.
    void SetUp() override {
        m_saved = qgetenv("TZ");
        m_had = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void TearDown() override {
        if (m_had) {
            qputenv("TZ", m_saved);
        } else {
            // An empty TZ is not the same as none, as the C library may take it for UTC, so a
            // variable that wasn't there is removed again.
            qunsetenv("TZ");
        }
        tzset();
    }

    // Call this only after SetUp, because the meaning of the local time depends on the zone set
    // there.
    static QDateTime local(int y, int m, int d, int h, int min) {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
    }
    static EpgProgramme show(const QString& title, const QDateTime& start, const QDateTime& end) {
        return EpgProgramme(title, std::nullopt, start, end);
    }
    static QStringList titles(const QList<EpgProgramme>& list) {
        QStringList out;
        for (const auto& p : list) out << p.title();
        return out;
    }

private:
    QByteArray m_saved;
    bool m_had{false};
};

} // namespace

TEST_F(GuideDayTest, DayZeroIsTheNextTwentyFourHoursFromLateEvening) {
    const QDateTime now = local(2026, 6, 10, 23, 30);
    const QList<EpgProgramme> list = {
        show(u"Ended"_s, local(2026, 6, 10, 21, 0), local(2026, 6, 10, 23, 30)), // ends exactly now
        show(u"Running since 22:00"_s, local(2026, 6, 10, 22, 0), local(2026, 6, 11, 0, 30)),
        show(u"Tomorrow 23:29"_s, local(2026, 6, 11, 23, 29), local(2026, 6, 12, 0, 0)),
        show(u"Tomorrow 23:30"_s, local(2026, 6, 11, 23, 30), local(2026, 6, 12, 1, 0)),
    };
    // The window includes its start and excludes its end: a start at 23:29 tomorrow is in, one at
    // 23:30 is out. What is already running counts too, as long as it ends after now.
    EXPECT_EQ(titles(guideDayWindow(list, 0, now)), (QStringList{u"Running since 22:00"_s, u"Tomorrow 23:29"_s}));
    // Day 1 holds only what starts between the next midnight and the one after.
    EXPECT_EQ(titles(guideDayWindow(list, 1, now)), (QStringList{u"Tomorrow 23:29"_s, u"Tomorrow 23:30"_s}));
}

TEST_F(GuideDayTest, AProgrammeAcrossMidnightBelongsToItsStartDay) {
    const QDateTime now = local(2026, 6, 10, 12, 0);
    const QList<EpgProgramme> list = {show(u"Late film"_s, local(2026, 6, 11, 23, 0), local(2026, 6, 12, 1, 0))};
    EXPECT_EQ(titles(guideDayWindow(list, 1, now)), QStringList{u"Late film"_s});
    // Day 2 is the 12th. The film's last hour falls on it, but its start does not.
    EXPECT_TRUE(guideDayWindow(list, 2, now).isEmpty());
    // While it runs it is on day 0.
    EXPECT_EQ(titles(guideDayWindow(list, 0, local(2026, 6, 12, 0, 15))), QStringList{u"Late film"_s});
}

TEST_F(GuideDayTest, DaysAcrossADaylightSavingChangeStayCalendarDays) {
    struct Case {
        const char* name;
        QDateTime now;
        int day;
        QDate date; // the calendar day the window must cover
    };
    // Counting days as 24 hours would fail here. From midnight on 29 March, 24 hours lead to 01:00
    // on the 30th; from midnight on 25 October they lead only to 23:00 the same day. The last case
    // starts before the change and ends after it.
    const Case cases[] = {
        {"spring forward, the 23-hour day", local(2026, 3, 28, 23, 30), 1, QDate(2026, 3, 29)},
        {"spring forward, the day after", local(2026, 3, 28, 23, 30), 2, QDate(2026, 3, 30)},
        {"fall back, the 25-hour day", local(2026, 10, 24, 9, 0), 1, QDate(2026, 10, 25)},
        {"fall back, the day after", local(2026, 10, 24, 9, 0), 2, QDate(2026, 10, 26)},
        {"fall back, a week on", local(2026, 10, 20, 9, 0), 6, QDate(2026, 10, 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDate before = c.date.addDays(-1);
        const QDate after = c.date.addDays(1);
        // Two programmes start within the day, at its first minute and near its end. The other two
        // start one minute too early and exactly at the next midnight, so a window shifted by an
        // hour either way would give a different list.
        const QList<EpgProgramme> list = {
            show(u"eve 23:59"_s, local(before.year(), before.month(), before.day(), 23, 59),
                 local(c.date.year(), c.date.month(), c.date.day(), 0, 30)),
            show(u"00:00"_s, local(c.date.year(), c.date.month(), c.date.day(), 0, 0),
                 local(c.date.year(), c.date.month(), c.date.day(), 1, 0)),
            show(u"23:30"_s, local(c.date.year(), c.date.month(), c.date.day(), 23, 30),
                 local(after.year(), after.month(), after.day(), 0, 30)),
            show(u"next 00:00"_s, local(after.year(), after.month(), after.day(), 0, 0),
                 local(after.year(), after.month(), after.day(), 1, 0)),
        };
        EXPECT_EQ(titles(guideDayWindow(list, c.day, c.now)), (QStringList{u"00:00"_s, u"23:30"_s}));
        EXPECT_EQ(guideDayStart(c.now, c.day).toLocalTime().time(), QTime(0, 0));
        // Only the date is compared here, so the hour of the tab's instant is left open.
        EXPECT_EQ(guideTabInstant(c.now, c.day).toLocalTime().date(), c.date);
    }
    // Day 0 on the short night reaches the same local time tomorrow (23 hours of clock time).
    const QDateTime eve = local(2026, 3, 28, 23, 30);
    const QList<EpgProgramme> late = {
        show(u"23:20"_s, local(2026, 3, 29, 23, 20), local(2026, 3, 29, 23, 50)),
        show(u"23:40"_s, local(2026, 3, 29, 23, 40), local(2026, 3, 30, 0, 10)),
    };
    // The window ends at 23:30 local time on the 29th. A full 24 hours would run to 00:30 on the
    // 30th and let in the 23:40 programme as well.
    EXPECT_EQ(titles(guideDayWindow(late, 0, eve)), QStringList{u"23:20"_s});
}
