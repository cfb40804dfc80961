#pragma once

// The Earth live loop's pictures, held as the bytes that came (a few hundred KB each, not the
// decoded megabytes) by the panel that fetched them, and shown through "image://spaceframes/".
// A panel's pictures go when the panel goes; nothing else of the program's images is touched.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QQuickImageProvider>
#include <QString>

namespace tarvo::features::space {

class SpaceFrameStore {
public:
    static SpaceFrameStore& instance();
    void put(const QString& id, QByteArray bytes);
    [[nodiscard]] QByteArray get(const QString& id) const;
    // Drops every picture whose id starts with `owner` + "/".
    void dropOwner(const QString& owner);
    [[nodiscard]] qint64 heldBytes() const;
    [[nodiscard]] int count() const;

private:
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_bytes;
};

// Decodes a stored picture (on the image loader's thread), scaled to the asked width.
class SpaceFrameProvider : public QQuickImageProvider {
public:
    SpaceFrameProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

inline constexpr const char* kSpaceFrameScheme = "spaceframes";

} // namespace tarvo::features::space
