/*
 * Loads small QML pages of poster cards and checks what they draw and how they move. Title
 * scrolling is followed through the driver's phases, with the rest before a slide stepped on a
 * fake clock and the slide itself seen by letting the page settle. Fallback art runs the whole
 * way: a card without a picture asks the installed lookups, these read the state container, its
 * poster service asks a fake server, and the picture is fetched from that server too. Setup order
 * matters throughout, because lookups, overrides and the image provider must be ready before a
 * page loads.
 */
#include "fakes/FakePosterService.h"
#include "state/app/AppCells.h"
#include "state/cells/Cell.h"
#include "state/vod/PosterFallbackCells.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "widgets/artwork/ArtworkTestKit.h"
#include "widgets/cards/CellPosterLookups.h"
#include "widgets/tickers/ScrollingTextDriver.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <QQuickItem>

using tarvo::test::FakePosterService;
using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;
using tarvo::ui::CellPosterLookups;
using tarvo::ui::PosterLookups;
namespace art = tarvo::test::artwork;
namespace st = tarvo::state;
using tarvo::test::ScopedFakeClock;
using tarvo::ui::ScrollingTextDriver;

namespace {

// Two 160 px cards side by side: the first with a title far too long for it, the second with one
// that fits.
const char* kCardPage = R"(
import QtQuick
import TarvoTV
Item {
    width: 400; height: 400
    Row {
        spacing: 20
        PosterCard {
            objectName: "longCard"
            width: 160
            title: "The Extraordinarily Long Adventures Of A Film Title That Never Ends"
            subtitle: "2019"
        }
        PosterCard {
            objectName: "shortCard"
            width: 160
            title: "Up"
        }
    }
}
)";

// Holds two cards without focus at the start, so each test decides which card gets it.
class PosterCardViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so tests can rely on the page
        // being loaded.
        ASSERT_TRUE(h.loadData(kCardPage)) << h.errors().toStdString();
        h.settle(50);
    }
    QQuickItem* card(const char* name) { return h.item(QString::fromLatin1(name)); }
    // Searches the card's whole subtree by object name and gives null when nothing matches.
    static QQuickItem* part(QQuickItem* card, const char* name) {
        return card->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    // Null when the card has no scrolling title or its property holds no driver, so callers assert
    // on it first.
    ScrollingTextDriver* driverOf(QQuickItem* c) {
        QQuickItem* scrolling = part(c, "posterScrollingTitle");
        return scrolling ? scrolling->property("driver").value<ScrollingTextDriver*>() : nullptr;
    }
    // Taking focus for one card also removes it from the other. The settle lets the page react
    // before the caller looks at it.
    void focus(const char* name) {
        card(name)->forceActiveFocus();
        h.settle(50);
    }

    // Declared before the harness, so the fake time is in place before the cards are built and is
    // removed only after they are gone.
    ScopedFakeClock clock;
    QmlHarness h{QSize(400, 400)};
};

// Three cards without provider art: a film and a series the web service knows, and a film it
// does not know.
const char* kFallbackPage = R"(
import QtQuick
import TarvoTV
Item {
    width: 560; height: 400
    Row {
        spacing: 20
        PosterCard { objectName: "knownFilm"; width: 160; title: "Ghost"; subtitle: "1990" }
        PosterCard { objectName: "knownSeries"; width: 160; title: "Ghost"; isSeries: true; subtitle: "Series" }
        PosterCard { objectName: "unknownFilm"; width: 160; title: "Heat"; subtitle: "1995" }
    }
}
)";

