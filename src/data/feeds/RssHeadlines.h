#pragma once

// The headlines of one broadcaster's RSS (or RSS 1.0) feed: the body decoded by the charset it
// declares, its items read with their titles made plain text and their dates with their own zone.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tarvo::feeds {

struct RssHeadline {
    QString title;
    QString link;
    QString source;
    std::optional<QDateTime> published; // UTC
    bool operator==(const RssHeadline&) const = default;
};

// The body as UTF-8: a byte-order mark, else the XML declaration's encoding, else the answer's
// charset, else UTF-8 with malformed sequences replaced.
[[nodiscard]] QByteArray decodeFeedText(const QByteArray& body, const QByteArray& contentType = {});

// An RFC 822 date ("Tue, 10 Jun 2025 14:05:00 +0200", "… GMT", "… EST") as a UTC instant, its
// zone applied; none when it does not read.
[[nodiscard]] std::optional<QDateTime> parseRfc822(const QString& text);

// At most `limit` items of the feed, those with a title and a link; none for a body that is not
// acceptable XML.
[[nodiscard]] std::optional<QList<RssHeadline>> parseRssHeadlines(const QByteArray& body, const QByteArray& contentType,
                                                                  const QString& source, int limit = 20);

} // namespace tarvo::feeds
