// Broadcasters' RSS: dates keep their zone, the body is read in the charset it declares, items
// without a link are dropped, Dublin Core dates stand in for pubDate, and a feed gives at most 20.
#include "data/feeds/RssHeadlines.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace tarvo::feeds;
using namespace Qt::StringLiterals;

namespace {

QDateTime rssUtc(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// The parts are joined as raw bytes with no conversion, so a caller can pair a declaration with
// content in another charset, or pass an empty declaration. The dc prefix is bound here because
// dc:date would otherwise be an unbound name.
QByteArray rss(const QByteArray& items, const QByteArray& declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)") {
    return declaration + R"(<rss version="2.0" xmlns:dc="http://purl.org/dc/elements/1.1/"><channel><title>T</title>)" +
           items + "</channel></rss>";
}

} // namespace

TEST(RssDates, TheZoneIsApplied) {
    // The offset is subtracted to reach UTC: 14:05 +0200 is 12:05 and 14:05 -0530 is 19:35. Zone
    // names work alike, EST being five hours behind and PDT seven. Seconds and weekday may be
    // missing, but an ISO date is refused.
    const std::vector<std::pair<QString, std::optional<QDateTime>>> cases{
        {u"Tue, 10 Jun 2025 14:05:00 +0200"_s, rssUtc(2025, 6, 10, 12, 5)},
        {u"10 Jun 2025 14:05:00 GMT"_s, rssUtc(2025, 6, 10, 14, 5)},
        {u"Tue, 10 Jun 2025 14:05:00 -0530"_s, rssUtc(2025, 6, 10, 19, 35)},
        {u"Mon, 09 Jun 2025 23:30:00 +0100"_s, rssUtc(2025, 6, 9, 22, 30)},
        {u"Tue, 10 Jun 2025 09:05:00 EST"_s, rssUtc(2025, 6, 10, 14, 5)},
        {u"Tue, 10 Jun 2025 07:05:00 PDT"_s, rssUtc(2025, 6, 10, 14, 5)},
        {u"Tue, 10 Jun 2025 14:05:00 UTC"_s, rssUtc(2025, 6, 10, 14, 5)},
        {u"Tue, 3 Jun 2025 14:05 +0000"_s, rssUtc(2025, 6, 3, 14, 5)},
        {u"  Tue,10 Jun 2025 14:05:00 Z "_s, rssUtc(2025, 6, 10, 14, 5)},
        {u"2025-06-10T14:05:00Z"_s, std::nullopt},
        {u"yesterday"_s, std::nullopt},
        {u""_s, std::nullopt}};
    for (const auto& [text, expected] : cases) {
        const auto parsed = parseRfc822(text);
        // Presence is compared on its own first, since the value check below is skipped when
        // either side is empty.
        EXPECT_EQ(parsed.has_value(), expected.has_value()) << text.toStdString();
        if (parsed && expected) EXPECT_EQ(parsed->toUTC(), *expected) << text.toStdString();
    }
}

