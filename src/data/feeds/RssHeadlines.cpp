/*
 * Turns the raw bytes of an RSS response into a short list of headlines. parseRssHeadlines has
 * decodeFeedText settle the encoding and produce UTF-8, has the XML parsed into an element tree,
 * then reads the item elements, with publishedOf trying the RFC 822 reader before the ISO one. An
 * unreadable document gives no list, while a readable one without usable items gives an empty
 * list, so callers can tell the two apart.
 */
#include "data/feeds/RssHeadlines.h"

#include "core/utils/TextUtils.h"
#include "data/feeds/FeedXml.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>

#include <functional>

using namespace Qt::StringLiterals;

namespace tarvo::feeds {

namespace {

QByteArray decodedWith(const QByteArray& name, const QByteArray& body, bool* ok) {
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::ConvertInitialBom);
    *ok = decoder.isValid();
    if (!*ok) return {};
    const QString text = decoder.decode(body);
    return text.toUtf8();
}

// The whole text below an element (a date split by comments or CDATA still reads).
QString allText(const XmlElement& element) {
    // Direct text comes first and the children's text after it, whatever their order in the
    // document, with no separator between the pieces.
    QString text = element.text;
    for (const XmlElement& child : element.children) text += allText(child);
    return text.trimmed();
}

QString localName(const QString& name) {
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

std::optional<QDateTime> isoDate(const QString& text) {
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) return std::nullopt;
    return at.toUTC();
}

std::optional<QDateTime> publishedOf(const XmlElement& item) {
    if (const XmlElement* pubDate = item.child(u"pubDate"_s)) {
        if (auto at = parseRfc822(allText(*pubDate))) return at;
    }
    // Dublin Core and Atom dates, wherever they sit in the item.
    std::optional<QDateTime> found;
    // Goes depth first in document order, and the first date that reads wins. The prefix is
    // ignored, so dc:date and date count alike.
    const std::function<bool(const XmlElement&)> walk = [&](const XmlElement& element) {
        for (const XmlElement& child : element.children) {
            const QString name = localName(child.name);
            if (name == u"date"_s || name == u"published"_s || name == u"updated"_s) {
                // The assignment is intended: a failed read leaves `found` empty and the search
                // goes on, into this child and then its siblings.
                if ((found = isoDate(allText(child)))) return true;
            }
            if (walk(child)) return true;
        }
        return false;
    };
    walk(item);
    return found;
}

} // namespace

QByteArray decodeFeedText(const QByteArray& body, const QByteArray& contentType) {
    if (body.startsWith("\xEF\xBB\xBF")) return body.mid(3);
    if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(body.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = decoder.decode(QByteArrayView(body).sliced(2));
        return text.toUtf8();
    }
    bool ok = false;
    // The feed's own declaration first: a server's default charset is often wrong for it.
    static const QRegularExpression declaration(uR"(^\s*<\?xml[^>]*?\bencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"_s);
    // Latin-1 maps each byte to one character, so this search works before the encoding is known.
    // UTF-16 without a mark does not match, because of the zero bytes between its letters, and is
    // left to the content type.
    const auto declared = declaration.match(QString::fromLatin1(body.left(256)));
    if (declared.hasMatch()) {
        const QByteArray name = declared.captured(1).toLatin1();
        const QByteArray folded = name.toLower();
        // A UTF-8 claim is believed only when the bytes bear it out; otherwise the content type is
        // asked next.
        if (folded == "utf-8" || folded == "utf8") {
            if (body.isValidUtf8()) return body;
        } else {
            // The old declaration stays in the returned text, so whoever parses it has to go by
            // UTF-8 and not by the name written there.
            QByteArray text = decodedWith(name, body, &ok);
            if (ok) return text;
        }
    }
    static const QRegularExpression charset(u"charset\\s*=\\s*\"?([^\";\\s]+)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const auto named = charset.match(QString::fromLatin1(contentType));
    if (named.hasMatch()) {
        QByteArray text = decodedWith(named.captured(1).toLatin1(), body, &ok);
        if (ok) return text;
    }
    if (body.isValidUtf8()) return body;
    return QString::fromUtf8(body).toUtf8(); // malformed sequences replaced
}

// For "Tue, 10 Jun 2025 14:05:00 +0200" the weekday is removed, the zone gives 7200 seconds and is
// cut off, and 14:05:00 less 7200 seconds is 12:05:00 UTC. A date without a zone keeps the offset
// of 0.
std::optional<QDateTime> parseRfc822(const QString& input) {
    static const QRegularExpression dayName(u"^[A-Za-z]{3},\\s*"_s);
    static const QRegularExpression zone(u"\\s*(GMT|UTC|UT|Z|[+-]\\d{4}|[A-Z]{1,4})\\s*$"_s);
    QString text = input.trimmed();
    text.remove(dayName);
    text = text.trimmed();
    qint64 offsetSeconds = 0;
    if (const auto match = zone.match(text); match.hasMatch()) {
        const QString name = match.captured(1);
        if (name.startsWith(u'+') || name.startsWith(u'-')) {
            const int hours = name.mid(1, 2).toInt();
            const int minutes = name.mid(3, 2).toInt();
            offsetSeconds = (hours * 3600 + minutes * 60) * (name.startsWith(u'-') ? -1 : 1);
        } else {
            // The zones RFC 822 names; any other letters count as UTC.
            static const QHash<QString, int> named{{u"EST"_s, -5}, {u"EDT"_s, -4}, {u"CST"_s, -6}, {u"CDT"_s, -5},
                                                   {u"MST"_s, -7}, {u"MDT"_s, -6}, {u"PST"_s, -8}, {u"PDT"_s, -7}};
            offsetSeconds = qint64(named.value(name, 0)) * 3600;
        }
        text.truncate(match.capturedStart());
    }
    // The C locale keeps the month names English whatever the user's language is.
    const QLocale c = QLocale::c();
    for (const QString& format : {u"d MMM yyyy HH:mm:ss"_s, u"d MMM yyyy HH:mm"_s}) {
        QDateTime at = c.toDateTime(text, format);
        if (at.isValid()) {
            // This relabels the clock reading as UTC without shifting it; the shift is the
            // subtraction that follows. With EST, -5 hours, 14:05 becomes 19:05.
            at.setTimeSpec(Qt::UTC);
            return at.addSecs(-offsetSeconds);
        }
    }
    return std::nullopt;
}

std::optional<QList<RssHeadline>> parseRssHeadlines(const QByteArray& body, const QByteArray& contentType,
                                                    const QString& source, int limit) {
    const std::optional<XmlElement> root = parseFeedXml(decodeFeedText(body, contentType));
    if (!root) return std::nullopt;
    QList<RssHeadline> headlines;
    const QList<const XmlElement*> items = root->descendants(u"item"_s);
    // The limit counts items looked at, not headlines kept: with 20, three items lacking a link
    // leave at most 17. The pointers lead into `root`, which has to outlive this loop.
    for (qsizetype i = 0; i < items.size() && i < limit; ++i) {
        const XmlElement& item = *items[i];
        RssHeadline headline;
        if (const XmlElement* title = item.child(u"title"_s)) headline.title = htmlToText(allText(*title));
        if (const XmlElement* link = item.child(u"link"_s)) headline.link = allText(*link);
        headline.source = source;
        headline.published = publishedOf(item);
        if (!headline.title.isEmpty() && !headline.link.isEmpty()) headlines.append(std::move(headline));
    }
    return headlines;
}

} // namespace tarvo::feeds
