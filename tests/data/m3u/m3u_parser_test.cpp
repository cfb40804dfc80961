/*
 * Checks how playlist text becomes channels, headers, categories and ids. Most parser tests go
 * through parseBoth, which feeds one text to the UTF-16, UTF-8 and catalogue entry points, reports
 * where they differ, and hands back the UTF-16 result for the test's own checks. Broken bytes go
 * straight to the UTF-8 entry point. The catalogue tests then cover what is built on top of the
 * entries: stream ids from addresses, category ids from group titles, and channels that stay
 * readable after their catalogue is destroyed.
 */
#include "data/m3u/M3uParser.h"

#include "support/QtPrinters.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Every case runs through every entry point; they must agree, and the catalogue's channels must
// carry exactly what the entries say.
QList<ParsedChannel> parseBoth(const QString& text) {
    const QList<ParsedChannel> wide = M3uParser::parse(QStringView(text));
    // Kept in a local because the two parses below read it through views, which do not own the
    // bytes.
    const QByteArray utf8 = text.toUtf8();
    const QList<ParsedChannel> narrow = M3uParser::parseUtf8(QByteArrayView(utf8));
    const M3uParser::Catalogue catalogue = M3uParser::parseCatalogueUtf8(QByteArrayView(utf8));
    // Differences in size are reported with EXPECT, since gtest's ASSERT macros cannot be used in
    // a function that returns a value. The loops below therefore have to bound themselves by the
    // shorter list.
    EXPECT_EQ(wide.size(), narrow.size());
    EXPECT_EQ(catalogue.channels.size(), narrow.size());
    for (qsizetype i = 0; i < std::min(catalogue.channels.size(), narrow.size()); ++i) {
        const LiveChannel& c = catalogue.channels[i];
        // The loop is bounded by the catalogue and the UTF-8 list only, so the UTF-16 list may
        // still be shorter here.
        if (i < wide.size()) {
            EXPECT_EQ(wide[i].name(), narrow[i].name());
            EXPECT_EQ(wide[i].url(), narrow[i].url());
        }
        EXPECT_EQ(c.name(), narrow[i].name());
        EXPECT_EQ(c.streamUrl(), narrow[i].url());
        EXPECT_EQ(c.epgChannelId(), narrow[i].tvgId());
        EXPECT_EQ(c.icon(), narrow[i].tvgLogo());
        // The catalogue stores derived ids rather than the raw group title, so they are worked out
        // again here from the plain entry, the category from its title and the stream id from the
        // UTF-8 bytes of its address.
        EXPECT_EQ(c.categoryId(), m3uCategoryId(narrow[i].groupTitle()));
        EXPECT_EQ(c.headers(), narrow[i].headers());
        EXPECT_EQ(c.streamId(), m3uStreamId(narrow[i].url().toUtf8()));
        // Channels are numbered from 1 in list order, so the entry at index 0 has number 1.
        EXPECT_EQ(c.num(), i + 1);
    }
    // This second pass compares the two plain parses field by field, including those the catalogue
    // loop checks only against the UTF-8 side.
    for (qsizetype i = 0; i < std::min(wide.size(), narrow.size()); ++i) {
        EXPECT_EQ(wide[i].name(), narrow[i].name());
        EXPECT_EQ(wide[i].url(), narrow[i].url());
        EXPECT_EQ(wide[i].tvgId(), narrow[i].tvgId());
        EXPECT_EQ(wide[i].tvgLogo(), narrow[i].tvgLogo());
        EXPECT_EQ(wide[i].groupTitle(), narrow[i].groupTitle());
        EXPECT_EQ(wide[i].headers(), narrow[i].headers());
    }
    return wide;
}

// Attribute names match in any case, as TVG-LOGO shows, and the attribute on the #EXTM3U line does
// not become part of an entry.
TEST(M3uParser, ReadsAttributesAndTheNameAfterTheComma) {
    const auto list = parseBoth(QStringLiteral(
        "#EXTM3U x-tvg-url=\"http://guide\"\n"
        "#EXTINF:-1 tvg-id=\"bbc1.uk\" tvg-name=\"BBC 1\" TVG-LOGO=\"http://l/1.png\" group-title=\"UK\",BBC One HD \n"
        "http://host/live/1.ts\n"));
    ASSERT_EQ(list.size(), 1);
    // The text after the comma wins over tvg-name ("BBC 1") and loses its trailing space.
    EXPECT_EQ(list[0].name(), u"BBC One HD");
    EXPECT_EQ(list[0].url(), u"http://host/live/1.ts");
    EXPECT_EQ(list[0].tvgId(), u"bbc1.uk");
    EXPECT_EQ(list[0].tvgLogo(), u"http://l/1.png");
    EXPECT_EQ(list[0].groupTitle(), u"UK");
    EXPECT_TRUE(list[0].headers().isEmpty());
}

