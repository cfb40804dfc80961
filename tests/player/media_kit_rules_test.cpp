/*
 * Pins down the player's rules for what reaches libmpv and how its replies are read: headers,
 * addresses, log lines, stalls, recording and option values. Nearly all the functions under test
 * are called as pure ones, with inputs in and a result out, so these cases need neither a player
 * nor a network. The exception is the local media rule, which depends on a folder set beforehand
 * and shared by later calls, so its test restores the empty state at the end. The tuning tests
 * flatten option lists into a map and compare exact strings, so changing a default or the order
 * inside a joined option breaks them.
 */
#include "player/MediaKitEngine.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tarvo::player;

namespace {

// Header names match without regard to case, so both spellings count as the agent and neither
// stays in the rest. The chosen agent is trimmed, "  Second  " to "Second", while other values
// pass through untouched, as " r " shows.
TEST(SplitStreamAgent, TakesTheLastNonBlankAgentAndKeepsTheRest) {
    const auto [agent, rest] = splitStreamAgent({{QStringLiteral("User-Agent"), QStringLiteral("First")},
                                                 {QStringLiteral("user-agent"), QStringLiteral("  Second  ")},
                                                 {QStringLiteral("Referer"), QStringLiteral(" r ")}});
    EXPECT_EQ(agent, QStringLiteral("Second"));
    EXPECT_EQ(rest, (PlayerEngine::Headers{{QStringLiteral("Referer"), QStringLiteral(" r ")}}));

    // A blank agent gives no value at all rather than an empty string, yet its header is still
    // taken out: of the two headers passed in, one is kept.
    const auto [blank, kept] = splitStreamAgent(
        {{QStringLiteral("USER-AGENT"), QStringLiteral("   ")}, {QStringLiteral("X-A"), QStringLiteral("1")}});
    EXPECT_FALSE(blank.has_value());
    EXPECT_EQ(kept.size(), 1);
}

// A line break ends a header line in HTTP, so "x\r\nInjected: 1" would arrive as two headers. Such
// an entry is dropped whole instead of being cleaned, even when the break is only the last
// character, and is reported through the list. A comma is no reason to refuse.
TEST(UnsafeHeaders, LineBreaksInNamesOrValuesAreRefused) {
    QStringList refused;
    const auto out = refuseUnsafeHeaders({{QStringLiteral("A"), QStringLiteral("ok, with comma")},
                                          {QStringLiteral("B"), QStringLiteral("x\r\nInjected: 1")},
                                          {QStringLiteral("C\n"), QStringLiteral("y")},
                                          {QStringLiteral("D"), QStringLiteral("z\n")}},
                                         &refused);
    EXPECT_EQ(out.keys(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(refused.size(), 3);
}

TEST(StreamSchemes, OnlyWebAndProviderStreamSchemesReachLibmpv) {
    const std::pair<const char*, bool> cases[] = {
        {"http://h/x.ts", true},        {"HTTPS://h/x.m3u8", true},
        {"rtmp://h/app/key", true},     {"rtsp://h/cam", true},
        {"udp://239.0.0.1:1234", true}, {"rtp://239.0.0.1:5004", true},
        {"file:///etc/passwd", false},  {"ytdl://x", false},
        {"av://lavfi:testsrc", false},  {"memory://abc", false},
        {"/local/path.ts", false},      {"", false},
    };
    for (const auto& [address, allowed] : cases)
        EXPECT_EQ(isAllowedStreamAddress(QString::fromLatin1(address)), allowed) << address;
    // Subtitles follow a narrower rule than streams: rtmp passes for a stream above but is refused
    // here.
    EXPECT_FALSE(isAllowedSubtitleAddress(QStringLiteral("rtmp://h/x.srt")));
    EXPECT_TRUE(isAllowedSubtitleAddress(QStringLiteral("https://h/x.srt")));
}

// Files open from the disk only directly inside the recordings folder: not beside it, not through
// a link, not a folder, and never while no folder is set.
TEST(StreamSchemes, OnlyTheRecordingsFolderOpensFromTheDisk) {
    QTemporaryDir root;
    // The setup uses ASSERT because most cases below expect a refusal, and a file that was never
    // created would be refused too, letting them pass for the wrong reason.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("rec/sub")));
    const QString folder = root.path() + QStringLiteral("/rec");
    const auto touch = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    ASSERT_TRUE(touch(folder + QStringLiteral("/News_2026-01-01_1000.ts")));
    ASSERT_TRUE(touch(root.path() + QStringLiteral("/secret.ts")));
    ASSERT_TRUE(touch(folder + QStringLiteral("/sub/deeper.ts")));
    // The link's own path lies directly in the folder and only its target is outside, so comparing
    // the parent folder by name would not be enough to refuse it.
    ASSERT_TRUE(QFile::link(root.path() + QStringLiteral("/secret.ts"), folder + QStringLiteral("/link.ts")));
    // Has to run before the folder is set. The file exists and is accepted further down, so the
    // unset folder is the only cause of this refusal.
    EXPECT_FALSE(isAllowedLocalMedia(folder + QStringLiteral("/News_2026-01-01_1000.ts"))) << "no folder set yet";
    setLocalMediaFolder(folder);
    // The same recording is accepted as a plain path and as a file URL. The "/../secret.ts" entry
    // starts with the folder's text but leads out of it, so a prefix comparison would wrongly
    // accept it.
    const std::pair<QString, bool> cases[] = {
        {folder + QStringLiteral("/News_2026-01-01_1000.ts"), true},
        {QUrl::fromLocalFile(folder + QStringLiteral("/News_2026-01-01_1000.ts")).toString(), true},
        {folder + QStringLiteral("/../secret.ts"), false},
        {root.path() + QStringLiteral("/secret.ts"), false},
        {folder + QStringLiteral("/sub/deeper.ts"), false},
        {folder + QStringLiteral("/link.ts"), false},
        {folder + QStringLiteral("/sub"), false},
        {folder + QStringLiteral("/missing.ts"), false},
        {QStringLiteral("rec/News_2026-01-01_1000.ts"), false},
        {QStringLiteral("http://h/x.ts"), false},
    };
    for (const auto& [address, allowed] : cases)
        EXPECT_EQ(isAllowedLocalMedia(address), allowed) << address.toStdString();
    // The folder outlives this test, so it is cleared for whatever runs next in the process. The
    // ASSERTs that could return early all come before it is set.
    setLocalMediaFolder(QString());
}

TEST(BenignErrors, HarmlessPhrasesInAnyCase) {
    EXPECT_TRUE(isBenignMpvError(QStringLiteral("ffmpeg: Could not set AVOption reconnect_on_network_error")));
    EXPECT_TRUE(isBenignMpvError(QStringLiteral("cplayer: Cannot seek in this stream.")));
    EXPECT_TRUE(isBenignMpvError(QStringLiteral("You can force it with '--force-seekable=yes'.")));
    EXPECT_TRUE(isBenignMpvError(QStringLiteral("vo/gpu: Failed to create EGL surface")));
    // Decoders that hardware decoding finds missing (libmpv goes on in software).
    EXPECT_TRUE(isBenignMpvError(QStringLiteral("ffmpeg: AVHWDeviceContext: Cannot load libcuda.so.1")));
    EXPECT_TRUE(isBenignMpvError(QStringLiteral("ffmpeg: AVHWDeviceContext: Could not dynamically load CUDA")));
    EXPECT_TRUE(isBenignMpvError(QStringLiteral(
        "vaapi: libva: vaGetDriverNameByIndex() failed with unknown libva error, driver_name = (null)")));
    // A failed open must stay visible as an error, and an empty message does not count as
    // harmless.
    EXPECT_FALSE(isBenignMpvError(QStringLiteral("stream: Failed to open http://h/x.ts.")));
    EXPECT_FALSE(isBenignMpvError(QString()));
}

// Both limits are inclusive and both must hold: 3 advances with 12,000 ms is a stall, while 2
// advances with 60,000 ms or 3 with 11,999 ms is not. Without a measured still time there is no
// stall, however many advances came before.
TEST(LiveStall, NeedsThreeAdvancesAndTwelveStillSeconds) {
    EXPECT_TRUE(liveStreamStalled(3, 12'000));
    EXPECT_FALSE(liveStreamStalled(2, 60'000));
    EXPECT_FALSE(liveStreamStalled(3, 11'999));
    EXPECT_FALSE(liveStreamStalled(10, std::nullopt));
}

// The decision rests on the path, compared without case, and not on the query: "1.M3U8?token=x" is
// refused while "1.ts?x=.m3u8" is accepted.
TEST(CanRecord, LiveAddressesOtherThanHlsPlaylists) {
    EXPECT_FALSE(canRecordAddress(QStringLiteral("http://h/live/a/b/1.M3U8?token=x")));
    EXPECT_TRUE(canRecordAddress(QStringLiteral("http://h/live/a/b/1.ts")));
    EXPECT_TRUE(canRecordAddress(QStringLiteral("http://h/live/a/b/1.ts?x=.m3u8")));
    EXPECT_TRUE(canRecordAddress(QString()));
}

// Looks options up by name, at the price of their order; a repeated name keeps its last value. A
// missing name reads as an empty value, which is why absence is checked with contains().
QMap<QByteArray, QByteArray> asMap(const QList<std::pair<QByteArray, QByteArray>>& list) {
    QMap<QByteArray, QByteArray> m;
    for (const auto& [k, v] : list) m.insert(k, v);
    return m;
}

// The second argument of mkTuningOptions marks a small device, which overrides the request for a
// deep buffer.
TEST(Tuning, DeepBufferForNetworkFilmsShallowForLive) {
    const auto film = asMap(mkTuningOptions(
        {.hwdec = QStringLiteral("auto-safe"), .deepBuffer = true, .desktop = true, .networkVod = true}, false));
    EXPECT_EQ(film.value("hwdec"), "auto-safe");
    EXPECT_EQ(film.value("demuxer-lavf-analyzeduration"), "10");
    EXPECT_EQ(film.value("demuxer-lavf-probesize"), "32000000");
    EXPECT_EQ(film.value("cache-secs"), "60");
    EXPECT_EQ(film.value("demuxer-max-bytes"), "128MiB");
    EXPECT_EQ(film.value("cache-pause"), "yes");
    EXPECT_EQ(film.value("cache-pause-wait"), "4");
    EXPECT_EQ(film.value("force-seekable"), "yes");
    EXPECT_EQ(film.value("stream-lavf-o"), "seekable=1");
    EXPECT_EQ(film.value("user-agent"), "VLC/3.0.20 LibVLC/3.0.20");

    const auto live = asMap(mkTuningOptions({.desktop = true, .isLive = true}, false));
    EXPECT_EQ(live.value("demuxer-lavf-analyzeduration"), "1");
    EXPECT_EQ(live.value("demuxer-lavf-probesize"), "1000000");
    EXPECT_EQ(live.value("cache-secs"), "8");
    EXPECT_EQ(live.value("demuxer-max-bytes"), "96MiB");
    EXPECT_EQ(live.value("demuxer-max-back-bytes"), "32MiB");
    // Live playback does not pause to refill its cache, so the waiting time that films get is left
    // out altogether.
    EXPECT_EQ(live.value("cache-pause"), "no");
    EXPECT_FALSE(live.contains("cache-pause-wait"));
    EXPECT_FALSE(live.contains("force-seekable"));
    // Live streams skip the length estimate (two range requests on MPEG-TS), the HLS reader's
    // second connection at start (one more round trip) and the probe's timing of 20 video frames
    // (0.8 s of a live channel); films keep all three.
    // Both hold what libavformat may open by itself to the network protocols.
    const QByteArray whitelist = QByteArrayLiteral("protocol_whitelist=[") + kLavfProtocols + ']';
    // Compared as one string, so the order of the parts counts. The square brackets are mpv's
    // quoting: commas inside them belong to the protocol list and do not start a new option.
    EXPECT_EQ(live.value("demuxer-lavf-o"),
              "skip_estimate_duration_from_pts=1,http_multiple=0,fpsprobesize=0," + whitelist);
    EXPECT_EQ(film.value("demuxer-lavf-o"), whitelist);

    // A small device gets no deep buffer even when asked, but stays seekable for films.
    const auto small = asMap(mkTuningOptions({.deepBuffer = true, .desktop = true, .networkVod = true}, true));
    // The same request for a deep buffer drops from 60 to 4 seconds and from 128MiB to 24MiB here.
    EXPECT_EQ(small.value("cache-secs"), "4");
    EXPECT_EQ(small.value("demuxer-max-bytes"), "24MiB");
    EXPECT_EQ(small.value("demuxer-max-back-bytes"), "8MiB");
    EXPECT_EQ(small.value("demuxer-lavf-probesize"), "1000000");
    EXPECT_EQ(small.value("force-seekable"), "yes");
    EXPECT_FALSE(asMap(mkTuningOptions({}, false)).contains("user-agent"));
}

// Compared with the quick probe's options in the test above, the full probe drops fpsprobesize=0
// and adds scan_all_pmts=1; the other live options stay.
TEST(Tuning, TheFullProbeOfALiveStreamTimesItsFramesAndReadsOnForStreamsALaterProgramMapAdds) {
    const QByteArray whitelist = QByteArrayLiteral("protocol_whitelist=[") + kLavfProtocols + ']';
    const MediaKitFlags live{.desktop = true, .isLive = true};
    EXPECT_EQ(mkLavfOptions(live, false, true),
              "skip_estimate_duration_from_pts=1,http_multiple=0,scan_all_pmts=1," + whitelist);
    // A film has one probe, libavformat's own.
    const MediaKitFlags film{.deepBuffer = true, .desktop = true, .networkVod = true};
    EXPECT_EQ(mkLavfOptions(film, false, false), whitelist);
    EXPECT_EQ(mkLavfOptions(film, false, true), whitelist);
}

// The first case meets every condition, and each later one changes a single input and turns the
// answer to no. The fullProbeDone case matters for channels that carry only audio: without it,
// they would ask for another probe after each one.
TEST(Tuning, OnlyALiveMpegTsWithoutVideoInItsQuickProbeIsProbedAgain) {
    const MediaKitFlags live{.desktop = true, .isLive = true};
    const MediaKitFlags film{.deepBuffer = true, .desktop = true, .networkVod = true};
    struct Case {
        const char* name;
        MediaKitFlags flags;
        const char* format;
        bool hasVideo;
        bool fullProbeDone;
        bool probeAgain;
    };
    const Case cases[] = {
        {"live ts, audio only so far", live, "mpegts", false, false, true},
        {"live ts with video", live, "mpegts", true, false, false},
        {"live ts already fully probed", live, "mpegts", false, true, false},
        // libavformat's HLS reader probes each playlist with its own options.
        {"live hls radio", live, "hls", false, false, false},
        {"network film without video", film, "mpegts", false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wantsFullProbe(c.flags, false, QString::fromLatin1(c.format), c.hasVideo, c.fullProbeDone),
                  c.probeAgain)
            << c.name;
}

} // namespace
