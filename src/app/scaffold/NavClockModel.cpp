#include "app/scaffold/NavClockModel.h"

#include "state/prefs/PrefHolders.h"

#include <QLocale>

namespace tarvo::app {

namespace {
QDateTime localNow() { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toLocalTime(); }
} // namespace

NavClockModel::NavClockModel(QObject* parent) : QObject(parent), m_now(localNow()) { schedule(); }

NavClockModel::~NavClockModel() {
    if (m_timer) Clock::instance().cancel(m_timer);
}

void NavClockModel::schedule() {
    m_timer = Clock::instance().callLater(kTickMs, this, [this] {
        m_now = localNow();
        schedule();
        Q_EMIT tick();
    });
}

QString NavClockModel::formatTime(const QTime& time, bool use24Hour) {
    return use24Hour ? QLocale::c().toString(time, QStringLiteral("HH:mm"))
                     : QLocale::c().toString(time, QStringLiteral("h:mm AP")).toUpper();
}

QString NavClockModel::formatDate(const QDate& date, bool longWeekday) {
    static const char* const shortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const longDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date.isValid()) return {};
    const int d = date.dayOfWeek() - 1;
    return QStringLiteral("%1, %2 %3")
        .arg(QString::fromLatin1(longWeekday ? longDays[d] : shortDays[d]))
        .arg(date.day())
        .arg(QString::fromLatin1(months[date.month() - 1]));
}

QString NavClockModel::timeText() const { return formatTime(m_now.time(), state::use24HourClock()); }

QString NavClockModel::dateText() const { return formatDate(m_now.date(), m_screenWidth >= kLongWeekdayWidth); }

void NavClockModel::setScreenWidth(double width) {
    if (qFuzzyCompare(m_screenWidth + 1, width + 1)) return;
    m_screenWidth = width;
    Q_EMIT tick();
}

} // namespace tarvo::app