// Serves real pictures and poster answers from a local fake server, so the tests cover the path
// from a card's title to its pixels.
class PosterCardFallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The film is red and the series green, so one pixel tells which picture a card received.
        fake.serve("/art/ghost.png", art::pictureResponse(300, 450, QColor(200, 60, 60), QColor(60, 20, 20)));
        fake.serve("/art/ghost-series.png", art::pictureResponse(300, 450, QColor(40, 160, 90), QColor(10, 60, 30)));
        // Both entries share a title and differ only in kind. "Heat" is left out on purpose, as
        // the title without an answer.
        fake.addPoster("Ghost", false, fake.baseUrl().toStdString() + "/art/ghost.png");
        fake.addPoster("Ghost", true, fake.baseUrl().toStdString() + "/art/ghost-series.png");
        // The overrides come before the page loads, since its cards look for posters once they
        // exist. A later override could miss those first questions.
        container.overrideValue(st::posterServiceProvider,
                                std::shared_ptr<const tarvo::PosterService>(
                                    std::make_shared<tarvo::PosterService>(network, fake.baseUrl())));
        // The title matches read the active playlist's search index: none in a private database.
        container.overrideWith(st::appDatabaseProvider,
                               [](st::Ref& ref) { return st::openAppDatabase(ref, {QStringLiteral(":memory:")}); });
        PosterLookups::install(&lookups);
        art::Env::installProvider(h.engine());
        ASSERT_TRUE(h.loadData(kFallbackPage)) << h.errors().toStdString();
    }
    void TearDown() override {
        // The cards live until the harness is destroyed, which is after this method, so the
        // lookups are detached while both still exist.
        PosterLookups::install(nullptr);
        // Open keep-alive connections would make the fake server wait them out.
        network.clearConnectionCache();
        // Pictures are loaded through the artwork loader's own network manager, which keeps
        // connections apart from the one above.
        tarvo::ui::ArtworkLoader::instance().network()->clearConnectionCache();
        QCoreApplication::processEvents();
        fake.stop();
    }
    QQuickItem* artworkOf(const char* card) {
        return h.item(QString::fromLatin1(card))->findChild<QQuickItem*>(QStringLiteral("posterArtwork"));
    }

    // Members are destroyed in reverse order: the harness with its cards goes first, then the
    // lookups, then the container they read, and the network and server last. Keep the harness at
    // the end and the container before the lookups.
    art::Env env;
    FakePosterService fake;
    QNetworkAccessManager network;
    st::Container container;
    CellPosterLookups lookups{container};
    QmlHarness h{QSize(560, 400)};
};

} // namespace

TEST_F(PosterCardFallbackTest, ACardWithoutArtShowsTheWebServicePosterForItsKind) {
    // Address and picture arrive over the network in their own time, so both cards are waited for
    // before anything is compared.
    ASSERT_TRUE(waitUntil([&] { return artworkOf("knownFilm")->property("showsImage").toBool(); }));
    ASSERT_TRUE(waitUntil([&] { return artworkOf("knownSeries")->property("showsImage").toBool(); }));
    EXPECT_EQ(h.item(QStringLiteral("knownFilm"))->property("address").toString(), fake.baseUrl() + "/art/ghost.png");
    EXPECT_EQ(h.item(QStringLiteral("knownSeries"))->property("address").toString(),
              fake.baseUrl() + "/art/ghost-series.png");
    h.settle(300);
    const QImage shot = h.snap(QStringLiteral("poster_card_fallback_art"));
    ASSERT_FALSE(shot.isNull());
    // The middle of each poster shows its own picture; the unknown film keeps the placeholder.
    auto centre = [&](const char* card) {
        const QRectF r = QmlHarness::sceneRect(artworkOf(card));
        // Scene coordinates are used directly as image pixels, so this relies on the shot having
        // one pixel per scene unit.
        return shot.pixelColor(r.center().toPoint());
    };
    // In the film's first colour red leads green by 200 - 60 = 140, and in the series' first
    // colour green leads red by 160 - 40 = 120. A margin of 40 leaves room for blending, while
    // swapped pictures would fail both checks.
    EXPECT_GT(centre("knownFilm").red(), centre("knownFilm").green() + 40);
    EXPECT_GT(centre("knownSeries").green(), centre("knownSeries").red() + 40);
    EXPECT_TRUE(h.item(QStringLiteral("unknownFilm"))->property("address").toString().isEmpty());
    EXPECT_FALSE(artworkOf("unknownFilm")->property("showsImage").toBool());
    // The film "Ghost", the series "Ghost" and the film "Heat" make three. The unknown title
    // counts as well, and asking again after its miss would raise the number.
    EXPECT_EQ(fake.lookups(), 3) << "one question per title and kind";
}

