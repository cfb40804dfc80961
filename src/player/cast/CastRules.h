#pragma once

// The pure rules of casting: what a receiver's message means, which start and MIME type a LOAD
// carries, how an address is shown in the log, and how a resolved service becomes a receiver.

#include "player/cast/CastTypes.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tarvo::cast {

// Whole seconds the receiver starts at: 0 for live or relayed items, else the start truncated.
[[nodiscard]] int castStartSeconds(bool isLive, qint64 startMs, bool relayed);

// Host, "/…/" and the last path segment when it looks like a stream id or a plain file name,
// else "…": the other segments are where providers carry the user name and password.
[[nodiscard]] QString castLogLabel(const QString& url);

[[nodiscard]] CastMessageRecord readCastMessage(const QJsonObject& message);

// The MIME type a receiver is told, from the first known ending found anywhere in the address.
[[nodiscard]] QString castContentType(const QString& url);

// A live ".ts" address in its HLS form ("…/123.ts" → "…/123.m3u8"); anything else unchanged.
[[nodiscard]] QString liveHlsForm(const QString& url);

// The receiver for a resolved service: IPv4 host first, the "fn" or "md" TXT name; none without
// any address.
[[nodiscard]] std::optional<CastReceiver> receiverFromService(const ResolvedService& service);

struct LoadRequest {
    int requestId{0};
    int currentTime{0};
    QString contentId;
    QString contentType;
    bool liveStream{false};
    std::optional<QString> title;
    std::optional<QString> subtitle;
};

// The LOAD payload, keys in the receiver's documented order.
[[nodiscard]] QByteArray loadPayload(const LoadRequest& request);

} // namespace tarvo::cast
