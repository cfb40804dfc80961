/*
 * Decides whether a logo is worth showing and which part of it to draw. The address is screened
 * first, without pixels; judgeLogo then tests a reduced copy of the decoded picture and maps the
 * content rectangle back to the picture's own pixels. croppedLogoTarget later places that
 * rectangle in the item being painted.
 */
#include "widgets/tiles/LogoProbe.h"

#include "core/Artwork.h"

#include <algorithm>
#include <cmath>

namespace tarvo::ui {

bool logoUrlLooksReal(const std::optional<QString>& logoUrl) {
    if (!logoUrl) return false;
    const QString u = logoUrl->trimmed().toLower();
    if (u.isEmpty() || !u.startsWith(QLatin1String("http"))) return false;
    return !(u.contains(QLatin1String("noimage")) || u.contains(QLatin1String("no_logo")) ||
             u.contains(QLatin1String("placeholder")) || u.endsWith(QLatin1String("/default.png")));
}

// One short side is enough to fail: 64 × 32 passes, 200 × 31 does not.
bool logoTooSmall(QSize picture) { return picture.width() < kLogoMinWidth || picture.height() < kLogoMinHeight; }

QSize logoScanSize(QSize picture) {
    const int m = std::max(picture.width(), picture.height());
    if (m <= kLogoScanSide) return picture;
    const auto side = [m](int v) {
        // Keeps a very thin picture from rounding to zero: 2000 × 2 scans at 256 × 1.
        return std::max(1, static_cast<int>(std::lround(static_cast<double>(v) * kLogoScanSide / m)));
    };
    return {side(picture.width()), side(picture.height())};
}

QRectF logoCropToFull(const QRect& onScan, QSize scan, QSize full) {
    if (scan.width() <= 0 || scan.height() <= 0) return {};
    // Each axis has its own factor because the scan sides were rounded separately. From 256 × 128
    // back to 1000 × 500, x = 64 becomes 250.
    const double sx = static_cast<double>(full.width()) / scan.width();
    const double sy = static_cast<double>(full.height()) / scan.height();
    return {onScan.x() * sx, onScan.y() * sy, onScan.width() * sx, onScan.height() * sy};
}

std::optional<QRectF> croppedLogoTarget(QSizeF box, const QRectF& source) {
    if (box.width() <= 0 || box.height() <= 0 || !(source.left() < source.right()) || !(source.top() < source.bottom()))
        return std::nullopt;
    // The 1.0 prevents enlargement. A 400 × 100 source in a 200 × 100 box gets 0.5 and lands at
    // (0, 25), sized 200 × 50.
    const double scale = std::min({box.width() / source.width(), box.height() / source.height(), 1.0});
    const QSizeF dest = source.size() * scale;
    return QRectF((box.width() - dest.width()) / 2, (box.height() - dest.height()) / 2, dest.width(), dest.height());
}

LogoJudgement judgeLogo(const QImage& picture, QSize sourceSize) {
    LogoJudgement out;
    const bool tooSmall = logoTooSmall(sourceSize.isValid() ? sourceSize : picture.size());
    QImage scan;
    if (!picture.isNull()) {
        const QSize s = logoScanSize(picture.size());
        // The pixel tests are handed bytes in R, G, B, A order, which this format fixes on every
        // platform.
        scan = (s == picture.size() ? picture : picture.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                   .convertToFormat(QImage::Format_RGBA8888);
    }
    const bool read = !scan.isNull();
    QByteArray bytes;
    if (read) {
        // Rows of a QImage are padded to 4 bytes; RGBA rows already are, but copy row by row
        // so the buffer is exactly width × 4 bytes a row whatever the image's stride.
        bytes.reserve(static_cast<qsizetype>(scan.width()) * scan.height() * 4);
        for (int y = 0; y < scan.height(); ++y)
            bytes.append(reinterpret_cast<const char*>(scan.constScanLine(y)), scan.width() * 4);
    }
    const bool blank = read && rgbaLooksBlank(bytes);
    const bool shattered = !blank && read && logoLooksShattered(bytes, scan.width(), scan.height());
    out.rejected = tooSmall || blank || shattered;
    // A null picture with a large enough `sourceSize` also leaves here, neither rejected nor
    // cropped.
    if (out.rejected || !read) return out;
    // Scaled to `picture`, not `sourceSize`, because the crop is cut from the decoded picture.
    if (const std::optional<QRect> r = logoContentRect(bytes, scan.width(), scan.height()))
        out.crop = logoCropToFull(*r, scan.size(), picture.size());
    return out;
}

} // namespace tarvo::ui