// The four entries walk down the fallback: nothing after the comma takes tvg-name, an empty
// tvg-name takes the address, a line without any comma still offers its tvg-name, and an address
// with no #EXTINF line names itself.
TEST(M3uParser, DisplayNameFallsBackToTvgNameThenTheAddress) {
    const auto list = parseBoth(QStringLiteral("#EXTINF:-1 tvg-name=\"Named\",\nhttp://a/1\n"
                                               "#EXTINF:-1 tvg-name=\"\" tvg-logo=\"\",\nhttp://a/2\n"
                                               "#EXTINF:-1 tvg-name=\"No comma\"\nhttp://a/3\n"
                                               "http://a/4\n"));
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].name(), u"Named");
    EXPECT_EQ(list[1].name(), u"http://a/2");
    EXPECT_EQ(list[1].tvgLogo(), std::nullopt); // empty attribute: no logo
    EXPECT_EQ(list[2].name(), u"No comma");
    EXPECT_EQ(list[3].name(), u"http://a/4");
    EXPECT_EQ(list[3].groupTitle(), std::nullopt);
}

// The first comma outside quotes ends the attributes. The one in "Movies, Drama" is skipped, and
// commas after the split belong to the name.
TEST(M3uParser, CommaInsideQuotesDoesNotSplit) {
    const auto list = parseBoth(QStringLiteral(
        "#EXTINF:-1 group-title=\"Movies, Drama\" tvg-name=\" padded \",The Name, With Comma\nhttp://a/1\n"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].groupTitle(), u"Movies, Drama");
    EXPECT_EQ(list[0].name(), u"The Name, With Comma");
}

TEST(M3uParser, HeadersFromOptionsAndAttributes) {
    const auto list = parseBoth(QStringLiteral("#EXTINF:-1 http-referrer=\"http://ref/\" http-origin=\"\",Ch\n"
                                               "#EXTVLCOPT:http-user-agent= Mozilla/5.0 \n"
                                               "#EXTVLCOPT:http-cookie=a=b\n"
                                               "#EXTVLCOPT:no-equals\n"
                                               "#EXTVLCOPT:=value\n"
                                               "#EXTVLCOPT: HTTP-ORIGIN =http://origin\n"
                                               "#EXTVLCOPT:http-referrer=http://override/\n"
                                               "http://a/1\n"
                                               "#EXTVLCOPT:http-user-agent=Only-For-Next\n"
                                               "http://a/2\n"
                                               "http://a/3\n"));
    ASSERT_EQ(list.size(), 3);
    // The whole map is compared, which also proves that the cookie option, the line without "="
    // and the line without a name add nothing.
    const QMap<QString, QString> first{{QStringLiteral("user-agent"), QStringLiteral("Mozilla/5.0")},
                                       {QStringLiteral("referer"), QStringLiteral("http://override/")},
                                       {QStringLiteral("origin"), QStringLiteral("http://origin")}};
    EXPECT_EQ(list[0].headers(), first);
    // An option before a bare address applies to it; nothing leaks into the entry after.
    EXPECT_EQ(list[1].headers().value(QStringLiteral("user-agent")), u"Only-For-Next");
    EXPECT_TRUE(list[2].headers().isEmpty());
}

