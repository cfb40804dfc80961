/*
 * Turns typed codes, times, share kinds and text templates into the strings the friends pages show
 * or send on. Nothing here is kept between calls, so the functions can be called in whatever order
 * suits the page. Code entry uses two of them side by side: friendCodeLimit bounds the raw text
 * while friendShareCode normalises it, and both look for the same prefix. The receipt line is put
 * together from the stamps of shareStamp.
 */
#include "features/friends/FriendsRules.h"

#include "core/i18n/LocaleController.h"
#include "data/domain/TitleMatch.h"
#include "state/prefs/PrefHolders.h"

#include <QDate>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::friends {

QString friendShareCode(const QString& typed) {
    QString code = typed.trimmed().toLower();
    if (code.isEmpty()) return {};
    // Lower-casing comes first, so a prefix typed in capitals is found too: " TARVO-TV-AB12 " and
    // "ab12" both end as "tarvo-tv-ab12".
    if (code.startsWith(kShareCodePrefix)) code.remove(0, kShareCodePrefix.size());
    return kShareCodePrefix + code;
}

int friendCodeLimit(const QString& typed) {
    qsizetype leading = 0;
    while (leading < typed.size() && typed.at(leading).isSpace()) ++leading;
    // Blanks before the prefix take up places in the raw text, so they are added to the limit: two
    // blanks and the 9-character prefix give 2 + 9 + 12 = 23.
    if (QStringView(typed).mid(leading).startsWith(kShareCodePrefix, Qt::CaseInsensitive))
        return static_cast<int>(leading + kShareCodePrefix.size()) + kFriendCodeMaxLength;
    return kFriendCodeMaxLength;
}

QString shareAgeText(qint64 seconds) {
    if (seconds < 90) return i18n::trKey(u"just_now"_s);
    if (seconds < 3600) return QString::number(seconds / 60) + u'm';
    if (seconds < 86400) return QString::number(seconds / 3600) + u'h';
    return QString::number(seconds / 86400) + u'd';
}

QString programmeLeftText(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    // These are the minutes of the whole span, so the full hours are taken off below: 7500 s is 2
    // hours and 125 minutes, which leaves 5 and gives "2h 5m".
    const qint64 minutes = seconds / 60;
    if (hours < 1) return QString::number(std::max<qint64>(1, minutes)) + u'm';
    const qint64 rest = minutes - 60 * hours;
    if (rest < 1) return QString::number(hours) + u'h';
    return QString::number(hours) + u"h "_s + QString::number(rest) + u'm';
}

QString shareStamp(const QDateTime& at, const QDateTime& now) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime local = at.toLocalTime();
    const QString clock = state::formatClockTime(local.time());
    if (local.date() == now.toLocalTime().date()) return clock;
    return QString::number(local.date().day()) + u' ' + QLatin1String(kMonths[local.date().month() - 1]) + u' ' + clock;
}

QString shareReceiptLine(const QDateTime& sent, bool seen, const std::optional<QDateTime>& seenAt,
                         const QDateTime& now) {
    const QString head = u"Sent "_s + shareStamp(sent, now);
    if (!seen) return head + u" · Not opened yet"_s;
    // A share can be marked seen with no time given; the line then ends without a stamp.
    if (!seenAt) return head + u" · Opened"_s;
    return head + u" · Opened "_s + shareStamp(*seenAt, now);
}

QString shareKindChipKey(const QString& kind) {
    if (kind == u"channel") return u"kind_channel"_s;
    if (kind == u"series") return u"kind_series"_s;
    return u"kind_movie"_s;
}

QString shownShareTitleOf(const QString& kind, const QString& title) {
    return kind == u"channel" ? title : displayTitle(title);
}

QString fillTwo(const QString& text, QStringView first, const QString& firstValue, QStringView second,
                const QString& secondValue) {
    QString out;
    out.reserve(text.size() + firstValue.size() + secondValue.size());
    bool firstDone = false;
    bool secondDone = false;
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = QStringView(text).mid(i);
        // Each marker is filled at its first place only, and a later repeat is copied as plain
        // text. The index moves over the template, not over the inserted value, so that value is
        // not searched.
        if (!firstDone && rest.startsWith(first)) {
            out += firstValue;
            i += first.size();
            firstDone = true;
        } else if (!secondDone && rest.startsWith(second)) {
            out += secondValue;
            i += second.size();
            secondDone = true;
        } else {
            out += text.at(i);
            ++i;
        }
    }
    return out;
}

QString newSharesHeading(int count) {
    if (count == 1) return i18n::trKey(u"new_share_one"_s);
    return i18n::fillPlaceholder(i18n::trKey(u"new_shares_many"_s), u"{n}", QString::number(count));
}

} // namespace tarvo::features::friends
