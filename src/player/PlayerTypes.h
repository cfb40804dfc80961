#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tarvo::player {

// One failure on an engine's error stream. The stream carries std::optional<PlayerError>:
// an empty item means playback is healthy again.
struct PlayerError {
    QString code;
    QString cause;

    [[nodiscard]] QString toString() const { return QStringLiteral("PlayerError(%1: %2)").arg(code, cause); }
    friend bool operator==(const PlayerError&, const PlayerError&) = default;
};

namespace errors {
inline constexpr auto OpenFailed = "open_failed";
inline constexpr auto FirstFrameTimeout = "first_frame_timeout";
inline constexpr auto MediaKitError = "media_kit_error";
inline constexpr auto UnsupportedCodec = "unsupported_codec";
inline constexpr auto DecodeFailed = "decode_failed";
inline constexpr auto RecordingFailed = "recording_failed";
} // namespace errors

// An external subtitle file handed to open: its address and an optional language tag.
struct SubtitleSource {
    QString url;
    std::optional<QString> lang;
    friend bool operator==(const SubtitleSource&, const SubtitleSource&) = default;
};

struct AudioTrackInfo {
    QString id;
    std::optional<QString> title;
    std::optional<QString> language;
    bool selected{false};

    // What the audio menu shows.
    [[nodiscard]] QString label() const;
    friend bool operator==(const AudioTrackInfo&, const AudioTrackInfo&) = default;
};

struct SubtitleTrackInfo {
    QString id;
    std::optional<QString> title;
    std::optional<QString> language;
    bool selected{false};

    [[nodiscard]] QString label() const;
    friend bool operator==(const SubtitleTrackInfo&, const SubtitleTrackInfo&) = default;
};

// Trimmed value, or nothing when absent, blank or "und".
[[nodiscard]] std::optional<QString> cleanTrackField(const std::optional<QString>& value);
// English name of a language tag ("eng", "de", ...), or nothing when the tag is not known.
[[nodiscard]] std::optional<QString> languageName(const QString& tag);
// Label of one track; `index` counts from 1.
[[nodiscard]] QString trackLabel(const std::optional<QString>& title, const std::optional<QString>& lang, int index);

struct TrackNaming {
    std::optional<QString> lang;
    std::optional<QString> title;
};
// Labels of one menu in order, repeated labels numbered ("English 1", "English 2").
[[nodiscard]] QStringList trackMenuLabels(const QList<TrackNaming>& tracks);

} // namespace tarvo::player

Q_DECLARE_METATYPE(tarvo::player::PlayerError)
Q_DECLARE_METATYPE(std::optional<tarvo::player::PlayerError>)
