/*
 * Checks the generated media from outside: playlists and subtitles are read back as text, and
 * transport streams are listed by an ffprobe process started for each check. ffprobe has to be on
 * the search path, since without it the stream list comes back empty and the comparisons fail.
 * Asking twice for the same live playlist also checks that the fixture reuses its files.
 */
#include "support/MediaFixtures.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

using namespace tarvo::test;

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Stream summary from ffprobe: "codec_type" per stream, one per line.
QStringList probeStreams(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=index,codec_type"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    p.waitForFinished(30'000);
    // MPEG-TS lists each stream again under its program: keep the first line per index.
    QMap<int, QString> byIndex;
    for (const QString& line :
         QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto parts = line.split(QLatin1Char(','));
        if (parts.size() == 2 && !byIndex.contains(parts[0].toInt())) byIndex.insert(parts[0].toInt(), parts[1]);
    }
    // A QMap iterates in ascending key order, so the kinds come out by stream index however
    // ffprobe ordered its lines. Output "1,audio", "0,video", "1,audio" gives video, audio.
    return byIndex.values();
}
} // namespace

TEST(MediaFixtures, HlsMasterListsEveryVariantBestLast) {
    const auto set = media::hls({.seconds = 3, .variantHeights = {180, 360}, .vod = true});
    const QByteArray master = readAll(set.master);
    EXPECT_TRUE(master.startsWith("#EXTM3U"));
    EXPECT_EQ(master.count("#EXT-X-STREAM-INF"), 2);
    EXPECT_LT(master.indexOf("RESOLUTION=320x180"), master.indexOf("RESOLUTION=640x360"));
    ASSERT_EQ(set.variants.size(), 2);
    for (const auto& v : set.variants) {
        const QByteArray list = readAll(v);
        EXPECT_TRUE(list.contains("#EXT-X-ENDLIST"));
        // Three seconds must give at least three entries, so segments average one second or less.
        EXPECT_GE(list.count("#EXTINF"), 3);
        EXPECT_TRUE(QFileInfo::exists(QFileInfo(v).dir().filePath(QStringLiteral("seg000.ts"))));
    }
}

TEST(MediaFixtures, LiveStyleHlsHasNoEndTagAndIsCached) {
    const auto first = media::hls({.seconds = 3, .variantHeights = {180}, .vod = false});
    EXPECT_FALSE(readAll(first.variants[0]).contains("#EXT-X-ENDLIST"));
    const auto modified = QFileInfo(first.master).lastModified();
    const auto again = media::hls({.seconds = 3, .variantHeights = {180}, .vod = false});
    EXPECT_EQ(again.master, first.master);
    // An equal path alone would also hold after a rewrite; the unchanged time shows that the
    // second call left the file alone.
    EXPECT_EQ(QFileInfo(again.master).lastModified(), modified);
}

TEST(MediaFixtures, TransportStreamsHaveTheAskedTracks) {
    EXPECT_EQ(probeStreams(media::mpegTs({.seconds = 2})), (QStringList{"video", "audio"}));
    EXPECT_EQ(probeStreams(media::mpegTs({.seconds = 2, .audioTracks = 2})), (QStringList{"video", "audio", "audio"}));
    EXPECT_EQ(probeStreams(media::mpegTs({.seconds = 2, .video = false})), (QStringList{"audio"}));
}

TEST(MediaFixtures, SubRipCues) {
    const QByteArray text = readAll(media::srt(3));
    // Cues are numbered from one but times start at zero, so the third begins at second 2 and
    // lasts 900 ms.
    EXPECT_TRUE(text.contains("00:00:02,000 --> 00:00:02,900\nLine 3"));
}
