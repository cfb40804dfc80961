#include "data/domain/PlaylistExpiry.h"

#include "core/i18n/AppStrings.h"
#include "core/utils/Clock.h"

#include <QDateTime>

namespace tarvo {

namespace {

// The date reads the same in every language; only the surrounding words are translated.
QString englishDate(const QDateTime& local) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = local.date();
    return QString::number(d.day()) + u' ' + QString::fromLatin1(months[d.month() - 1]) + u' ' +
           QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0'));
}

qint64 ceilDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

} // namespace

PlaylistExpiry expiryFromEpoch(QStringView languageCode, const std::optional<qint64>& expiryEpoch) {
    const auto tr = [languageCode](const char* key) {
        return i18n::AppStrings::translate(languageCode, QString::fromLatin1(key));
    };
    // Past the year 9999 the date has no four-digit year (and milliseconds would overflow):
    // such a value is provider noise, shown as no expiry.
    if (!expiryEpoch || *expiryEpoch <= 0 || *expiryEpoch > 253'402'300'799LL)
        return {tr("no_expiry"), std::nullopt, false};

    const qint64 nowMs = Clock::instance().nowMs();
    const qint64 expiryMs = *expiryEpoch * 1000;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(*expiryEpoch).toLocalTime();
    const QString label = tr("expires") + u' ' + englishDate(local);
    // Whole minutes (truncated toward zero, as a duration's minutes are) to days, rounded up.
    const qint64 minutes = (expiryMs - nowMs) / 60'000;
    const qint64 daysLeft = ceilDiv(minutes, 1'440);
    if (expiryMs < nowMs) return {label, daysLeft, true};
    if (daysLeft >= 1)
        return {label + QStringLiteral(" · ") + QString::number(daysLeft) + u' ' + tr("days_left"), daysLeft, false};
    return {label, daysLeft, false};
}

} // namespace tarvo
