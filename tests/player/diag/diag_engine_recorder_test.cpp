// The player screen's libmpv engine with diagnostics switched on by the environment, playing a
// loopback stream for 25 s with real libmpv: the trace's lines reach standard output in order and
// the report waits in the crash log. A preview engine records nothing.
#include "player/MediaKitEngine.h"
#include "player/diag/PlaybackDiag.h"
#include "player/diag/PlaybackDiagReport.h"

#include "core/CrashLog.h"
#include "core/Preferences.h"
#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

using namespace tarvo;
using namespace tarvo::player;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Sends what the diagnostics print into printed and what they queue into a temporary crash folder,
// and serves a generated clip from a loopback server. The process-wide hooks set in SetUp refer to
// members of the fixture, so TearDown has to clear them while those members still exist.
class DiagEngineRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(crashDir.isValid());
        CrashLog::useFolder(crashDir.path());
        Preferences::setInstance(prefs.get());
        PlaybackDiag::reset();
        // The lambda holds this fixture, so it must not be called once the fixture is gone;
        // TearDown resets the diagnostics first.
        PlaybackDiag::setOut([this](const QString& line) { printed << line; });
        // The crash log is only filled here; nothing is sent anywhere.
        PlaybackDiag::setSender([]() -> QCoro::Task<> { co_return; });
        PlaybackDiag::loadFrom({{kEnvPlaybackDiag, u"1"_s}}, false);
        // Whatever the load itself printed is dropped, so the tests see just the lines that
        // playback causes.
        printed.clear();
        // Forty seconds of media outlast the 25.5 s of playing, so the clip does not run out
        // during the trace. A height of 180 gives the 320x180 picture that the info line is
        // checked for.
        QFile clip(media::mpegTs({.seconds = 40, .height = 180}));
        ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
        // The path carries two marker words in the place of a login, which the trace and the
        // queued report are then searched for.
        server.route("/live/viewer/secret/1.ts",
                     FakeResponse{.body = clip.readAll().toStdString(), .contentType = "video/mp2t"});
        url = server.url(u"/live/viewer/secret/1.ts"_s).toString();
    }
    void TearDown() override {
        PlaybackDiag::reset();
        Preferences::setInstance(nullptr);
        CrashLog::useFolder(QString());
    }
    // Picks lines by their third space-separated field: in "PBDIAG #1.2 s t=12" section 0 is the
    // tag, section 1 the label and section 2 the kind "s".
    QStringList ofKind(const QString& kind) const {
        QStringList out;
        for (const QString& l : printed)
            if (l.section(u' ', 2, 2) == kind) out << l;
        return out;
    }

    QTemporaryDir crashDir;
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    FakeHttpServer server;
    QString url;
    QStringList printed;
};

