// Catch-up declared by an M3U entry: which declarations give an archive, which programmes it
// covers, and the address of a past programme with its time placeholders filled in.
#include "data/m3u/M3uCatchup.h"
#include "data/m3u/M3uParser.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// 2024-05-01 18:30:00 UTC to 19:15:00, asked at 21:00:00.
constexpr qint64 kStart = 1'714'588'200;
// The programme runs 2,700 seconds, which is why the address cases below expect 2700 for
// {duration} and 45 for {duration:60}.
constexpr qint64 kEnd = kStart + 2'700;
// The question is asked 9,000 seconds after the start, so {offset} has to give 9000 and
// {offset:60} has to give 150.
constexpr qint64 kCatchupNow = kStart + 9'000;

// The mode is matched without regard to case or surrounding spaces, so " Append " counts. Whole
// and Append are refused when the source is empty or blank, while Shift needs none because it
// builds its own query. Days that are empty, not a number or zero fall back to kDefaultDays, and
// 9999 is cut to kMaxDays.
TEST(M3uCatchupTest, DeclarationsGiveAnArchiveOnlyWithAKnownModeAndTheSourceItNeeds) {
    struct Case {
        const char* mode;
        const char* days;
        const char* source;
        // An empty value means that from() must refuse the declaration.
        std::optional<M3uCatchup::Mode> expected;
        // Read only for accepted declarations, so the 0 in the refused rows is never compared.
        int days_;
    };
    const Case cases[] = {
        {"default", "3", "http://a/{utc}", M3uCatchup::Mode::Whole, 3},
        {" Append ", "", "?utc={utc}", M3uCatchup::Mode::Append, M3uCatchup::kDefaultDays},
        {"shift", "x", "", M3uCatchup::Mode::Shift, M3uCatchup::kDefaultDays},
        {"timeshift", "0", "", M3uCatchup::Mode::Shift, M3uCatchup::kDefaultDays},
        {"default", "9999", "http://a/", M3uCatchup::Mode::Whole, M3uCatchup::kMaxDays},
        {"default", "2", "", std::nullopt, 0},
        {"append", "2", "  ", std::nullopt, 0},
        {"flussonic-hls", "2", "http://a/", std::nullopt, 0},
        {"", "2", "http://a/", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const auto got = M3uCatchup::from(QString::fromUtf8(c.mode), QString::fromUtf8(c.days),
                                          QString::fromUtf8(c.source));
        // This must stop the test on a mismatch: once both sides agree, the line after it leaves
        // the refused rows, and both got and c.expected can be dereferenced.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.mode << " / " << c.source;
        if (!got) continue;
        EXPECT_EQ(got->mode, *c.expected) << c.mode;
        EXPECT_EQ(got->days, c.days_) << c.mode << " " << c.days;
    }
}

// A programme is covered when it began no earlier than the asking time minus the archive's days,
// and ended no later than the asking time. Both limits are inclusive.
TEST(M3uCatchupTest, TheArchiveHoldsEndedProgrammesOfItsDays) {
    const M3uCatchup two{M3uCatchup::Mode::Shift, 2, {}};
    EXPECT_TRUE(two.covers(kStart, kEnd, kCatchupNow));
    // Two days are 172,800 seconds, so the earliest start allowed is 1714424400, and a programme
    // beginning on that very second still counts.
    EXPECT_TRUE(two.covers(kCatchupNow - 2 * 86'400, kCatchupNow - 2 * 86'400 + 60, kCatchupNow))
        << "exactly two days back";
    // This one ends a full day before the asking time, well inside the window, yet one second too
    // early at its start rules it out. The start decides, not the end.
    EXPECT_FALSE(two.covers(kCatchupNow - 2 * 86'400 - 1, kCatchupNow - 86'400, kCatchupNow))
        << "began before the archive";
    EXPECT_FALSE(two.covers(kCatchupNow - 60, kCatchupNow + 60, kCatchupNow)) << "still on air";
    EXPECT_TRUE(two.covers(kCatchupNow - 60, kCatchupNow, kCatchupNow)) << "ended just now";
}

// Whole uses the filled source in place of the channel's address, Append puts it after that
// address, and Shift adds utc and lutc itself, with "?" or with "&" when the address already has a
// query. Both {name} and ${name} are filled, a number after a colon divides the value, and a name
// that is not known stays in the text as written. The date and clock letters give the start in
// UTC, so 18:30:00 becomes 18-30-00.
TEST(M3uCatchupTest, AddressesFillEveryNamedPlaceholder) {
    struct Case {
        M3uCatchup::Mode mode;
        const char* channel;
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {M3uCatchup::Mode::Whole, "http://h/live/1.ts", "http://h/arc/1.ts?from={utc}&to={utcend}&now={lutc}",
         "http://h/arc/1.ts?from=1714588200&to=1714590900&now=1714597200"},
        {M3uCatchup::Mode::Whole, "http://h/live/1.ts", "https://h/${start}-${end}-${now}-${timestamp}",
         "https://h/1714588200-1714590900-1714597200-1714597200"},
        {M3uCatchup::Mode::Whole, "http://h/1.ts", "http://h/{Y}/{m}/{d}/{H}-{M}-{S}/{duration}/{duration:60}",
         "http://h/2024/05/01/18-30-00/2700/45"},
        {M3uCatchup::Mode::Whole, "http://h/1.ts", "http://h/x?o={offset:60}&o2=${offset}&keep={unknown}",
         "http://h/x?o=150&o2=9000&keep={unknown}"},
        {M3uCatchup::Mode::Append, "http://h/live/1.m3u8", "?utc={utc}&lutc={lutc}",
         "http://h/live/1.m3u8?utc=1714588200&lutc=1714597200"},
        {M3uCatchup::Mode::Shift, "http://h/live/1.m3u8", "", "http://h/live/1.m3u8?utc=1714588200&lutc=1714597200"},
        {M3uCatchup::Mode::Shift, "http://h/live/1.m3u8?token=a", "",
         "http://h/live/1.m3u8?token=a&utc=1714588200&lutc=1714597200"},
    };
    for (const Case& c : cases) {
        const M3uCatchup catchup{c.mode, 1, QString::fromUtf8(c.source)};
        // The result is compared as an optional, so a refused address fails this row with a
        // message instead of being dereferenced.
        EXPECT_EQ(catchup.address(QString::fromUtf8(c.channel), kStart, kEnd, kCatchupNow),
                  std::optional<QString>(QString::fromUtf8(c.expected)))
            << c.source;
    }
    // Only http(s) is ever opened: a source naming a file or another scheme gives nothing.
    EXPECT_EQ((M3uCatchup{M3uCatchup::Mode::Whole, 1, u"file:///etc/{utc}"_s}.address(u"http://h/1"_s, kStart, kEnd,
                                                                                      kCatchupNow)),
              std::nullopt);
    // An appended address keeps the channel's own scheme, so an rtsp channel gives nothing even
    // though the source itself is harmless text.
    EXPECT_EQ(
        (M3uCatchup{M3uCatchup::Mode::Append, 1, u"?utc={utc}"_s}.address(u"rtsp://h/1"_s, kStart, kEnd, kCatchupNow)),
        std::nullopt);
}

// The archive flag on a channel and the separate catchups list have to agree: a channel is flagged
// exactly when a pair for it is listed.
TEST(M3uCatchupTest, TheCatalogueFlagsAndListsTheEntriesThatDeclareAnArchive) {
    const QByteArray list = "#EXTM3U\n"
                            "#EXTINF:-1 tvg-id=\"a\" catchup=\"default\" catchup-days=\"3\" "
                            "catchup-source=\"http://h/a?s={utc}\",With archive\n"
                            "http://h/a.ts\n"
                            "#EXTINF:-1 tvg-id=\"b\",Without\n"
                            "http://h/b.ts\n"
                            "#EXTINF:-1 catchup=\"nonsense\" catchup-source=\"http://h/c\",Unknown mode\n"
                            "http://h/c.ts\n"
                            "#EXTINF:-1 CATCHUP=\"shift\",Shifted\n"
                            "http://h/d.ts\n";
    const M3uParser::Catalogue catalogue = M3uParser::parseCatalogueUtf8(list);
    // An unknown catch-up mode costs an entry its archive but not its place, so the third channel
    // is still there.
    ASSERT_EQ(catalogue.channels.size(), 4);
    EXPECT_TRUE(catalogue.channels.at(0).tvArchive());
    EXPECT_FALSE(catalogue.channels.at(1).tvArchive());
    EXPECT_FALSE(catalogue.channels.at(2).tvArchive());
    EXPECT_TRUE(catalogue.channels.at(3).tvArchive());
    // Only channels with an archive get a pair, and each pair begins with the channel's zero-based
    // position in channels. Here those positions are 0 and 3, so the pairs cannot be matched to
    // channels by their own index.
    ASSERT_EQ(catalogue.catchups.size(), 2u);
    EXPECT_EQ(catalogue.catchups.at(0).first, 0);
    EXPECT_EQ(catalogue.catchups.at(0).second, (M3uCatchup{M3uCatchup::Mode::Whole, 3, u"http://h/a?s={utc}"_s}));
    EXPECT_EQ(catalogue.catchups.at(1).first, 3);
    // This entry spells the attribute in capitals and gives neither days nor source, which is
    // enough for Shift.
    EXPECT_EQ(catalogue.catchups.at(1).second.mode, M3uCatchup::Mode::Shift);
}

} // namespace
