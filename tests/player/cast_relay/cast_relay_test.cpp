// The relay end to end on loopback: a fake source feeds it, requests come from 127.0.0.1 (the
// receiver as far as the relay knows, unless a test names another address), ffprobe and libmpv
// read what it serves.
#include "player/cast/relay/CastRelay.h"

#include "core/utils/Log.h"

#include "player/cast_relay/TsBuilder.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QThread>

#include <mpv/client.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

using namespace tarvo;
using namespace tarvo::player;
using namespace tarvo::test;

namespace {

const QHostAddress kLoopback = QHostAddress(QHostAddress::LocalHost);

struct Got {
    int status{0}; // 0: no HTTP answer at all
    QByteArray body;
    QMap<QByteArray, QByteArray> headers; // names lower-case
};

Got fetch(const QUrl& url, const QByteArray& method = "GET", const QByteArray& range = {}) {
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    if (!range.isEmpty()) request.setRawHeader("Range", range);
    // HEAD through its own call: as a custom verb the client would wait for the announced body.
    std::unique_ptr<QNetworkReply> reply(method == "HEAD" ? nam.head(request) : nam.sendCustomRequest(request, method));
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 10'000)) << url.toString().toStdString();
    Got got;
    got.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    got.body = reply->readAll();
    for (const auto& [name, value] : reply->rawHeaderPairs()) got.headers[name.toLower()] = value;
    return got;
}

std::string fileBody(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

std::string asString(const QByteArray& b) { return b.toStdString(); }

FakeResponse tsAnswer(const QByteArray& body, int status = 200) {
    return FakeResponse{.status = status, .body = asString(body), .contentType = "video/mp2t"};
}

// Parameters are copied into the coroutine frame, so it outlives the caller's scope safely.
QCoro::Task<> startInto(CastRelay* relay, QUrl source, QHostAddress receiver, std::optional<std::optional<QUrl>>* out) {
    auto starting = relay->start(source, receiver, kLoopback);
    *out = co_await std::move(starting);
}

// The relay's waits run on a fake clock that only the test moves; the source and the requests
// are real loopback traffic.
class CastRelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setSink([this](const QString& l) {
            if (l.startsWith(QStringLiteral("TRRELAY "))) lines << l;
        });
    }
    void TearDown() override {
        relay.stop();
        if (pending) waitUntil([&] { return answer.has_value(); });
        if (HasFailure())
            for (const QString& l : lines) std::printf("%s\n", qPrintable(l));
        log::setSink(nullptr);
    }

    // Starts `r` and returns while the start waits; `answer` is set when it answers.
    void begin(CastRelay& r, const QUrl& url, QHostAddress receiver = kLoopback) {
        answer.reset();
        pending.emplace(startInto(&r, url, std::move(receiver), &answer));
    }
    // Runs the event loop until `done()`; meanwhile the clock moves on to each timer due within
    // `maxStepMs` (the re-pulls), never to a later one (the ready wait). False after 30 s.
    bool pumpUntil(const std::function<bool()>& done, qint64 maxStepMs) {
        QDeadlineTimer deadline(30'000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (done()) break;
            const qint64 next = clock->nextDueInMs();
            if (next >= 0 && next <= maxStepMs) clock->advance(next);
            else QThread::msleep(1);
        }
        return true;
    }
    // What the start begun last on `r` answered, once it has, with the clock moving on only to
    // timers due within `maxStepMs`.
    std::optional<QUrl> answered(CastRelay& r, qint64 maxStepMs = 0) {
        if (!pumpUntil([&] { return answer.has_value(); }, maxStepMs)) {
            ADD_FAILURE() << "the start never answered";
            r.stop();
            waitUntil([&] { return answer.has_value(); });
        }
        return answer.value_or(std::nullopt);
    }
    std::optional<QUrl> startOn(const QString& path, QHostAddress receiver = kLoopback) {
        begin(relay, source.url(path), std::move(receiver));
        return answered(relay);
    }
    // The relay's address for a file next to the master playlist.
    [[nodiscard]] QUrl at(const QUrl& master, const QString& name) const { return master.resolved(QUrl(name)); }
    [[nodiscard]] int linesWith(const QString& text) const { return int(lines.filter(text).size()); }

