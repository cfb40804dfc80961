/*
 * Makes small HLS, MPEG-TS, MP3 and SubRip files on demand and returns their paths. Each maker
 * derives a folder name from its parameters and passes cached() a lambda that fills the folder,
 * which runs only while the folder has no .done marker. The media lambdas build an ffmpeg argument
 * list, inputs before codecs and output, and hand it to run(). The state is on disk and shared
 * between test processes, so changing what a lambda writes without changing the folder name leaves
 * existing folders in use.
 */
#include "support/MediaFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTextStream>

#include <stdexcept>

namespace tarvo::test::media {

namespace {

// Blocks until ffmpeg ends, for at most 120 seconds. The channels are merged so that the exception
// carries what ffmpeg wrote to stderr. A program that cannot be started also ends up in the throw,
// because waitForFinished then returns false.
void run(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                  QStringLiteral("error"), QStringLiteral("-y")} +
                                          args);
    if (!p.waitForFinished(120'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        throw std::runtime_error("ffmpeg failed: " + p.readAll().toStdString());
    }
}

// Shortens an option string to 12 hex digits, which keeps separators such as '|' and ',' out of
// folder names.
QString keyFor(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

// Makes `dir` once: several test processes may ask for the same fixture at the same time.
template <typename Make>
QString cached(const QString& name, Make make) {
    const QString dir = cacheDir() + QLatin1Char('/') + name;
    const QString done = dir + QStringLiteral("/.done");
    // The usual case on a rerun takes no lock. This is sound because the marker is written only
    // after make has returned.
    if (QFile::exists(done)) return dir;
    // The lock file sits beside the folder, not in it, since the folder is removed while the lock
    // is held.
    QLockFile lock(dir + QStringLiteral(".lock"));
    // Turns off expiry by age, so a slow ffmpeg run does not lose its lock to a waiting process.
    lock.setStaleLockTime(0);
    lock.lock();
    // Looks again under the lock: another process may have finished the fixture while this one
    // waited. If make throws, no marker is written and the lock is released on the way out, so the
    // next call clears the remains and starts afresh.
    if (!QFile::exists(done)) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        make(dir);
        QFile f(done);
        f.open(QIODevice::WriteOnly);
    }
    return dir;
}

QStringList videoInput(int seconds, int height) {
    // Clears the lowest bit to make the width even, as yuv420p video needs: a height of 200 gives
    // 355, then 354, while 180 gives 320 unchanged.
    const int width = (height * 16 / 9) & ~1;
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3").arg(width).arg(height).arg(seconds)};
}

QStringList audioInput(int seconds, int freq) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(freq).arg(seconds)};
}

