/*
 * Checks the steps that decide whether a channel logo is worth showing and which part of it to
 * draw. An address is screened first, then the image's size, then its content on a reduced scan
 * copy, and a crop found there is scaled back to full pixels and placed in its box. Images are
 * painted in memory, so no file or network is involved.
 */
#include "widgets/tiles/LogoProbe.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace tarvo::ui;

namespace {

// A two-colour logo: a dark bar and a light disc, drawn at `content` on a transparent canvas.
QImage logo(QSize canvas, QRect content) {
    QImage img(canvas, QImage::Format_ARGB32);
    // A QImage created from a size starts with undefined pixels, so the canvas must be cleared
    // before painting.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(content, QColor(20, 40, 160));
    p.setBrush(QColor(250, 240, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(
        content.adjusted(content.width() / 4, content.height() / 4, -content.width() / 4, -content.height() / 4));
    return img;
}

} // namespace

// The address is trimmed and compared without regard to case. "default.png" counts only at the
// end, which is why default.png.jpg passes, and a missing address is refused like a blank one.
TEST(LogoUrl, PlaceholdersAndNonHttpAddressesAreNotFetched) {
    const std::pair<const char*, bool> cases[] = {
        {"http://logos.example/bbc1.png", true},
        {"  HTTPS://logos.example/itv.png  ", true},
        {"http://x/NoImage.png", false},
        {"http://x/no_logo.jpg", false},
        {"http://x/Placeholder/1.png", false},
        {"http://x/logos/DEFAULT.PNG", false},
        {"http://x/default.png.jpg", true},
        {"/storage/logo.png", false},
        {"   ", false},
    };
    for (const auto& [url, real] : cases) EXPECT_EQ(logoUrlLooksReal(QString::fromUtf8(url)), real) << url;
    EXPECT_FALSE(logoUrlLooksReal(std::nullopt));
}

// The limits are 64 wide and 32 high, and both must hold: 300×31 fails by one row, 63×200 by one
// column. The drawing fills the canvas, so size alone decides.
TEST(LogoProbe, TooSmallLogosAreRefused) {
    struct Case {
        QSize size;
        bool refused;
    };
    const Case cases[] = {{{48, 48}, true}, {{300, 31}, true}, {{64, 32}, false}, {{63, 200}, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(logoTooSmall(c.size), c.refused) << c.size.width() << "x" << c.size.height();
        const QImage img = logo(c.size, QRect(QPoint(0, 0), c.size));
        EXPECT_EQ(judgeLogo(img).rejected, c.refused) << c.size.width() << "x" << c.size.height();
    }
}

TEST(LogoProbe, ScanCopyIsAtMost256OnTheLongerSide) {
    EXPECT_EQ(logoScanSize({200, 100}), QSize(200, 100));
    EXPECT_EQ(logoScanSize({256, 256}), QSize(256, 256));
    EXPECT_EQ(logoScanSize({1024, 512}), QSize(256, 128));
    EXPECT_EQ(logoScanSize({1000, 3}), QSize(256, 1)); // rounds to at least one pixel
    // 1001 × 256 / 3000 = 85.4, rounded to 85.
    EXPECT_EQ(logoScanSize({3000, 1001}), QSize(256, 85));
}

// At 400×200 both images pass the size limits, so the refusal comes from their single uniform
// content, be it transparent or opaque white.
TEST(LogoProbe, BlankLogoIsRefused) {
    QImage clear(400, 200, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_TRUE(judgeLogo(clear).rejected);
    QImage white(400, 200, QImage::Format_ARGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(judgeLogo(white).rejected);
}

TEST(LogoProbe, WideCanvasIsCroppedToItsContentInFullPixels) {
    // 1200 × 400 canvas (scanned at 256 × 85) with the logo in its middle third.
    const QRect content(400, 100, 400, 200);
    const LogoJudgement j = judgeLogo(logo({1200, 400}, content));
    ASSERT_FALSE(j.rejected);
    ASSERT_TRUE(j.crop.has_value());
    // The crop is measured on the small copy, so allow its pixel size plus the margin.
    EXPECT_TRUE(j.crop->contains(QRectF(content).adjusted(10, 10, -10, -10))) << j.crop->x() << "," << j.crop->width();
    // One scan pixel covers 1200 / 256, about 4.7 full pixels, so the crop may exceed the 400 px
    // drawing somewhat but must stay far from the full 1200.
    EXPECT_LT(j.crop->width(), 700);
}

TEST(CroppedLogo, CentredAndNeverEnlarged) {
    EXPECT_EQ(croppedLogoTarget({200, 100}, {0, 0, 100, 50}), QRectF(50, 25, 100, 50));
    // 400×100 shrinks by 4 to 100×25, leaving (100 - 25) / 2 = 37.5 above it. The crop's own
    // offset does not move the target, and an empty box or crop yields no target.
    EXPECT_EQ(croppedLogoTarget({100, 100}, {10, 10, 400, 100}), QRectF(0, 37.5, 100, 25));
    EXPECT_FALSE(croppedLogoTarget({0, 100}, {0, 0, 10, 10}));
    EXPECT_FALSE(croppedLogoTarget({100, 100}, {5, 5, 0, 10}));
}

TEST(LogoProbe, CropRectScalesFromScanToFull) {
    // 1024 / 256 = 4, so position and size are each multiplied by 4.
    EXPECT_EQ(logoCropToFull(QRect(64, 16, 128, 32), {256, 64}, {1024, 256}), QRectF(256, 64, 512, 128));
}
