/*
 * Checks the episode card's height first as plain arithmetic, then on a page with pictures from a
 * fake server. The page stacks a card with everything set, one without plot and picture, one with
 * an overlong title, and the loading skeleton, and passes its own width to them as layoutWidth.
 * The tests change page width, text scale or mirroring and read the parts by object name. Text
 * scale and artwork loader are shared by the process, so TearDown() resets the one and drops the
 * other's connections.
 */
#include "support/FakeHttpServer.h"
#include "support/QmlHarness.h"
#include "widgets/artwork/ArtworkTestKit.h"
#include "widgets/cards/EpisodeCardMetrics.h"
#include "widgets/theme/QmlType.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using tarvo::test::FakeHttpServer;
using tarvo::test::QmlHarness;
using tarvo::ui::EpisodeCardSizes;
using tarvo::ui::QmlType;
namespace art = tarvo::test::artwork;

// The height is the taller of thumbnail and text block, plus 14, rounded up. The thumbnail is 136
// wide from a layout width of 820 on and 112 below it, which at 16:9 makes 76.5 or 63 high. The
// text block is small line + 3 + title line + 3 + plot box, where the plot box is two small lines
// rounded up to a whole pixel.
TEST(EpisodeCardSizes, HeightFromTheLayoutWidthAndTheLineHeights) {
    struct Case {
        double layoutWidth;
        double smallLine;
        double titleLine;
        int height;
    };
    const std::vector<Case> cases = {
        {820, 15.96, 20.02, 91},                      // thumbnail-bound: ceil(76.5 + 14)
        {819, 15.96, 20.02, 88},                      // narrow: text-bound, ceil(73.98 + 14), the 63 px thumbnail lower
        {1920, 16, 20, 91},                           // the drawn line heights of bodySmall and titleMedium
        {400, 16, 20, 88},       {1920, 21, 26, 109}, // a larger text scale outgrows the thumbnail: 21+3+26+3+42+14
        {1920, 16.2, 20, 91},                         // the plot box is raised to a whole pixel (33), still under 76.5
        {1920, 20.3, 20, 102},                        // ... and here beyond it: ceil(20.3+3+20+3+41+14)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EpisodeCardSizes::heightOf(c.layoutWidth, c.smallLine, c.titleLine), c.height)
            << c.layoutWidth << " " << c.smallLine << " " << c.titleLine;
    }
    EXPECT_EQ(EpisodeCardSizes::thumbWidthOf(820), 136);
    // The width is not rounded before the comparison: 819.5 is still below the breakpoint.
    EXPECT_EQ(EpisodeCardSizes::thumbWidthOf(819.5), 112);
}

namespace {

// A list of episode cards as the series page lays them out, within a 40 px inset.
const char* kEpisodePage = R"(
import QtQuick
import TarvoTV
Rectangle {
    id: page
    property string art: ""
    property bool mirrored: false
    LayoutMirroring.enabled: mirrored
    LayoutMirroring.childrenInherit: true
    color: TarvoColors.bgPrimary
    width: 1280; height: 720
    property int selects: 0
    property int marks: 0
    Column {
        x: 40; y: 40
        width: page.width - 80
        spacing: 8
        EpisodeCard {
            objectName: "halfWatched"
            width: parent.width
            layoutWidth: page.width
            imageUrl: page.art
            code: "S1 E2"
            facts: ["45m", "2019"]
            title: "The Pier"
            plot: "  A storm keeps the ferry in the harbour overnight, and the keeper's daughter finds a letter that was never sent. Nobody in the village will say who wrote it, and the tide is rising faster than anyone remembers.  "
            progress: 0.4
            onSelect: page.selects++
            onMoreOptions: page.marks++
        }
        EpisodeCard {
            objectName: "noPlot"
            width: parent.width
            layoutWidth: page.width
            code: "S1 E3"
            facts: []
            title: "Fog"
            progress: 1.4
        }
        EpisodeCard {
            objectName: "longTitle"
            width: parent.width
            layoutWidth: page.width
            imageUrl: page.art
            code: "S1 E4"
            facts: ["1h 2m"]
            title: "The Extraordinarily Long Title Of An Episode That A Provider Copied From Somewhere Else Entirely And Never Shortened, Not Even Once In All The Years It Has Been Listed On The Panel"
            plot: "Short plot."
        }
        EpisodeCardSkeleton { objectName: "skeleton"; width: parent.width; layoutWidth: page.width }
    }
}
)";

class EpisodeCardViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.route("/still.png", art::pictureResponse(640, 360, QColor(40, 110, 170), QColor(10, 30, 60)));
        // Installed before the page loads, because its cards ask for their pictures as soon as
        // they are created.
        art::Env::installProvider(h.engine());
        ASSERT_TRUE(h.loadData(kEpisodePage, QUrl(QStringLiteral("qrc:/harness/Page.qml")),
                               {{QStringLiteral("art"), QString::fromStdString(server.baseUrl()) + "/still.png"}}))
            << h.errors().toStdString();
        h.settle(100);
    }
    void TearDown() override {
        QmlType::setTextScale(1.0);
        // The shared loader keeps its connections open; the fake server would wait them out.
        tarvo::ui::ArtworkLoader::instance().network()->clearConnectionCache();
        // Runs what clearing the connections has queued while the server still exists; the members
        // are destroyed only after TearDown().
        QCoreApplication::processEvents();
    }
    QQuickItem* card(const char* name) { return h.item(QString::fromLatin1(name)); }
    // The cards share their part names, so a part is searched inside one card and not in the whole
    // page. The result is null if the card has no such part.
    static QQuickItem* part(QQuickItem* c, const char* name) {
        return c->findChild<QQuickItem*>(QString::fromLatin1(name));
    }

    art::Env env;
    FakeHttpServer server;
    QmlHarness h{QSize(1280, 720)};
};

} // namespace