TEST_F(PosterCardViewTest, FocusedLongTitleScrollsAndStopsWhenFocusLeaves) {
    QQuickItem* longCard = card("longCard");
    ASSERT_NE(longCard, nullptr);
    QQuickItem* plain = part(longCard, "posterTitle");
    ASSERT_NE(plain, nullptr);
    ScrollingTextDriver* driver = driverOf(longCard);
    ASSERT_NE(driver, nullptr);
    // Unfocused: one line cut with an ellipsis, nothing scrolling.
    EXPECT_TRUE(plain->isVisible());
    EXPECT_TRUE(plain->property("truncated").toBool());
    EXPECT_FALSE(part(longCard, "posterScrollingTitle")->isVisible());
    // Twice the rest time passes without focus and the driver stays idle, so the rest does not
    // begin before the card is focused.
    clock->advance(2 * ScrollingTextDriver::kRestMs);
    EXPECT_EQ(driver->phase(), QStringLiteral("idle"));

    focus("longCard");
    EXPECT_FALSE(plain->isVisible());
    EXPECT_EQ(driver->phase(), QStringLiteral("resting"));
    // One full rest is enough to go from "resting" to "out", the phase in which the line slides.
    clock->advance(ScrollingTextDriver::kRestMs);
    EXPECT_EQ(driver->phase(), QStringLiteral("out"));
    h.settle(400);
    QQuickItem* line = part(part(longCard, "posterScrollingTitle"), "scrollingLine");
    ASSERT_NE(line, nullptr);
    EXPECT_LT(line->x(), 0.0); // the line is sliding towards its end

    // Focus moves on: the line stops and hides, and the cut title is back.
    focus("shortCard");
    EXPECT_EQ(driver->phase(), QStringLiteral("idle"));
    EXPECT_FALSE(part(longCard, "posterScrollingTitle")->isVisible());
    EXPECT_TRUE(plain->isVisible());

    // Focused again, it starts over from its rest at the start.
    focus("longCard");
    // The phase is "resting" and not "out", so the earlier slide is not resumed where it stopped.
    EXPECT_EQ(driver->phase(), QStringLiteral("resting"));
}

TEST_F(PosterCardViewTest, FocusedTitleThatFitsStaysStill) {
    focus("shortCard");
    ScrollingTextDriver* driver = driverOf(card("shortCard"));
    ASSERT_NE(driver, nullptr);
    // Ten rests with focus would be ample for a long title to start, so focus alone does not
    // scroll: the title must also be too wide.
    clock->advance(10 * ScrollingTextDriver::kRestMs);
    EXPECT_EQ(driver->phase(), QStringLiteral("idle"));
    EXPECT_EQ(part(part(card("shortCard"), "posterScrollingTitle"), "scrollingLine")->x(), 0.0);
}

TEST_F(PosterCardFallbackTest, FocusedCardScrollsItsTitleOverFallbackArtAtBothScreenSizes) {
    const char* kLongTitle = "The Extraordinarily Long Adventures Of A Ghost That Never Ends";
    // Registered before the pages below are built, so the long title finds its poster at the first
    // question.
    fake.serve("/art/long.png", art::pictureResponse(300, 450, QColor(60, 90, 200), QColor(20, 30, 80)));
    fake.addPoster(kLongTitle, false, fake.baseUrl().toStdString() + "/art/long.png");
    // One clock serves both sizes and exists before either harness, so it is in place when their
    // cards are built.
    tarvo::test::ScopedFakeClock clock;
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        // The larger screen gets 240 px cards and the smaller one 180 px, both too narrow for the
        // long title.
        const int cardWidth = size.width() >= 1920 ? 240 : 180;
        QmlHarness shots(size);
        art::Env::installProvider(shots.engine());
        // The first arg fills every %1, so all four cards get the same width, and the second fills
        // %2 with the long title.
        ASSERT_TRUE(shots.loadData(QStringLiteral(R"(
import QtQuick
import TarvoTV
Rectangle {
    color: TarvoColors.bgPrimary
    Row {
        x: 48; y: 48; spacing: 24
        PosterCard { width: %1; title: "Ghost"; subtitle: "1990"; rating: "7.1" }
        PosterCard { objectName: "longCard"; width: %1; title: "%2"; subtitle: "2024"; progress: 0.4 }
        PosterCard { width: %1; title: "Ghost"; isSeries: true; subtitle: "Series" }
        PosterCard { width: %1; title: "Heat"; subtitle: "1995" }
    }
}
)")
                                       .arg(cardWidth)
                                       .arg(QString::fromLatin1(kLongTitle))
                                       .toUtf8()))
            << shots.errors().toStdString();
        // The page's Rectangle declares no size of its own, so it is given the full screen size
        // for its background to cover the shot.
        shots.root()->setSize(size);
        QQuickItem* longCard = shots.item(QStringLiteral("longCard"));
        // The art is awaited before focus, so the shot shows the moving title together with the
        // loaded picture.
        ASSERT_TRUE(waitUntil([&] {
            return longCard->findChild<QQuickItem*>(QStringLiteral("posterArtwork"))->property("showsImage").toBool();
        }));
        longCard->forceActiveFocus();
        // The driver must already be resting when the clock steps, otherwise the step would have
        // no rest to end.
        shots.settle(60);
        clock->advance(tarvo::ui::ScrollingTextDriver::kRestMs);
        shots.settle(1500);
        QQuickItem* line = longCard->findChild<QQuickItem*>(QStringLiteral("scrollingLine"));
        ASSERT_NE(line, nullptr);
        // Asks for more than 10 px of travel, so a line that has barely begun to move does not
        // pass.
        EXPECT_LT(line->x(), -10.0) << size.width();
        shots.snap(QStringLiteral("poster_card_focused_%1").arg(size.width()));
    }
}

