/*
 * Judges artwork from raw RGBA pixels and from title text. inkOf marks the pixels that belong to
 * the drawing; logoContentRect turns their bounds into a crop, and logoLooksShattered counts their
 * separate pieces. rgbaLooksBlank works from alpha and brightness alone. The title tests fold
 * superscript characters to plain ones and then search for quality markers, and willRefuseToPlay
 * combines them for devices with little memory.
 */
#include "core/Artwork.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tarvo {

namespace {

constexpr int kVisibleAlpha = 24;

struct Ink {
    std::vector<std::uint8_t> mask; // width × height, 1 where ink
    qint64 count{0};
    int left{0}, top{0}, right{0}, bottom{0};
};

// Expects four bytes per pixel, row by row, alpha last. A short buffer, a non-positive size, no
// visible pixel or no ink gives nullopt, so a returned Ink has valid bounds.
std::optional<Ink> inkOf(QByteArrayView rgba, int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const qint64 pixels = qint64(width) * height;
    if (rgba.size() < pixels * 4) return std::nullopt;
    const auto* p = reinterpret_cast<const std::uint8_t*>(rgba.data());
    qint64 visible = 0;
    for (qint64 i = 0; i < pixels; ++i) {
        if (p[i * 4 + 3] > kVisibleAlpha) ++visible;
    }
    if (visible == 0) return std::nullopt;

    Ink ink;
    ink.mask.assign(size_t(pixels), 0);
    const auto px = [&](int x, int y) { return p + (qint64(y) * width + x) * 4; };
    if (double(visible) < double(pixels) * 0.98) {
        // Real transparency: whatever is drawn is ink.
        for (qint64 i = 0; i < pixels; ++i) ink.mask[size_t(i)] = p[i * 4 + 3] > kVisibleAlpha ? 1 : 0;
    } else {
        // Opaque: the background is what the edges of the pixel's row and column show.
        const auto near = [](const std::uint8_t* a, const std::uint8_t* b) {
            return std::abs(a[0] - b[0]) <= 28 && std::abs(a[1] - b[1]) <= 28 && std::abs(a[2] - b[2]) <= 28;
        };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* c = px(x, y);
                const int nearCount = int(near(c, px(0, y))) + int(near(c, px(width - 1, y))) + int(near(c, px(x, 0))) +
                                      int(near(c, px(x, height - 1)));
                // Ink matches at most one of the four edge pixels. A pixel on an edge matches
                // itself, and a corner matches itself twice, so corners are never ink.
                ink.mask[size_t(qint64(y) * width + x)] = nearCount <= 1 ? 1 : 0;
            }
        }
    }
    ink.left = width;
    ink.top = height;
    ink.right = -1;
    ink.bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!ink.mask[size_t(qint64(y) * width + x)]) continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    if (ink.count == 0) return std::nullopt;
    return ink;
}

} // namespace

// Blank means almost nothing visible, or a nearly opaque picture of nearly one brightness. An
// empty buffer answers false.
bool rgbaLooksBlank(QByteArrayView rgba) {
    const qint64 pixels = rgba.size() / 4;
    if (pixels == 0) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(rgba.data());
    qint64 histogram[256] = {};
    qint64 visible = 0;
    for (qint64 i = 0; i < pixels; ++i) {
        const std::uint8_t* c = p + i * 4;
        if (c[3] <= kVisibleAlpha) continue;
        // The weights add up to 1000, so the index stays within 0 to 255.
        ++histogram[(c[0] * 299 + c[1] * 587 + c[2] * 114) / 1000];
        ++visible;
    }
    // Rounded up, which favours tiny pictures: one visible pixel out of 10 is still blank, as are
    // two out of 100.
    if (double(visible) <= std::ceil(double(pixels) * 0.02)) return true;
    if (double(visible) < double(pixels) * 0.98) return false;
    qint64 best = 0;
    qint64 window = 0;
    for (int i = 0; i < 256; ++i) {
        window += histogram[i];
        // The window spans 12 levels: at i = 12 level 0 leaves and levels 1 to 12 remain.
        if (i >= 12) window -= histogram[i - 12];
        best = std::max(best, window);
    }
    return double(best) >= double(visible) * 0.98;
}