// An #EXTINF line waits for the address that follows it. Plain text, a file address or a relative
// path discards the waiting entry, and a second #EXTINF replaces it, while another "#" line such
// as #EXTGRP leaves it waiting.
TEST(M3uParser, StrayLinesDropThePendingEntry) {
    const auto list = parseBoth(QStringLiteral("#EXTINF:-1 tvg-id=\"x\",Lost\n"
                                               "some plain text\n"
                                               "http://a/1\n"
                                               "#EXTINF:-1,First\n"
                                               "#EXTINF:-1,Second\n"
                                               "HTTPS://A/2\r\n"
                                               "#EXTINF:-1,File\n"
                                               "file:///tmp/x.ts\n"
                                               "http://a/3\n"
                                               "#EXTINF:-1,Relative\n"
                                               "relative/path.ts\n"
                                               "rtmp://a/4\n"
                                               "#EXTINF:-1 ,Udp\n"
                                               "#EXTGRP:ignored\n"
                                               "udp://@239.0.0.1:1234\n"
                                               "rtsp://a/5\n"));
    // Six addresses have an accepted scheme: two http, one https in capitals, and one each of
    // rtmp, udp and rtsp.
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list[0].name(), u"http://a/1");
    // The discarded entry takes its attributes with it, so the id "x" must not turn up on the next
    // address.
    EXPECT_EQ(list[0].tvgId(), std::nullopt);
    EXPECT_EQ(list[1].name(), u"Second");
    // The scheme is recognised in any case, the address keeps its spelling, and the carriage
    // return before the line feed is cut.
    EXPECT_EQ(list[1].url(), u"HTTPS://A/2");
    // The name "File" went with the rejected file address, so the next address stands alone.
    EXPECT_EQ(list[2].name(), u"http://a/3");
    EXPECT_EQ(list[3].name(), u"rtmp://a/4");
    // The ignored #EXTGRP line came between this entry and its address without breaking the pair.
    EXPECT_EQ(list[4].name(), u"Udp");
    EXPECT_EQ(list[5].url(), u"rtsp://a/5");
}

// Spaces outside ASCII are trimmed too, both around whole lines and around the name. Without that,
// the #EXTINF line would not be recognised, as it does not begin with "#".
TEST(M3uParser, TrimsUnicodeSpaceAndByteOrderMark) {
    const auto list = parseBoth(QString::fromUtf8("\xEF\xBB\xBF#EXTM3U\r\n"
                                                  "\xC2\xA0#EXTINF:-1 tvg-name=\"A\",\xE2\x80\x83Name\xE3\x80\x80\r\n"
                                                  "\t http://a/1 \xC2\xA0\r\n"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].name(), u"Name");
    EXPECT_EQ(list[0].url(), u"http://a/1");

    // A mark at the start of a quoted value (the name falls back to it) goes on both roads.
    const auto marked = parseBoth(QString::fromUtf8("#EXTM3U\n#EXTINF:-1 tvg-name=\"\xEF\xBB\xBF"
                                                    "B\",\nhttp://a/2\n"));
    // The literal above is split before the B because a hex escape takes in every hex digit that
    // follows it, and B is one.
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].name(), u"B");

    // A value that is only the mark is no name: the address stands in, as for an empty one.
    const auto bare = parseBoth(QString::fromUtf8("#EXTM3U\n#EXTINF:-1 tvg-name=\"\xEF\xBB\xBF\"\nhttp://a/3\n"));
    ASSERT_EQ(bare.size(), 1);
    EXPECT_EQ(bare[0].name(), u"http://a/3");
}

// The line also holds two attributes with no space between them and a value with no name. Neither
// may stop the parse or disturb tvg-id.
TEST(M3uParser, LaterDuplicateAttributeWinsAndNamesIgnoreCase) {
    const auto list = parseBoth(
        QStringLiteral("#EXTINF:-1 tvg-id=\"one\" TVG-ID=\"two\" x=\"a\"b=\"c\" =\"skip\",N\nhttp://a/1\n"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].tvgId(), u"two");
}

TEST(M3uParser, BrokenInputNeverFails) {
    // These run through the UTF-8 entry point alone, as a QString could not carry the malformed
    // sequences unchanged. The last case gives its length because a plain C string would end at
    // the leading zero byte; 10 covers the two control bytes and the eight characters of the
    // address, without the line feed.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("#EXTINF"),
        QByteArray("#EXTINF:-1 tvg-id=\"unterminated,Name\nhttp://a/1"),
        QByteArray("#EXTINF:-1 tvg-name=\"\xFF\xFE\",\xC3\nhttp://a/\xE2\x82"),
        QByteArray("\n\n\r\r\n#\n=\n\"\n,\n"),
        QByteArray("\x00\x01http://x\n", 10),
    };
    // How many entries come out is left open here. What has to hold is that the parse returns and
    // that any entry it yields has both a name and an address.
    for (const auto& c : cases) {
        const auto list = M3uParser::parseUtf8(QByteArrayView(c));
        for (const auto& e : list) {
            EXPECT_FALSE(e.name().isEmpty());
            EXPECT_FALSE(e.url().isEmpty());
        }
    }
    const auto truncated = M3uParser::parseUtf8(QByteArrayView("#EXTINF:-1 tvg-id=\"unterminated,Name\nhttp://a/1"));
    ASSERT_EQ(truncated.size(), 1);
    // No closing quote: no attribute, and the quote hides the comma, so the address names it.
    EXPECT_EQ(truncated[0].tvgId(), std::nullopt);
    EXPECT_EQ(truncated[0].name(), u"http://a/1");
    // The name has a lead byte with no continuation after it, and the address ends in the middle
    // of a character. Neither loses the entry: the bad byte becomes one replacement character and
    // the bracket after it survives.
    const auto invalid = M3uParser::parseUtf8(QByteArrayView("#EXTINF:-1,\xC3(\nhttp://a/\xE2\x82"));
    ASSERT_EQ(invalid.size(), 1);
    EXPECT_EQ(invalid[0].name(), QString::fromUtf8("\xEF\xBF\xBD("));
}

