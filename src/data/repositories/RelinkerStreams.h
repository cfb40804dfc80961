#pragma once

#include <QMap>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <utility>

namespace tarvo {

// Broadcaster "relinker" pages that name the real stream address in a short XML answer and
// serve it only to a browser-like client.
class RelinkerStreams {
public:
    static constexpr qint64 kLimitMs = 8'000;
    static const QString kBrowserAgent;

    [[nodiscard]] static bool isRelinkerUrl(const QString& url);
    // The address to play and the headers to play it with.
    [[nodiscard]] static QCoro::Task<std::pair<QString, QMap<QString, QString>>> resolveStream(
        QString url, QMap<QString, QString> headers);
    // The real stream address, or none on any failure.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> resolveRelinker(QString url);
    // The content address named by a relinker answer, or none.
    [[nodiscard]] static std::optional<QString> addressIn(const QString& body);
};

} // namespace tarvo
