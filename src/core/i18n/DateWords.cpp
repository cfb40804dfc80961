/*
 * Builds weekday names, month names and short dates without a year from translated texts. The
 * names come from key arrays indexed by Qt's day and month numbers. The dates start from a
 * translated pattern whose markers are filled one after another, so each language sets its own
 * word order. Numbers out of range and invalid dates give an empty string.
 */
#include "core/i18n/DateWords.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"

#include <array>

using namespace Qt::StringLiterals;

namespace tarvo::i18n {

namespace {

// Monday comes first to match QDate::dayOfWeek(), which counts from 1: Sunday is 7 and reads index
// 6.
constexpr std::array<const char*, 7> kShortWeekdays{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr std::array<const char*, 7> kLongWeekdays{"weekday_full_mon", "weekday_full_tue", "weekday_full_wed",
                                                   "weekday_full_thu", "weekday_full_fri", "weekday_full_sat",
                                                   "weekday_full_sun"};
constexpr std::array<const char*, 12> kShortMonths{"month_jan", "month_feb", "month_mar", "month_apr",
                                                   "month_may", "month_jun", "month_jul", "month_aug",
                                                   "month_sep", "month_oct", "month_nov", "month_dec"};
constexpr std::array<const char*, 12> kLongMonths{
    "month_full_jan", "month_full_feb", "month_full_mar", "month_full_apr", "month_full_may", "month_full_jun",
    "month_full_jul", "month_full_aug", "month_full_sep", "month_full_oct", "month_full_nov", "month_full_dec"};

// The tables' date forms: "{n}" the day of the month, "{a}" its month, "{b}" the weekday.
QString filled(const QString& pattern, const QDate& date, NameForm month) {
    // The day is written in plain digits without a leading zero.
    QString text = fillPlaceholder(pattern, u"{n}", QString::number(date.day()));
    return fillPlaceholder(std::move(text), u"{a}", monthName(date.month(), month));
}

} // namespace

QString weekdayName(int dayOfWeek, NameForm form) {
    // Checked before the subtraction, since 0 would wrap to a huge index and make at() throw.
    if (dayOfWeek < 1 || dayOfWeek > 7) return {};
    const auto& keys = form == NameForm::short_ ? kShortWeekdays : kLongWeekdays;
    return trKey(QString::fromLatin1(keys.at(size_t(dayOfWeek - 1))));
}

QString monthName(int month, NameForm form) {
    if (month < 1 || month > 12) return {};
    const auto& keys = form == NameForm::short_ ? kShortMonths : kLongMonths;
    return trKey(QString::fromLatin1(keys.at(size_t(month - 1))));
}

QString dayMonthText(const QDate& date, NameForm month) {
    // An invalid date has day 0 and month 0, which would otherwise show as a "0" without a month.
    if (!date.isValid()) return {};
    return filled(trKey(u"date_day_month"_s), date, month);
}

QString weekdayDayMonthText(const QDate& date, NameForm weekday, NameForm month) {
    if (!date.isValid()) return {};
    // filled() leaves "{b}" in place: "{b}, {n} {a}" on the 5th becomes "{b}, 5" and the month,
    // and the weekday goes in last.
    const QString text = filled(trKey(u"date_weekday_day_month"_s), date, month);
    return fillPlaceholder(text, u"{b}", weekdayName(date.dayOfWeek(), weekday));
}

} // namespace tarvo::i18n
