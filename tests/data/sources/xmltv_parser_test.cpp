/*
 * Checks the reading of XMLTV guides, from single times and titles up to whole byte streams. Most
 * stream tests build a document with programme() and guide(), then pass it to ingestBytes(), which
 * feeds an XmltvIngestStream piece by piece and gathers the batches it hands out. Rows leave the
 * stream while the input is still being read, so a guide that fails late may already have
 * delivered some. The outcome is known only after finish(), and the error text is read after that.
 */
#include "data/sources/XmltvParser.h"
#include "data/sources/XmltvStream.h"

#include "support/Gzip.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <zlib.h>

#include <string>
#include <vector>

using namespace tarvo;

namespace {

using tarvo::test::gzip;

// 2024-05-01 00:00:00 UTC
constexpr qint64 kMay1 = 1714521600;

// Nothing is escaped, so inner can hold nested tags, entities or broken markup as a test needs. An
// empty stop leaves the attribute out altogether, which is not the same as an empty attribute.
std::string programme(const std::string& channel, const std::string& start, const std::string& inner = {},
                      const std::string& stop = {}) {
    std::string s = "<programme start=\"" + start + "\"";
    if (!stop.empty()) s += " stop=\"" + stop + "\"";
    s += " channel=\"" + channel + "\">" + inner + "</programme>\n";
    return s;
}

// The channel element yields no row, so row counts depend on body alone. A test replaces the
// prolog to add a document type or another encoding.
std::string guide(const std::string& body, const std::string& prolog = "<?xml version=\"1.0\"?>\n") {
    return prolog + "<tv>\n<channel id=\"x\"><display-name>X</display-name></channel>\n" + body + "</tv>\n";
}

// Batch sizes are stored beside the joined rows because the split into batches is itself checked,
// and it cannot be recovered from the rows.
struct Collected {
    std::vector<std::size_t> batchSizes;
    std::vector<EpgRow> rows;
    bool ok{false};
    QString error;
};

// Runs bytes through the stream in pieces of `piece` bytes (0: all at once).
Collected ingestBytes(const std::string& bytes, std::size_t piece = 0, XmltvLimits limits = {},
                      qint64 from = kMay1 - 86400, qint64 to = kMay1 + 8 * 86400) {
    Collected c;
    // The size is noted before the rows are moved out. The lambda writes to c by reference, so c
    // has to be declared before the stream.
    XmltvIngestStream stream(from, to, limits, [&](std::vector<EpgRow>&& rows) {
        c.batchSizes.push_back(rows.size());
        for (auto& r : rows) c.rows.push_back(std::move(r));
    });
    const std::size_t step = piece == 0 ? std::max<std::size_t>(bytes.size(), 1) : piece;
    // Feeding ends at the first failure, as a download would be cut off. finish() is still called
    // and then reports false.
    for (std::size_t off = 0; off < bytes.size() && !stream.failed(); off += step) {
        stream.append(QByteArray(bytes.data() + off, qsizetype(std::min(step, bytes.size() - off))));
        stream.pump();
    }
    c.ok = stream.finish();
    c.error = stream.errorText();
    return c;
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct TimeCase {
    const char* text;
    std::optional<qint64> expected;
};

TEST(XmltvTime, ParsesDigitsAndOffset) {
    // 20:30 UTC on 1 May. An offset is subtracted from the written time: +0200 gives 18:30 UTC,
    // while -0130 adds 90 minutes and gives 22:00.
    const qint64 at2030 = kMay1 + 20 * 3600 + 30 * 60;
    const TimeCase cases[] = {
        {"20240501203000 +0200", at2030 - 2 * 3600}, // 18:30 UTC
        {"20240501203000", at2030},                  // no zone: UTC
        {"20240501203000+0200", at2030 - 2 * 3600},
        {"20240501203000 -0130", at2030 + 90 * 60},
        {"  20240501203000   +0000 (BST)", at2030},
        {"20240501203000 +02", at2030}, // not an offset: ignored
        {"20240501203000 GMT", at2030},
        {"202405012030", std::nullopt}, // only 12 digits
        {"2024-05-01 20:30", std::nullopt},
        {"", std::nullopt},
        {"20241231235960", 1735689600}, // second 60 rolls over into 2025-01-01T00:00:00Z
        {"20241301000000", 1735689600}, // month 13 is January of the next year
    };
    for (const auto& c : cases) EXPECT_EQ(XmltvParser::parseXmltvSeconds(c.text), c.expected) << c.text;
}

TEST(XmltvTime, QDateTimeFormIsUtc) {
    const auto t = XmltvParser::parseXmltvTime(QStringLiteral("20240501203000 +0200"));
    ASSERT_TRUE(t.has_value());
    // The written offset is used up in the conversion and not kept in the result, so 20:30 +0200
    // comes back as 18:30 UTC.
    EXPECT_EQ(t->timeSpec(), Qt::UTC);
    EXPECT_EQ(t->toString(Qt::ISODate), QStringLiteral("2024-05-01T18:30:00Z"));
    EXPECT_FALSE(XmltvParser::parseXmltvTime(std::nullopt).has_value());
    EXPECT_FALSE(XmltvParser::parseXmltvTime(QStringLiteral("202405012030")).has_value());
}

TEST(XmltvTitles, FillersAreNotTitles) {
    struct Case {
        std::optional<QString> in;
        std::optional<QString> out;
    };
    // A filler has to match the whole trimmed title, whatever its case or place in the list:
    // "Unknown Program" is refused, but "Unknown Soldier" and "TBA Live" merely begin like fillers
    // and stay.
    const Case cases[] = {
        {QStringLiteral(" TBA "), std::nullopt},
        {QStringLiteral("N/A"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
        {QStringLiteral("No EPG Data"), std::nullopt},
        {QStringLiteral("--"), std::nullopt},
        {QStringLiteral("Unknown Program"), std::nullopt},
        {QStringLiteral("Unknown Soldier"), QStringLiteral("Unknown Soldier")},
        {QStringLiteral("  Evening News "), QStringLiteral("Evening News")},
        {QStringLiteral("TBA Live"), QStringLiteral("TBA Live")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(realProgrammeTitle(c.in), c.out) << c.in.value_or(QStringLiteral("<absent>")).toStdString();
        // The two functions must agree: a title is a filler exactly when realProgrammeTitle()
        // gives nothing, absent and blank input included.
        EXPECT_EQ(isEpgFillerTitle(c.in), !c.out.has_value());
    }
}

// ---------------------------------------------------------------------------------------------

TEST(XmltvRows, FieldsFollowTheGuideRules) {
    // Nine programmes go in and six rows come out. The blank channel, the missing channel and the
    // unreadable start each cost only their own programme.
    const std::string body =
        programme(" BBC.One ", "20240501203000 +0200", "<title lang=\"de\">Erste</title><title>Second</title>") +
        programme("notitle", "20240501100000", "<desc>  </desc><sub-title> Part two </sub-title>", "20240501110000") +
        programme("descwins", "20240501100000", "<title>T</title><sub-title>S</sub-title><desc>D</desc>") +
        programme("backwards", "20240501100000", "<title>B</title>", "20240501090000") +
        programme("  ", "20240501100000", "<title>blank channel</title>") +
        "<programme start=\"20240501100000\"><title>no channel</title></programme>\n" +
        programme("nostart", "bogus", "<title>no start</title>") +
        programme("nested", "20240501100000", "<title>A <b>bold</b> &amp; &#x263A; move</title>") +
        "<x:programme xmlns:x=\"urn:x\" start=\"20240501100000\" channel=\"prefixed\"><x:title>P</x:title>"
        "</x:programme>\n";
    const Collected c = ingestBytes(guide(body));
    ASSERT_TRUE(c.ok) << c.error.toStdString();
    ASSERT_EQ(c.rows.size(), 6u);

    const qint64 t1830 = kMay1 + 18 * 3600 + 30 * 60;
    // The channel id is trimmed and put in lower case, and the first title wins whatever its
    // language. With no stop given, stop equals start.
    EXPECT_EQ(c.rows[0], (EpgRow{QStringLiteral("bbc.one"), t1830, t1830, QStringLiteral("Erste"), std::nullopt}));
    // 10:00 and 11:00 are 36000 and 39600 seconds into the day. The blank desc counts as absent,
    // so the trimmed sub-title takes its place, while a missing title stays an empty string.
    EXPECT_EQ(c.rows[1],
              (EpgRow{QStringLiteral("notitle"), kMay1 + 36000, kMay1 + 39600, QString(), QStringLiteral("Part two")}));
    EXPECT_EQ(c.rows[2].description, std::optional<QString>(QStringLiteral("D")));
    EXPECT_EQ(c.rows[3].channelId, QStringLiteral("backwards"));
    // The stop of 09:00 lies before the start of 10:00 and is raised to it, so a row does not end
    // before it begins.
    EXPECT_EQ(c.rows[3].stop, c.rows[3].start);
    // Text inside the nested tag is joined with the text around it, and both the named entity and
    // the character reference are decoded.
    EXPECT_EQ(c.rows[4].title, QStringLiteral("A bold & \u263A move"));
    EXPECT_EQ(c.rows[5].channelId, QStringLiteral("prefixed"));
    // Elements are matched by their local name, so a namespace prefix makes no difference.
    EXPECT_EQ(c.rows[5].title, QStringLiteral("P"));
}

TEST(XmltvRows, WindowEdgesAreInclusive) {
    const qint64 from = kMay1;
    const qint64 to = kMay1 + 3600;
    // stop == from passes, stop one second earlier does not; start == to passes, a second later does not.
    const std::string body = programme("a", "20240430230000", "", "20240501000000") +
                             programme("b", "20240430230000", "", "20240430235959") +
                             programme("c", "20240501010000", "", "20240501020000") +
                             programme("d", "20240501010001", "", "20240501020000");
    // This one-hour window replaces the default of ingestBytes(), which runs from one day before 1
    // May to eight days after it and would let all four programmes through.
    const Collected c = ingestBytes(guide(body), 0, {}, from, to);
    ASSERT_TRUE(c.ok);
    std::vector<QString> ids;
    for (const auto& r : c.rows) ids.push_back(r.channelId);
    EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("c")}));
}

// The same guide gives the same rows whether plain or gzipped and however the bytes are cut.
TEST(XmltvStream, BatchesAndChunkingAndGzip) {
    std::string body;
    // The accented letter takes two bytes in UTF-8, so feeding single bytes cuts through it in
    // every title.
    for (int i = 0; i < 4500; ++i) {
        body += programme("ch" + std::to_string(i % 7), "20240501" + std::string(i % 2 ? "10" : "11") + "0000",
                          "<title>Programme \xC3\xA9 " + std::to_string(i) + "</title>");
    }
    const std::string plain = guide(body);
    const Collected whole = ingestBytes(plain);
    ASSERT_TRUE(whole.ok) << whole.error.toStdString();
    // Full batches hold 2000 rows. The last 500 do not fill one and must still be handed on at the
    // end.
    EXPECT_EQ(whole.batchSizes, (std::vector<std::size_t>{2000, 2000, 500}));

    struct Variant {
        const char* name;
        std::string bytes;
        std::size_t piece;
    };
    // The two members are split at plain byte 1000, in the middle of the document, so the XML has
    // to continue across the join. The junk holds a zero byte, hence the explicit length of 12.
    const Variant variants[] = {
        {"plain, 1-byte pieces", plain, 1},
        {"plain, 4093-byte pieces", plain, 4093},
        {"gzip whole", gzip(plain), 0},
        {"gzip, 1-byte pieces", gzip(plain), 1},
        {"gzip, two members", gzip(plain.substr(0, 1000)) + gzip(plain.substr(1000)), 777},
        // Whatever follows a member without a member's magic is ignored to the end, as gzip
        // does, even where a magic turns up later on in it.
        {"gzip, trailing junk holding a magic", gzip(plain) + std::string("\x1f\x00junk\x1f\x8bjunk", 12), 0},
        {"gzip, trailing junk holding a magic, 1-byte pieces",
         gzip(plain) + std::string("\x1f\x00junk\x1f\x8bjunk", 12), 1},
    };
    for (const auto& v : variants) {
        const Collected c = ingestBytes(v.bytes, v.piece);
        ASSERT_TRUE(c.ok) << v.name << ": " << c.error.toStdString();
        // The batch sizes must match too: batches are cut by row count, not by how the bytes
        // arrive.
        EXPECT_EQ(c.batchSizes, whole.batchSizes) << v.name;
        EXPECT_TRUE(c.rows == whole.rows) << v.name;
    }
}

TEST(XmltvStream, ProgrammeLimitStopsAfterTheLimit) {
    std::string body;
    body.reserve(400'001 * 60);
    // One programme more than the default limit allows. At 48 bytes each they come to about 19 MB,
    // so it is the count that stops the guide, not its size.
    for (int i = 0; i < 400'001; ++i) body += "<programme start=\"20240501100000\" channel=\"c\"/>\n";
    const Collected c = ingestBytes(guide(body), 1 << 20);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.error, QStringLiteral("Too big for a TV (over 400000 programmes). Use a single-country guide, "
                                      "not an all-countries one."));
    EXPECT_EQ(c.rows.size(), 400'000u);
    // 400,000 rows in batches of 2000 make 200 full ones, all delivered before the extra programme
    // fails the guide.
    EXPECT_EQ(c.batchSizes.size(), 200u);
}

// A limit that is no multiple of the batch size: the programme past it is never handed on, even
// where it would have filled a batch.
TEST(XmltvStream, ProgrammePastTheLimitIsNeverSent) {
    std::string body;
    for (int i = 0; i < 8; ++i) body += "<programme start=\"20240501100000\" channel=\"c\"/>\n";
    XmltvLimits limits;
    limits.batchSize = 2;
    // With batches of two, programmes 1 to 4 go out as two pairs, the fifth waits, and the sixth
    // breaks the limit.
    limits.programmeLimit = 5;
    const Collected c = ingestBytes(guide(body), 0, limits);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.rows.size(), 4u); // two full batches; the fifth waited in a batch that is dropped
    EXPECT_EQ(c.batchSizes, (std::vector<std::size_t>{2, 2}));
}

TEST(XmltvStream, ByteLimitsOnTheWireAndInflated) {
    XmltvLimits small;
    small.byteLimit = 1 << 20;
    // 2 MiB of blanks inside the root: harmless XML, only its size matters.
    const std::string big = guide(std::string(2 << 20, ' '));

    // In pieces of 64 KiB, sixteen make up the 1 MiB limit, so the guide is refused well before
    // its 2 MiB have been fed.
    const Collected wire = ingestBytes(big, 64 * 1024, small);
    EXPECT_FALSE(wire.ok);
    EXPECT_EQ(wire.error,
              QStringLiteral("Too big for a TV (1MB). Use a single-country guide, not an all-countries one."));

    // A few KiB that inflate past the limit: counted after inflating.
    const std::string bomb = gzip(big, 9);
    // Guards the test itself: the compressed bytes stay under a fiftieth of the limit, so only the
    // inflated size can be what fails the guide.
    ASSERT_LT(bomb.size(), std::size_t(small.byteLimit / 50));
    const Collected inflated = ingestBytes(bomb, 0, small);
    EXPECT_FALSE(inflated.ok);
    EXPECT_TRUE(inflated.error.startsWith(QStringLiteral("Too big for a TV (1MB)"))) << inflated.error.toStdString();
}

TEST(XmltvStream, BrokenInputFails) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* errorStart;
    };
    const std::string good = guide(programme("a", "20240501100000", "<title>x</title>"));
    const std::string gz = gzip(good);
    // The cut gzip loses its 8-byte trailer and the last 4 bytes of compressed data. The corrupt
    // one keeps the 10-byte header, so it is still taken for gzip and fails while inflating.
    const Case cases[] = {
        {"mismatched tags", "<tv><programme start=\"20240501100000\" channel=\"a\"></tv>", "Guide is not valid XML"},
        {"cut document", good.substr(0, good.size() / 2), "Guide is not valid XML"},
        {"undeclared entity", guide(programme("a", "20240501100000", "<title>&nbsp;</title>")),
         "Guide is not valid XML"},
        {"cut gzip", gz.substr(0, gz.size() - 12), "Guide download ended early"},
        {"corrupt gzip", gz.substr(0, 10) + std::string(200, 'x'), "Guide download is not valid gzip data"},
    };
    for (const auto& c : cases) {
        const Collected r = ingestBytes(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        // Only the start of the text is compared, which leaves room for details after it.
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.errorStart))) << c.name << ": " << r.error.toStdString();
    }
    // No body at all is an empty guide.
    const Collected empty = ingestBytes("");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.rows.empty());
}