TEST(M3uCatalogue, IdsCategoriesAndTextsThatOutliveTheirList) {
    // Enough entries to fill several text blocks, with two titles that make one category id.
    QByteArray text = "#EXTM3U\n";
    // Remainders 0 and 1 give titles that differ in text but share the id uk_sports, and remainder
    // 2 gives an empty title. So 3,000 entries make just two categories.
    for (int i = 0; i < 3000; ++i) {
        const char* group = i % 3 == 0 ? "UK | Sports" : i % 3 == 1 ? "uk sports" : "";
        text += "#EXTINF:-1 tvg-id=\"id" + QByteArray::number(i) + "\" group-title=\"" + group + "\",Kanal é " +
                QByteArray::number(i) + " " + QByteArray(40, 'x') + "\nhttp://h/live/u/p/" + QByteArray::number(i) +
                ".ts\n";
    }
    // Declared outside the inner block so that it outlives the catalogue it is taken from.
    std::optional<LiveChannel> kept;
    {
        M3uParser::Catalogue catalogue = M3uParser::parseCatalogueUtf8(QByteArrayView(text));
        ASSERT_EQ(catalogue.channels.size(), 3000);
        ASSERT_EQ(catalogue.categories.size(), 2);
        EXPECT_EQ(catalogue.categories[0].categoryId(), u"uk_sports");
        // A category shown under several titles takes its name from the entry that came first,
        // here index 0.
        EXPECT_EQ(catalogue.categories[0].categoryName(), u"UK | Sports");
        EXPECT_EQ(catalogue.categories[1].categoryId(), u"ungrouped");
        EXPECT_EQ(catalogue.categories[1].categoryName(), u"Ungrouped");
        // This channel's own title is "uk sports", which never appears as a category name but
        // still leads to the same id.
        EXPECT_EQ(catalogue.channels[1].categoryId(), u"uk_sports");
        // The id is the first 16 hex digits of the address's SHA-1.
        EXPECT_EQ(
            catalogue.channels[0].streamId(),
            QStringLiteral("m3u:") +
                QString::fromLatin1(
                    QCryptographicHash::hash("http://h/live/u/p/0.ts", QCryptographicHash::Sha1).toHex().left(16)));
        // The last entry is taken because its texts were added after all the others. The copy
        // carries the playlist id that identity() uses below.
        kept = catalogue.channels[2999].withPlaylist(QStringLiteral("p1"));
    }
    // The list and its other channels are gone; the kept channel still reads its own texts.
    EXPECT_EQ(kept->name(), QStringLiteral("Kanal é 2999 ") + QString(40, u'x'));
    EXPECT_EQ(kept->streamUrl(), u"http://h/live/u/p/2999.ts");
    EXPECT_EQ(kept->epgChannelId(), u"id2999");
    // An identity is the playlist id, a bar and the stream id. Calling m3uStreamId directly has to
    // give the same id as the catalogue did.
    EXPECT_EQ(kept->identity(), QStringLiteral("p1|") + m3uStreamId("http://h/live/u/p/2999.ts"));
}

