#pragma once

// The one client of the free features' feeds (the Free Hub, sports, news, radio, podcasts, the
// pastimes): a plain GET with a whole-request time limit, 200 as the only answer, a cap on the
// body so no feed can fill memory, the body made UTF-8 by its charset, and then the shape the
// caller expects (a JSON object, or an XML tree read with entities refused). Every other outcome
// is a `FeedError`, so a caller either has the answer it asked for or knows it failed.

#include "data/feeds/FeedXml.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <stdexcept>
#include <utility>

class QNetworkAccessManager;

namespace tarvo::feeds {

// Names the free features' service address at run time (a local stand-in, a staging host);
// unset, they use the maker's service address.
inline constexpr const char* kFeedUrlVariable = "TARVO_FEED_URL";

// The base address of the maker's feeds ("http(s)://host" without a trailing "/"): a test's
// override, then TARVO_FEED_URL when it is an http or https address, then the service address.
[[nodiscard]] QString feedBaseUrl();
// Points the feeds somewhere else; an empty text restores the environment's or the service's.
void setFeedBaseUrlOverride(const QString& baseUrl);

inline const QByteArray kFeedUserAgent = QByteArrayLiteral("TarvoTVPro/1.0");

// Body caps: JSON documents are small; podcast feeds carry years of episodes.
inline constexpr qint64 kJsonFeedLimit = qint64(4) << 20;
inline constexpr qint64 kXmlFeedLimit = qint64(16) << 20;

struct FeedRequest {
    QUrl url;
    qint64 timeLimitMs{20'000}; // the whole exchange, body included
    bool userAgent{true};       // some feeds are asked without a header of our own
    qint64 sizeLimit{kJsonFeedLimit};
};

class FeedError : public std::runtime_error {
public:
    enum class Kind { network, timeout, status, tooBig, shape };
    FeedError(Kind kind, const QString& message) : std::runtime_error(message.toStdString()), m_kind(kind) {}
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// `base` + `path` with the query's values each percent-encoded whole, so an id or slug from a
// feed can never add a key, a path or a fragment of its own.
[[nodiscard]] QUrl feedUrl(const QString& base, const QString& path, const QList<std::pair<QString, QString>>& query);

// The body of a 200 answer as it came, with its content type (a reader that decodes by the
// document's own declaration); throws FeedError otherwise.
struct FeedBytes {
    QByteArray body;
    QByteArray contentType;
};
[[nodiscard]] QCoro::Task<FeedBytes> fetchFeedBytes(QNetworkAccessManager& network, FeedRequest request);
// The UTF-8 body of a 200 answer; throws FeedError otherwise.
[[nodiscard]] QCoro::Task<QByteArray> fetchFeedBody(QNetworkAccessManager& network, FeedRequest request);
// The answer as a JSON object; throws FeedError for anything else (an array, a number, garbage).
[[nodiscard]] QCoro::Task<QJsonObject> fetchFeedObject(QNetworkAccessManager& network, FeedRequest request);
// The answer as an XML tree; throws FeedError for a body that is not well-formed or declares
// entities.
[[nodiscard]] QCoro::Task<XmlElement> fetchFeedXml(QNetworkAccessManager& network, FeedRequest request);

// An image address from a feed as it may reach a view: http or https only, else empty.
[[nodiscard]] QString safeImageUrl(const QString& text);
// True for a YouTube video id: exactly 11 of A–Z, a–z, 0–9, "_" and "-".
[[nodiscard]] bool isYoutubeVideoId(const QString& id);

} // namespace tarvo::feeds