// In a 200 by 100 logo with ink in columns 60 to 139 and rows 30 to 69, the padding is 2 and the
// result starts at 58, 28 and measures 84 by 44. A box under 8 pixels on a side, or one covering
// over 86 % of the picture, gives nullopt.
std::optional<QRect> logoContentRect(QByteArrayView rgba, int width, int height) {
    const auto ink = inkOf(rgba, width, height);
    if (!ink) return std::nullopt;
    const int pad = std::min(width, height) / 50;
    const int left = std::clamp(ink->left - pad, 0, width - 1);
    const int top = std::clamp(ink->top - pad, 0, height - 1);
    const int right = std::clamp(ink->right + pad, 0, width - 1);
    const int bottom = std::clamp(ink->bottom + pad, 0, height - 1);
    const int boxWidth = right - left + 1;
    const int boxHeight = bottom - top + 1;
    if (boxWidth < 8 || boxHeight < 8) return std::nullopt;
    if (double(boxWidth) * boxHeight > 0.86 * width * height) return std::nullopt;
    return QRect(left, top, boxWidth, boxHeight);
}

// Counts islands of touching ink, diagonals included. Fifty islands of 10 pixels give true, since
// 10 is below 35 % of 500; if one of them had 400 pixels, the limit would be 311.5 and the answer
// false.
bool logoLooksShattered(QByteArrayView rgba, int width, int height) {
    auto ink = inkOf(rgba, width, height);
    if (!ink) return false;
    // Flood fill with an explicit stack; each ink pixel is visited once (cleared when pushed).
    std::vector<std::uint8_t>& mask = ink->mask;
    std::vector<qint64> stack;
    int islands = 0;
    qint64 largest = 0;
    for (qint64 start = 0; start < qint64(mask.size()); ++start) {
        if (!mask[size_t(start)]) continue;
        ++islands;
        qint64 size = 0;
        mask[size_t(start)] = 0;
        stack.push_back(start);
        while (!stack.empty()) {
            const qint64 at = stack.back();
            stack.pop_back();
            ++size;
            const int x = int(at % width);
            const int y = int(at / width);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const qint64 n = qint64(ny) * width + nx;
                    if (mask[size_t(n)]) {
                        mask[size_t(n)] = 0;
                        stack.push_back(n);
                    }
                }
            }
        }
        largest = std::max(largest, size);
    }
    return islands > 40 && double(largest) < 0.35 * double(ink->count);
}

// Replaces one UTF-16 unit by one, so length and positions stay the same: "Film ⁴ᴷ" becomes "Film
// 4K".
QString foldSuperscript(const QString& title) {
    static const QHash<char16_t, char16_t> folds = [] {
        const QString from = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹ᴬᴮᶜᴰᴱᶠᴳᴴᴵᴶᴷᴸᴹᴺᴼᴾᴿᵀᵁⱽᵂʸˢˣ");
        const QString to = QStringLiteral("0123456789ABCDEFGHIJKLMNOPRTUVWYSX");
        QHash<char16_t, char16_t> h;
        // Characters are paired by index, so both strings must keep the same length and order.
        for (qsizetype i = 0; i < from.size(); ++i) h.insert(from[i].unicode(), to[i].unicode());
        return h;
    }();
    QString out;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const auto it = folds.constFind(title[i].unicode());
        if (it == folds.constEnd()) continue;
        if (out.isNull()) out = title;
        out[i] = QChar(it.value());
    }
    return out.isNull() ? title : out;
}

// The look-arounds reject a letter or digit on either side, so "4K" counts but "14K" does not;
// DOLBY VISION lies outside them.
bool looksHighRes(const QString& title) {
    static const QRegularExpression marker(
        QStringLiteral("(?<![A-Z0-9])(4K|8K|UHD|ULTRA ?HD|2160P|3840P|4320P)(?![A-Z0-9])|DOLBY ?VISION"),
        QRegularExpression::CaseInsensitiveOption);
    return marker.match(foldSuperscript(title)).hasMatch();
}

// The same boundaries keep a short marker such as TS from matching inside a word like CATS.
bool looksDefinitelyNotHighRes(const QString& title) {
    static const QRegularExpression marker(
        QStringLiteral("(?<![A-Z0-9])(CAM|CAMRIP|HDCAM|TS|HDTS|TC|HDTC|TELESYNC|TELECINE|SCR|DVDSCR|SCREENER|"
                       "WORKPRINT|480P|576P|720P)(?![A-Z0-9])"),
        QRegularExpression::CaseInsensitiveOption);
    return marker.match(foldSuperscript(title)).hasMatch();
}

bool willRefuseToPlay(const QString& title, bool unmarked, bool lowRamDevice) {
    if (!lowRamDevice) return false;
    // Tested first, so a title with both kinds of marker, such as "4K CAM", is refused; `unmarked`
    // decides only for a title with neither.
    if (looksHighRes(title)) return true;
    if (looksDefinitelyNotHighRes(title)) return false;
    return unmarked;
}

} // namespace tarvo
