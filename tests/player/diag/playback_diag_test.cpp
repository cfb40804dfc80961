// The diagnostics mode and its order, the environment switches, the console writer under a busy
// and a dead standard output, the redaction of free text and the address labels.
#include "player/diag/PlaybackDiag.h"

#include "core/AsyncWait.h"
#include "core/Preferences.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <deque>

#include <fcntl.h>
#include <unistd.h>

using namespace tarvo;
using namespace tarvo::player;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// A standard output the test can make busy or break.
class FakeConsole final : public PbConsole {
public:
    // The attempt is counted before the outcome, so a test can tell an output that refused a line
    // from one that was not tried. Failing wins over busy, and ended stays true even if failing is
    // cleared.
    Write write(const QByteArray& line) override {
        ++attempts;
        if (failing) {
            ended = true;
            throw std::runtime_error("closed");
        }
        if (busy) return Write::Busy;
        written << QString::fromUtf8(line);
        return Write::Ok;
    }
    QCoro::Task<> flush() override {
        ++flushes;
        const OneShot release = flushRelease;
        co_await release;
    }
    [[nodiscard]] bool completed() const override { return ended; }

    QStringList written;
    bool busy{false};
    bool failing{false};
    bool ended{false};
    int attempts{0};
    int flushes{0};
    OneShot flushRelease;
};

// Only the console under PlaybackDiag is fake here, so the lines that arrive end in a newline. The
// drain and flush timers follow the fake clock and fire when a test calls advance().
class DiagTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlaybackDiag::reset();
        Preferences::setInstance(prefs.get());
        PlaybackDiag::setConsole(&console);
    }
    void TearDown() override {
        PlaybackDiag::reset();
        Preferences::setInstance(nullptr);
    }
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    FakeConsole console;
    ScopedFakeClock clock;
};

struct DiagModeCase {
    const char* name;
    bool available;
    DiagEnv env;
    bool pref;
    PlaybackDiagMode expected;
};

// The task is taken by value and so lives in this coroutine's frame during the wait. The flag
// behind done must outlive the coroutine.
QCoro::Task<> markFlushDone(QCoro::Task<> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

PlaybackDiagMode diagOn(bool uploads, bool verbose, const char* source, std::optional<PbMainLoad> load = {}) {
    return {true, uploads, verbose, QString::fromLatin1(source), load};
}

} // namespace

// Before loading nothing counts; after that an autoplay address decides first, then the switch,
// then the preference. Autoplay takes uploads away. An unknown switch value such as "enabled"
// leaves diagnostics off, and a blank address counts as none.
TEST(PlaybackDiagMode, ResolvesAutoplayBeforeEnvironmentBeforePreference) {
    const QString rtmp = u"rtmp://cam.example/live"_s;
    const DiagModeCase cases[] = {
        {"not loaded",
         false,
         {{kEnvPlaybackDiag, u"1"_s}, {kEnvDiagPlayUrl, u"http://a/b.ts"_s}},
         true,
         PlaybackDiagMode::off()},
        {"nothing on", true, {}, false, PlaybackDiagMode::off()},
        {"unknown switch value", true, {{kEnvPlaybackDiag, u"enabled"_s}}, false, PlaybackDiagMode::off()},
        {"switch with blanks", true, {{kEnvPlaybackDiag, u"  YES "_s}}, false, diagOn(true, true, "env")},
        {"preference", true, {}, true, diagOn(true, true, "pref")},
        {"switch beats preference", true, {{kEnvPlaybackDiag, u"on"_s}}, true, diagOn(true, true, "env")},
        {"any autoplay address", true, {{kEnvDiagPlayUrl, rtmp}}, false, diagOn(false, true, "autoplay")},
        {"autoplay beats preference",
         true,
         {{kEnvDiagPlayUrl, u"http://a/b.ts"_s}},
         true,
         diagOn(false, true, "autoplay")},
        {"blank autoplay address", true, {{kEnvDiagPlayUrl, u"   "_s}}, false, PlaybackDiagMode::off()},
        {"warn log in capitals",
         true,
         {{kEnvPlaybackDiag, u"true"_s}, {kEnvPlaybackDiagMpvLog, u" WARN "_s}},
         false,
         diagOn(true, false, "env")},
        {"main load only in autoplay",
         true,
         {{kEnvPlaybackDiag, u"1"_s}, {kEnvDiagMainLoad, u"200:1000"_s}},
         false,
         diagOn(true, true, "env")},
        {"main load in autoplay",
         true,
         {{kEnvDiagPlayUrl, u"http://a/"_s}, {kEnvDiagMainLoad, u"200:1000"_s}},
         false,
         diagOn(false, true, "autoplay", PbMainLoad{200, 1000})},
    };
    for (const DiagModeCase& c : cases) {
        EXPECT_EQ(resolvePlaybackDiagMode(c.available, c.env, c.pref), c.expected) << c.name;
    }
}

