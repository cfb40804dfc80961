// The program started for a diagnostic autoplay of a loopback stream: it opens its home, plays
// the address in the normal player for the configured time with diagnostics on (standard output
// only), writes libmpv's log without the login in the address, and quits with status 0.
#include "support/Async.h"
#include "support/FakeHttpServer.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>

using namespace tarvo::test;
using namespace Qt::StringLiterals;

// Runs the built program as a child process against a loopback HTTP server and judges it from
// outside: by its standard output, its exit status, the requests the server counted and the log
// file it leaves. All settings travel in the child's environment, so the test's own stays as it
// was. A signal handler gathers the output in one buffer while the test waits, and the output
// checks read that buffer. The order matters: the opening line must be seen before the timer
// starts, and the process must have ended before the log is read.
TEST(DiagnosticAutoplay, PlaysALoopbackStreamForFiveSecondsAndQuitsWithStatusZero) {
    QFile clip(media::mpegTs({.seconds = 20, .height = 180}));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const std::string body = clip.readAll().toStdString();
    std::atomic<int> requests{0};
    FakeHttpServer stream;
    stream.route("/live/viewer/secret/1.ts", [&](const RecordedRequest&) {
        ++requests;
        return FakeResponse{.body = body, .contentType = "video/mp2t"};
    });

    QTemporaryDir home;
    // The first-run notice as already acknowledged; demo mode makes the home the main scaffold.
    const QString folder = home.path() + u"/data/TarvoTV/TarvoTV"_s;
    // QFile does not create folders, so without this the open below would fail. The path has to
    // lie under the XDG_DATA_HOME given to the child further down.
    QDir().mkpath(folder);
    QFile prefs(folder + u"/preferences.json"_s);
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write(R"({"seen_disclaimer_v1":true})");
    // Closing flushes the buffered text, so the child finds the whole file when it starts.
    prefs.close();

    const QString url = stream.url(u"/live/viewer/secret/1.ts"_s).toString();
    const QString mpvLog = home.filePath(u"mpv.log"_s);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_DATA_HOME"_s, home.path() + u"/data"_s);
    env.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/config"_s);
    // The child inherits a copy of the caller's environment; a value set there could switch
    // diagnostics on by another way than autoplay.
    env.remove(u"TARVOTV_PLAYBACK_DIAG"_s);
    env.insert(u"TARVOTV_DIAG_PLAY_URL"_s, url);
    env.insert(u"TARVOTV_DIAG_PLAY_SECONDS"_s, u"5"_s);
    env.insert(u"TARVOTV_DIAG_PLAY_DELAY"_s, u"0"_s);
    env.insert(u"TARVOTV_DIAG_MPV_LOG"_s, mpvLog);

    QProcess app;
    QByteArray out;
    app.setProcessEnvironment(env);
    // Output arrives in pieces that may split a line, so the checks search the joined buffer and
    // not a single read.
    QObject::connect(&app, &QProcess::readyReadStandardOutput, [&] { out += app.readAllStandardOutput(); });
    app.start(QStringLiteral(TARVO_BIN_DIR "/tarvotv"), {u"--demo"_s});
    ASSERT_TRUE(app.waitForStarted(10'000));

    const QByteArray opening = "PBDIAG autoplay: opening host=127.0.0.1:" + QByteArray::number(stream.port()) +
                               " container=ts for 5s\n";
    // A child that dies early ends this wait too, so the next assertion fails at once with its
    // output instead of after 30 s.
    ASSERT_TRUE(waitUntil([&] { return out.contains(opening) || app.state() == QProcess::NotRunning; }, 30'000))
        << out.constData();
    ASSERT_TRUE(out.contains(opening)) << out.constData();
    QElapsedTimer playing;
    playing.start();
    EXPECT_TRUE(waitUntil([&] { return requests > 0; }, 5000)) << "the player never asked for the stream";
    const bool exited = waitUntil([&] { return app.state() == QProcess::NotRunning; }, 30'000);
    const qint64 playedMs = playing.elapsed();
    // A hung child is killed and reaped first, so the failure below can still print what it wrote.
    if (!exited) {
        app.kill();
        app.waitForFinished(5000);
    }
    out += app.readAllStandardOutput();
    ASSERT_TRUE(exited) << out.constData();

    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << out.constData();
    // The timer starts when the opening line is noticed, slightly after it was printed, so a 5 s
    // run may measure a little less than 5000 ms.
    EXPECT_GE(playedMs, 4500);
    EXPECT_TRUE(out.contains("PBDIAG on (autoplay; stdout only; mpv log v)\n")) << out.constData();
    EXPECT_TRUE(out.contains("PBDIAG autoplay: 5s up \xE2\x80\x94 quitting\n")) << out.constData();
    // A missing text gives index -1, so this also fails when the quitting line was never printed.
    EXPECT_LT(out.indexOf(opening), out.indexOf("5s up")) << out.constData();
    EXPECT_TRUE(out.contains("APP step=exit status=0")) << out.constData();
    // The player screen's engine recorded the playback: its header, seconds and total, and no
    // report (autoplay never uploads).
    const QByteArray host = "host=127.0.0.1:" + QByteArray::number(stream.port());
    EXPECT_TRUE(out.contains(" h app=") && out.contains(" " + host + " container=ts start=0s")) << out.constData();
    EXPECT_TRUE(out.contains(" mode=autoplay report=no")) << out.constData();
    EXPECT_TRUE(out.contains(" s t=")) << out.constData();
    EXPECT_TRUE(out.contains(" total played=")) << out.constData();
    EXPECT_FALSE(out.contains(" report not sent")) << out.constData();
    EXPECT_FALSE(out.contains("secret")) << "the login in the address reached standard output";

    QFile log(mpvLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "no libmpv log was written";
    const QByteArray text = log.readAll();
    // Finding the host shows that the log did record the address; on an empty log the two absence
    // checks below would pass and prove nothing.
    EXPECT_TRUE(text.contains("127.0.0.1:" + QByteArray::number(stream.port()))) << text.left(2000).constData();
    EXPECT_FALSE(text.contains("secret")) << "the login in the address reached the log";
    EXPECT_FALSE(text.contains("viewer"));
}
