/*
 * Shows the carousel in a real QML page and drives it with focus, key events and a fake clock.
 * Rows go from the fixture into a RowListModel, which the page hands to the carousel; what the
 * user starts comes back through the page's `watched` and `acted` properties, and the rest is read
 * from items found by object name. Advancing the clock moves the carousel's timers, while settling
 * the harness gives the page time to lay out, animate and load pictures. A change to `rows`
 * reaches the page once it is passed to setRows again.
 */
#include "state/lists/RowListModel.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/QmlHarness.h"
#include "widgets/artwork/ArtworkTestKit.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QJSValue>
#include <QQmlListReference>
#include <QQuickItem>

#include <functional>
#include <optional>

using tarvo::test::FakeHttpServer;
using tarvo::test::QmlHarness;
using tarvo::test::ScopedFakeClock;
namespace art = tarvo::test::artwork;

namespace {

// A slide of the carousel as a home page would give it.
struct HeroRow {
    QString id;
    QString title;
    QString badge;
    QString secondBadge;
    QString subtitle;
    QString rating;
    QString tagline;
    bool keepTaglineCase{false};
    QString description;
    QString backdropUrl;
    QString posterUrl;
    QStringList gradient;
    QString icon;
    // Optional so that "no progress" differs from a progress of 0. The role turns a missing value
    // into an invalid QVariant.
    std::optional<double> progress;
    QString progressLabel;
    bool moreInfo{false};
    // Maps with "label", "icon" and "pressable". When there are entries, they take the place of
    // the standard buttons.
    QVariantList actions;
    bool operator==(const HeroRow&) const = default;
    // Identifies a row across setRows calls: a row with the same id and other contents is the same
    // slide, updated.
    [[nodiscard]] const QString& key() const { return id; }
    // Roles: the members by their names, "progress" none without a value, and "watchable" (true).
    static std::vector<tarvo::state::RowRole<HeroRow>> roles() {
        // Plain members are given as member pointers. "progress" needs a function to unwrap the
        // optional, and "watchable" has no member behind it.
        return {{"id", &HeroRow::id},
                {"title", &HeroRow::title},
                {"badge", &HeroRow::badge},
                {"secondBadge", &HeroRow::secondBadge},
                {"subtitle", &HeroRow::subtitle},
                {"rating", &HeroRow::rating},
                {"tagline", &HeroRow::tagline},
                {"keepTaglineCase", &HeroRow::keepTaglineCase},
                {"description", &HeroRow::description},
                {"backdropUrl", &HeroRow::backdropUrl},
                {"posterUrl", &HeroRow::posterUrl},
                {"gradient", &HeroRow::gradient},
                {"icon", &HeroRow::icon},
                {"progress", [](const HeroRow& r) { return r.progress ? QVariant(*r.progress) : QVariant(); }},
                {"progressLabel", &HeroRow::progressLabel},
                {"moreInfo", &HeroRow::moreInfo},
                {"actions", &HeroRow::actions},
                {"watchable", [](const HeroRow&) { return QVariant(true); }}};
    }
};

// Two films with pictures from the fake server at `base` and a feature slide painted from its
// gradient.
std::vector<HeroRow> heroRows(const QString& base) {
    // The fullest row, with badges, rating, tagline, description, poster and progress. It comes
    // first because the layout tests load one slide and need these parts to be present.
    HeroRow film{.id = QStringLiteral("m1"), .title = QStringLiteral("The Long Night")};
    film.badge = QStringLiteral("New");
    film.secondBadge = QStringLiteral("Movie");
    film.rating = QStringLiteral("7.8");
    film.tagline = QStringLiteral("2023 · Drama · 2h 4m");
    film.description = QStringLiteral(
        "A lighthouse keeper and a stranded pilot wait out the longest night of the year on a rock in the North "
        "Sea, while the radio brings news neither of them wants to hear.");
    film.backdropUrl = base + QStringLiteral("/backdrop1.png");
    film.posterUrl = base + QStringLiteral("/poster1.png");
    film.progress = 0.4;
    film.progressLabel = QStringLiteral("48 min left");
    film.moreInfo = true;
    HeroRow series{.id = QStringLiteral("m2"), .title = QStringLiteral("Harbour Lights")};
    series.badge = QStringLiteral("Jump back in");
    series.subtitle = QStringLiteral("Season 2 · Episode 5");
    series.rating = QStringLiteral("0");
    series.description = QStringLiteral("Fishing families of a small port town.");
    series.backdropUrl = base + QStringLiteral("/backdrop2.png");
    HeroRow hub{.id = QStringLiteral("hub"), .title = QStringLiteral("Free Hub")};
    hub.badge = QStringLiteral("Free");
    hub.gradient = {QStringLiteral("#203A43"), QStringLiteral("#2C5364")};
    hub.icon = QStringLiteral("explore");
    hub.tagline = QStringLiteral("Radio, podcasts and more");
    hub.keepTaglineCase = true;
    // The order matters: load() keeps the first rows of this list, and tests count on "Harbour
    // Lights" being at index 1.
    return {film, series, hub};
}

// A page with a button above a carousel of the rows of `slides`; `watched` is the row whose
// watch action ran last, `acted` "row:action" of the last own action.
const char* kHeroCarouselViewPage = R"(
import QtQuick
import TarvoTV
DpadRescue {
    id: page
    property QtObject slides: null
    // A right-to-left page mirrors what it holds, as the screens do.
    property bool mirrored: false
    LayoutMirroring.enabled: mirrored
    LayoutMirroring.childrenInherit: true
    property int watched: -1
    property string acted: ""
    TarvoDialogButton { objectName: "above"; x: 40; y: 4; label: "Above" }
    HeroCarousel {
        id: hero
        objectName: "hero"
        y: 60
        width: page.width
        height: page.height - 120
        upAction: function() { FocusKit.moveFocus(page.children[0]) }
        model: page.slides
        onWatchRequested: (index) => { page.watched = index }
        onActionRequested: (index, action) => { page.acted = index + ":" + action }
    }
}
)";