namespace {

// Three cards on a plain page: one asks for the mark of playlist "p1", one asks for it with an
// id of spaces, one has the playlist but does not ask.
const char* kMarkPage = R"(
import QtQuick
import TarvoTV
Rectangle {
    width: 600; height: 400
    color: "black"
    Row {
        x: 20; y: 20; spacing: 20
        PosterCard { objectName: "marked"; width: 160; title: "Ghost"; playlistId: "p1"; showPlaylistMark: true }
        PosterCard { objectName: "blankId"; width: 160; title: "Heat"; playlistId: "   "; showPlaylistMark: true }
        PosterCard { objectName: "notAsked"; width: 160; title: "Up"; playlistId: "p1" }
    }
}
)";

} // namespace

// Uses no fixture and installs no lookups, so the cards have no picture and the mark is compared
// with the plain placeholder.
TEST(PosterCardMarkTest, TheMarkIsDrawnAtTheTopRightOnlyWhenAskedForWithARealId) {
    QmlHarness h{QSize(600, 400)};
    ASSERT_TRUE(h.loadData(kMarkPage)) << h.errors().toStdString();
    h.settle(100);
    EXPECT_FALSE(h.errors().contains(QStringLiteral("bound component"))) << h.errors().toStdString();
    const QImage shot = h.snap(QStringLiteral("poster_card_playlist_mark"));
    ASSERT_FALSE(shot.isNull());
    struct Row {
        const char* card;
        bool drawn;
    };
    for (const Row row : {Row{"marked", true}, Row{"blankId", false}, Row{"notAsked", false}}) {
        SCOPED_TRACE(row.card);
        QQuickItem* c = h.item(QString::fromLatin1(row.card));
        ASSERT_NE(c, nullptr);
        QQuickItem* mark = c->findChild<QQuickItem*>(QStringLiteral("playlistMark"));
        // A card may leave the mark out, hide it or give it no width; all three count as not
        // shown.
        const bool shown = mark && mark->isVisible() && mark->width() > 0;
        EXPECT_EQ(shown, row.drawn);
        // A mark that is missing against expectation has already failed above, and going on would
        // use a null pointer.
        if (!row.drawn || !shown) continue;
        // Size 14 plus its ring, 6 px in from the poster's top-right corner.
        const QRectF poster = QmlHarness::sceneRect(c->findChild<QQuickItem*>(QStringLiteral("posterFrame")));
        const QRectF r = QmlHarness::sceneRect(mark);
        // The ring adds 8 px to the 14, hence 22.
        EXPECT_DOUBLE_EQ(r.width(), 22.0);
        EXPECT_DOUBLE_EQ(poster.right() - r.right(), 6.0);
        EXPECT_DOUBLE_EQ(r.top() - poster.top(), 6.0);
        // Its disc is painted in the playlist's colour, not the poster's placeholder.
        const QRectF disc = QmlHarness::sceneRect(mark->findChild<QQuickItem*>(QStringLiteral("markDisc")));
        const QColor centre = shot.pixelColor(disc.center().toPoint());
        // Sampled 6 px left of the mark at the height of the disc's centre, so it lies outside the
        // ring.
        const QColor beside = shot.pixelColor(QPoint(int(r.left()) - 6, int(disc.center().y())));
        EXPECT_NE(centre.rgb(), beside.rgb());
        // Black, white and grey have a saturation of 0, so this asks for a real colour and not
        // just a different shade.
        EXPECT_GT(centre.saturation(), 60);
    }
}
