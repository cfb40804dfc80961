/*
 * Checks the casting rules that need no connection: how a receiver message becomes a verdict, and
 * how an address, a position or a resolved service becomes what is sent or logged. Each test calls
 * its function directly with literal input and compares the value returned, so no event loop,
 * clock or socket takes part. Several tests walk a table and print the input of the row that
 * fails. The tests share no state and can run in any order.
 */
#include "player/cast/CastRules.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tarvo::cast;

namespace {
// Text that does not parse to a JSON object becomes an empty object instead of an error, so a typo
// in a message shows up as an unexpected record, not as a parse failure.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }
} // namespace

TEST(CastRules, ReadsEveryKindOfReceiverMessage) {
    struct Case {
        const char* message;
        // Filled in the order media session id, state or reason text, verdict. A row with {}
        // expects a record with its default values, which is what a message without a usable
        // status must give.
        CastMessageRecord expected;
    };
    // The id and the state are read independently: mediaSessionId 2.5 is not whole, so the id is
    // left out, yet BUFFERING from the same entry still gives its text and verdict.
    const Case cases[] = {
        {R"({"type":"LOAD_FAILED","reason":"INVALID_PARAMS"})",
         {std::nullopt, QStringLiteral("LOAD_FAILED INVALID_PARAMS"), CastLoadVerdict::Refused}},
        {R"({"type":"LOAD_CANCELLED"})", {std::nullopt, QStringLiteral("LOAD_CANCELLED"), CastLoadVerdict::Refused}},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":7,"playerState":"IDLE","idleReason":"ERROR"}]})",
         {7, QStringLiteral("IDLE/ERROR"), CastLoadVerdict::Refused}},
        // A finished item and an idle one without a reason are no refusal.
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":7,"playerState":"IDLE","idleReason":"FINISHED"}]})",
         {7, std::nullopt, CastLoadVerdict::NothingYet}},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":7,"playerState":"IDLE"}]})",
         {7, std::nullopt, CastLoadVerdict::NothingYet}},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":8,"playerState":"PLAYING"}]})",
         {8, QStringLiteral("PLAYING"), CastLoadVerdict::Playing}},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":2.5,"playerState":"BUFFERING"}]})",
         {std::nullopt, QStringLiteral("BUFFERING"), CastLoadVerdict::Buffering}},
        {R"({"type":"MEDIA_STATUS","status":[]})", {}},
        {R"({"type":"MEDIA_STATUS","status":["x"]})", {}},
        {R"({"type":"RECEIVER_STATUS","status":{}})", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(readCastMessage(json(c.message)), c.expected) << c.message;
}