    // First in, last out: every relay's timers are on it.
    ScopedFakeClock clock;
    FakeHttpServer source;
    CastRelay relay{CastRelay::Options{.readyWait = std::chrono::milliseconds(3000),
                                       .reconnectStep = std::chrono::milliseconds(10),
                                       .maxReconnects = 3}};
    QStringList lines;
    std::optional<std::optional<QUrl>> answer;
    std::optional<QCoro::Task<>> pending;
};

// ---------------------------------------------------------------------------------------------

QByteArray probe(const QUrl& url) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=codec_type,codec_name"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), url.toString()});
    // The relay answers on this thread: keep its events flowing while ffprobe reads.
    EXPECT_TRUE(waitUntil([&] { return p.state() == QProcess::NotRunning; }, 30'000));
    return p.readAllStandardOutput();
}

// Seconds of playback libmpv reached on `url` within `timeoutMs` (-1 when it failed to open).
double mpvPlays(const QUrl& url, double wantSeconds, int timeoutMs) {
    mpv_handle* mpv = mpv_create();
    for (const auto& [k, v] : {std::pair{"vo", "null"}, {"ao", "null"}, {"hwdec", "no"}, {"terminal", "no"}})
        mpv_set_option_string(mpv, k, v);
    mpv_initialize(mpv);
    const QByteArray address = url.toEncoded();
    const char* cmd[] = {"loadfile", address.constData(), nullptr};
    mpv_command(mpv, cmd);
    double reached = -1;
    bool ended = false;
    waitUntil(
        [&] {
            for (mpv_event* e = mpv_wait_event(mpv, 0); e->event_id != MPV_EVENT_NONE; e = mpv_wait_event(mpv, 0))
                if (e->event_id == MPV_EVENT_END_FILE) ended = true;
            double pos = 0;
            if (mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &pos) >= 0) reached = std::max(reached, pos);
            return ended || reached >= wantSeconds;
        },
        timeoutMs);
    mpv_terminate_destroy(mpv);
    return reached;
}