// Entities declared by the document are never expanded: the guide is refused outright.
TEST(XmltvStream, RefusesDocumentTypeDeclarations) {
    const std::string inner = programme("a", "20240501100000", "<title>&x;</title>");
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE tv [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<tv>" + inner + "</tv>";
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE tv [\n<!ENTITY l0 \"ha\">\n";
    // Each level refers ten times to the one below, so l10 would stand for 10^10 copies of "ha",
    // some 20 billion characters, from a document of a few hundred bytes.
    for (int i = 1; i <= 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<tv>" + programme("a", "20240501100000", "<title>&l10;</title>") + "</tv>";
    const std::string parameter =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE tv [<!ENTITY % p SYSTEM \"http://127.0.0.1:9/x.dtd\"> %p;]>\n<tv>" + inner +
        "</tv>";

    // Refusal has to come before any row is handed out, so even a batch sent ahead of the error
    // would fail this.
    for (const auto& doc : {external, laughs, parameter}) {
        const Collected c = ingestBytes(doc);
        EXPECT_FALSE(c.ok);
        EXPECT_TRUE(c.rows.empty());
        EXPECT_TRUE(c.error.startsWith(QStringLiteral("Guide rejected"))) << c.error.toStdString();
    }

    // The usual reference to the XMLTV DTD is fine: it is never fetched.
    const Collected plainDoctype = ingestBytes(
        guide(programme("a", "20240501100000", "<title>ok</title>"),
              "<?xml version=\"1.0\"?>\n<!DOCTYPE tv SYSTEM \"http://127.0.0.1:9/xmltv.dtd\">\n"));
    // This document type has no bracketed part and declares no entities, which sets it apart from
    // the three refused above.
    ASSERT_TRUE(plainDoctype.ok) << plainDoctype.error.toStdString();
    ASSERT_EQ(plainDoctype.rows.size(), 1u);
    EXPECT_EQ(plainDoctype.rows[0].title, QStringLiteral("ok"));
}

// Bytes are read as UTF-8 whatever the document declares; bad bytes and control characters
// become U+FFFD instead of failing the guide, also when a character is cut between pieces.
TEST(XmltvStream, RepairsTextInsteadOfFailing) {
    // Read as the declared ISO-8859-1, the two bytes of the accented letter would become two
    // characters. The stray FF, the control character 01 and the unfinished E2 82 each turn into
    // one U+FFFD.
    const std::string doc = guide(
        programme("a", "20240501100000", "<title>Caf\xC3\xA9 \xFF bar\x01 \xE2\x82</title><desc>\xE2\x82\xAC 5</desc>"),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
    // Pieces of one byte cut every multi-byte character, and pieces of three shift the cuts; a
    // character split this way must be put together again, not replaced.
    for (std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(3)}) {
        const Collected c = ingestBytes(doc, piece);
        ASSERT_TRUE(c.ok) << piece << ": " << c.error.toStdString();
        ASSERT_EQ(c.rows.size(), 1u);
        EXPECT_EQ(c.rows[0].title, QStringLiteral("Caf\u00E9 \uFFFD bar\uFFFD \uFFFD")) << piece;
        EXPECT_EQ(c.rows[0].description, std::optional<QString>(QStringLiteral("\u20AC 5"))) << piece;
    }
}

TEST(XmltvStream, TooBigTextRoundsMegabytes) {
    // A megabyte is 1,048,576 bytes here, so 209,715,200 is exactly 200. Halves round up:
    // 1,572,864 is 1.5 and shows as 2, one byte less as 1.
    EXPECT_EQ(xmltvTooBigText(209'715'200),
              QStringLiteral("Too big for a TV (200MB). Use a single-country guide, not an all-countries one."));
    EXPECT_TRUE(xmltvTooBigText(1'572'864).startsWith(QStringLiteral("Too big for a TV (2MB)"))); // 1.5 → 2
    EXPECT_TRUE(xmltvTooBigText(1'572'863).startsWith(QStringLiteral("Too big for a TV (1MB)")));
}
