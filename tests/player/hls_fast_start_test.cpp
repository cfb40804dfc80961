/*
 * Tests the HLS fast start, which turns the address of a master playlist into the address of one
 * of its variants. The parsing and picking tests work on plain strings and pass the result of
 * parseHlsMaster on to pickHlsVariant. The fetch tests run resolveHlsFastStart against a loopback
 * server; an answer equal to the asked address means that the master itself is to be opened.
 * Answers are remembered in state that outlives a single test, so the tests that use this memory
 * empty it before they start.
 */
#include "player/HlsFastStart.h"

#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tarvo::player;
using namespace tarvo::test;

namespace {

// The file name at the end matters for relative addresses: "low/index.m3u8" resolves to
// /tv/low/index.m3u8, while "/abs/path.m3u8" drops the /tv/ directory.
const QUrl kBase(QStringLiteral("http://cdn.example/tv/master.m3u8"));

// Builds the tag line and the address line of one variant. An empty res leaves the RESOLUTION
// attribute out, and extra must bring its own leading comma. For example (2, "640x360", "a.m3u8")
// gives "#EXT-X-STREAM-INF:BANDWIDTH=2,RESOLUTION=640x360" followed by "a.m3u8".
QString variantAt(int bw, const char* res, const char* path, const char* extra = "") {
    QString s = QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=%1").arg(bw);
    if (*res) s += QStringLiteral(",RESOLUTION=") + QLatin1String(res);
    s += QLatin1String(extra);
    return s + QLatin1Char('\n') + QLatin1String(path) + QLatin1Char('\n');
}

TEST(HlsAttributes, ParseQuotedLowerCaseAndBrokenLists) {
    // Names come back in upper case and without the blanks around them. The comma inside the
    // quoted CODECS value must not split the list, and a quote that is never closed runs to the
    // end of the text.
    const auto a = parseHlsAttributes(QStringLiteral("bandwidth = 800000 ,CODECS=\"avc1.4d401f, mp4a.40.2\",NAME=\"x"));
    EXPECT_EQ(a.value(QStringLiteral("BANDWIDTH")), QStringLiteral("800000"));
    EXPECT_EQ(a.value(QStringLiteral("CODECS")), QStringLiteral("avc1.4d401f, mp4a.40.2"));
    EXPECT_EQ(a.value(QStringLiteral("NAME")), QStringLiteral("x"));
    // The later of two equal names wins, an entry without a name is dropped, and blanks inside
    // quotes belong to the value.
    const auto dup = parseHlsAttributes(QStringLiteral("A=1,A=2,=3,B=\" kept \""));
    EXPECT_EQ(dup.value(QStringLiteral("A")), QStringLiteral("2"));
    EXPECT_EQ(dup.value(QStringLiteral("B")), QStringLiteral(" kept "));
    EXPECT_FALSE(dup.contains(QString()));
}

TEST(HlsMaster, ParsesWithBomAndResolvesAgainstTheBase) {
    // Mixes CRLF, a lone CR and LF as line ends. If the lone CR after the version tag did not end
    // its line, the first variant's tag would be swallowed by it and two variants would be left
    // instead of three.
    const QString text = QChar(0xFEFF) + QStringLiteral("  #EXTM3U  \r\n\r\n#EXT-X-VERSION:3\r") +
                         variantAt(1'000'000, "640x360", "low/index.m3u8") +
                         variantAt(3'000'000, "1280X720", "https://other.example/hi.m3u8") +
                         QStringLiteral("#EXT-X-STREAM-INF:RESOLUTION=axb\n/abs/path.m3u8\nstray-line.m3u8\n");
    const auto m = parseHlsMaster(text, kBase);
    ASSERT_TRUE(m.has_value());
    // The stray last line has no stream tag before it, so it does not count as a fourth variant.
    ASSERT_EQ(m->variants.size(), 3);
    EXPECT_EQ(m->variants[0].uri, QStringLiteral("http://cdn.example/tv/low/index.m3u8"));
    EXPECT_EQ(m->variants[0].height, 360);
    EXPECT_EQ(m->variants[1].uri, QStringLiteral("https://other.example/hi.m3u8"));
    EXPECT_EQ(m->variants[1].width, 1280);
    EXPECT_EQ(m->variants[2].uri, QStringLiteral("http://cdn.example/abs/path.m3u8"));
    // "axb" is no pair of numbers: the size stays unset, but the variant is kept, even without a
    // BANDWIDTH.
    EXPECT_FALSE(m->variants[2].width.has_value());
    EXPECT_EQ(m->variants[1].toString(),
              QStringLiteral("HlsVariant(https://other.example/hi.m3u8, bw=3000000, avg=null, 1280x720, codecs=null)"));
}

TEST(HlsMaster, RejectsWhatIsNoMaster) {
    // In turn: empty text, a media playlist without the header, a header that is not on the first
    // line, and a header followed by segments but no variant. Leading blanks before the header are
    // accepted in the test above; a leading line break is not.
    for (const char* text : {"", "#EXTINF:1,\nseg.ts\n", "\n#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n",
                             "#EXTM3U\n#EXTINF:1,\nseg0.ts\n"})
        EXPECT_FALSE(parseHlsMaster(QString::fromUtf8(text), kBase).has_value()) << text;
}

struct PickCase {
    const char* name;
    QString master;
    const char* expected; // path of the chosen variant, nullptr: open the master
};

TEST(HlsPick, ChoosesTheBestVariantWithinTheLimits) {
    const QString head = QStringLiteral("#EXTM3U\n");
    // The size limit is a preference: 2160 loses to 1080 despite its higher rate, yet is taken
    // when it stands alone. The average rate goes before the peak rate, so with both averages at
    // 2000000 the larger picture wins although its BANDWIDTH is 1 against 9. A variant of unknown
    // kind at rate 10 beats a known audio-only one at 64000.
    const PickCase cases[] = {
        {"2160 over limits loses to 1080",
         head + variantAt(12'000'000, "3840x2160", "uhd.m3u8") + variantAt(5'000'000, "1920x1080", "fhd.m3u8"),
         "fhd.m3u8"},
        {"only a 2160 variant", head + variantAt(12'000'000, "3840x2160", "uhd.m3u8"), "uhd.m3u8"},
        {"equal average rate: larger picture",
         head + variantAt(9, "640x360", "a.m3u8", ",AVERAGE-BANDWIDTH=2000000") +
             variantAt(1, "1280x720", "b.m3u8", ",AVERAGE-BANDWIDTH=2000000"),
         "b.m3u8"},
        {"full tie: first", head + variantAt(2, "640x360", "a.m3u8") + variantAt(2, "640x360", "b.m3u8"), "a.m3u8"},
        {"audio rendition with its own playlist needs the master",
         head + QStringLiteral("#EXT-X-MEDIA:TYPE=audio,GROUP-ID=\"aac\",URI=\"audio/en.m3u8\"\n") +
             variantAt(2'000'000, "1280x720", "v.m3u8", ",AUDIO=\"aac\""),
         nullptr},
        {"rendition without URI does not",
         head + QStringLiteral("#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aac\",NAME=\"x\"\n") +
             variantAt(2'000'000, "1280x720", "v.m3u8", ",AUDIO=\"aac\""),
         "v.m3u8"},
        {"only audio codecs: no candidates",
         head + variantAt(64'000, "", "a1.m3u8", ",CODECS=\"mp4a.40.2\"") +
             variantAt(96'000, "", "a2.m3u8", ",CODECS=\"mp4a.40.5,ac-3\""),
         nullptr},
        {"codec-only video beats audio-only",
         head + variantAt(96'000, "", "a.m3u8", ",CODECS=\"mp4a.40.2\"") +
             variantAt(50'000, "", "v.m3u8", ",CODECS=\"hvc1.1.6.L93,mp4a.40.2\""),
         "v.m3u8"},
        {"unknown kinds are candidates when nothing has video",
         head + variantAt(64'000, "", "a.m3u8", ",CODECS=\"mp4a.40.2\"") + variantAt(10, "", "x.m3u8"), "x.m3u8"},
    };
    for (const auto& c : cases) {
        const auto m = parseHlsMaster(c.master, kBase);
        // Has to be an ASSERT, because the pick below dereferences the parsed master.
        ASSERT_TRUE(m.has_value()) << c.name;
        const auto v = pickHlsVariant(*m);
        if (!c.expected) {
            EXPECT_FALSE(v.has_value()) << c.name;
        } else {
            ASSERT_TRUE(v.has_value()) << c.name;
            EXPECT_EQ(v->uri, QStringLiteral("http://cdn.example/tv/") + QLatin1String(c.expected)) << c.name;
        }
    }
}

TEST(HlsShouldResolve, OnlyOwnHlsAddressesOfLiveChannels) {
    // The extension is compared without regard to case and the query is ignored. A user/pass path
    // that ends in a number is refused with or without /live/ in front, while the same depth with
    // a name such as chan.m3u8 is accepted.
    const std::pair<const char*, bool> cases[] = {
        {"http://h.example/tv/master.m3u8", true},
        {"https://h.example/a/b/c/d/index.M3U8?token=1", true},
        {"http://h.example/live/user/pass/123.m3u8", false},
        {"http://h.example/user/pass/123.m3u8", false},
        {"http://h.example/user/pass/chan.m3u8", true},
        {"http://h.example/movie/a/b.m3u8", true},
        {"http://h.example/stream.ts", false},
        {"rtmp://h.example/live.m3u8", false},
        {"http://h.example/", false},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(shouldResolveHls(QString::fromLatin1(address), true), expected) << address;
    // The same address is accepted in the first row, so the flag alone decides here.
    EXPECT_FALSE(shouldResolveHls(QStringLiteral("http://h.example/tv/master.m3u8"), false));
}

// ---------------------------------------------------------------------------------------------
// Fetching the master from the loopback server

// A coroutine lambda's captures die with the lambda object: keep the state outside.
QCoro::Task<> resolveInto(QString asked, std::optional<QString>* answer) {
    *answer = co_await resolveHlsFastStart(asked, QStringLiteral("A"), {}, true);
}

class FastStartFetch : public ::testing::Test {
protected:
    // The memory is shared by the whole process. Left filled, an answer from an earlier test could
    // stand in for a fetch that this test counts.
    void SetUp() override { hls_detail::clearMemory(); }

    // Blocks until the coroutine has finished. The agent is passed apart from the headers, which
    // lets a test give a conflicting User-Agent header.
    QString resolve(const QString& path, QMap<QString, QString> headers = {}) {
        return await(resolveHlsFastStart(server.url(path).toString(), QStringLiteral("TestAgent/1"), headers, true));
    }

    // Both variant addresses are relative, so the answer also shows which address they were
    // resolved against.
    const std::string master = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\nlow.m3u8\n"
                               "#EXT-X-STREAM-INF:BANDWIDTH=2000000,RESOLUTION=1280x720\nhigh.m3u8\n";
    FakeHttpServer server;
};

TEST_F(FastStartFetch, PicksAVariantRemembersItAndSendsTheGivenHeaders) {
    server.route("/tv/master.m3u8", FakeResponse::text(master));
    const QString asked = server.url(QStringLiteral("/tv/master.m3u8")).toString();
    const QString answer = resolve(QStringLiteral("/tv/master.m3u8"),
                                   {{QStringLiteral("Referer"), QStringLiteral("http://portal/")},
                                    {QStringLiteral("User-Agent"), QStringLiteral("ignored")}});
    EXPECT_EQ(answer, server.url(QStringLiteral("/tv/high.m3u8")).toString());
    const auto req = server.requests().front();
    // The agent argument wins over the User-Agent entry of the header map.
    EXPECT_EQ(req.header("user-agent"), "TestAgent/1");
    EXPECT_EQ(req.header("referer"), "http://portal/");
    EXPECT_EQ(hls_detail::remembered(asked), answer);
    // Remembered: the next open does not fetch.
    EXPECT_EQ(resolve(QStringLiteral("/tv/master.m3u8")), answer);
    // Still one hit after two resolves: the second answer came from the memory, which is keyed by
    // the address that was asked for.
    EXPECT_EQ(server.hits("/tv/master.m3u8"), 1);
    forgetHlsFastStart(asked);
    EXPECT_FALSE(hls_detail::remembered(asked).has_value());
}

// A remembered master maps to itself, so the next open can skip a fetch that would lead nowhere.
// Where remembered is false, the next open asks the server again.
struct OutcomeCase {
    const char* name;
    FakeResponse response;
    bool remembered; // the master itself is remembered
};

TEST_F(FastStartFetch, EveryOtherOutcomeOpensTheMaster) {
    FakeResponse cookie = FakeResponse::text(master);
    cookie.headers.push_back({"Set-Cookie", "sid=1"});
    // 600 * 1024 filler bytes are 614400, above the limit of 524288. A usable master stands in
    // front of the filler, so parsing just the part below the limit would wrongly yield a variant.
    FakeResponse big = FakeResponse::text(master + std::string(600 * 1024, '#') + "\n");
    // The 403 answer carries a valid master as its body, so it is the status that rules it out.
    const OutcomeCase cases[] = {
        {"status 403", FakeResponse::text(master, 403), false},
        {"sets a cookie", cookie, true},
        {"over 512 KiB", big, true},
        {"not a master", FakeResponse::text("#EXTM3U\n#EXTINF:1,\nseg.ts\n"), true},
        {"only a file variant", FakeResponse::text("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nfile:///etc/passwd\n"),
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own path (/o1/, /o2/ and so on), because an address remembered by one
        // case would answer the next without a fetch.
        const std::string path = "/o" + std::to_string(++n) + "/master.m3u8";
        server.route(path, c.response);
        const QString asked = server.url(QString::fromStdString(path)).toString();
        EXPECT_EQ(resolve(QString::fromStdString(path)), asked) << c.name;
        EXPECT_EQ(hls_detail::remembered(asked).has_value(), c.remembered) << c.name;
        if (c.remembered) {
            EXPECT_EQ(*hls_detail::remembered(asked), asked) << c.name;
        }
    }
}

TEST_F(FastStartFetch, RedirectedVariantIsUsedOnceAndTooManyRedirectsFail) {
    server.route("/real/master.m3u8", FakeResponse::text(master));
    server.route("/r1/m.m3u8", FakeResponse::redirect("/real/master.m3u8"));
    const QString viaRedirect = server.url(QStringLiteral("/r1/m.m3u8")).toString();
    // Resolved against where the redirect led, and not remembered.
    EXPECT_EQ(resolve(QStringLiteral("/r1/m.m3u8")), server.url(QStringLiteral("/real/high.m3u8")).toString());
    EXPECT_FALSE(hls_detail::remembered(viaRedirect).has_value());

    // Builds a chain in which hop0 leads to hop1 and so on, and hop5 leads to the real master.
    // Starting at hop0 takes six redirects, starting at hop1 takes five.
    for (int i = 0; i < 6; ++i)
        server.route("/hop" + std::to_string(i) + "/x.m3u8",
                     FakeResponse::redirect(i == 5 ? "/real/master.m3u8" : "/hop" + std::to_string(i + 1) + "/x.m3u8"));
    const QString six = server.url(QStringLiteral("/hop0/x.m3u8")).toString();
    EXPECT_EQ(resolve(QStringLiteral("/hop0/x.m3u8")), six);
    // The failed chain is not remembered, so a later open may try it again.
    EXPECT_FALSE(hls_detail::remembered(six).has_value());
    // Five redirects are still followed.
    const QString five = server.url(QStringLiteral("/hop1/x.m3u8")).toString();
    EXPECT_EQ(resolve(QStringLiteral("/hop1/x.m3u8")), server.url(QStringLiteral("/real/high.m3u8")).toString());
    EXPECT_FALSE(hls_detail::remembered(five).has_value());
}

TEST_F(FastStartFetch, TheWholeFetchIsCutAtThreeSeconds) {
    ScopedFakeClock clock;
    server.route("/slow/master.m3u8", FakeResponse{.body = master, .delayBeforeHeadersMs = 20'000});
    const QString asked = server.url(QStringLiteral("/slow/master.m3u8")).toString();
    std::optional<QString> answer;
    // The task is not awaited here, since it can finish only after the fake clock has been moved
    // below. The answer lives in this function and must outlast the task that writes to it.
    auto task = resolveInto(asked, &answer);
    ASSERT_TRUE(waitUntil([&] { return server.totalHits() == 1; }));
    clock->advance(2'999);
    // Lets work that is already queued run first; otherwise a cut that came too early could go
    // unnoticed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer.has_value());
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 2000));
    EXPECT_EQ(*answer, asked);
    // A timeout says nothing lasting about the master, so the address is fetched again at the next
    // open.
    EXPECT_FALSE(hls_detail::remembered(asked).has_value());
    server.stop();
}

TEST(FastStartMemory, IsEmptiedBeforeThe257thAnswer) {
    hls_detail::clearMemory();
    // The keys m0 to m255 are distinct and fill the memory exactly to its limit.
    for (int i = 0; i < 256; ++i) hls_detail::remember(QStringLiteral("m%1").arg(i), QStringLiteral("v"));
    EXPECT_EQ(hls_detail::rememberedCount(), 256);
    hls_detail::remember(QStringLiteral("m256"), QStringLiteral("v"));
    // The 257th answer clears the whole memory instead of pushing out one old entry, so just the
    // new one is left.
    EXPECT_EQ(hls_detail::rememberedCount(), 1);
    EXPECT_TRUE(hls_detail::remembered(QStringLiteral("m256")).has_value());
    hls_detail::clearMemory();
}

} // namespace