// Each test gets a new fixture, so changes to `rows` do not carry over. The tests create the
// harness as a local, which is therefore destroyed before the server and the model. A test that
// needs the fake clock declares it ahead of the harness, so it is in place before the page exists
// and stays until the page is gone.
class HeroCarouselViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The routes are set before a page is loaded, since its pictures are requested from these
        // paths. The backdrops are wide and the poster is upright.
        server.route("/backdrop1.png", art::pictureResponse(1100, 620, QColor(40, 70, 120), QColor(180, 110, 60)));
        server.route("/backdrop2.png", art::pictureResponse(1100, 620, QColor(30, 110, 90), QColor(20, 30, 60)));
        server.route("/poster1.png", art::pictureResponse(400, 600, QColor(150, 40, 60), QColor(30, 20, 40)));
    }
    void TearDown() override { server.stop(); }

    // Loads the page with the first `slides` rows, from 1 to 3. A larger number would add blank
    // rows that share an empty id.
    bool load(QmlHarness& h, int slides, bool mirrored = false) {
        // The URL ends in a slash and heroRows adds paths that start with one, so the last
        // character is cut off to avoid a double slash.
        rows = heroRows(server.url(QStringLiteral("/")).toString().chopped(1));
        rows.resize(static_cast<size_t>(slides));
        model.setRows(rows);
        // Done before loading, because the page can ask for pictures as soon as it is created.
        art::Env::installProvider(h.engine());
        const bool ok = h.loadData(kHeroCarouselViewPage, QUrl(QStringLiteral("qrc:/harness/Page.qml")),
                                   {{QStringLiteral("slides"), QVariant::fromValue<QObject*>(&model)},
                                    {QStringLiteral("mirrored"), mirrored}});
        // EXPECT and not ASSERT, since a gtest ASSERT cannot be used in a function that returns a
        // value. The callers stop the test by asserting the result.
        EXPECT_TRUE(ok) << h.errors().toStdString();
        h.settle(150);
        return ok;
    }
    // The state object behind the view, for values that the carousel is not asked for directly.
    // The page must be loaded, as the item is used without a null check.
    static QObject* mechanics(QmlHarness& h) {
        return h.item(QStringLiteral("hero"))->property("carouselState").value<QObject*>();
    }
    static int current(QmlHarness& h) { return h.item(QStringLiteral("hero"))->property("currentIndex").toInt(); }
    // Puts focus straight on an item without a key press, so a test can start from there whatever
    // had focus before.
    static void focus(QmlHarness& h, const QString& name) {
        h.item(name)->forceActiveFocus();
        h.settle(50);
    }

    art::Env env;
    FakeHttpServer server;
    std::vector<HeroRow> rows;
    tarvo::state::RowListModel<HeroRow> model; // outlives the pages that show it
};

} // namespace

