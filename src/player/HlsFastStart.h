#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <optional>

namespace tarvo::player {

// Choosing an HLS variant ourselves saves libmpv fetching and probing every variant of a master
// playlist before the first picture.

struct HlsVariant {
    QString uri; // absolute
    std::optional<qint64> bw;
    std::optional<qint64> avg;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<QString> codecs;
    std::optional<QString> audio;
    std::optional<QString> video;
    std::optional<QString> subtitles;

    [[nodiscard]] QStringList codecList() const;
    [[nodiscard]] bool hasVideo() const;
    [[nodiscard]] bool audioOnly() const;
    // AVERAGE-BANDWIDTH, else BANDWIDTH, else 0.
    [[nodiscard]] qint64 rate() const;
    [[nodiscard]] QString toString() const;
};

struct HlsMaster {
    QList<HlsVariant> variants; // never empty
    QSet<QString> renditions;   // "TYPE/GROUP-ID" of every #EXT-X-MEDIA with its own URI

    // The variant depends on a rendition with its own playlist, so only the master can play it.
    [[nodiscard]] bool needsMaster(const HlsVariant& variant) const;
};

[[nodiscard]] QMap<QString, QString> parseHlsAttributes(const QString& text);
[[nodiscard]] std::optional<HlsMaster> parseHlsMaster(const QString& text, const QUrl& base);
[[nodiscard]] std::optional<HlsVariant> pickHlsVariant(const HlsMaster& master);

[[nodiscard]] bool looksLikeXtreamLine(const QStringList& segments);
[[nodiscard]] bool shouldResolveHls(const QString& address, bool enabled);

// The address to open: a variant of the master playlist at `address`, or `address` itself when
// the fast start does not apply or anything goes wrong. Never fails.
QCoro::Task<QString> resolveHlsFastStart(QString address, QString userAgent, QMap<QString, QString> headers,
                                         bool enabled);
// Drops the remembered answer for a master, so the next open asks the master again.
void forgetHlsFastStart(const QString& address);

namespace hls_detail {
inline constexpr int kCacheLimit = 256;
inline constexpr qint64 kBudgetMs = 3000;
inline constexpr qint64 kMaxBodyBytes = 512 * 1024;
inline constexpr int kMaxRedirects = 5;
// The remembered answer for a master, if any (tests).
[[nodiscard]] std::optional<QString> remembered(const QString& address);
[[nodiscard]] int rememberedCount();
void remember(const QString& address, const QString& answer);
void clearMemory();
} // namespace hls_detail

} // namespace tarvo::player
