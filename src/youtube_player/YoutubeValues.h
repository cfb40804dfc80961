#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace tarvo::youtube {

// The player's state as the page reports it (YouTube's state codes).
enum class PlayerState { unknown, unStarted, ended, playing, paused, buffering, cued };
// The page's error codes.
enum class YoutubeError {
    none,
    invalidParam,
    html5Error,
    videoNotFound,
    notEmbeddable,
    cannotFindVideo,
    sameAsNotEmbeddable,
    sameAsNotEmbeddable2,
    unknown,
};

// -1 unStarted, 0 ended, 1 playing, 2 paused, 3 buffering, 5 cued; any other code unknown.
[[nodiscard]] PlayerState playerStateFromCode(int code);
// 0 none, 2, 5, 100, 101, 105, 150, 152; any other code unknown.
[[nodiscard]] YoutubeError youtubeErrorFromCode(int code);
[[nodiscard]] QString toString(PlayerState state);
[[nodiscard]] QString toString(YoutubeError error);

// The records below are final: a record is only ever equal to one of exactly its own class, and
// the very same object is always equal to itself (even with a rate that is not a number).

struct FullScreenOption final {
    bool enabled{false};
    bool locked{false};

    [[nodiscard]] QString toString() const;
    friend bool operator==(const FullScreenOption& a, const FullScreenOption& b) {
        return &a == &b || (a.enabled == b.enabled && a.locked == b.locked);
    }
};

struct YoutubeMetaData final {
    QString videoId;
    QString title;
    QString author;
    qint64 durationMs{0};

    // "YoutubeMetaData(videoId: …, title: …, author: …, duration: N sec.)", whole seconds.
    [[nodiscard]] QString toString() const;
    friend bool operator==(const YoutubeMetaData& a, const YoutubeMetaData& b) {
        return &a == &b ||
               (a.videoId == b.videoId && a.title == b.title && a.author == b.author && a.durationMs == b.durationMs);
    }
};

struct YoutubePlayerValue final {
    FullScreenOption fullScreenOption;
    PlayerState playerState{PlayerState::unknown};
    double playbackRate{1.0};
    YoutubeError error{YoutubeError::none};
    std::optional<QString> playbackQuality;
    YoutubeMetaData metaData;

    [[nodiscard]] QString toString() const;
    // Field by field; the rate compares as a real number, so a rate that is not a number never
    // equals another value's.
    friend bool operator==(const YoutubePlayerValue& a, const YoutubePlayerValue& b) {
        return &a == &b || (a.fullScreenOption == b.fullScreenOption && a.playerState == b.playerState &&
                            a.playbackRate == b.playbackRate && a.playbackQuality == b.playbackQuality &&
                            a.error == b.error && a.metaData == b.metaData);
    }
};

// (1231 when enabled, else 1237) XOR (1231 when locked, else 1237).
[[nodiscard]] size_t qHash(const FullScreenOption& option, size_t seed = 0);
[[nodiscard]] size_t qHash(const YoutubeMetaData& meta, size_t seed = 0);
[[nodiscard]] size_t qHash(const YoutubePlayerValue& value, size_t seed = 0);

// The five switches a caller sets; every other player parameter is fixed.
struct YoutubePlayerParams {
    bool captionsOn{false};
    bool controlsOn{false};
    bool annotationsOn{false};
    bool looping{false};
    bool relatedSameChannel{false};

    // The page's "playerVars": fixed keys in a fixed order, integers as integers.
    [[nodiscard]] QByteArray toJson() const;
    // Trailer, city-camera and space-live players.
    [[nodiscard]] static YoutubePlayerParams withControls() { return {false, true, true, false, false}; }
    [[nodiscard]] static YoutubePlayerParams shorts() { return {false, false, false, true, true}; }
};

// The page's "getVideoData()" reduced to three texts.
struct VideoData {
    QString videoId;
    QString author;
    QString title;
};

} // namespace tarvo::youtube