// An id is made by trimming the title, folding it to lower case and turning each run of other
// characters into one underscore. " UK | Sports " therefore has no underscore at its ends, whereas
// "Sport & Live!" keeps one for the final mark. Combining marks inside words stay, as the Hindi
// and Thai rows need. No title, or a blank one, gives "ungrouped".
TEST(M3uCatalogue, CategoryIdsFromGroupTitles) {
    const struct {
        std::optional<QString> title;
        const char16_t* id;
    } cases[] = {
        // ASCII titles keep the ids stored favourites, hidden sets and orders refer to.
        {std::nullopt, u"ungrouped"},
        {QStringLiteral("   "), u"ungrouped"},
        {QStringLiteral("News"), u"news"},
        {QStringLiteral(" UK | Sports "), u"uk_sports"},
        {QStringLiteral("A::B"), u"a_b"},
        {QStringLiteral("Sport & Live!"), u"sport_live_"},
        {QStringLiteral("__Kids__ 24/7"), u"_kids_24_7"},
        {QStringLiteral("VIP: (4K) HD"), u"vip_4k_hd"},
        // Every script keeps its letters and digits, folded to lower case.
        {QStringLiteral("Ça va"), u"ça_va"},
        {QStringLiteral("Первый канал"), u"первый_канал"},
        {QStringLiteral("ПЕРВЫЙ"), u"первый"},
        {QStringLiteral("قنوات عربية"), u"قنوات_عربية"},
        {QStringLiteral("ערוצי ילדים"), u"ערוצי_ילדים"},
        {QStringLiteral("ΕΛΛΗΝΙΚΑ Κανάλια"), u"ελληνικα_κανάλια"},
        {QStringLiteral("日本"), u"日本"},
        {QStringLiteral("中文 新闻"), u"中文_新闻"},
        {QStringLiteral("한국 드라마"), u"한국_드라마"},
        {QStringLiteral("हिन्दी समाचार"), u"हिन्दी_समाचार"},
        {QStringLiteral("ข่าว ไทย"), u"ข่าว_ไทย"},
        {QStringLiteral("١٢٣ رياضة"), u"١٢٣_رياضة"},
        {QStringLiteral("𠀀𠀁 TV"), u"𠀀𠀁_tv"},
        // Mixed scripts, and punctuation and symbols of any script between them.
        {QStringLiteral("UK | Русский • 日本"), u"uk_русский_日本"},
        {QStringLiteral("«Новости»"), u"_новости_"},
        {QStringLiteral("⚽ Sport"), u"_sport"},
        {QStringLiteral("ニュース・スポーツ"), u"ニュース_スポーツ"},
        // A title typed with a combining accent files with its precomposed twin.
        {QStringLiteral("Cafe\u0301 TV"), u"café_tv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m3uCategoryId(c.title), QString::fromUtf16(c.id))
            << c.title.value_or(QStringLiteral("<none>")).toStdString();
}

// If ids kept ASCII letters only, these titles would all collapse into the same category. Each
// script has to give an id of its own.
TEST(M3uCatalogue, GroupTitlesOfDifferentScriptsKeepCategoriesOfTheirOwn) {
    // The first title is repeated at the end, so nine entries must give eight categories.
    const char* groups[] = {"日本", "Русский", "عربي", "עברית", "Ελληνικά", "中文", "हिन्दी", "ไทย", "日本"};
    QByteArray text = "#EXTM3U\n";
    int n = 0;
    for (const char* group : groups) {
        text += QByteArray("#EXTINF:-1 group-title=\"") + group + "\",Ch " + QByteArray::number(n) + "\nhttp://h/" +
                QByteArray::number(n) + ".ts\n";
        ++n;
    }
    const M3uParser::Catalogue catalogue = M3uParser::parseCatalogueUtf8(QByteArrayView(text));
    ASSERT_EQ(catalogue.categories.size(), 8);
    QStringList names;
    for (const Category& c : catalogue.categories) {
        names << c.categoryName();
        // These titles are single words without punctuation, so lower case is the only change
        // between name and id.
        EXPECT_EQ(c.categoryId(), c.categoryName().toLower());
    }
    // Categories are listed in the order their titles first appear, and the repeated title adds
    // nothing at the end.
    EXPECT_EQ(names, (QStringList{u"日本"_s, u"Русский"_s, u"عربي"_s, u"עברית"_s, u"Ελληνικά"_s, u"中文"_s, u"हिन्दी"_s,
                                  u"ไทย"_s}));
    // Channel 8 carries the repeated title and must join the category that channel 0 opened.
    EXPECT_EQ(catalogue.channels[8].categoryId(), catalogue.channels[0].categoryId());
    EXPECT_NE(catalogue.channels[1].categoryId(), catalogue.channels[0].categoryId());
}

} // namespace