TEST_F(HeroCarouselViewTest, OneSlideHasNoDotsNoArrowsAndNoAutoplay) {
    ScopedFakeClock clock;
    QmlHarness h(QSize(1200, 700));
    ASSERT_TRUE(load(h, 1));
    EXPECT_FALSE(h.item(QStringLiteral("heroDots"))->isVisible());
    EXPECT_FALSE(mechanics(h)->property("autoplayActive").toBool());
    focus(h, QStringLiteral("heroBillboard"));
    h.press(Qt::Key_Right);
    h.settle(50);
    // Passed on: the page's directional search finds nothing to the right, focus stays put.
    EXPECT_EQ(h.focusedName(), QStringLiteral("heroBillboard"));
    clock->advance(60'000);
    EXPECT_EQ(current(h), 0);
}

TEST_F(HeroCarouselViewTest, AdvancesEvery18sPausesUnderFocusAndResumes18sAfter) {
    ScopedFakeClock clock;
    QmlHarness h(QSize(1200, 700));
    ASSERT_TRUE(load(h, 3));
    // Moves focus out of the carousel, as focus inside it pauses the advance.
    focus(h, QStringLiteral("above"));
    EXPECT_TRUE(h.item(QStringLiteral("heroDots"))->isVisible());
    // The settling so far has not moved the fake clock, so the full 18 s still lie ahead.
    clock->advance(17'999);
    EXPECT_EQ(current(h), 0);
    clock->advance(1);
    // Long enough for the 600 ms move of an automatic advance.
    h.settle(700);
    EXPECT_EQ(current(h), 1);

    focus(h, QStringLiteral("heroBillboard"));
    clock->advance(60'000);
    EXPECT_EQ(current(h), 1);
    // Focus on the overlay's buttons also pauses it.
    h.press(Qt::Key_Down);
    h.settle(50);
    EXPECT_EQ(h.focusedName(), QStringLiteral("heroWatchNow"));
    clock->advance(30'000);
    EXPECT_EQ(current(h), 1);
    h.press(Qt::Key_Up);
    h.settle(50);
    EXPECT_EQ(h.focusedName(), QStringLiteral("heroBillboard"));

    // Leaving the carousel starts a full new period, however long the pause was: still slide 1
    // after 17,999 ms, slide 2 one millisecond later.
    focus(h, QStringLiteral("above"));
    clock->advance(17'999);
    EXPECT_EQ(current(h), 1);
    clock->advance(1);
    h.settle(700);
    EXPECT_EQ(current(h), 2);
}

TEST_F(HeroCarouselViewTest, HeldRightPagesAtMostEvery350msAndSelectWatchesOnce) {
    ScopedFakeClock clock;
    QmlHarness h(QSize(1200, 700));
    ASSERT_TRUE(load(h, 3));
    focus(h, QStringLiteral("heroBillboard"));
    // Sent without a key release, so the key counts as held. The repeats that follow are marked by
    // the last argument of keyDown.
    h.keyDown(Qt::Key_Right);
    EXPECT_EQ(current(h), 1);
    // Repeats at 100, 200 and 300 ms, each too early for another page.
    for (int t = 0; t < 3; ++t) {
        clock->advance(100);
        h.keyDown(Qt::Key_Right, Qt::NoModifier, true);
    }
    EXPECT_EQ(current(h), 1);
    clock->advance(50); // 350 ms after the first page
    h.keyDown(Qt::Key_Right, Qt::NoModifier, true);
    EXPECT_EQ(current(h), 2);
    h.keyUp(Qt::Key_Right);
    // Single presses page every time, and wrap round.
    h.press(Qt::Key_Right);
    // The clock has not moved since the page at 350 ms, so a repeat would be held back here. A new
    // press is not, and goes from the last slide, 2, to 0.
    EXPECT_EQ(current(h), 0);
    h.press(Qt::Key_Left);
    EXPECT_EQ(current(h), 2);
    // Lets the 350 ms move of the last key page finish before Select is pressed.
    h.settle(400);

    h.keyDown(Qt::Key_Return);
    h.keyDown(Qt::Key_Return, Qt::NoModifier, true);
    h.keyUp(Qt::Key_Return);
    EXPECT_EQ(h.root()->property("watched").toInt(), 2);
    h.press(Qt::Key_Up);
    // Up leaves through the page's `upAction`, which focuses the page's first child, the button
    // above.
    EXPECT_EQ(h.focusedName(), QStringLiteral("above"));
}

TEST_F(HeroCarouselViewTest, ScreenshotsOfTallAndShortWindows) {
    // No fake clock here: the picture loads and the fade run in their own time while the harness
    // settles.
    for (const QSize size : {QSize(1200, 700), QSize(1200, 480)}) {
        QmlHarness h(size);
        ASSERT_TRUE(load(h, 3));
        focus(h, QStringLiteral("heroBillboard"));
        h.settle(1500); // pictures arrive and the overlay fades in
        // 500 lies between the two heights tested, 700 and 480. It tells them apart here and is
        // not a measurement of where the view switches.
        const bool isShort = size.height() < 500;
        auto* description = h.item(QStringLiteral("heroOverlayDescription"));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->isVisible(), !isShort);
        EXPECT_EQ(h.item(QStringLiteral("heroWatchNow"))->property("compact").toBool(), isShort);
        h.shot(QStringLiteral("hero_%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST_F(HeroCarouselViewTest, RowChangesKeepTheCurrentSlideInPlace) {
    ScopedFakeClock clock;
    QmlHarness h(QSize(1200, 700));
    ASSERT_TRUE(load(h, 3));
    focus(h, QStringLiteral("heroBillboard"));
    h.press(Qt::Key_Right);
    h.settle(400);
    ASSERT_EQ(current(h), 1);
    QQuickItem* pager = h.item(QStringLiteral("heroPager"));
    // Reads the pager again at each call, as the current item may be replaced when the rows
    // change.
    auto currentSlide = [&] { return pager->property("currentItem").value<QQuickItem*>(); };
    auto overlayTitle = [&] { return h.item(QStringLiteral("heroOverlayTitle"))->property("text").toString(); };
    // Kept to compare addresses later: an equal pointer means the slide's item was moved or
    // updated, not built anew.
    QQuickItem* slide = currentSlide();
    ASSERT_NE(slide, nullptr);

    // A slide inserted before the current one: the same slide stays current, one place on.
    rows.insert(rows.begin(), HeroRow{.id = QStringLiteral("x"), .title = QStringLiteral("Extra")});
    model.setRows(rows);
    h.settle(300);
    EXPECT_EQ(current(h), 2);
    EXPECT_EQ(currentSlide(), slide);
    EXPECT_EQ(overlayTitle(), QStringLiteral("Harbour Lights"));
    // Dots are numbered from 0, so with four rows the last is heroDot3. It is gone again once a
    // row is removed.
    EXPECT_NE(h.item(QStringLiteral("heroDot3")), nullptr); // a dot per row
    EXPECT_EQ(h.focusedName(), QStringLiteral("heroBillboard"));

    // A change of its row updates it in place.
    rows[2].title = QStringLiteral("Harbour Lights II");
    // The id is unchanged, so the model sees the same row with a new title and the slide's item
    // survives.
    model.setRows(rows);
    h.settle(300);
    EXPECT_EQ(current(h), 2);
    EXPECT_EQ(currentSlide(), slide);
    EXPECT_EQ(overlayTitle(), QStringLiteral("Harbour Lights II"));

    // Its row removed: the carousel goes back to the first slide and keeps the billboard focused.
    rows.erase(rows.begin() + 2);
    model.setRows(rows);
    // Lets the view take in the removal first, so the jump is already waiting when the clock moves
    // on.
    h.settle(50);
    clock->advance(1); // the pager jumps after the frame
    h.settle(300);
    EXPECT_EQ(current(h), 0);
    // The rows are now "Extra", "The Long Night" and "Free Hub", so the first slide is the one
    // inserted earlier in this test.
    EXPECT_EQ(overlayTitle(), QStringLiteral("Extra"));
    EXPECT_EQ(h.item(QStringLiteral("heroDot3")), nullptr);
    EXPECT_EQ(h.focusedName(), QStringLiteral("heroBillboard"));
}

TEST_F(HeroCarouselViewTest, OwnActionsReplaceTheStandardButtonsAndReportTheirRow) {
    ScopedFakeClock clock;
    QmlHarness h(QSize(1200, 700));
    ASSERT_TRUE(load(h, 2));
    auto action = [](const char* label, bool pressable) {
        return QVariantMap{{QStringLiteral("label"), QString::fromLatin1(label)},
                           {QStringLiteral("icon"), QStringLiteral("live_tv")},
                           {QStringLiteral("pressable"), pressable}};
    };
    rows[1].actions = {action("Watch live", true), action("Guide", true)};
    // Changes row 1 while slide 0 is still showing; the key press below then pages to it.
    model.setRows(rows);
    focus(h, QStringLiteral("heroBillboard"));
    h.press(Qt::Key_Right);
    h.settle(400);
    h.press(Qt::Key_Down);
    h.settle(50);
    // The first own action takes the object name of the standard watch button, and the second is
    // named heroAction1 after its index.
    EXPECT_EQ(h.focusedName(), QStringLiteral("heroWatchNow"));
    h.press(Qt::Key_Return);
    // Row 1, action 0: both numbers count from 0.
    EXPECT_EQ(h.root()->property("acted").toString(), QStringLiteral("1:0"));
    h.press(Qt::Key_Right);
    h.settle(50);
    EXPECT_EQ(h.focusedName(), QStringLiteral("heroAction1"));
    h.press(Qt::Key_Return);
    EXPECT_EQ(h.root()->property("acted").toString(), QStringLiteral("1:1"));
    // Still the page's starting value, so pressing an own action does not also raise a watch
    // request.
    EXPECT_EQ(h.root()->property("watched").toInt(), -1);

    // A first action that cannot be pressed leaves Down to the page.
    rows[1].actions = {action("Off air", false)};
    model.setRows(rows);
    focus(h, QStringLiteral("heroBillboard"));
    h.press(Qt::Key_Down);
    h.settle(50);
    // The carousel does not keep the Down key, and the page has nothing below the carousel to
    // focus, so focus stays where it was.
    EXPECT_EQ(h.focusedName(), QStringLiteral("heroBillboard"));
}

TEST_F(HeroCarouselViewTest, NarrowCaptionButtonsReportTheirRow) {
    ScopedFakeClock clock;
    // In this narrow, tall window the buttons belong to the caption, so they are looked up by
    // label and not by overlay name.
    QmlHarness h(QSize(700, 1000));
    ASSERT_TRUE(load(h, 1));
    // The visible button with `label` among the items drawn (slides are no QObject children).
    std::function<QQuickItem*(QQuickItem*, const QString&)> buttonIn = [&](QQuickItem* item, const QString& label) {
        // Searches depth first and returns the first match. Hidden items are passed over, as
        // buttons with the same label may exist in a layout that is not showing.
        if (item->isVisible() && item->property("label").toString() == label) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = buttonIn(child, label)) return found;
        // The cast gives this return the same type as the others; a bare nullptr would break the
        // deduction of the lambda's return type.
        return static_cast<QQuickItem*>(nullptr);
    };
    auto pressButton = [&](const QString& label) {
        QQuickItem* found = buttonIn(h.root(), label);
        // An ASSERT inside a lambda leaves the lambda and not the test, so the checks after the
        // call still run and may fail as well.
        ASSERT_NE(found, nullptr) << label.toStdString();
        found->forceActiveFocus();
        h.settle(50);
        h.press(Qt::Key_Return);
        h.settle(50);
    };
    pressButton(QStringLiteral("Watch Now"));
    EXPECT_EQ(h.root()->property("watched").toInt(), 0);

    // The first action has no "pressable" entry. It still takes index 0, which is why "Guide"
    // reports "0:1".
    rows[0].actions = {
        QVariantMap{{QStringLiteral("label"), QStringLiteral("Live")}},
        QVariantMap{{QStringLiteral("label"), QStringLiteral("Guide")}, {QStringLiteral("pressable"), true}}};
    model.setRows(rows);
    h.settle(100);
    pressButton(QStringLiteral("Guide"));
    EXPECT_EQ(h.root()->property("acted").toString(), QStringLiteral("0:1"));
}

// Right to left the hero reads from the right: the overlay's block keeps the start inset from the
// right edge with the poster on the far side, its texts are aligned to the right whatever script
// they are in, the badges and the rating chip start at the right edge of the texts, and the side
// scrim is darkest behind them. Left to right is the same read from the left; the narrow caption
// follows the same rules.
TEST_F(HeroCarouselViewTest, RightToLeftTheHeroReadsFromTheRight) {
    ScopedFakeClock clock;
    // Both directions go through the same checks. Distances are measured from the start edge, so
    // one set of numbers holds for both.
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        QmlHarness h(QSize(1200, 700));
        ASSERT_TRUE(load(h, 1, rtl));
        h.settle(400);
        const QRectF hero =
            h.item(QStringLiteral("hero"))->mapRectToScene(QRectF(QPointF(), h.item(QStringLiteral("hero"))->size()));
        auto rectOf = [&](const QString& name) {
            // A missing item gives an empty rectangle, which the isEmpty checks below catch for
            // the block and the poster. Scene coordinates make items with different parents
            // comparable.
            QQuickItem* it = h.item(name);
            return it ? it->mapRectToScene(QRectF(QPointF(), it->size())) : QRectF();
        };
        // How far an item's start edge lies from a start edge further out.
        auto fromStart = [&](const QRectF& inner, const QRectF& outer) {
            // In a hero 1200 wide, a block starting at x = 52 gives 52 - 0 from the left.
            // Mirrored, its right edge is at 1148 and 1200 - 1148 gives 52 again.
            return rtl ? outer.right() - inner.right() : inner.left() - outer.left();
        };
        const QRectF block = rectOf(QStringLiteral("heroOverlayBlock"));
        const QRectF texts = rectOf(QStringLiteral("heroOverlayTexts"));
        const QRectF poster = rectOf(QStringLiteral("heroPoster"));
        ASSERT_FALSE(block.isEmpty());
        ASSERT_FALSE(poster.isEmpty());
        EXPECT_NEAR(fromStart(block, hero), 16 + 36, 1) << "the billboard's inset and the block's start inset";
        EXPECT_NEAR(fromStart(texts, block), 0, 1);
        EXPECT_LT(texts.width(), block.width()) << "the texts stop before the poster";
        EXPECT_TRUE(rtl ? poster.right() < texts.left() : poster.left() > texts.right()) << "poster on the far side";
        EXPECT_NEAR(fromStart(rectOf(QStringLiteral("heroOverlayBadges")), texts), 0, 1);
        EXPECT_NEAR(fromStart(rectOf(QStringLiteral("heroOverlayRating")), texts), 0, 1) << "the chip starts the line";
        // Measured from the block and not from the texts, as the button stands in the block
        // itself.
        EXPECT_NEAR(fromStart(rectOf(QStringLiteral("heroWatchNow")), block), 0, 1);
        // The effective alignment is compared because mirroring changes that property and leaves
        // horizontalAlignment as it was set.
        const int start = int(rtl ? Qt::AlignRight : Qt::AlignLeft);
        for (const char* text : {"heroOverlayTitle", "heroOverlayTagline", "heroOverlayDescription"})
            EXPECT_EQ(h.item(QString::fromLatin1(text))->property("effectiveHorizontalAlignment").toInt(), start)
                << text;

        // The side scrim's darkest stop is at the start edge, its clear one at the far edge.
        QQuickItem* scrim = h.item(QStringLiteral("heroSideScrim"));
        ASSERT_NE(scrim, nullptr);
        // Rectangle.gradient is a script value (it also takes preset names).
        QObject* gradient = scrim->property("gradient").value<QJSValue>().toQObject();
        // An empty or preset gradient would end the test here, before its stops are read.
        ASSERT_NE(gradient, nullptr);
        QQmlListReference stops(gradient, "stops");
        ASSERT_EQ(stops.count(), 3);
        // -1 is no possible alpha, so if a stop at either end is missing, the checks below fail.
        double alphaAtLeft = -1;
        double alphaAtRight = -1;
        for (qsizetype i = 0; i < stops.count(); ++i) {
            const double position = stops.at(i)->property("position").toDouble();
            const double alpha = stops.at(i)->property("color").value<QColor>().alphaF();
            // Exact comparison works because 0 and 1 have exact values as doubles. The middle stop
            // matches neither and is ignored.
            if (position == 0) alphaAtLeft = alpha;
            if (position == 1) alphaAtRight = alpha;
        }
        // Layout mirroring turns anchors and positioners but not gradient stops, so the carousel
        // has to swap the stops itself. This catches a scrim left dark on the left of a
        // right-to-left page.
        EXPECT_GT(rtl ? alphaAtRight : alphaAtLeft, 0.9);
        EXPECT_EQ(rtl ? alphaAtLeft : alphaAtRight, 0);
        h.shot(QStringLiteral("hero_%1").arg(rtl ? u"rtl" : u"ltr"));
    }
    // The narrow layout shows its title in the caption, a separate item from the overlay title, so
    // its alignment needs its own check in both directions.
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "narrow, right to left" : "narrow, left to right");
        QmlHarness h(QSize(700, 1000));
        ASSERT_TRUE(load(h, 1, rtl));
        h.settle(400);
        QQuickItem* title = h.item(QStringLiteral("heroCaptionTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->property("effectiveHorizontalAlignment").toInt(), int(rtl ? Qt::AlignRight : Qt::AlignLeft));
        h.shot(QStringLiteral("hero_narrow_%1").arg(rtl ? u"rtl" : u"ltr"));
    }
}
