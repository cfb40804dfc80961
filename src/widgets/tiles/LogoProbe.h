#pragma once

// Judging a channel's own logo from its decoded pixels: providers ship placeholders, blank
// squares, logos broken into specks and logos lost in wide empty canvases.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

namespace tarvo::ui {

inline constexpr int kLogoMinWidth = 64;
inline constexpr int kLogoMinHeight = 32;
inline constexpr int kLogoScanSide = 256;

// Is the playlist's logo address worth fetching at all?
[[nodiscard]] bool logoUrlLooksReal(const std::optional<QString>& logoUrl);
[[nodiscard]] bool logoTooSmall(QSize picture);
// Size of the copy the pixel tests run on: at most 256 px on the longer side.
[[nodiscard]] QSize logoScanSize(QSize picture);
// A content rectangle found on the scan copy, in the full picture's pixels.
[[nodiscard]] QRectF logoCropToFull(const QRect& onScan, QSize scan, QSize full);
// Where a cropped logo is drawn inside a box: centred, never enlarged; nothing to draw for an
// empty box or source.
[[nodiscard]] std::optional<QRectF> croppedLogoTarget(QSizeF box, const QRectF& source);

struct LogoJudgement {
    bool rejected{false};
    std::optional<QRectF> crop; // only when not rejected
};
// Runs the size, blank and shattered tests and finds the content rectangle (in the picture's
// pixels). `sourceSize` is the size the logo was published at when `picture` was decoded smaller;
// the size test is about the published logo.
[[nodiscard]] LogoJudgement judgeLogo(const QImage& picture, QSize sourceSize = {});

} // namespace tarvo::ui