TEST_F(EpisodeCardViewTest, EveryCardHasTheComputedHeightWithOrWithoutPlot) {
    for (const char* name : {"halfWatched", "noPlot", "longTitle", "skeleton"}) {
        ASSERT_NE(card(name), nullptr) << name;
        // The page is 1280 wide, so the thumbnail decides: 76.5 + 14 = 90.5, rounded up to 91.
        EXPECT_EQ(card(name)->height(), 91) << name;
    }
    // An empty plot keeps the room of two 16 px lines, which is why the height does not depend on
    // having a plot.
    EXPECT_EQ(part(card("noPlot"), "episodePlotBox")->height(), 32);
    EXPECT_FALSE(part(card("noPlot"), "episodePlot")->isVisible());
    EXPECT_EQ(part(card("halfWatched"), "episodeThumb")->width(), 136);
    // The plot in the page begins with two spaces, so this also shows that it is trimmed.
    EXPECT_EQ(part(card("halfWatched"), "episodePlot")->property("text").toString().left(7), QStringLiteral("A storm"));

    // A larger text scale grows every card alike, through the text block.
    QmlType::setTextScale(1.5);
    h.settle(50);
    // With lines of 24 and 30 the text outgrows the thumbnail: 24 + 3 + 30 + 3 + 48 + 14 = 122.
    for (const char* name : {"halfWatched", "noPlot", "skeleton"}) EXPECT_EQ(card(name)->height(), 122) << name;

    // Below the 820 breakpoint the thumbnail is only 63 high and the text decides: 16 + 3 + 20 + 3
    // + 32 + 14 = 88.
    h.root()->setWidth(800);
    QmlType::setTextScale(1.0);
    h.settle(50);
    EXPECT_EQ(card("noPlot")->height(), 88);
    EXPECT_EQ(part(card("noPlot"), "episodeThumb")->width(), 112);
}

TEST_F(EpisodeCardViewTest, ProgressBarFactsAndActions) {
    QQuickItem* half = part(card("halfWatched"), "episodeProgress");
    EXPECT_TRUE(half->isVisible());
    // The bar spans the 136 px thumbnail, so a progress of 0.4 fills 54.4 of it.
    EXPECT_NEAR(part(card("halfWatched"), "episodeProgressValue")->width(), 0.4 * 136, 0.01);
    EXPECT_DOUBLE_EQ(part(card("noPlot"), "episodeProgressValue")->width(), 136); // 1.4 draws a full bar
    // This card sets no progress, and so shows no bar at all.
    EXPECT_FALSE(part(card("longTitle"), "episodeProgress")->isVisible());

    // Facts are joined with three spaces; an empty list, as in noPlot, hides the line.
    EXPECT_EQ(part(card("halfWatched"), "episodeFacts")->property("text").toString(), QStringLiteral("45m   2019"));
    EXPECT_FALSE(part(card("noPlot"), "episodeFacts")->isVisible());
    EXPECT_EQ(part(card("noPlot"), "episodeCode")->property("text").toString(), QStringLiteral("S1 E3"));
    EXPECT_TRUE(part(card("longTitle"), "episodeTitle")->property("truncated").toBool());
    EXPECT_FALSE(part(card("noPlot"), "episodeTitle")->property("truncated").toBool());

    // Key presses go to the focused item, so the card needs focus first. Return and the left click
    // each select, Shift+F10 and the right click each ask for more options, which makes two of
    // both.
    card("halfWatched")->forceActiveFocus();
    h.press(Qt::Key_Return);
    h.press(Qt::Key_F10, Qt::ShiftModifier);
    h.click(card("halfWatched"));
    h.click(card("halfWatched"), Qt::RightButton);
    EXPECT_EQ(h.root()->property("selects").toInt(), 2);
    EXPECT_EQ(h.root()->property("marks").toInt(), 2);
}

// Pictures for review at both window sizes, left to right and mirrored.
TEST_F(EpisodeCardViewTest, Screenshots) {
    card("halfWatched")->forceActiveFocus();
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        for (const bool mirrored : {false, true}) {
            h.window()->resize(size);
            // The cards take layoutWidth from the root item's width, so the root is resized
            // together with the window.
            h.root()->setSize(size);
            h.root()->setProperty("mirrored", mirrored);
            h.settle(400);
            const QString name = QStringLiteral("episode_card_%1x%2%3")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(mirrored ? QStringLiteral("_rtl") : QString());
            const QImage shot = h.snap(name);
            ASSERT_FALSE(shot.isNull()) << name.toStdString();
            // Mirrored, the thumbnail sits at the end of the row.
            const QRectF thumb = QmlHarness::sceneRect(part(card("halfWatched"), "episodeThumb"));
            // Comparing the thumbnail's inner edge with the middle of the window works at both
            // sizes without fixed positions.
            if (mirrored) {
                EXPECT_GT(thumb.left(), size.width() / 2.0) << name.toStdString();
            } else {
                EXPECT_LT(thumb.right(), size.width() / 2.0) << name.toStdString();
            }
        }
    }
}
