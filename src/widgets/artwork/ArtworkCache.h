#pragma once

// Process-wide memory of artwork: addresses that proved dead (so no view asks for them again)
// and the images the fallback decoder produced. Main thread only, so no locks.

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

namespace tarvo::ui {

inline constexpr int kDeadArtworkCapacity = 500;
inline constexpr int kSoftwareImageCapacity = 120;
inline constexpr int kPosterDecodeWidth = 360;
inline constexpr int kFewerImagesDecodeWidth = 220;

[[nodiscard]] bool isArtworkDead(const QString& url);
// At capacity the whole set is emptied first: old verdicts may be stale by then anyway.
void markArtworkDead(const QString& url);
void clearDeadArtworkCache();
[[nodiscard]] int deadArtworkCount();

// Loader tries after the first one before the fallback decoder takes over.
[[nodiscard]] int artworkMaxAttempts();
[[nodiscard]] int artworkMaxAttemptsFor(bool lowRam);
// Wait before retry number `attempt` + 1.
[[nodiscard]] qint64 artworkRetryDelayMs(int attempt);
[[nodiscard]] int artworkDecodeWidth(int decodeWidth, bool keepFullWidth, bool holdsFewerImages);
// Artworks let go of their images under a full-screen player on devices known to be small.
[[nodiscard]] bool artworkHiddenFor(bool fullscreenPlayerActive, int ramMb);

// Decoded images of the fallback path by address and width, oldest-inserted evicted first.
// QImage is shared, so a view still showing an evicted image keeps its own reference.
class SoftwareImageCache {
public:
    static SoftwareImageCache& instance();

    [[nodiscard]] static QString keyFor(const QString& url, int width);
    [[nodiscard]] bool contains(const QString& key) const { return m_images.contains(key); }
    [[nodiscard]] QImage value(const QString& key) const { return m_images.value(key); }
    void insert(const QString& key, const QImage& image);
    [[nodiscard]] int size() const { return static_cast<int>(m_images.size()); }
    void clear();

private:
    QHash<QString, QImage> m_images;
    QList<QString> m_order;
};

} // namespace tarvo::ui