TEST(CastRules, StartSecondsAreWholeAndZeroForLiveOrRelayed) {
    // Milliseconds are cut to whole seconds, not rounded: 95'700 gives 95, not 96. A negative
    // position is raised to 0.
    EXPECT_EQ(castStartSeconds(false, 95'700, false), 95);
    EXPECT_EQ(castStartSeconds(false, 0, false), 0);
    EXPECT_EQ(castStartSeconds(false, -5'000, false), 0);
    // The same 95'700 gives 0 once either flag is set: the first argument marks a live stream, the
    // last a relayed one.
    EXPECT_EQ(castStartSeconds(true, 95'700, false), 0);
    EXPECT_EQ(castStartSeconds(false, 95'700, true), 0);
}

TEST(CastRules, LogLabelKeepsLoginsOut) {
    // A label keeps the host without its port and the last path segment. Where the path ends in a
    // slash, is missing, or the address carries its login in the query, the second part becomes an
    // ellipsis as well. Text without a host gives a question mark.
    const std::pair<const char*, const char*> cases[] = {
        {"http://prov.example:8080/live/alice/s3cret/12345.ts", "prov.example/…/12345.ts"},
        {"http://prov.example/movie/alice/s3cret/987", "prov.example/…/987"},
        {"http://prov.example/hls/alice/s3cret/index.m3u8", "prov.example/…/index.m3u8"},
        {"http://prov.example/get.php?username=alice&password=s3cret", "prov.example/…/…"},
        {"http://prov.example/alice/s3cret/", "prov.example/…/…"},
        {"http://prov.example", "prov.example/…/…"},
        {"not a url", "?"},
        {"", "?"},
    };
    for (const auto& [url, label] : cases)
        EXPECT_EQ(castLogLabel(QString::fromUtf8(url)), QString::fromUtf8(label)) << url;
}

TEST(CastRules, ContentTypeTakesTheFirstRuleFoundAnywhere) {
    // Matching ignores case, as FILM.MP4 shows, and the order of the rules decides when two fit:
    // 1.ts?type=.m3u8 contains both endings and comes out as a playlist. An address that fits no
    // rule is taken for a playlist too.
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/a/1.m3u8", "application/x-mpegurl"},
        {"http://h/a/manifest.mpd", "application/dash+xml"},
        {"http://h/a/FILM.MP4", "video/mp4"},
        {"http://h/a/film.mkv", "video/x-matroska"},
        {"http://h/a/clip.webm", "video/webm"},
        {"http://h/a/1.ts", "video/mp2t"},
        {"http://h/a/1.ts?type=.m3u8", "application/x-mpegurl"}, // the query counts too
        {"http://h/a/1", "application/x-mpegurl"},
    };
    for (const auto& [url, type] : cases)
        EXPECT_EQ(castContentType(QString::fromUtf8(url)), QString::fromUtf8(type)) << url;
}

TEST(CastRules, LiveHlsFormReplacesOnlyAnExactTsEnding) {
    // Unlike the content type, this check respects case and looks at the very end of the address,
    // so .TS or a query after .ts leaves the address unchanged.
    EXPECT_EQ(liveHlsForm("http://h/live/u/p/1.ts"), "http://h/live/u/p/1.m3u8");
    EXPECT_EQ(liveHlsForm("http://h/live/u/p/1.TS"), "http://h/live/u/p/1.TS");
    EXPECT_EQ(liveHlsForm("http://h/live/u/p/1.ts?x=1"), "http://h/live/u/p/1.ts?x=1");
}

TEST(CastRules, ReceiverFromServicePrefersIpv4AndTheFriendlyName) {
    // One service is stripped down step by step, so the order of the checks matters: each one
    // relies on what the earlier lines removed.
    ResolvedService tv{.instanceName = "Chromecast-abc",
                       .port = 8009,
                       .addresses = {"fe80::1", "192.168.1.20"},
                       .txt = {{"fn", "Living Room"}, {"md", "Chromecast"}}};
    EXPECT_EQ(receiverFromService(tv), (CastReceiver{"Chromecast-abc", "Living Room", "192.168.1.20", 8009}));
    // Without fn the name falls back to md, and with no IPv4 address left the IPv6 one is used.
    tv.txt.remove("fn");
    tv.addresses = {"fe80::1"};
    EXPECT_EQ(receiverFromService(tv), (CastReceiver{"Chromecast-abc", "Chromecast", "fe80::1", 8009}));
    tv.txt.clear();
    EXPECT_EQ(receiverFromService(tv)->displayName, "Chromecast-abc");
    tv.addresses.clear();
    EXPECT_FALSE(receiverFromService(tv));
}

TEST(CastRules, LoadPayloadCarriesTheDefaultTitleAndLeavesABlankSubtitleOut) {
    const QByteArray blank = loadPayload({.requestId = 3,
                                          .currentTime = 95,
                                          .contentId = "http://h/a \"b\".mp4",
                                          .contentType = "video/mp4",
                                          .liveStream = false,
                                          .title = QString("  "),
                                          .subtitle = QString(" ")});
    // Compared byte by byte, so the order of the keys and the escaped quotes count. QJsonObject
    // sorts its keys when written, so building the payload with it would put autoplay before type.
    EXPECT_EQ(blank, R"({"type":"LOAD","requestId":3,"autoplay":true,"currentTime":95,"media":{"contentId":)"
                     R"("http://h/a \"b\".mp4","contentType":"video/mp4","streamType":"BUFFERED","metadata":)"
                     R"({"metadataType":0,"title":"TarvoTV"}}})");
    // Parsed back this time, so key order plays no part. Both texts lose their outer blanks, and
    // the omitted fields keep their defaults.
    const QJsonObject full = QJsonDocument::fromJson(loadPayload({.requestId = 1,
                                                                  .contentId = "u",
                                                                  .liveStream = true,
                                                                  .title = QString(" News "),
                                                                  .subtitle = QString(" 20:00 ")}))
                                 .object();
    const QJsonObject media = full["media"].toObject();
    EXPECT_EQ(media["streamType"], "LIVE");
    EXPECT_EQ(media["metadata"].toObject()["title"], "News");
    EXPECT_EQ(media["metadata"].toObject()["subtitle"], "20:00");
}
