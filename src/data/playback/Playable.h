#pragma once

// What a screen asks the player to play: one immutable request and the two companions that
// travel with it (a catch-up slice of the provider's archive, a channel list to zap through).
// Plain values over Qt Core: the content actions build them and the player screen reads them;
// the engines themselves take only an address.

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarvo::playback {

// The order is stored: history rows and the player's line lease are named after it.
enum class PlayKind : std::uint8_t { Live, Vod, Episode };

// "live", "vod", "episode".
[[nodiscard]] QString playKindName(PlayKind kind);

// An external subtitle file offered with a film or an episode.
struct SubtitleFile {
    QString url;
    std::optional<QString> language;
    friend bool operator==(const SubtitleFile&, const SubtitleFile&) = default;
};

// The timeshift window of one archived programme. Carries the login of the owning playlist,
// so it is never logged or stored.
class CatchupSlice {
public:
    // The provider's start text needs its seconds ("2024-03-07 21:00:00") to be moved.
    static constexpr qsizetype kMinStartTextLength = 19;

    struct Fields {
        QString base;
        QString username;
        QString password;
        QString streamId;
        QString startText; // "yyyy-MM-dd HH:mm:ss", the provider's wall-clock time
        qint64 minutes{1};
        qint64 offsetMs{0};
    };

    explicit CatchupSlice(Fields fields);

    [[nodiscard]] const QString& base() const { return m_f.base; }
    [[nodiscard]] const QString& username() const { return m_f.username; }
    [[nodiscard]] const QString& password() const { return m_f.password; }
    [[nodiscard]] const QString& streamId() const { return m_f.streamId; }
    [[nodiscard]] const QString& startText() const { return m_f.startText; }
    [[nodiscard]] qint64 minutes() const { return m_f.minutes; }
    [[nodiscard]] qint64 offsetMs() const { return m_f.offsetMs; }

    [[nodiscard]] qint64 totalMs() const { return m_f.minutes * 60'000; }
    // Minutes left from the offset, at least 1.
    [[nodiscard]] qint64 remainingMinutes() const;
    // "yyyy-MM-dd:HH-mm" of start + offset, or none when the start text cannot be read.
    [[nodiscard]] std::optional<QString> startParam() const;
    // A copy placed at `offsetMs`: never before the start, and always with the last minute left.
    [[nodiscard]] CatchupSlice at(qint64 offsetMs) const;

private:
    Fields m_f;
};

class Playable {
public:
    // Construct with designated initialisers; url, title and kind are required.
    struct Fields {
        QString url;
        QString title;
        PlayKind kind{PlayKind::Live};
        std::optional<QString> subtitle;
        std::optional<QString> episodeLabel;
        std::optional<QString> contentId;
        std::optional<QString> playlistId;
        std::optional<QString> seriesId;
        qint64 startAtMs{0};
        std::optional<qint64> durationSeconds;
        bool isAdult{false};
        bool isHighRes{false};
        std::optional<QString> imageUrl;
        std::optional<QString> containerExt;
        std::optional<QString> categoryId;
        std::optional<CatchupSlice> catchup;
        QList<SubtitleFile> subtitles;
        QMap<QString, QString> headers;
        bool uaFallback{false};
    };

    explicit Playable(Fields fields);

    [[nodiscard]] const QString& url() const { return m_f.url; }
    [[nodiscard]] const QString& title() const { return m_f.title; }
    [[nodiscard]] PlayKind kind() const { return m_f.kind; }
    [[nodiscard]] const std::optional<QString>& subtitle() const { return m_f.subtitle; }
    [[nodiscard]] const std::optional<QString>& episodeLabel() const { return m_f.episodeLabel; }
    [[nodiscard]] const std::optional<QString>& contentId() const { return m_f.contentId; }
    [[nodiscard]] const std::optional<QString>& playlistId() const { return m_f.playlistId; }
    [[nodiscard]] const std::optional<QString>& seriesId() const { return m_f.seriesId; }
    [[nodiscard]] qint64 startAtMs() const { return m_f.startAtMs; }
    [[nodiscard]] const std::optional<qint64>& durationSeconds() const { return m_f.durationSeconds; }
    [[nodiscard]] bool isAdult() const { return m_f.isAdult; }
    [[nodiscard]] bool isHighRes() const { return m_f.isHighRes; }
    [[nodiscard]] const std::optional<QString>& imageUrl() const { return m_f.imageUrl; }
    [[nodiscard]] const std::optional<QString>& containerExt() const { return m_f.containerExt; }
    [[nodiscard]] const std::optional<QString>& categoryId() const { return m_f.categoryId; }
    [[nodiscard]] const std::optional<CatchupSlice>& catchup() const { return m_f.catchup; }
    [[nodiscard]] const QList<SubtitleFile>& subtitles() const { return m_f.subtitles; }
    [[nodiscard]] const QMap<QString, QString>& headers() const { return m_f.headers; }
    [[nodiscard]] bool uaFallback() const { return m_f.uaFallback; }

    // The only changes a request allows: a new address, start position or catch-up slice.
    [[nodiscard]] Playable copyWith(std::optional<QString> url, std::optional<qint64> startAtMs = std::nullopt,
                                    std::optional<CatchupSlice> catchup = std::nullopt) const;

    // The address is an http(s) stream.
    [[nodiscard]] bool isNetwork() const;
    // Films and episodes of a known playlist write progress and resume.
    [[nodiscard]] bool tracksHistory() const;
    // "Playable(live, News 24)": never the address, which may carry the login.
    [[nodiscard]] QString toString() const;

private:
    Fields m_f;
};

// The channel list the player may zap through; `items` is never empty.
class LiveZapContext {
public:
    LiveZapContext(QList<Playable> items, qsizetype index, std::optional<QString> sourceLabel = std::nullopt);

    [[nodiscard]] const QList<Playable>& items() const { return m_items; }
    [[nodiscard]] qsizetype index() const { return m_index; }
    [[nodiscard]] const std::optional<QString>& sourceLabel() const { return m_sourceLabel; }
    [[nodiscard]] const Playable& current() const { return m_items.at(m_index); }
    // A copy at `index`, clamped to the list.
    [[nodiscard]] LiveZapContext at(qsizetype index) const;

private:
    QList<Playable> m_items;
    qsizetype m_index{0};
    std::optional<QString> m_sourceLabel;
};

} // namespace tarvo::playback
