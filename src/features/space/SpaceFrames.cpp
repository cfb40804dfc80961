/*
 * Keeps encoded pictures in one mutex-guarded hash shared by the whole process, and decodes one
 * afresh whenever the image provider is asked for it. The lock is needed because decoding happens
 * on the image loader's thread while panels add and drop pictures.
 */
#include "features/space/SpaceFrames.h"

#include <QImage>
#include <QMutexLocker>

namespace tarvo::features::space {

SpaceFrameStore& SpaceFrameStore::instance() {
    static SpaceFrameStore store;
    return store;
}

void SpaceFrameStore::put(const QString& id, QByteArray bytes) {
    QMutexLocker lock(&m_mutex);
    m_bytes.insert(id, std::move(bytes));
}

QByteArray SpaceFrameStore::get(const QString& id) const {
    QMutexLocker lock(&m_mutex);
    // An unknown id gives empty bytes, which fail to decode, so the provider returns a null image.
    return m_bytes.value(id);
}

void SpaceFrameStore::dropOwner(const QString& owner) {
    QMutexLocker lock(&m_mutex);
    // The slash keeps owner "1" from also dropping "12/a".
    const QString prefix = owner + u'/';
    for (auto it = m_bytes.begin(); it != m_bytes.end();) {
        if (it.key().startsWith(prefix)) it = m_bytes.erase(it);
        else ++it;
    }
}

qint64 SpaceFrameStore::heldBytes() const {
    QMutexLocker lock(&m_mutex);
    qint64 total = 0;
    for (const QByteArray& b : m_bytes) total += b.size();
    return total;
}

int SpaceFrameStore::count() const {
    QMutexLocker lock(&m_mutex);
    return int(m_bytes.size());
}

QImage SpaceFrameProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    QImage image;
    image.loadFromData(SpaceFrameStore::instance().get(id));
    // Only shrinks: an 800 px picture asked for at 400 is halved, while 0 or 1200 leaves it alone.
    if (!image.isNull() && requestedSize.width() > 0 && requestedSize.width() < image.width())
        image = image.scaledToWidth(requestedSize.width(), Qt::SmoothTransformation);
    if (size) *size = image.size();
    return image;
}

} // namespace tarvo::features::space
