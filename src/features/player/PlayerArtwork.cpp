/*
 * Paints a picture that fills its item, optionally blurred and with rounded corners. A new url or
 * decode width starts load(), which clears the old picture and asks the loader for another; the
 * answer is stored and a repaint requested. paint() makes the blurred copy when it is first needed
 * and keeps it until the picture, the sigma or the drawn size changes. The blur itself is three
 * pairs of box passes, along rows and then columns.
 */
#include "features/player/PlayerArtwork.h"

#include "widgets/artwork/ArtworkLoader.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tarvo::features::player {

namespace {

// One box blur pass of half-width `r` along rows (`horizontal`) or columns, clamping at the edges.
void boxPass(const QImage& from, QImage& to, int r, bool horizontal) {
    const int w = from.width();
    const int h = from.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * r + 1;
    for (int line = 0; line < lines; ++line) {
        auto at = [&](const QImage& img, int i) -> const QRgb& {
            const int c = std::clamp(i, 0, length - 1);
            return reinterpret_cast<const QRgb*>(img.constScanLine(horizontal ? line : c))[horizontal ? c : line];
        };
        std::array<int, 4> sum{0, 0, 0, 0};
        // Fills the window around pixel 0. Positions before the edge repeat it: with r = 2 the
        // first pixel is counted three times, plus pixels 1 and 2, which makes the 5 that the sum
        // is divided by.
        for (int i = -r; i <= r; ++i) {
            const QRgb p = at(from, i);
            sum[0] += qAlpha(p);
            sum[1] += qRed(p);
            sum[2] += qGreen(p);
            sum[3] += qBlue(p);
        }
        for (int i = 0; i < length; ++i) {
            QRgb& out = reinterpret_cast<QRgb*>(to.scanLine(horizontal ? line : i))[horizontal ? i : line];
            out = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            // Sliding the sums by one pixel in and one out keeps the cost per pixel the same
            // whatever r is. The leaving pixel is read after earlier results were written, so from
            // and to must be different images.
            const QRgb gone = at(from, i - r);
            const QRgb next = at(from, i + r + 1);
            sum[0] += qAlpha(next) - qAlpha(gone);
            sum[1] += qRed(next) - qRed(gone);
            sum[2] += qGreen(next) - qGreen(gone);
            sum[3] += qBlue(next) - qBlue(gone);
        }
    }
}

} // namespace

QImage gaussianBlurred(const QImage& image, qreal sigma) {
    if (image.isNull() || sigma < 0.5) return image;
    // Three boxes whose widths give the wanted deviation (the usual box-blur approximation).
    constexpr int kPasses = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / kPasses + 1.0);
    int lower = int(std::floor(ideal));
    // Widths must be odd to have a centre pixel. For sigma 10, ideal is about 20.02, so lower
    // becomes 19 and upper 21; m is round(-120 / -80) = 2, giving two passes of r = 9 and one of r
    // = 10.
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = std::round(
        (12.0 * sigma * sigma - kPasses * lower * lower - 4.0 * kPasses * lower - 3.0 * kPasses) /
        (-4.0 * lower - 4.0));
    // boxPass() reads pixels as 32-bit QRgb, so the format matters; premultiplied colour keeps
    // transparent pixels from tinting their neighbours.
    QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage b(a.size(), a.format());
    for (int pass = 0; pass < kPasses; ++pass) {
        const int r = ((pass < m ? lower : upper) - 1) / 2;
        boxPass(a, b, r, true);
        boxPass(b, a, r, false);
    }
    return a;
}

PlayerArtwork::PlayerArtwork(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void PlayerArtwork::setUrl(const QString& url) {
    if (url == m_url) return;
    m_url = url;
    Q_EMIT urlChanged();
    load();
}

void PlayerArtwork::setDecodeWidth(int width) {
    if (width == m_decodeWidth) return;
    m_decodeWidth = width;
    Q_EMIT urlChanged();
    load();
}

void PlayerArtwork::setBlurSigma(qreal sigma) {
    if (qFuzzyCompare(sigma, m_blurSigma)) return;
    m_blurSigma = sigma;
    m_blurred = {};
    Q_EMIT lookChanged();
    update();
}

void PlayerArtwork::setCornerRadius(qreal radius) {
    if (qFuzzyCompare(radius, m_cornerRadius)) return;
    m_cornerRadius = radius;
    Q_EMIT lookChanged();
    update();
}

void PlayerArtwork::load() {
    // Numbering the loads lets the callback drop an answer to an earlier one. The number also goes
    // up for an empty url, so a late picture cannot appear after the url was cleared.
    const int generation = ++m_loadGeneration;
    const bool hadStatus = !m_image.isNull() || m_failed;
    m_image = {};
    m_blurred = {};
    m_failed = false;
    if (hadStatus) Q_EMIT statusChanged();
    update();
    if (m_url.trimmed().isEmpty()) {
        m_failed = true;
        Q_EMIT statusChanged();
        return;
    }
    QPointer<PlayerArtwork> self(this);
    ui::ArtworkLoader::instance().loadCached(m_url, m_decodeWidth, this, [self, generation](QImage image) {
        if (!self || generation != self->m_loadGeneration) return;
        self->m_image = std::move(image);
        self->m_failed = self->m_image.isNull();
        Q_EMIT self->statusChanged();
        self->update();
    });
}

void PlayerArtwork::paint(QPainter* painter) {
    if (m_image.isNull() || width() <= 0 || height() <= 0) return;
    // Covering: scaled to fill the box, centred, the overflow cut off.
    const qreal scale = std::max(width() / m_image.width(), height() / m_image.height());
    // A 100 x 100 picture in a 400 x 200 box has scale max(4, 2) = 4, is drawn 400 x 400 and
    // starts at y = -100.
    const QSizeF drawn(m_image.width() * scale, m_image.height() * scale);
    const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(), drawn.height());
    const QImage* shown = &m_image;
    if (m_blurSigma >= 0.5) {
        // A sigma of 20 at scale 4 becomes 5 on the picture itself; a new drawn size can change
        // the scale, so the blur is made again.
        if (m_blurred.isNull() || m_blurredFor != drawn) {
            // The deviation is given as drawn; the picture is blurred at its own (smaller) size.
            m_blurred = gaussianBlurred(m_image, m_blurSigma / scale);
            m_blurredFor = drawn;
        }
        shown = &m_blurred;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, width(), height()), m_cornerRadius, m_cornerRadius);
        painter->setClipPath(clip);
    }
    painter->drawImage(target, *shown);
}

} // namespace tarvo::features::player