TEST(RssItems, LinksDatesAndTheTwentyItemCap) {
    // Four hand-written items plus the first 16 generated ones, 0 to 15, fill the cap of 20. Two
    // of the four are dropped, which leaves 18 and makes Item 15 the last.
    QByteArray items = R"(
        <item><title>No link here</title><pubDate>Tue, 10 Jun 2025 14:05:00 +0200</pubDate></item>
        <item><title> Rates &amp; &lt;b&gt;markets&lt;/b&gt; </title><link> https://example.test/a </link>
              <dc:date>2025-06-10T08:00:00+02:00</dc:date></item>
        <item><title><![CDATA[Storm <i>warning</i>]]></title><link>https://example.test/b</link></item>
        <item><title></title><link>https://example.test/c</link></item>)";
    for (int i = 0; i < 30; ++i)
        items += "<item><title>Item " + QByteArray::number(i) + "</title><link>https://example.test/" +
                 QByteArray::number(i) + "</link><pubDate>Tue, 10 Jun 2025 14:05:00 +0200</pubDate></item>";
    const auto headlines = parseRssHeadlines(rss(items), "application/rss+xml", u"BBC"_s);
    // Stops the test here on a failed parse, as the lines below read through the result.
    ASSERT_TRUE(headlines);
    // The first 20 items are looked at; the linkless and the untitled ones among them are dropped.
    ASSERT_EQ(headlines->size(), 18);
    // XML decoding turns the escaped b tags into real markup, which is then stripped along with
    // the outer blanks.
    EXPECT_EQ(headlines->at(0).title, u"Rates & markets"_s) << "the title is made plain text";
    EXPECT_EQ(headlines->at(0).link, u"https://example.test/a"_s);
    EXPECT_EQ(headlines->at(0).source, u"BBC"_s);
    // 08:00 at +02:00 is 06:00 UTC.
    EXPECT_EQ(headlines->at(0).published, rssUtc(2025, 6, 10, 6, 0)) << "the Dublin Core date, with its offset";
    EXPECT_EQ(headlines->at(1).title, u"Storm warning"_s);
    // An item without any date is kept and has no publishing time.
    EXPECT_EQ(headlines->at(1).published, std::nullopt);
    EXPECT_EQ(headlines->at(2).published, rssUtc(2025, 6, 10, 12, 5));
    EXPECT_EQ(headlines->last().title, u"Item 15"_s);

    EXPECT_FALSE(parseRssHeadlines("<rss><channel><item>", {}, u"BBC"_s)) << "not well-formed";
    EXPECT_FALSE(parseRssHeadlines(R"(<!DOCTYPE r [<!ENTITY a "b">]><rss/>)", {}, u"BBC"_s)) << "entities refused";
}

TEST(RssCharsets, TheFeedIsReadInTheCharsetItDeclares) {
    // A hex escape takes in every hex digit that follows, so it matters that a blank or the letter
    // m comes next; an e or a digit would be swallowed.
    const QByteArray cafeLatin1 = "Caf\xE9 cr\xE8me";
    const QByteArray cafeUtf8 = "Caf\xC3\xA9 cr\xC3\xA8me";
    struct Case {
        const char* name;
        QByteArray body;
        QByteArray contentType;
        QString title;
    };
    // The charset in the XML declaration beats the one in the content type, which is used when
    // there is no declaration. Bytes 93 and 94 are curly quotes in windows-1252 but control
    // characters in ISO-8859-1, so that case tells the two apart.
    const std::vector<Case> cases{
        {"declared Latin-1, served as UTF-8",
         rss("<item><title>" + cafeLatin1 + "</title><link>l</link></item>",
             R"(<?xml version="1.0" encoding="ISO-8859-1"?>)"),
         "text/xml; charset=utf-8", u"Café crème"_s},
        {"declared windows-1252",
         rss("<item><title>\x93" + cafeLatin1 + "\x94</title><link>l</link></item>",
             R"(<?xml version='1.0' encoding='windows-1252'?>)"),
         "application/rss+xml", u"\u201cCafé crème\u201d"_s},
        {"no declaration, the answer's charset",
         rss("<item><title>" + cafeLatin1 + "</title><link>l</link></item>", ""), "text/xml; charset=ISO-8859-1",
         u"Café crème"_s},
        {"UTF-8 as declared", rss("<item><title>" + cafeUtf8 + "</title><link>l</link></item>"), "text/xml",
         u"Café crème"_s},
        {"broken UTF-8 is replaced, not refused", rss("<item><title>Caf\xC3 ok</title><link>l</link></item>"),
         "text/xml", u"Caf\uFFFD ok"_s},
        {"UTF-16 with its mark",
         QByteArray("\xFF\xFE") +
             [] {
                 const QString text =
                     u"<rss><channel><item><title>Café crème</title><link>l</link></item></channel></rss>"_s;
                 // Each UTF-16 unit is two bytes, hence size times 2. The bytes are taken in the
                 // machine's own order, and the mark FF FE in front announces little-endian.
                 return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
             }(),
         "text/xml", u"Café crème"_s}};
    for (const Case& c : cases) {
        const auto headlines = parseRssHeadlines(c.body, c.contentType, u"DW"_s);
        ASSERT_TRUE(headlines) << c.name;
        ASSERT_EQ(headlines->size(), 1) << c.name;
        EXPECT_EQ(headlines->at(0).title, c.title) << c.name;
    }
}
