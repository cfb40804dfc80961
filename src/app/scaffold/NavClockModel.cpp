/*
 * Builds the clock's time and date texts from a stored local time that a self-renewing timer
 * refreshes. Language and width changes emit the same tick signal but leave the stored time as it
 * is.
 */
#include "app/scaffold/NavClockModel.h"

#include "core/i18n/DateWords.h"
#include "core/i18n/LocaleController.h"
#include "state/prefs/PrefHolders.h"

#include <QLocale>

namespace tarvo::app {

namespace {
QDateTime localNow() { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toLocalTime(); }
} // namespace

NavClockModel::NavClockModel(QObject* parent) : QObject(parent), m_now(localNow()) {
    // The date's words follow a change of language at once, not at the next tick.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this, &NavClockModel::tick);
    schedule();
}

NavClockModel::~NavClockModel() {
    if (m_timer) Clock::instance().cancel(m_timer);
}

void NavClockModel::schedule() {
    // Each call arms one wait, so the callback arms the next; m_now is replaced before tick so
    // that slots reading the texts get the new time.
    m_timer = Clock::instance().callLater(kTickMs, this, [this] {
        m_now = localNow();
        schedule();
        Q_EMIT tick();
    });
}

// The C locale keeps the result independent of the app's language: five past midnight gives
// "00:05" or "12:05 AM".
QString NavClockModel::formatTime(const QTime& time, bool use24Hour) {
    return use24Hour ? QLocale::c().toString(time, QStringLiteral("HH:mm"))
                     : QLocale::c().toString(time, QStringLiteral("h:mm AP")).toUpper();
}

QString NavClockModel::formatDate(const QDate& date, bool longWeekday) {
    return i18n::weekdayDayMonthText(date, longWeekday ? i18n::NameForm::long_ : i18n::NameForm::short_,
                                     i18n::NameForm::short_);
}

QString NavClockModel::timeText() const { return formatTime(m_now.time(), state::use24HourClock()); }

QString NavClockModel::dateText() const { return formatDate(m_now.date(), m_screenWidth >= kLongWeekdayWidth); }

void NavClockModel::setScreenWidth(double width) {
    // Adding 1 keeps the comparison usable near zero, where qFuzzyCompare's relative tolerance
    // shrinks to nothing.
    if (qFuzzyCompare(m_screenWidth + 1, width + 1)) return;
    m_screenWidth = width;
    Q_EMIT tick();
}

} // namespace tarvo::app