TEST(PlaybackDiagMode, MainLoadTakesTwoNumbersInRange) {
    // The second number must be strictly larger than the first: 5000:5001 passes, 600:600 does
    // not. 10:19 is refused although 19 is larger, because the second number also has a lower
    // limit of its own. A number out of range gives no load at all and is not clamped.
    const std::pair<const char*, std::optional<PbMainLoad>> cases[] = {
        {"200:1000", PbMainLoad{200, 1000}},
        {" 5 : 600000 ", PbMainLoad{5, 600'000}},
        {"5000:5001", PbMainLoad{5000, 5001}},
        {"0:1000", std::nullopt},
        {"5001:9000", std::nullopt},
        {"10:19", std::nullopt},
        {"700:600", std::nullopt},
        {"600:600", std::nullopt},
        {"5:600001", std::nullopt},
        {"200", std::nullopt},
        {"-5:100", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parsePbMainLoad(QString::fromLatin1(text)), expected) << text;
}

TEST(DiagTestSwitches, NeedAnHttpAutoplayAddressAndKeepOnlyTheCacheOptions) {
    // Each bad entry is dropped alone: an empty name, an option outside the cache ones, a value of
    // nine letters, a value with a semicolon. The last one repeats cache-pause, so accepting it
    // would have replaced the earlier no.
    const DiagEnv full{{kEnvDiagPlayUrl, u" HTTPS://x/y.m3u8"_s},
                       {kEnvDiagMpvOpts, u"cache-pause=no, cache-pause-wait = 2.5 ,=7,demuxer-max-bytes=1,"
                                         u"cache-pause-initial=abcdefghi,cache-pause=yes;rm"_s},
                       {kEnvDiagMpvLog, u"/tmp/mpv.log"_s},
                       {kEnvDiagSwVideo, u"1"_s}};
    const DiagTestSwitches got = diagTestSwitchesFromEnv(full, true);
    EXPECT_EQ(got.mpvOptions,
              (std::map<QString, QString>{{u"cache-pause"_s, u"no"_s}, {u"cache-pause-wait"_s, u"2.5"_s}}));
    EXPECT_EQ(got.mpvLogPath, u"/tmp/mpv.log"_s);
    EXPECT_TRUE(got.softwareVideo);

    // An address that is neither http nor https empties the whole result, including the log path
    // and software video, although it is enough to turn the mode on.
    DiagEnv rtmp = full;
    rtmp[kEnvDiagPlayUrl] = u"rtmp://x/y"_s;
    EXPECT_EQ(diagTestSwitchesFromEnv(rtmp, true), DiagTestSwitches{});
    EXPECT_EQ(diagTestSwitchesFromEnv(full, false), DiagTestSwitches{});

    DiagEnv later = full;
    later[kEnvDiagMpvOpts] = u"cache-pause=no,cache-pause=yes"_s;
    EXPECT_EQ(diagTestSwitchesFromEnv(later, true).mpvOptions.at(u"cache-pause"_s), u"yes"_s);
    // Unlike the address and the option list, this switch is not trimmed: with a leading blank it
    // no longer equals 1.
    later[kEnvDiagSwVideo] = u" 1"_s;
    EXPECT_FALSE(diagTestSwitchesFromEnv(later, true).softwareVideo);
}

TEST(DiagTestSwitches, LogPathMustBeAbsoluteAndShort) {
    // A drive letter needs a slash or backslash after the colon, since C:mpv.log depends on the
    // drive's current folder. The limit is 400 characters including the leading slash: 1 + 399
    // passes, 1 + 400 does not.
    const std::pair<QString, bool> cases[] = {
        {u"C:\\logs\\mpv.log"_s, true},      {u"d:/mpv.log"_s, true}, {u"/var/log/mpv.log"_s, true},
        {u"logs/mpv.log"_s, false},          {u"C:mpv.log"_s, false}, {u"/"_s + QString(400, u'a'), false},
        {u"/"_s + QString(399, u'a'), true}, {u"/tmp/a\nb"_s, false},
    };
    for (const auto& [path, accepted] : cases) {
        const DiagEnv env{{kEnvDiagPlayUrl, u"http://h/"_s}, {kEnvDiagMpvLog, path}};
        EXPECT_EQ(diagTestSwitchesFromEnv(env, true).mpvLogPath.has_value(), accepted) << path.left(40).toStdString();
    }
}

TEST(PbMpvLog, WritesEveryLineScrubbedOfLogins) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"mpv.log"_s);
    {
        PbMpvLog log(path);
        ASSERT_TRUE(log.usable());
        // Logins come in two shapes, as path segments of a stream address and as query values, and
        // both must go while host and port stay readable. One text ends in a newline and the other
        // does not, yet each gives exactly one line in the file.
        log.write(u"ffmpeg"_s, u"v"_s, u"Opening http://panel.example:8080/live/viewer/secret/12.ts\n"_s);
        log.write(u"cplayer"_s, u"info"_s, u"get_api.php?username=viewer&password=secret"_s);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(text.contains(u"secret"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"viewer"_s)) << text.toStdString();
    EXPECT_TRUE(text.startsWith(u"[ffmpeg] v: Opening http://panel.example:8080/"_s)) << text.toStdString();
    EXPECT_EQ(text.count(u'\n'), 2);
}

TEST_F(DiagTest, BeforeLoadEverythingIsOffWhateverTheEnvironmentSays) {
    // The variable is present while the preference is stored, because storing it resolves the mode
    // again. Without a load, neither of them may switch anything on.
    qputenv("TARVOTV_PLAYBACK_DIAG", "1");
    QCoro::Task<> storing = PlaybackDiag::setPref(true);
    await(std::move(storing));
    qunsetenv("TARVOTV_PLAYBACK_DIAG");
    EXPECT_FALSE(PlaybackDiag::enabled());
    EXPECT_FALSE(PlaybackDiag::recordsPlayer(true, true));
    EXPECT_FALSE(PlaybackDiag::verboseMpvLog());
    // The preference is still stored.
    EXPECT_EQ(prefs->value(kPrefPlaybackDiag), QJsonValue(true));
}

TEST_F(DiagTest, LoadPrintsTheModeAndRecordsOnlyFullDesktopPlayers) {
    PlaybackDiag::loadFrom({{kEnvDiagPlayUrl, u"http://127.0.0.1/x.ts"_s}, {kEnvDiagMainLoad, u"50:500"_s}}, false);
    EXPECT_EQ(console.written, QStringList{u"PBDIAG on (autoplay; stdout only; mpv log v; main load 50:500)\n"_s});
    EXPECT_TRUE(PlaybackDiag::recordsPlayer(true, true));
    EXPECT_FALSE(PlaybackDiag::recordsPlayer(true, false));
    EXPECT_FALSE(PlaybackDiag::recordsPlayer(false, true));

    PlaybackDiag::reset();
    PlaybackDiag::setConsole(&console);
    console.written.clear();
    PlaybackDiag::loadFrom({}, false);
    EXPECT_TRUE(console.written.isEmpty());
    EXPECT_FALSE(PlaybackDiag::enabled());
}

TEST_F(DiagTest, SetPrefResolvesAtOnceAndTellsObservers) {
    PlaybackDiag::loadFrom({}, false);
    int told = 0;
    // The lambda refers to the local told, while the instance outlives this test, so the
    // connection has to be cut before the test ends.
    QObject::connect(PlaybackDiag::instance(), &PlaybackDiag::prefChanged, PlaybackDiag::instance(),
                     [&](bool) { ++told; });
    QCoro::Task<> storing = PlaybackDiag::setPref(true);
    await(std::move(storing));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(PlaybackDiag::mode().source, u"pref"_s);
    EXPECT_TRUE(PlaybackDiag::uploads());
    EXPECT_EQ(prefs->value(kPrefPlaybackDiag), QJsonValue(true));
    EXPECT_FALSE(PlaybackDiag::instance()->forcedByEnv());
    QObject::disconnect(PlaybackDiag::instance(), nullptr, PlaybackDiag::instance(), nullptr);
}

TEST_F(DiagTest, ABusyOutputHoldsLinesInOrderUpToTheCapAndDrainsThemLater) {
    PlaybackDiag::out(u"first"_s);
    console.busy = true;
    // The cap keeps the oldest lines: the first kMaxHeldLines wait and the last five are dropped
    // as they arrive.
    for (int i = 0; i < PlaybackDiag::kMaxHeldLines + 5; ++i) PlaybackDiag::out(u"held %1"_s.arg(i));
    EXPECT_EQ(PlaybackDiag::heldLines(), PlaybackDiag::kMaxHeldLines);
    // While lines are held a new one waits behind them, even once the output could take it.
    console.busy = false;
    // Writing this line at once would put it ahead of the held ones. It has to queue, and since
    // the queue is still full it is dropped, so "first" remains the only line written.
    PlaybackDiag::out(u"late"_s);
    EXPECT_EQ(console.written.size(), 1);

    clock->advance(PlaybackDiag::kDrainMs);
    EXPECT_EQ(PlaybackDiag::heldLines(), 0);
    ASSERT_EQ(console.written.size(), 1 + PlaybackDiag::kMaxHeldLines);
    EXPECT_EQ(console.written[1], u"held 0\n"_s);
    EXPECT_EQ(console.written.last(), u"held %1\n"_s.arg(PlaybackDiag::kMaxHeldLines - 1));
    EXPECT_FALSE(console.written.contains(u"late\n"_s)) << "a line past the cap is dropped";
}

TEST_F(DiagTest, ADrainThatMeetsABusyOutputTriesAgain) {
    console.busy = true;
    PlaybackDiag::out(u"a"_s);
    PlaybackDiag::out(u"b"_s);
    // The timer meets a busy output. Both lines must stay and the timer must be set again, since
    // no further out() call follows that could wake the queue.
    clock->advance(PlaybackDiag::kDrainMs);
    EXPECT_EQ(PlaybackDiag::heldLines(), 2);
    console.busy = false;
    clock->advance(PlaybackDiag::kDrainMs);
    EXPECT_EQ(console.written, (QStringList{u"a\n"_s, u"b\n"_s}));
}

TEST_F(DiagTest, AFailedOutputStopsAllOutputForGood) {
    console.busy = true;
    PlaybackDiag::out(u"held"_s);
    console.busy = false;
    console.failing = true;
    // The exception arises in a timer run, where no caller of out() could handle it. It is
    // remembered instead: the queue is thrown away and no further timer is set.
    clock->advance(PlaybackDiag::kDrainMs);
    EXPECT_TRUE(PlaybackDiag::stdoutDead());
    EXPECT_EQ(PlaybackDiag::heldLines(), 0);
    // The count is taken after the failure, and the console then works again. An unchanged count
    // therefore proves that out() gives up before trying it.
    const int attempts = console.attempts;
    console.failing = false;
    EXPECT_NO_THROW(PlaybackDiag::out(u"after"_s));
    EXPECT_EQ(console.attempts, attempts);
    EXPECT_TRUE(console.written.isEmpty());
    EXPECT_EQ(clock->pendingTimers(), 0);
    // Nothing is left to flush.
    QCoro::Task<> flushing = PlaybackDiag::flushOut();
    await(std::move(flushing));
    EXPECT_EQ(console.flushes, 0);
}

TEST_F(DiagTest, AFlushHoldsNewLinesAndWritesThemWhenItEnds) {
    QCoro::Task<> first = PlaybackDiag::flushOut();
    QCoro::Task<> second = PlaybackDiag::flushOut();
    PlaybackDiag::out(u"during"_s);
    EXPECT_TRUE(console.written.isEmpty());
    // The next timer due is the limit on the flush itself. The held line needs no timer, as the
    // end of the flush writes it without the clock moving.
    EXPECT_EQ(clock->nextDueInMs(), PlaybackDiag::kFlushWaitMs) << "no drain timer while flushing";
    console.flushRelease.set();
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(console.flushes, 1) << "callers share one flush";
    EXPECT_EQ(console.written, QStringList{u"during\n"_s});
}

TEST_F(DiagTest, AFlushThatHangsIsGivenUpAfterOneSecond) {
    bool done = false;
    QCoro::Task<> watching = markFlushDone(PlaybackDiag::flushOut(), &done);
    clock->advance(PlaybackDiag::kFlushWaitMs - 1);
    EXPECT_FALSE(done);
    clock->advance(1);
    EXPECT_TRUE(waitUntil([&] { return done; }, 1000));
    // Lets the abandoned flush run to its end, so that it is not left suspended on the console
    // when the fixture is destroyed.
    console.flushRelease.set();
    await(std::move(watching));
}

TEST_F(DiagTest, AReplacedLineSinkGetsEveryLineAndNeedsNoFlush) {
    QStringList lines;
    PlaybackDiag::setOut([&](const QString& line) { lines << line; });
    PlaybackDiag::out(u"x"_s);
    QCoro::Task<> flushing = PlaybackDiag::flushOut();
    await(std::move(flushing));
    EXPECT_EQ(lines, QStringList{u"x"_s});
    EXPECT_EQ(console.flushes, 0);
    EXPECT_TRUE(console.written.isEmpty());
}

namespace {
// Records the event first and then calls onEvent, which lets a test change the list of sessions in
// the middle of a delivery.
struct NotedSession final : PbSessionEvents {
    QStringList seen;
    std::function<void()> onEvent;
    void event(const QString& kind, const QString& detail) override {
        seen << kind + u':' + detail;
        if (onEvent) onEvent();
    }
};
} // namespace

TEST_F(DiagTest, NoteReachesRunningSessionsInOrderAndSkipsOneThatLeftMeanwhile) {
    NotedSession a, b, c;
    PlaybackDiag::join(&a);
    PlaybackDiag::join(&b);
    PlaybackDiag::join(&c);
    PlaybackDiag::note(u"card"_s, u"open_failed"_s);
    EXPECT_TRUE(a.seen.isEmpty()) << "nothing while diagnostics are off";

    PlaybackDiag::loadFrom({{kEnvPlaybackDiag, u"1"_s}}, false);
    // b leaves while the first note is still being passed round: it must not be reached any more,
    // and c must not be skipped because the list got shorter. The second note calls leave() for b
    // again, which has to do nothing.
    a.onEvent = [&] { PlaybackDiag::leave(&b); };
    PlaybackDiag::note(u"card"_s, u"open_failed"_s);
    PlaybackDiag::note(u"takeover"_s);
    EXPECT_EQ(a.seen, (QStringList{u"card:open_failed"_s, u"takeover:"_s}));
    EXPECT_TRUE(b.seen.isEmpty());
    EXPECT_EQ(c.seen, (QStringList{u"card:open_failed"_s, u"takeover:"_s}));
}

TEST_F(DiagTest, StreamsAreCountedOnlyWhileDiagnosticsAreOn) {
    // Streams are told apart by address, as a set and not a counter: opening e1 twice gives 1,
    // closing the unknown e2 changes nothing, and one close of e1 brings it to 0.
    int e1 = 0, e2 = 0;
    PlaybackDiag::trackStream(&e1, true);
    EXPECT_EQ(PlaybackDiag::openStreams(), 0);
    PlaybackDiag::loadFrom({{kEnvPlaybackDiag, u"1"_s}}, false);
    PlaybackDiag::trackStream(&e1, true);
    PlaybackDiag::trackStream(&e1, true);
    PlaybackDiag::trackStream(&e2, false);
    EXPECT_EQ(PlaybackDiag::openStreams(), 1);
    PlaybackDiag::trackStream(&e1, false);
    EXPECT_EQ(PlaybackDiag::openStreams(), 0);
}

TEST(PbRedact, RemovesAddressesPathsQueriesAndCredentials) {
    // An address goes as a whole, since logins can sit in its path as well as in its query.
    // Credential names match in any case and as whole words: PassWord=hunter2 loses its value,
    // while keyframe and monkey stay although both contain key.
    const std::pair<QString, QString> cases[] = {
        {u"open http://panel.example:8080/live/viewer/secret/7.ts then user=bob&x=1 token=abc"_s,
         u"open <url> then user=<redacted>&x=1 token=<redacted>"_s},
        {u"read /home/viewer/media/a.ts failed"_s, u"read <path> failed"_s},
        {u"GET list?page=2 done"_s, u"GET list<query> done"_s},
        {u"PassWord=hunter2 SIG=zz"_s, u"PassWord=<redacted> SIG=<redacted>"_s},
        {u"  many \t\n blanks  "_s, u"many blanks"_s},
        {u"keyframe=3 monkey=1"_s, u"keyframe=3 monkey=1"_s},
    };
    for (const auto& [in, expected] : cases) EXPECT_EQ(pbRedact(in), expected) << in.toStdString();

    const QString longText(300, u'a');
    const QString cut = pbRedact(longText);
    EXPECT_EQ(cut.size(), 161);
    EXPECT_EQ(cut, QString(160, u'a') + QChar(0x2026));
}

TEST(PbLabels, HostAndContainerOfAnAddress) {
    // The default ports of http and https are dropped, while rtmp keeps its 1935. The container is
    // the lower-cased ending of the path without the query; an ending as long as episode is not
    // taken for one and gives a dash.
    const std::tuple<QString, QString, QString> cases[] = {
        {u"http://panel.example:8080/live/a/b/1.ts"_s, u"panel.example:8080"_s, u"ts"_s},
        {u"https://cdn.example:443/x/index.M3U8?token=1"_s, u"cdn.example"_s, u"m3u8"_s},
        {u"http://cdn.example:80/stream"_s, u"cdn.example"_s, u"-"_s},
        {u"rtmp://cam.example:1935/app/feed"_s, u"cam.example:1935"_s, u"-"_s},
        {u"/home/me/clip.mkv"_s, u"local"_s, u"mkv"_s},
        {u"file:///home/me/clip.mp4"_s, u"file"_s, u"mp4"_s},
        {u"http:///nohost.ts"_s, u"?"_s, u"ts"_s},
        {u"http://h/movie.episode"_s, u"h"_s, u"-"_s},
        {u"  http://h/a.Mp4  "_s, u"h"_s, u"mp4"_s},
    };
    for (const auto& [address, host, container] : cases) {
        EXPECT_EQ(pbHost(address), host) << address.toStdString();
        EXPECT_EQ(pbContainer(address), container) << address.toStdString();
    }
}

TEST(PbCaller, NamesTheInnermostThreeFramesOutsideThePlumbing) {
    // Frames of the engine, Qt, the diagnostics and the standard library are passed over, as they
    // say nothing about who asked. With no other frame in the trace the answer is a question mark.
    const QString plumbing = u"#0      MediaKitEngine::seek (/src/tarvotv/src/player/MediaKitEngine.cpp:410:5)\n"
                             u"<asynchronous suspension>\n"
                             u"#1      QObject::event (/usr/lib/x86_64-linux-gnu/libQt6Core.so.6)\n"
                             u"#2      PlaybackDiag::note (/src/tarvotv/src/player/diag/PlaybackDiag.cpp:12)\n"
                             u"#3      std::function::operator() (/usr/include/c++/12/bits/std_function.h:591)\n"_s;
    EXPECT_EQ(pbCaller(plumbing), u"?"_s);
    // Five frames remain after the plumbing, and the first three are named, innermost first. Lines
    // that are not frames do not use up a place. Folders are cut from the file names, and the
    // blank in "handle key" is removed.
    const QString trace = plumbing +
                          u"#4      PlayerScreenState::seekBy (/src/features/player/PlayerScreenState.cpp:88:9)\n"
                          u"not a frame\n"
                          u"#5      PlayerKeys::handle key (/src/features/player/PlayerKeys.cpp:40)\n"
                          u"#6      SeekBar::onMoved (/src/features/player/SeekBar.cpp:7)\n"
                          u"#7      Later::one (/src/a/Later.cpp:1)\n"
                          u"#8      Later::two (/src/a/Later.cpp:2)\n"_s;
    EXPECT_EQ(pbCaller(trace), u"PlayerScreenState::seekBy(PlayerScreenState.cpp:88:9) < "
                               u"PlayerKeys::handlekey(PlayerKeys.cpp:40) < SeekBar::onMoved(SeekBar.cpp:7)"_s);
}

// The real standard output, pointed at a pipe the test fills and then closes: a full pipe holds
// the line instead of blocking, and a pipe without a reader ends the output without a SIGPIPE.
TEST_F(DiagTest, TheProcessOutputHoldsLinesWhileFullAndEndsQuietlyWithoutAReader) {
    PlaybackDiag::setConsole(nullptr);
    // Text still in the stdio buffer could otherwise end up in the pipe and mix with the line
    // under test.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    // The pipe is non-blocking just while it is filled, so that the last write fails instead of
    // waiting for ever. The old flags come back before out() runs, so the line must be held
    // without their help.
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    const QByteArray chunk(4096, 'f');
    while (::write(STDOUT_FILENO, chunk.constData(), size_t(chunk.size())) > 0) {
    }
    ::fcntl(STDOUT_FILENO, F_SETFL, flags);

    PlaybackDiag::out(u"PBDIAG waits"_s);
    // Results are kept in variables because a failing check prints to standard output, which is
    // the pipe for now. They are compared once the real one is back.
    const int heldWhileFull = PlaybackDiag::heldLines();
    QByteArray read;
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
    }
    clock->advance(PlaybackDiag::kDrainMs);
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) read.append(buffer, n);
    ::close(fds[0]);
    // With the reading end closed this write meets a broken pipe. A SIGPIPE with its default
    // action would end the whole test process.
    PlaybackDiag::out(u"PBDIAG nobody reads this"_s);
    const bool deadAfter = PlaybackDiag::stdoutDead();

    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_EQ(heldWhileFull, 1);
    EXPECT_EQ(read, QByteArray("PBDIAG waits\n"));
    EXPECT_TRUE(deadAfter);
    EXPECT_EQ(PlaybackDiag::heldLines(), 0);
}