TEST_F(DiagEngineRecorder, APlaybackOfTwentyFiveSecondsPrintsItsTraceAndQueuesTheReport) {
    auto engine = std::make_unique<MediaKitEngine>(
        MediaKitFlags{.desktop = true, .fullPlayer = true, .isLive = true, .audioOutput = u"null"_s});
    ASSERT_TRUE(engine->initError().isEmpty()) << engine->initError().toStdString();
    await(engine->open(url, {}, false));
    QElapsedTimer played;
    played.start();
    // The 30 s limit leaves 4.5 s of slack over the playing time before the wait counts as failed.
    ASSERT_TRUE(waitUntil([&] { return played.elapsed() >= 25'500; }, 30'000));
    // The total and the report are checked after dispose, as the report's last line names dispose
    // as its cause.
    await(engine->dispose());
    engine.reset();

    const QString all = printed.join(u'\n');
    ASSERT_FALSE(printed.isEmpty());
    const QStringList headers = ofKind(u"h"_s);
    ASSERT_EQ(headers.size(), 1) << all.toStdString();
    EXPECT_TRUE(headers.first().contains(u" kind=live host=127.0.0.1:"_s + QString::number(server.port()) +
                                         u" container=ts start=0s"_s))
        << headers.first().toStdString();
    EXPECT_TRUE(headers.first().contains(u" mode=env report=end"_s));
    EXPECT_FALSE(all.contains(u"secret"_s)) << "the login in the address reached the trace";
    EXPECT_FALSE(all.contains(u"viewer"_s));

    // The newline in the pattern makes the text end its line. join() puts newlines between lines
    // and none at the end, so this also means another line follows.
    EXPECT_TRUE(all.contains(u" first-frame\n"_s)) << all.toStdString();
    EXPECT_TRUE(all.contains(u" playing on (open done)\n"_s)) << all.toStdString();
    ASSERT_EQ(ofKind(u"o"_s).size(), 1) << all.toStdString();
    // The worker reads libmpv; the main thread only when it could not start.
    EXPECT_TRUE(ofKind(u"o"_s).first().contains(u" o rdsrc=helper rd="_s)) << ofKind(u"o"_s).first().toStdString();
    EXPECT_TRUE(ofKind(u"o"_s).first().contains(u" cache=yes "_s)) << ofKind(u"o"_s).first().toStdString();
    ASSERT_GE(ofKind(u"i"_s).size(), 1) << all.toStdString();
    EXPECT_TRUE(ofKind(u"i"_s).first().contains(u"codec=h264 320x180 cfps=25"_s))
        << ofKind(u"i"_s).first().toStdString();
    // One line a second, each with its verdict, and the position tracker ran. How many seconds
    // were clean, and how much was played, depend on how busy this machine is: not asserted.
    const QStringList seconds = ofKind(u"s"_s);
    ASSERT_GE(seconds.size(), 2) << all.toStdString();
    // The part after "=> " must be one word without spaces that reaches the end of the line, as in
    // "=> STOP+STARVE".
    const QRegularExpression secondLine(uR"( s t=\d+ @.* pev=\d+ .* => \S+$)"_s);
    for (const QString& s : seconds) EXPECT_TRUE(secondLine.match(s).hasMatch()) << s.toStdString();
    // pev counts the position reports of a second. One second with a count other than 0 proves
    // that reports reached the trace.
    EXPECT_TRUE(std::any_of(seconds.begin(), seconds.end(), [](const QString& s) { return !s.contains(u" pev=0 "_s); }))
        << all.toStdString();

    const QStringList totals = ofKind(u"total"_s);
    ASSERT_EQ(totals.size(), 1) << all.toStdString();
    EXPECT_TRUE(QRegularExpression(uR"( total played=\d+s )"_s).match(totals.first()).hasMatch())
        << totals.first().toStdString();
    // Lines are located by their text, so these compare the order of printing: header before
    // options, last second before total.
    EXPECT_LT(printed.indexOf(headers.first()), printed.indexOf(ofKind(u"o"_s).first()));
    EXPECT_LT(printed.indexOf(seconds.last()), printed.indexOf(totals.first()));

    // "PBDIAG #n.m report <id> queued k/k parts (dispose)".
    ASSERT_TRUE(printed.last().contains(u" report "_s) && printed.last().contains(u" queued "_s) &&
                printed.last().endsWith(u" parts (dispose)"_s))
        << printed.last().toStdString();
    // The folder set in SetUp makes this path point into the temporary directory.
    QFile queue(CrashLog::path());
    ASSERT_TRUE(queue.open(QIODevice::ReadOnly)) << CrashLog::path().toStdString();
    const QByteArray queued = queue.readAll();
    EXPECT_TRUE(queued.contains(kPlaybackDiagKind.toUtf8())) << queued.left(500).constData();
    EXPECT_TRUE(queued.contains("PBDIAG-REPORT ")) << queued.left(500).constData();
    EXPECT_FALSE(queued.contains("secret"));
}

TEST_F(DiagEngineRecorder, APreviewEngineRecordsNothing) {
    // The same diagnostics are on as in the other test, but fullPlayer is left out of the flags,
    // and that keeps the engine out of the trace.
    auto engine = std::make_unique<MediaKitEngine>(MediaKitFlags{.desktop = true, .audioOutput = u"null"_s});
    await(engine->open(url, {}, false));
    QElapsedTimer played;
    played.start();
    // One and a half seconds is longer than the one-second rhythm of the trace, so a recording
    // engine would have had time to print. Checking after dispose covers a total and a report as
    // well.
    ASSERT_TRUE(waitUntil([&] { return played.elapsed() >= 1500; }, 5000));
    await(engine->dispose());
    EXPECT_TRUE(printed.isEmpty()) << printed.join(u'\n').toStdString();
}

} // namespace
