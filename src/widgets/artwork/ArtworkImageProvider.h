#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>

namespace tarvo::ui {

// "image://artwork/..." for every network picture of the app. Ids (made by `ArtworkState`):
//   net/<width>/<attempt>/<percent-encoded address>   the caching path
//   sw/<width>/<percent-encoded address>              the fallback decoder
// The attempt number only makes each retry a fresh load for the image element.
class ArtworkImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr auto kName = "artwork";

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    [[nodiscard]] static QString cachedId(const QString& url, int width, int attempt);
    [[nodiscard]] static QString softwareId(const QString& url, int width);
};

} // namespace tarvo::ui
