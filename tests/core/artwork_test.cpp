/*
 * Tests the helpers that judge logo pictures by their pixels and film titles by their quality
 * markers. The picture tests paint small RGBA canvases and pass the raw bytes on, with sizes
 * picked to fall just on either side of a limit. The title tests run from marker recognition to
 * the rules built on it: whether a title is refused on a weak device and which titles a list
 * hides.
 */
#include "core/Artwork.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <array>

using namespace tarvo;

namespace {

// A width × height RGBA canvas filled with one colour.
struct Canvas {
    int w;
    int h;
    QByteArray bytes;

    Canvas(int width, int height, std::array<uchar, 4> fill) : w(width), h(height) {
        // Widened before multiplying, so the byte count is not computed in int.
        bytes.resize(qsizetype(width) * height * 4);
        for (int i = 0; i < width * height; ++i) set(i % width, i / width, fill);
    }
    void set(int x, int y, std::array<uchar, 4> c) {
        // Rows follow each other without padding, four bytes a pixel: on a canvas 10 wide, (3, 2)
        // starts at (2 × 10 + 3) × 4 = 92. Coordinates are not checked, so callers must stay
        // inside the canvas.
        const qsizetype at = (qsizetype(y) * w + x) * 4;
        for (int k = 0; k < 4; ++k) bytes[at + k] = char(c[size_t(k)]);
    }
    void block(int x0, int y0, int bw, int bh, std::array<uchar, 4> c) {
        for (int y = y0; y < y0 + bh; ++y)
            for (int x = x0; x < x0 + bw; ++x) set(x, y, c);
    }
};

constexpr std::array<uchar, 4> kClear{0, 0, 0, 0};
constexpr std::array<uchar, 4> kBlack{0, 0, 0, 255};
constexpr std::array<uchar, 4> kWhite{255, 255, 255, 255};

TEST(Artwork, BlankLogos) {
    EXPECT_TRUE(rgbaLooksBlank(Canvas(10, 10, kClear).bytes));
    // Two visible pixels out of 100 still count as blank; the third one tips it.
    Canvas two(10, 10, kClear);
    two.set(0, 0, kBlack);
    two.set(1, 0, kBlack);
    EXPECT_TRUE(rgbaLooksBlank(two.bytes));
    two.set(2, 0, kBlack);
    EXPECT_FALSE(rgbaLooksBlank(two.bytes));

    // Half the picture differs from the rest by 10 levels and still passes for one flat colour;
    // the next canvas differs by 20 and does not.
    Canvas close(10, 10, {100, 100, 100, 255});
    close.block(0, 0, 10, 5, {110, 110, 110, 255});
    EXPECT_TRUE(rgbaLooksBlank(close.bytes));
    Canvas apart(10, 10, {100, 100, 100, 255});
    apart.block(0, 0, 10, 5, {120, 120, 120, 255});
    EXPECT_FALSE(rgbaLooksBlank(apart.bytes));
    // Three bytes do not make up one pixel, and such a buffer is not reported as blank.
    EXPECT_FALSE(rgbaLooksBlank(QByteArray("abc")));
}

TEST(Artwork, ContentRectOfTransparentAndOpaqueLogos) {
    Canvas logo(100, 100, kClear);
    logo.block(30, 40, 40, 20, kBlack);
    // The content is widened by 2 px on each side: x from 30 to 28, width from 40 to 44, height
    // from 20 to 24.
    EXPECT_EQ(logoContentRect(logo.bytes, 100, 100), QRect(28, 38, 44, 24));

    // Without transparency the white surround is taken as background, and the same margin applies.
    Canvas opaque(200, 100, kWhite);
    opaque.block(80, 40, 40, 20, kBlack);
    EXPECT_EQ(logoContentRect(opaque.bytes, 200, 100), QRect(78, 38, 44, 24));

    Canvas full(100, 100, kClear);
    // The block covers 2 to 96 both ways. With the margin it would take 99 of the 100 px, so there
    // is no rectangle to crop to.
    full.block(2, 2, 95, 95, kBlack);
    EXPECT_EQ(logoContentRect(full.bytes, 100, 100), std::nullopt);

    Canvas thin(40, 40, kClear);
    // Content only 7 px wide gives no rectangle, although it is 20 px high.
    thin.block(10, 10, 7, 20, kBlack);
    EXPECT_EQ(logoContentRect(thin.bytes, 40, 40), std::nullopt);

    EXPECT_EQ(logoContentRect(Canvas(10, 10, kClear).bytes, 10, 10), std::nullopt);
    // The bytes hold 100 × 100 pixels but 200 × 100 are claimed.
    EXPECT_EQ(logoContentRect(logo.bytes, 200, 100), std::nullopt); // buffer too small
    EXPECT_EQ(logoContentRect(logo.bytes, 0, 100), std::nullopt);
}

TEST(Artwork, ShatteredLogos) {
    Canvas dots(100, 100, kClear);
    // Fifty single pixels, 10 px apart, so none touch: i = 23 lands on (30, 20).
    for (int i = 0; i < 50; ++i) dots.set((i % 10) * 10, (i / 10) * 10, kBlack);
    EXPECT_TRUE(logoLooksShattered(dots.bytes, 100, 100));
    // One large shape among the same dots dominates the ink.
    dots.block(20, 55, 60, 40, kBlack);
    EXPECT_FALSE(logoLooksShattered(dots.bytes, 100, 100));
    // Diagonal neighbours join: a diagonal line is one island.
    Canvas diagonal(100, 100, kClear);
    for (int i = 0; i < 100; ++i) diagonal.set(i, i, kBlack);
    EXPECT_FALSE(logoLooksShattered(diagonal.bytes, 100, 100));
}

TEST(Artwork, ResolutionMarkers) {
    // The two answers are independent, so a title can carry both markers or neither. Markers count
    // only as whole words: neither 4KIDS nor DUNE4K is taken for 4K.
    const struct {
        const char* title;
        bool high;
        bool low;
    } cases[] = {
        {"Dune 4K", true, false},       {"DUNE UHD HDR", true, false}, {"Dune ᵁᴴᴰ", true, false},
        {"Dune ⁴ᴷ", true, false},       {"Dune (2160p)", true, false}, {"Dune Dolby Vision", true, false},
        {"Dune Ultra HD", true, false}, {"Dune 4KIDS", false, false},  {"DUNE4K", false, false},
        {"Dune HDCAM", false, true},    {"Dune TS", false, true},      {"Dune 720p", false, true},
        {"Dune", false, false},         {"Dune 4K CAM", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(looksHighRes(QString::fromUtf8(c.title)), c.high) << c.title;
        EXPECT_EQ(looksDefinitelyNotHighRes(QString::fromUtf8(c.title)), c.low) << c.title;
    }
    EXPECT_EQ(foldSuperscript(QStringLiteral("Plain")), u"Plain");
}

TEST(Artwork, LowMemoryDevicesRefuseHighResolution) {
    const QString dune4k = QStringLiteral("Dune 4K");
    const QString dune720 = QStringLiteral("Dune 720p");
    const QString dune = QStringLiteral("Dune");
    // With the last argument false nothing is refused. With it true, a 4K title is refused in
    // either case, while the middle argument decides about a title without a marker: plain Dune is
    // refused when it is true.
    EXPECT_TRUE(willRefuseToPlay(dune4k, false, true));
    EXPECT_FALSE(willRefuseToPlay(dune720, true, true));
    EXPECT_TRUE(willRefuseToPlay(dune, true, true));
    EXPECT_TRUE(willRefuseToPlay(QStringLiteral("Dune 4K 720p"), false, true)); // both markers: high wins
    for (const QString& t : {dune4k, dune720, dune}) EXPECT_FALSE(willRefuseToPlay(t, true, false)) << t.toStdString();

    const QStringList titles{dune4k, dune720, dune};
    const auto self = [](const QString& s) { return s; };
    // Only the marked 4K title is hidden; a title without a marker stays, and the order is kept.
    // The callable gives the title to judge for each element, here the string itself.
    EXPECT_EQ(hideHighResVod(titles, self, true), (QStringList{dune720, dune}));
    EXPECT_EQ(hideHighResVod(titles, self, false), titles);
}

} // namespace