TEST_F(CastRelayTest, FfprobeFindsTheH264StreamAndLibmpvPlaysIt) {
    source.route("/live/1.ts", FakeResponse{.body = fileBody(media::mpegTs({.seconds = 16, .height = 180})),
                                            .contentType = "video/mp2t"});
    const auto url = startOn(QStringLiteral("/live/1.ts"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host(), QStringLiteral("127.0.0.1"));
    EXPECT_GE(relay.segmentCount(), 2);
    EXPECT_TRUE(linesWith(QStringLiteral("TRRELAY start RETURN")) == 1);

    const QByteArray streams = probe(*url);
    EXPECT_TRUE(streams.contains("h264,video")) << streams.toStdString();
    EXPECT_TRUE(streams.contains("aac,audio")) << streams.toStdString();
    EXPECT_GE(mpvPlays(*url, 1.0, 20'000), 1.0);
}

TEST_F(CastRelayTest, ServesBothPlaylistsWithTheirHeadersAndASlidingWindowWithoutEventType) {
    struct Case {
        const char* name;
        QByteArray pmt;
        QByteArray codecs;
    };
    const QList<Case> cases = {
        {"h264", ts::pmt(), "avc1.64001f,mp4a.40.2"},
        {"hevc", ts::pmt({{0x24, ts::kVideoPid}}), "hvc1.1.6.L93.B0,mp4a.40.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source.route("/ch.ts", tsAnswer(ts::stream(ts::keysEvery(2, 14), 3, 0, c.pmt)));
        // A relay of its own for each case: the warm-up drop happens once in a relay's life.
        CastRelay fresh;
        begin(fresh, source.url(QStringLiteral("/ch.ts")));
        const auto url = answered(fresh);
        ASSERT_TRUE(url);
        const Got master = fetch(*url);
        EXPECT_EQ(master.status, 200);
        EXPECT_EQ(master.body, "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-STREAM-INF:BANDWIDTH=4000000,CODECS=\"" + c.codecs +
                                   "\",RESOLUTION=1280x720\nmedia.m3u8\n");
        EXPECT_EQ(master.headers["content-type"], "application/x-mpegurl");
        EXPECT_EQ(master.headers["cache-control"], "no-cache, no-store");
        EXPECT_EQ(master.headers["access-control-allow-origin"], "*");
        EXPECT_EQ(master.headers["access-control-allow-methods"], "GET, HEAD, OPTIONS");
        EXPECT_EQ(master.headers["access-control-allow-headers"], "*");

        const Got media = fetch(at(*url, QStringLiteral("media.m3u8")));
        EXPECT_EQ(media.status, 200);
        EXPECT_EQ(media.body, "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
                              "#EXTINF:2.000,\ns0.ts\n#EXTINF:2.000,\ns1.ts\n#EXTINF:2.000,\ns2.ts\n");
        EXPECT_EQ(media.headers["content-type"], "application/x-mpegurl");
    }
    // With 101 segments kept (after the three warm-up cuts) the list starts at the second one.
    source.route("/long.ts", tsAnswer(ts::stream(ts::keysEvery(2, 2 * (3 + 101 + 1)))));
    const auto url = startOn(QStringLiteral("/long.ts"));
    ASSERT_TRUE(url);
    const Got media = fetch(at(*url, QStringLiteral("media.m3u8")));
    EXPECT_TRUE(media.body.startsWith("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:1\n"
                                      "#EXTINF:2.000,\ns1.ts\n"))
        << media.body.toStdString();
    EXPECT_TRUE(media.body.endsWith("s100.ts\n"));
    EXPECT_FALSE(media.body.contains("EVENT"));
    EXPECT_EQ(fetch(at(*url, QStringLiteral("s0.ts"))).status, 404);
    EXPECT_EQ(fetch(at(*url, QStringLiteral("s100.ts"))).status, 200);
}

TEST_F(CastRelayTest, AnswersByteRangesOfASegment) {
    source.route("/ch.ts", tsAnswer(ts::stream(ts::keysEvery(2, 12), 20)));
    const auto url = startOn(QStringLiteral("/ch.ts"));
    ASSERT_TRUE(url && relay.hasMedia());
    const QByteArray whole = relay.stream().segments().front().bytes;
    const qsizetype n = whole.size();
    ASSERT_GT(n, 600);
    struct Case {
        QByteArray range;
        int status;
        qsizetype from;
        qsizetype to; // inclusive
    };
    const QString past = QString::number(n);
    const QList<Case> cases = {
        {"", 200, 0, n - 1},
        {"bytes=0-99", 206, 0, 99},
        {"bytes=100-", 206, 100, n - 1},
        {"bytes=-", 206, 0, n - 1},
        {"bytes=500-100", 206, 0, n - 1},
        {"bytes=200-99999999", 206, 200, n - 1},
        {"bytes=x-y", 206, 0, n - 1},
        {"items=0-10", 200, 0, n - 1},
        {"bytes=10", 200, 0, n - 1},
        // The last 100 bytes, and a suffix longer than the segment (all of it).
        {"bytes=-100", 206, n - 100, n - 1},
        {"bytes=-99999999", 206, 0, n - 1},
        // Nothing of the segment can be served: 416 and no body.
        {"bytes=" + past.toLatin1() + '-', 416, 0, -1},
        {"bytes=99999999-99999999", 416, 0, -1},
        {"bytes=-0", 416, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.toStdString());
        for (const QByteArray& method : {QByteArray("GET"), QByteArray("HEAD")}) {
            const Got got = fetch(at(*url, QStringLiteral("s0.ts")), method, c.range);
            EXPECT_EQ(got.status, c.status) << method.toStdString();
            EXPECT_EQ(got.headers["content-length"], QByteArray::number(c.to - c.from + 1));
            EXPECT_EQ(got.headers["content-type"], "video/mp2t");
            EXPECT_EQ(got.headers["accept-ranges"], "bytes");
            EXPECT_EQ(got.headers["cache-control"], "no-cache");
            if (c.status == 206) {
                EXPECT_EQ(got.headers["content-range"], "bytes " + QByteArray::number(c.from) + '-' +
                                                            QByteArray::number(c.to) + '/' + QByteArray::number(n));
            } else if (c.status == 416) {
                EXPECT_EQ(got.headers["content-range"], "bytes */" + QByteArray::number(n));
            }
            EXPECT_EQ(got.body,
                      method == "HEAD" || c.status == 416 ? QByteArray() : whole.sliced(c.from, c.to - c.from + 1));
        }
    }
}

TEST_F(CastRelayTest, ServesOnlyBelowItsOwnPathAndBeforeTheFirstSegmentOnlyTheMaster) {
    // PSI only: no video packet, so no segment ever comes.
    source.route("/ch.ts", tsAnswer(ts::pat() + ts::pmt()));
    relay.stop();
    CastRelay quick(CastRelay::Options{.readyWait = std::chrono::milliseconds(300)});
    begin(quick, source.url(QStringLiteral("/ch.ts")));
    ASSERT_TRUE(waitUntil([&] { return source.hits("/ch.ts") >= 1; }));
    // Without two segments the start answers when the ready wait is over, not before.
    clock->advance(299);
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer.has_value());
    clock->advance(1);
    const auto url = answered(quick);
    ASSERT_TRUE(url);
    EXPECT_FALSE(quick.hasMedia());
    const QString token = url->path().section(QLatin1Char('/'), 1, 1);
    EXPECT_GE(token.size(), 32);
    EXPECT_EQ(fetch(*url).status, 200);
    EXPECT_EQ(fetch(at(*url, QStringLiteral("media.m3u8"))).status, 404);

    QUrl other = *url;
    struct Case {
        QString path;
        QByteArray method;
        int status;
    };
    const QList<Case> cases = {
        {QStringLiteral("/live.m3u8"), "GET", 404},
        {QStringLiteral("/media.m3u8"), "GET", 404},
        {QStringLiteral("/%1x/live.m3u8").arg(token), "GET", 404},
        {QStringLiteral("/%1/live.m3u8x").arg(token), "GET", 404},
        {QStringLiteral("/%1/s0.ts").arg(token), "GET", 404},
        {QStringLiteral("/%1/s-1.ts").arg(token), "GET", 404},
        {QStringLiteral("/%1/sabc.ts").arg(token), "GET", 404},
        {QStringLiteral("/%1/s99999999999999999999.ts").arg(token), "GET", 404},
        {QStringLiteral("/%1/live.m3u8").arg(token), "POST", 404},
        {QStringLiteral("/anything"), "OPTIONS", 200},
    };
    for (const Case& c : cases) {
        other.setPath(c.path);
        const Got got = fetch(other, c.method);
        EXPECT_EQ(got.status, c.status) << c.method.toStdString() << " " << c.path.toStdString();
        EXPECT_EQ(got.headers["content-length"], "0");
        EXPECT_EQ(got.headers["access-control-allow-origin"], "*");
    }
    quick.stop();
    EXPECT_EQ(fetch(*url).status, 0); // nothing listens any more
}

TEST_F(CastRelayTest, AnotherClientAddressGetsNoAnswer) {
    source.route("/ch.ts", tsAnswer(ts::stream(ts::keysEvery(2, 12))));
    // The receiver is said to be 127.0.0.2; the requests below come from 127.0.0.1.
    const auto url = startOn(QStringLiteral("/ch.ts"), QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(url && relay.hasMedia());
    for (const QString& name : {QStringLiteral("live.m3u8"), QStringLiteral("media.m3u8"), QStringLiteral("s0.ts")}) {
        const Got got = fetch(at(*url, name));
        EXPECT_EQ(got.status, 0) << name.toStdString();
        EXPECT_TRUE(got.body.isEmpty());
    }
    // The client may try a closed connection once more: at least one refusal per request.
    EXPECT_GE(linesWith(QStringLiteral("TRRELAY refused peer=127.0.0.1")), 3);
}

TEST_F(CastRelayTest, ReadsTheBodyOnlyAfterASuccessStatusAndFollowsOnlyHttpRedirects) {
    const QByteArray body = ts::stream(ts::keysEvery(2, 12));
    const QString file = media::cacheDir() + QStringLiteral("/relay-redirect.ts");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    source.route("/ok.ts", tsAnswer(body));
    source.route("/gone.ts", tsAnswer(body, 404));
    source.route("/error.ts", tsAnswer(body, 500));
    for (int i = 1; i <= 6; ++i)
        source.route("/hop" + std::to_string(i),
                     FakeResponse::redirect(i == 1 ? "/ok.ts" : "/hop" + std::to_string(i - 1)));
    source.route("/to-file", FakeResponse::redirect(QUrl::fromLocalFile(file).toString().toStdString()));

    struct Case {
        QString path;
        bool media;
    };
    const QList<Case> cases = {
        {QStringLiteral("/ok.ts"), true}, {QStringLiteral("/gone.ts"), false}, {QStringLiteral("/error.ts"), false},
        {QStringLiteral("/hop5"), true},  {QStringLiteral("/hop6"), false},    {QStringLiteral("/to-file"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        CastRelay quick(CastRelay::Options{.readyWait = std::chrono::milliseconds(600),
                                           .reconnectStep = std::chrono::milliseconds(10),
                                           .maxReconnects = 2});
        const int gaveUp = linesWith(QStringLiteral("GIVE UP"));
        begin(quick, source.url(c.path));
        // Media answers at once; a source that yields none is tried again until the relay gives
        // up, and the start answers at the end of its ready wait.
        ASSERT_TRUE(
            pumpUntil([&] { return answer.has_value() || linesWith(QStringLiteral("GIVE UP")) > gaveUp; }, 100));
        if (!answer) clock->advance(600);
        const auto url = answered(quick);
        ASSERT_TRUE(url);
        EXPECT_EQ(quick.hasMedia(), c.media);
        quick.stop();
    }
    EXPECT_GE(linesWith(QStringLiteral("pull status=404")), 1);
    EXPECT_GE(linesWith(QStringLiteral("pull redirect refused scheme=file")), 1);
    EXPECT_GE(linesWith(QStringLiteral("pull redirect refused: more than 5")), 1);
    // Sources that are not http(s) are not pulled at all.
    EXPECT_FALSE(await(relay.start(QUrl::fromLocalFile(file), kLoopback, kLoopback)));
    EXPECT_FALSE(relay.isRunning());
}

TEST_F(CastRelayTest, RePullsADroppedSourceAndGivesUpAfterTheLimit) {
    // The source closes after the first half; the second pull gets the rest of the "live" stream.
    const QByteArray body = ts::stream(ts::keysEvery(2, 20));
    const qsizetype half = body.size() / 188 / 2 * 188;
    int pulls = 0;
    // The handler reads the locals above: the server stops before they go.
    const auto stopSourceFirst = source.stopOnExit();
    source.route("/live.ts", [&](const RecordedRequest&) {
        ++pulls;
        if (pulls == 1) return tsAnswer(body.first(half));
        if (pulls == 2) return tsAnswer(body.sliced(half));
        return FakeResponse::text("no", 503);
    });
    // The first part goes in the warm-up: the segments come with the re-pull.
    begin(relay, source.url(QStringLiteral("/live.ts")));
    const auto url = answered(relay, 1000);
    ASSERT_TRUE(url);
    ASSERT_TRUE(pumpUntil([&] { return linesWith(QStringLiteral("GIVE UP")) == 1; }, 1000));

    TsSegmenter once; // the same stream in one piece
    once.feed(body);
    ASSERT_EQ(relay.segmentCount(), int(once.segments().size()));
    for (size_t i = 0; i < once.segments().size(); ++i)
        EXPECT_EQ(relay.stream().segments()[i].bytes, once.segments()[i].bytes) << i;
    EXPECT_EQ(linesWith(QStringLiteral("reconnect #1 ")), 2); // after each end of body, the count restarts
    EXPECT_EQ(linesWith(QStringLiteral("TRRELAY reconnect GIVE UP after 3")), 1);
    EXPECT_EQ(source.hits("/live.ts"), 2 + 3);
    // Still serving what it holds.
    EXPECT_EQ(fetch(at(*url, QStringLiteral("s0.ts"))).status, 200);
}

TEST_F(CastRelayTest, AFilmReadToItsEndIsPulledOnceAndItsPlaylistEnds) {
    // 25 s of a film, cut every 2 s: its last second is a segment of its own once the body ends.
    const QByteArray body = ts::stream(ts::keysEvery(2, 25));
    source.route("/film.ts", tsAnswer(body));
    CastRelay film(
        CastRelay::Options{.readyWait = std::chrono::minutes(10), .reconnectStep = std::chrono::milliseconds(500)});
    answer.reset();
    pending.emplace([](CastRelay* r, QUrl url, std::optional<std::optional<QUrl>>* out) -> QCoro::Task<> {
        auto starting = r->start(url, kLoopback, kLoopback, false);
        *out = co_await std::move(starting);
    }(&film, source.url(QStringLiteral("/film.ts")), &answer));
    // The end of the source ends the ready wait too: nothing more will come.
    const auto url = answered(film);
    ASSERT_TRUE(url);
    EXPECT_TRUE(film.sourceEnded());
    TsSegmenter once;
    once.feed(body);
    once.finish();
    ASSERT_EQ(film.segmentCount(), int(once.segments().size()));
    EXPECT_EQ(film.stream().segments().back().bytes, once.segments().back().bytes);
    EXPECT_TRUE(fetch(at(*url, QStringLiteral("media.m3u8"))).body.endsWith("#EXT-X-ENDLIST\n"));
    // Long after, still one pull and no re-pull waiting.
    clock->advance(60'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(source.hits("/film.ts"), 1);
    EXPECT_EQ(clock->nextDueInMs(), -1);
    EXPECT_EQ(linesWith(QStringLiteral("reconnect")), 0);
    film.stop();
}

TEST_F(CastRelayTest, ALiveSourceThatKeepsEndingAtOnceIsPulledLessAndLessOften) {
    // Each pull answers a few good seconds and closes at once, as a looping file would.
    std::mutex mutex;
    std::vector<qint64> pulledAt; // on the fake clock
    const QByteArray body = ts::stream(ts::keysEvery(2, 12));
    // The handler reads the locals above: the server stops before they go.
    const auto stopSourceFirst = source.stopOnExit();
    source.route("/loop.ts", [&](const RecordedRequest&) {
        std::lock_guard lock(mutex);
        pulledAt.push_back(clock->monotonicMs());
        return tsAnswer(body);
    });
    CastRelay live(
        CastRelay::Options{.readyWait = std::chrono::milliseconds(1), .reconnectStep = std::chrono::milliseconds(500)});
    begin(live, source.url(QStringLiteral("/loop.ts")));
    ASSERT_TRUE(answered(live, 0));
    ASSERT_TRUE(pumpUntil(
        [&] {
            std::lock_guard lock(mutex);
            return pulledAt.size() >= 8;
        },
        3'000));
    std::vector<qint64> gaps;
    {
        std::lock_guard lock(mutex);
        for (size_t i = 1; i < 8; ++i) gaps.push_back(pulledAt[i] - pulledAt[i - 1]);
    }
    // Segments came with every pull, yet the waits grow as for failures, up to six steps.
    EXPECT_EQ(gaps, (std::vector<qint64>{500, 1000, 1500, 2000, 2500, 3000, 3000}));
    EXPECT_FALSE(live.sourceEnded());
    live.stop();
}

TEST(CastRelayAddress, ListensOnTheRouteToTheReceiverElseOnAPrivateLanAddress) {
    EXPECT_EQ(CastRelay::localAddressFor(kLoopback), kLoopback);
    struct Case {
        QStringList addresses;
        const char* expected; // nullptr: none
    };
    const QList<Case> cases = {
        {{"127.0.0.1", "169.254.3.4", "8.8.4.4", "172.15.0.9", "172.16.0.9", "192.168.1.5"}, "172.16.0.9"},
        {{"fe80::1", "172.32.0.1", "10.1.2.3"}, "10.1.2.3"},
        {{"172.31.255.1"}, "172.31.255.1"},
        {{"203.0.113.7", "198.51.100.1"}, "203.0.113.7"},
        {{"::1", "2001:db8::1", "127.0.0.2", "169.254.0.1"}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        QList<QHostAddress> addresses;
        for (const QString& a : c.addresses) addresses << QHostAddress(a);
        const auto picked = CastRelay::pickLanAddress(addresses);
        if (c.expected)
            EXPECT_EQ(picked, QHostAddress(QString::fromLatin1(c.expected))) << c.addresses.join(u' ').toStdString();
        else EXPECT_FALSE(picked) << c.addresses.join(u' ').toStdString();
    }
}

TEST_F(CastRelayTest, StopOrANewStartEndsAWaitingStartWithNoAddress) {
    source.route("/slow.ts", FakeResponse{.body = asString(ts::pat()), .delayBeforeHeadersMs = 5000});
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "stop");
        const int hits = source.hits("/slow.ts");
        begin(relay, source.url(QStringLiteral("/slow.ts")));
        // The pull is on the wire; the clock stays put, so the ready wait cannot end the start.
        ASSERT_TRUE(waitUntil([&] { return source.hits("/slow.ts") > hits; }));
        std::optional<std::optional<QUrl>> second;
        std::optional<QCoro::Task<>> secondStart;
        if (restart) secondStart.emplace(startInto(&relay, source.url(QStringLiteral("/slow.ts")), kLoopback, &second));
        else relay.stop();
        EXPECT_FALSE(answered(relay));
        if (restart) {
            EXPECT_TRUE(relay.isRunning());
            relay.stop();
            ASSERT_TRUE(waitUntil([&] { return second.has_value(); }));
            EXPECT_FALSE(*second);
        }
    }
}

TEST_F(CastRelayTest, EachFailureInARowWaitsOneStepLongerBeforeTheNextPullUpToSixSteps) {
    std::mutex mutex;
    std::vector<qint64> pulledAt; // on the fake clock
    // The handler reads the locals above: the server stops before they go.
    const auto stopSourceFirst = source.stopOnExit();
    source.route("/down.ts", [&](const RecordedRequest&) {
        std::lock_guard lock(mutex);
        pulledAt.push_back(clock->monotonicMs());
        return FakeResponse::text("no", 503);
    });
    CastRelay patient(CastRelay::Options{
        .readyWait = std::chrono::minutes(10), .reconnectStep = std::chrono::milliseconds(500), .maxReconnects = 8});
    begin(patient, source.url(QStringLiteral("/down.ts")));
    ASSERT_TRUE(pumpUntil([&] { return linesWith(QStringLiteral("GIVE UP after 8")) == 1; }, 6 * 500));
    std::vector<qint64> gaps;
    {
        std::lock_guard lock(mutex);
        for (size_t i = 1; i < pulledAt.size(); ++i) gaps.push_back(pulledAt[i] - pulledAt[i - 1]);
    }
    EXPECT_EQ(gaps, (std::vector<qint64>{500, 1000, 1500, 2000, 2500, 3000, 3000, 3000}));
    patient.stop();
    EXPECT_FALSE(answered(patient));
}

} // namespace
