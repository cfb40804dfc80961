#pragma once

// Trending short clips: a feed of YouTube video ids from our web service, played one at a time
// in the embedded YouTube player. An id reaches the player page, a thumbnail address or the
// browser only after it passed `isYoutubeVideoId`.

#include "core/YoutubeLinks.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace tarvo {

struct ShortClip {
    QString id;
    QString title; // as received, trimmed; "Short" when the feed gives none
    QString channel;

    // A feed entry: an object whose "id" is a valid video id; none otherwise.
    [[nodiscard]] static std::optional<ShortClip> tryParse(const QJsonValue& value);

    // The title without its hashtags, blanks folded.
    [[nodiscard]] QString displayTitle() const;
    // The display title, else the channel, else the title.
    [[nodiscard]] QString label() const;
    // The clip's still on the public thumbnail host.
    [[nodiscard]] QString thumb() const;

    bool operator==(const ShortClip&) const = default;
};

class ShortClipsService {
public:
    static constexpr qint64 kTimeLimitMs = 10'000;
    static inline const QString kPath = QStringLiteral("/api/shorts.php");
    static inline const QString kThumbHost = QStringLiteral("https://i.ytimg.com");

    // `baseUrl` empty: the service address of the build (or its override) at each request.
    explicit ShortClipsService(QNetworkAccessManager& network, QString baseUrl = {}, qint64 timeLimitMs = kTimeLimitMs);

    // The clips in feed order; empty on any failure.
    [[nodiscard]] QCoro::Task<QList<ShortClip>> feed() const;

private:
    QNetworkAccessManager* m_network;
    QString m_baseUrl;
    qint64 m_timeLimitMs;
};

} // namespace tarvo
