#pragma once

#include <QString>
#include <QStringList>

namespace tarvo::test::media {

// Small media made with ffmpeg at test time and cached in the build folder, so a rerun costs
// nothing. Every function returns absolute paths; a failure to make a file throws.

struct HlsOptions {
    int seconds{6};
    int segmentSeconds{1};
    // One variant per height, best last, e.g. {180, 360}.
    QList<int> variantHeights{180, 360};
    // Without #EXT-X-ENDLIST the playlists look live to a player.
    bool vod{true};
    // A testsrc picture; false makes audio-only media (a "VOD with no picture").
    bool video{true};
};

struct HlsSet {
    QString dir;          // folder holding master.m3u8 and v0/, v1/, ...
    QString master;       // dir + "/master.m3u8"
    QStringList variants; // dir + "/vN/index.m3u8"
};

HlsSet hls(const HlsOptions& options = {});

struct TsOptions {
    int seconds{6};
    int height{180};
    bool video{true};
    int audioTracks{1}; // 2 gives a file with two audio tracks ("eng" and "deu")
};

// A progressive MPEG-TS file.
QString mpegTs(const TsOptions& options = {});

// An MP3 file of a `seconds` long tone (mono, 32 kbps): the stand-in for a station's stream, a
// podcast episode or an audiobook chapter.
QString mp3(int seconds = 6, int frequency = 440);

// A SubRip file with a cue every second for `seconds` seconds, text "Line N".
QString srt(int seconds = 6);

// Folder of the cache (created on first use).
QString cacheDir();

} // namespace tarvo::test::media
