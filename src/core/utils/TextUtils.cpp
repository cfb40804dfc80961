/*
 * Turns HTML fragments into plain text and durations into short labels. The HTML conversion is a
 * chain of replacements on one string, where each step relies on what the earlier ones left. The
 * duration functions keep no state, and remaining() builds on compact().
 */
#include "core/utils/TextUtils.h"

#include <QRegularExpression>

namespace tarvo {

namespace {

using RX = QRegularExpression;

QString decodeNumericReferences(const QString& text) {
    static const RX reference(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QString out;
    qsizetype last = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        bool ok = false;
        // Both "&#65;" and "&#x41;" give "A"; "&#4a;" has hex digits without the x, fails to parse
        // as decimal and stays as written.
        const uint code = m.captured(2).toUInt(&ok, m.capturedLength(1) > 0 ? 16 : 10);
        // Codes that name no character (beyond U+10FFFF, or a lone surrogate) stay as written.
        if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) continue;
        out += QStringView(text).mid(last, m.capturedStart(0) - last);
        const char32_t c = code;
        out += QString::fromUcs4(&c, 1);
        // Moves only past decoded references, so a skipped one is copied along with the text
        // around it.
        last = m.capturedEnd(0);
    }
    if (last == 0) return text;
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString htmlToText(const QString& html) {
    static const RX lineBreak(QStringLiteral("<\\s*br\\s*/?\\s*>"), RX::CaseInsensitiveOption);
    static const RX blockEnd(QStringLiteral("<\\s*/\\s*(p|div|li|tr|h[1-6])\\s*>"), RX::CaseInsensitiveOption);
    static const RX anyTag(QStringLiteral("<[^>]*>"));
    static const RX spaceRun(QStringLiteral("[ \\t]+"));
    static const RX aroundNewline(QStringLiteral(" *\\n *"));
    static const RX manyNewlines(QStringLiteral("\\n{3,}"));
    static const RX beforePunctuation(QStringLiteral(" +([,.;:!?])"));
    static const std::pair<const char*, const char*> entities[] = {
        {"&nbsp;", " "},  {"&amp;", "&"},    {"&quot;", "\""}, {"&apos;", "'"},  {"&lt;", "<"},
        {"&gt;", ">"},    {"&hellip;", "…"}, {"&mdash;", "—"}, {"&ndash;", "–"}, {"&lsquo;", "‘"},
        {"&rsquo;", "’"}, {"&ldquo;", "“"},  {"&rdquo;", "”"},
    };

    QString t = html;
    // Line breaks and block ends must become newlines before anyTag removes the remaining tags.
    t.replace(lineBreak, QStringLiteral("\n"));
    t.replace(blockEnd, QStringLiteral("\n"));
    // A space rather than nothing, so words parted only by a tag don't run together.
    t.replace(anyTag, QStringLiteral(" "));
    // Done after the tags are gone, so "&lt;b&gt;" survives as the visible text "<b>".
    for (const auto& [entity, text] : entities) t.replace(QLatin1String(entity), QString::fromUtf8(text));
    t = decodeNumericReferences(t);
    t.replace(spaceRun, QStringLiteral(" "));
    // Clears spaces between newlines first, or the next step would not see them as one run.
    t.replace(aroundNewline, QStringLiteral("\n"));
    t.replace(manyNewlines, QStringLiteral("\n\n"));
    // Removes the space a tag left behind: "<b>Hi</b>, you" has become "Hi , you" and ends as "Hi,
    // you".
    t.replace(beforePunctuation, QStringLiteral("\\1"));
    return t.trimmed();
}

QString DurationFormatter::compact(const std::optional<qint64>& seconds) {
    if (!seconds || *seconds <= 0) return QStringLiteral("0m");
    const qint64 h = *seconds / 3600;
    const qint64 m = (*seconds % 3600) / 60;
    // Rounds down: 59 gives "59s", 119 gives "1m", and from an hour on seconds are dropped, so
    // 3661 gives "1h 1m".
    if (h == 0) return m >= 1 ? QString::number(m) + u'm' : QString::number(*seconds) + u's';
    if (m == 0) return QString::number(h) + u'h';
    return QString::number(h) + QStringLiteral("h ") + QString::number(m) + u'm';
}

QString DurationFormatter::remaining(const std::optional<qint64>& seconds) {
    const qint64 s = seconds && *seconds > 0 ? *seconds : 0;
    return compact(s) + QStringLiteral(" left");
}

QString DurationFormatter::clock(qint64 seconds) {
    const qint64 s = std::max<qint64>(seconds, 0);
    // For 3723 this gives 1 hour, 123 / 60 = 2 minutes and 3 seconds, "1:02:03"; hours don't wrap
    // at a day, so 90000 gives "25:00:00".
    const qint64 h = s / 3600;
    const qint64 m = (s % 3600) / 60;
    const qint64 sec = s % 60;
    const QString ss = QStringLiteral("%1").arg(sec, 2, 10, QChar(u'0'));
    if (h == 0) return QString::number(m) + u':' + ss;
    return QString::number(h) + u':' + QStringLiteral("%1").arg(m, 2, 10, QChar(u'0')) + u':' + ss;
}

QString DurationFormatter::slot(const QDateTime& start, const QDateTime& end,
                                const std::function<QString(const QDateTime&)>& formatClock) {
    return formatClock(start) + QStringLiteral(" - ") + formatClock(end);
}

} // namespace tarvo