// At the 25 frames a second of videoInput, these settings put a keyframe at each full second and
// nowhere else. HLS segments can only be cut at keyframes, so the frame rate and the two values of
// 25 must change together.
QStringList videoCodec() {
    return {QStringLiteral("-c:v"),        QStringLiteral("libx264"),  QStringLiteral("-preset"),
            QStringLiteral("ultrafast"),   QStringLiteral("-g"),       QStringLiteral("25"),
            QStringLiteral("-keyint_min"), QStringLiteral("25"),       QStringLiteral("-sc_threshold"),
            QStringLiteral("0"),           QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
}

QStringList audioCodec() {
    return {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k")};
}

} // namespace

QString cacheDir() {
    const QString dir = QStringLiteral(TARVO_TEST_CACHE_DIR) + QStringLiteral("/media");
    QDir().mkpath(dir);
    return dir;
}

HlsSet hls(const HlsOptions& o) {
    QStringList heights;
    for (int h : o.variantHeights) heights << QString::number(h);
    // Every option goes into the key, so different options never share a folder by name alone. The
    // order of the heights counts too.
    const QString name = QStringLiteral("hls-") + keyFor(QStringLiteral("%1|%2|%3|%4|%5")
                                                             .arg(o.seconds)
                                                             .arg(o.segmentSeconds)
                                                             .arg(heights.join(QLatin1Char(',')))
                                                             .arg(o.vod)
                                                             .arg(o.video));
    const QString dir = cached(name, [&](const QString& d) {
        QString master = QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n");
        for (int i = 0; i < o.variantHeights.size(); ++i) {
            const int h = o.variantHeights[i];
            const QString vdir = d + QStringLiteral("/v%1").arg(i);
            QDir().mkpath(vdir);
            QStringList args;
            if (o.video) args << videoInput(o.seconds, h);
            // Each variant gets its own pitch (440, 550, 660 Hz and so on), so the sound tells
            // which one is playing.
            args << audioInput(o.seconds, 440 + 110 * i);
            if (o.video) args << videoCodec();
            args << audioCodec();
            // A list size of 0 keeps every segment in the playlist; by default ffmpeg lists only
            // the last few.
            args << QStringLiteral("-f") << QStringLiteral("hls") << QStringLiteral("-hls_time")
                 << QString::number(o.segmentSeconds) << QStringLiteral("-hls_list_size") << QStringLiteral("0")
                 << QStringLiteral("-hls_segment_filename") << vdir + QStringLiteral("/seg%03d.ts");
            if (o.vod) args << QStringLiteral("-hls_playlist_type") << QStringLiteral("vod");
            args << vdir + QStringLiteral("/index.m3u8");
            run(args);
            if (!o.vod) {
                // ffmpeg always ends a finished list; drop the end tag so it reads as live.
                QFile f(vdir + QStringLiteral("/index.m3u8"));
                f.open(QIODevice::ReadOnly);
                QByteArray text = f.readAll();
                f.close();
                text.replace("#EXT-X-ENDLIST\n", "");
                f.open(QIODevice::WriteOnly | QIODevice::Truncate);
                f.write(text);
            }
            const int width = (h * 16 / 9) & ~1;
            // Nominal figures computed from the height, not measured: 180 gives 560,000 and 360
            // gives 920,000. Audio-only variants all state 64,000.
            const int bandwidth = o.video ? 200'000 + h * 2'000 : 64'000;
            master += QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=%1").arg(bandwidth);
            if (o.video) master += QStringLiteral(",RESOLUTION=%1x%2").arg(width).arg(h);
            // The path is relative to the master playlist, so the folder works under any URL
            // prefix as well as from disk.
            master += QStringLiteral("\nv%1/index.m3u8\n").arg(i);
        }
        QFile m(d + QStringLiteral("/master.m3u8"));
        m.open(QIODevice::WriteOnly);
        m.write(master.toUtf8());
    });
    HlsSet set;
    set.dir = dir;
    set.master = dir + QStringLiteral("/master.m3u8");
    // Built outside the lambda because a cached folder skips it, and the paths are needed either
    // way.
    for (int i = 0; i < o.variantHeights.size(); ++i) set.variants << dir + QStringLiteral("/v%1/index.m3u8").arg(i);
    return set;
}

QString mpegTs(const TsOptions& o) {
    const QString name =
        QStringLiteral("ts-") +
        keyFor(QStringLiteral("%1|%2|%3|%4").arg(o.seconds).arg(o.height).arg(o.video).arg(o.audioTracks));
    const QString dir = cached(name, [&](const QString& d) {
        QStringList args;
        // Becomes the index of the first audio input: 1 with a picture, 0 without. Two tracks with
        // a picture are therefore mapped as 0:v, 1:a and 2:a.
        int input = 0;
        if (o.video) {
            args << videoInput(o.seconds, o.height);
            ++input;
        }
        for (int a = 0; a < o.audioTracks; ++a) args << audioInput(o.seconds, 440 + 220 * a);
        // The explicit maps are needed for several tracks, since ffmpeg on its own picks just one
        // audio stream.
        if (o.video) args << QStringLiteral("-map") << QStringLiteral("0:v");
        static const char* langs[] = {"eng", "deu", "fra", "spa"};
        for (int a = 0; a < o.audioTracks; ++a) {
            args << QStringLiteral("-map") << QStringLiteral("%1:a").arg(input + a);
            // The language codes repeat after four tracks, so a fifth is "eng" again.
            args << QStringLiteral("-metadata:s:a:%1").arg(a)
                 << QStringLiteral("language=%1").arg(QLatin1String(langs[a % 4]));
        }
        if (o.video) args << videoCodec();
        args << audioCodec() << QStringLiteral("-f") << QStringLiteral("mpegts") << d + QStringLiteral("/clip.ts");
        run(args);
    });
    return dir + QStringLiteral("/clip.ts");
}

QString mp3(int seconds, int frequency) {
    const QString dir = cached(QStringLiteral("mp3-%1-%2").arg(seconds).arg(frequency), [&](const QString& d) {
        QStringList args = audioInput(seconds, frequency);
        args << QStringLiteral("-ac") << QStringLiteral("1") << QStringLiteral("-ar") << QStringLiteral("22050")
             << QStringLiteral("-c:a") << QStringLiteral("libmp3lame") << QStringLiteral("-b:a")
             << QStringLiteral("32k") << d + QStringLiteral("/tone.mp3");
        run(args);
    });
    return dir + QStringLiteral("/tone.mp3");
}

QString srt(int seconds) {
    const QString dir = cached(QStringLiteral("srt-%1").arg(seconds), [&](const QString& d) {
        QFile f(d + QStringLiteral("/subs.srt"));
        f.open(QIODevice::WriteOnly);
        // Declared after the file, so it is destroyed first and flushes its text while the file is
        // still open.
        QTextStream out(&f);
        for (int i = 0; i < seconds; ++i) {
            out << (i + 1) << "\n"
                << QStringLiteral("00:00:%1,000 --> 00:00:%1,900\n").arg(i, 2, 10, QLatin1Char('0')) << "Line "
                << (i + 1) << "\n\n";
        }
    });
    return dir + QStringLiteral("/subs.srt");
}

} // namespace tarvo::test::media
