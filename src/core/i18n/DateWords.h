#pragma once

// Weekday and month names, and the day-and-month forms of dates, in the interface language from
// the translation tables (the system's locale is never consulted, like every other text).

#include <QDate>
#include <QString>

namespace tarvo::i18n {

enum class NameForm : bool { short_, long_ };

// `dayOfWeek` 1 (Monday) to 7, `month` 1 to 12; "" outside.
[[nodiscard]] QString weekdayName(int dayOfWeek, NameForm form);
[[nodiscard]] QString monthName(int month, NameForm form);

// The day of the month and its month ("18 Dec", "18. Dezember", "12月18日").
[[nodiscard]] QString dayMonthText(const QDate& date, NameForm month);
// The same after its weekday ("Fri, 18 Dec", "Friday, 18 December").
[[nodiscard]] QString weekdayDayMonthText(const QDate& date, NameForm weekday, NameForm month);

} // namespace tarvo::i18n
