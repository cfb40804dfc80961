/*
 * Checks the date texts that DateWords builds for the interface language. The functions take no
 * language argument, so each case first sets the process-wide LocaleController through a scoped
 * Language object and then calls them. One test pins whole strings in six languages, the other
 * walks the day and month numbers and the values just outside them.
 */
#include "core/i18n/DateWords.h"
#include "core/i18n/LocaleController.h"

#include <gtest/gtest.h>

using namespace tarvo::i18n;

namespace {

// The process-wide language for one case, back to none after it.
struct Language {
    explicit Language(const QString& code) { LocaleController::instance().setLanguage(code); }
    // Runs even when a check fails, so a chosen language can't leak into later tests that share
    // the instance.
    ~Language() { LocaleController::instance().setLanguage(QString()); }
};

} // namespace

TEST(DateWords, DatesReadInTheInterfaceLanguageInItsOwnOrder) {
    const QDate friday(2026, 12, 18);
    struct Case {
        const char* language;
        QString dayMonth;  // short month
        QString shortDate; // short weekday, short month
        QString longDate;  // long weekday, long month
    };
    const Case cases[] = {
        {"en", QStringLiteral("18 Dec"), QStringLiteral("Fri, 18 Dec"), QStringLiteral("Friday, 18 December")},
        {"de", QStringLiteral("18. Dez."), QStringLiteral("Fr, 18. Dez."), QStringLiteral("Freitag, 18. Dezember")},
        {"fr", QStringLiteral("18 déc."), QStringLiteral("Ven 18 déc."), QStringLiteral("vendredi 18 décembre")},
        {"ja", QStringLiteral("12月18日"), QStringLiteral("12月18日 金"), QStringLiteral("12月18日 金曜日")},
        {"zh", QStringLiteral("12月18日"), QStringLiteral("12月18日 周五"), QStringLiteral("12月18日 星期五")},
        {"tr", QStringLiteral("18 Ara"), QStringLiteral("18 Ara Cum"), QStringLiteral("18 Aralık Cuma")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Must stay alive across the three calls below; it is destroyed at the end of each pass,
        // before the next language is set.
        const Language chosen(QString::fromLatin1(c.language));
        EXPECT_EQ(dayMonthText(friday, NameForm::short_), c.dayMonth);
        EXPECT_EQ(weekdayDayMonthText(friday, NameForm::short_, NameForm::short_), c.shortDate);
        EXPECT_EQ(weekdayDayMonthText(friday, NameForm::long_, NameForm::long_), c.longDate);
    }
}

TEST(DateWords, EveryDayAndMonthHasANameAndNothingOutsideDoes) {
    const Language chosen(QStringLiteral("ru"));
    for (int d = 1; d <= 7; ++d) {
        for (const NameForm form : {NameForm::short_, NameForm::long_}) {
            const QString name = weekdayName(d, form);
            // A lookup without a text gives back its key, so a name starting with "weekday_" means
            // a missing translation rather than a real name.
            EXPECT_FALSE(name.isEmpty() || name.startsWith(u"weekday_") || name.size() > 20) << d << name.toStdString();
        }
    }
    for (int m = 1; m <= 12; ++m) {
        for (const NameForm form : {NameForm::short_, NameForm::long_}) {
            const QString name = monthName(m, form);
            EXPECT_FALSE(name.isEmpty() || name.startsWith(u"month_")) << m << name.toStdString();
        }
    }
    // 0 and 13 lie just outside the ranges 1 to 7 and 1 to 12; these and an invalid date give an
    // empty string, not a key or a neighbouring name.
    EXPECT_EQ(weekdayName(0, NameForm::short_), QString());
    EXPECT_EQ(monthName(13, NameForm::long_), QString());
    EXPECT_EQ(dayMonthText(QDate(), NameForm::short_), QString());
}
