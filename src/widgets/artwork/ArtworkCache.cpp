/*
 * Remembers artwork addresses that failed, sets the limits for loading and decoding, and keeps a
 * bounded store of decoded images. The dead addresses and the images are separate process-wide
 * stores, and clearing one leaves the other alone.
 */
#include "widgets/artwork/ArtworkCache.h"

#include "core/DeviceFacts.h"

#include <QSet>

namespace tarvo::ui {

namespace {

struct DeadSet {
    QSet<QString> urls;
};

DeadSet& dead() {
    static DeadSet set;
    return set;
}

} // namespace

bool isArtworkDead(const QString& url) { return !url.isEmpty() && dead().urls.contains(url); }

void markArtworkDead(const QString& url) {
    if (url.isEmpty()) return;
    auto& urls = dead().urls;
    // A full set is emptied rather than trimmed, so earlier dead addresses may be tried again.
    // Marking a known address again doesn't empty it.
    if (urls.size() >= kDeadArtworkCapacity && !urls.contains(url)) urls.clear();
    urls.insert(url);
}

void clearDeadArtworkCache() { dead().urls.clear(); }

int deadArtworkCount() { return static_cast<int>(dead().urls.size()); }

int artworkMaxAttemptsFor(bool lowRam) { return lowRam ? 1 : 3; }

int artworkMaxAttempts() {
    static const int attempts = artworkMaxAttemptsFor(DeviceTier::isLowRam());
    return attempts;
}

// Grows by half a second per attempt, counted from 0: 500, 1000, 1500 ms.
qint64 artworkRetryDelayMs(int attempt) { return static_cast<qint64>(attempt + 1) * 500; }

int artworkDecodeWidth(int decodeWidth, bool keepFullWidth, bool holdsFewerImages) {
    return holdsFewerImages && !keepFullWidth ? kFewerImagesDecodeWidth : decodeWidth;
}

bool artworkHiddenFor(bool fullscreenPlayerActive, int ramMb) {
    // A memory size of 0 or less never hides artwork, and neither does exactly 3200.
    return fullscreenPlayerActive && ramMb > 0 && ramMb < 3200;
}

SoftwareImageCache& SoftwareImageCache::instance() {
    static SoftwareImageCache cache;
    return cache;
}

QString SoftwareImageCache::keyFor(const QString& url, int width) {
    return url + QLatin1Char('#') + QString::number(width);
}

void SoftwareImageCache::insert(const QString& key, const QImage& image) {
    // Replacing an image keeps its old place in the order, so eviction goes by first insertion,
    // not by last use.
    if (!m_images.contains(key)) m_order.append(key);
    m_images.insert(key, image);
    while (m_order.size() > kSoftwareImageCapacity) m_images.remove(m_order.takeFirst());
}

void SoftwareImageCache::clear() {
    m_images.clear();
    m_order.clear();
}

} // namespace tarvo::ui
