/*
 * Reads the archive attributes of a playlist entry and builds the address of a past programme from
 * them. `from` turns the attribute texts into a mode, a reach in days and a source pattern;
 * `covers` tests a programme against that reach; `address` fills the pattern, or a fixed query for
 * Shift. Times are epoch seconds, and the caller supplies the present one.
 */
#include "data/m3u/M3uCatchup.h"

#include <QDateTime>
#include <QTimeZone>

namespace tarvo {

namespace {

bool isHttpAddress(QStringView text) {
    return text.startsWith(u"http://", Qt::CaseInsensitive) || text.startsWith(u"https://", Qt::CaseInsensitive);
}

// The value of one placeholder's name (without its braces), or none for a name we do not know,
// which then stays in the address as written.
std::optional<QString> placeholderValue(QStringView name, qint64 startS, qint64 endS, qint64 nowS) {
    // Clamped so that an end before the start, or a start still to come, gives 0 and not a
    // negative number.
    const qint64 duration = std::max<qint64>(0, endS - startS);
    const qint64 offset = std::max<qint64>(0, nowS - startS);
    const qsizetype colon = name.indexOf(u':');
    if (colon > 0) {
        // "{duration:60}" is the length in minutes; "{offset:1}" the seconds since the start.
        bool ok = false;
        const qint64 divisor = name.mid(colon + 1).toLongLong(&ok);
        // Rejecting zero here also guards the divisions below. They drop the remainder: 5430
        // seconds with a divisor of 60 gives 90.
        if (!ok || divisor <= 0) return std::nullopt;
        const QStringView head = name.left(colon);
        if (head == u"duration") return QString::number(duration / divisor);
        if (head == u"offset") return QString::number(offset / divisor);
        return std::nullopt;
    }
    if (name == u"utc" || name == u"start") return QString::number(startS);
    if (name == u"utcend" || name == u"end") return QString::number(endS);
    if (name == u"lutc" || name == u"now" || name == u"timestamp") return QString::number(nowS);
    if (name == u"duration") return QString::number(duration);
    if (name == u"offset") return QString::number(offset);
    // Case matters here: m is the month and M the minute. Values other than the year are padded,
    // so 7 becomes 07.
    if (name.size() == 1) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(startS, QTimeZone::utc());
        const QDate date = at.date();
        const QTime time = at.time();
        const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
        switch (name.front().unicode()) {
        case u'Y': return QString::number(date.year());
        case u'm': return two(date.month());
        case u'd': return two(date.day());
        case u'H': return two(time.hour());
        case u'M': return two(time.minute());
        case u'S': return two(time.second());
        default: break;
        }
    }
    return std::nullopt;
}

// Works in one pass from left to right, so a filled-in value is not searched for placeholders
// again. In "a${start}b" with a start of 100, `i` is 1, `open` 2 and `close` 8, the name is
// "start" and the result "a100b".
QString filled(QStringView pattern, qint64 startS, qint64 endS, qint64 nowS) {
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const bool dollar = pattern[i] == u'$' && i + 1 < pattern.size() && pattern[i + 1] == u'{';
        if (pattern[i] != u'{' && !dollar) {
            out.append(pattern[i]);
            ++i;
            continue;
        }
        const qsizetype open = dollar ? i + 1 : i;
        const qsizetype close = pattern.indexOf(u'}', open + 1);
        if (close < 0) {
            out.append(pattern.mid(i));
            break;
        }
        const auto value = placeholderValue(pattern.mid(open + 1, close - open - 1), startS, endS, nowS);
        if (value) out.append(*value);
        else out.append(pattern.mid(i, close + 1 - i));
        i = close + 1;
    }
    return out;
}

} // namespace

std::optional<M3uCatchup> M3uCatchup::from(QStringView mode, QStringView days, QStringView source) {
    const QString kind = mode.trimmed().toString().toLower();
    M3uCatchup out;
    if (kind == u"default") out.mode = Mode::Whole;
    else if (kind == u"append") out.mode = Mode::Append;
    else if (kind == u"shift" || kind == u"timeshift") out.mode = Mode::Shift;
    else return std::nullopt;
    out.source = source.trimmed().toString();
    if (out.mode != Mode::Shift && out.source.isEmpty()) return std::nullopt;
    bool ok = false;
    const int n = days.trimmed().toInt(&ok);
    // Text that is no number, zero or negative leaves the default of 1 day; 1000 is cut to 365.
    if (ok && n > 0) out.days = std::min(n, kMaxDays);
    return out;
}

bool M3uCatchup::covers(qint64 startS, qint64 endS, qint64 nowS) const {
    // Both bounds are inclusive. With 2 days and a present of 1000000, the start may be 827200 or
    // later.
    return endS <= nowS && startS >= nowS - qint64(days) * 86'400;
}

std::optional<QString> M3uCatchup::address(const QString& channelUrl, qint64 startS, qint64 endS, qint64 nowS) const {
    QString built;
    switch (mode) {
    case Mode::Whole: built = filled(source, startS, endS, nowS); break;
    // No separator is added, so the source has to bring its own ? or &.
    case Mode::Append: built = channelUrl + filled(source, startS, endS, nowS); break;
    case Mode::Shift: {
        const QChar joint = channelUrl.contains(u'?') ? u'&' : u'?';
        built = channelUrl + joint + filled(u"utc={utc}&lutc={lutc}", startS, endS, nowS);
        break;
    }
    }
    // Checked last, on the finished text, since in Whole mode the address comes from the source
    // alone. A shift on an rtsp channel ends here as none.
    if (!isHttpAddress(built)) return std::nullopt;
    return built;
}

} // namespace tarvo
