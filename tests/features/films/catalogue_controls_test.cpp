/*
 * Checks how the catalogue's header controls handle keys, focus and clicks, and when the banner
 * for a provider that is down appears. The control tests drive one QML page whose root properties
 * count handler calls and set what the handlers answer. The banner is tested in three layers: the
 * pure rule that picks a name, the state object that watches the container and the health
 * revision, and the drawn item. Health marks are shared by the whole process, so the state and
 * view tests reset them at the start and again when done, and a fake clock decides when a mark
 * expires.
 */
#include "features/films/ProviderDownBannerState.h"

#include "core/i18n/LocaleController.h"
#include "data/repositories/ProviderHealth.h"
#include "state/StateTestUtil.h"
#include "state/app/UiContext.h"
#include "state/scope/Scopes.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>

using namespace tarvo;
using tarvo::features::films::ProviderDownBannerState;
using tarvo::features::films::providerDownName;
using tarvo::test::QmlHarness;
using namespace Qt::StringLiterals;

namespace {

// Expected texts come from the same translation table as the page, so the tests hold in whichever
// language is active.
QString controlsText(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

db::Playlist namedRow(const QString& id, const QString& name) {
    db::Playlist p = test::playlistRow(id);
    p.name = name;
    return p;
}

// Replaces the health lookup in the rule test, so that test needs neither marks nor a clock.
bool downIsP1(const QString& id) { return id == u"p1"_s; }

// The list switch with a trailing Select pill, a header pill without key callbacks, and buttons
// above and below that show where the screen's directional focus goes.
const QByteArray kControlsPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Films
Rectangle {
    id: page
    width: 1280; height: 520
    color: TarvoColors.bgPrimary
    property bool recent: false
    property bool downAnswer: false
    property bool headerDownAnswer: false
    property int downs: 0
    property int ups: 0
    property int headerDowns: 0
    property int switches: 0
    property int selects: 0
    DpadRescue {
        anchors.fill: parent
        TarvoDialogButton { objectName: "above"; x: 40; y: 20; label: "Above" }
        RecentlyWatchedButton {
            objectName: "recent"
            x: 40; y: 100
            showingRecent: page.recent
            onDown: function() { page.downs++; return page.downAnswer }
            onUp: function() { page.ups++ }
            onTriggered: { page.switches++; page.recent = !page.recent }
            CatalogHeaderButton {
                objectName: "select"
                icon: "checklist"
                label: Strings.tr("select", Strings.revision)
                onDown: function() { page.headerDowns++; return page.headerDownAnswer }
                onTriggered: page.selects++
            }
        }
        RecentlyWatchedHeading { objectName: "heading"; x: 40; y: 170; visible: page.recent }
        CatalogHeaderButton { objectName: "plain"; x: 40; y: 260; icon: "share"; label: Strings.tr("manage_shares", Strings.revision) }
        TarvoDialogButton { objectName: "below"; x: 40; y: 400; label: "Below" }
    }
}
)";

// Each test gets a new harness and a freshly loaded page, so counters and the recent flag start
// from their QML defaults.
class CatalogueControlsView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadData(kControlsPage)) << h.errors().toStdString();
        h.settle(50);
    }
    int count(const char* name) { return h.root()->property(name).toInt(); }
    // Focus belongs to the item behind the control's focusNode property, not to the control's
    // outer item, so both focusing and clicking go through it.
    QQuickItem* pillOf(const char* control) {
        return h.item(QString::fromLatin1(control))->property("focusNode").value<QQuickItem*>();
    }
    // The ASSERT ends only this helper, not the test that called it; the wait before it lets the
    // focus change settle.
    void focusPill(const char* control) {
        pillOf(control)->forceActiveFocus();
        h.settle(30);
        ASSERT_TRUE(h.focusIsIn(QString::fromLatin1(control)));
    }

    QmlHarness h{QSize(1280, 520)};
};

} // namespace

TEST_F(CatalogueControlsView, ListSwitchKeysTakeUpAlwaysAndDownOnlyWhenTheTabSaysSo) {
    // The two bools become the return values of the page's onDown handlers: true means the key was
    // taken and focus stays, false lets it travel on.
    struct Case {
        const char* what;
        const char* from;
        int key;
        bool tabTakesDown;
        bool headerTakesDown;
        const char* focusIn; // where focus is afterwards
        int downs, ups, headerDowns;
    };
    // Take "trailing Down passed on": the select pill counts 1 and answers false, the switch
    // around it then counts 1 and also answers false, and only then does the screen move focus to
    // "plain". When the pill answers true, the switch's counter stays at 0.
    const Case cases[] = {
        {"Down the tab does not take", "recent", Qt::Key_Down, false, false, "plain", 1, 0, 0},
        {"Down the tab takes", "recent", Qt::Key_Down, true, false, "recent", 1, 0, 0},
        {"Up never passes", "recent", Qt::Key_Up, false, false, "recent", 0, 1, 0},
        // The trailing pill sees the key first; what it lets pass reaches the switch's handler.
        {"trailing Down passed on", "select", Qt::Key_Down, false, false, "plain", 1, 0, 1},
        {"trailing Down taken", "select", Qt::Key_Down, false, true, "select", 0, 0, 1},
        {"trailing Up goes to the switch", "select", Qt::Key_Up, false, false, "select", 0, 1, 0},
        // A header pill without callbacks leaves both keys to the screen.
        {"plain Down", "plain", Qt::Key_Down, true, true, "below", 0, 0, 0},
        {"plain Up", "plain", Qt::Key_Up, true, true, "recent", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The page is reused for all cases, so the counters must go back to zero before the next
        // key.
        for (const char* counter : {"downs", "ups", "headerDowns"}) h.root()->setProperty(counter, 0);
        h.root()->setProperty("downAnswer", c.tabTakesDown);
        h.root()->setProperty("headerDownAnswer", c.headerTakesDown);
        focusPill(c.from);
        h.press(c.key);
        h.settle(40);
        EXPECT_TRUE(h.focusIsIn(QString::fromLatin1(c.focusIn)))
            << c.what << ": focus on " << h.focusedName().toStdString();
        EXPECT_EQ(count("downs"), c.downs) << c.what;
        EXPECT_EQ(count("ups"), c.ups) << c.what;
        EXPECT_EQ(count("headerDowns"), c.headerDowns) << c.what;
    }
}

TEST_F(CatalogueControlsView, ListSwitchLeadsBackOnceTheRecentListShows) {
    QQuickItem* label = pillOf("recent")->findChild<QQuickItem*>(u"pillLabel"_s);
    ASSERT_NE(label, nullptr);
    // The pill names the list it leads to, not the one on show, so it reads "recently watched"
    // while that list is hidden.
    EXPECT_EQ(label->property("text").toString(), controlsText("recently_watched"));
    EXPECT_FALSE(h.item(u"heading"_s)->isVisible());
    h.snap(u"catalogue_controls_continue"_s);

    focusPill("recent");
    // Return fires onTriggered, which flips page.recent; the bindings on that property then change
    // the pill's label and show the heading.
    h.press(Qt::Key_Return);
    h.settle(60);
    EXPECT_EQ(count("switches"), 1);
    EXPECT_EQ(label->property("text").toString(), controlsText("continue_watching"));
    EXPECT_TRUE(h.item(u"heading"_s)->isVisible());
    EXPECT_EQ(h.item(u"heading"_s)->property("text").toString(), controlsText("recently_watched"));
    h.snap(u"catalogue_controls_recent"_s);

    // The select pill sits inside the list switch, so a click on it must not count as a press of
    // the switch: switches stays at 1.
    h.click(pillOf("select"));
    EXPECT_EQ(count("selects"), 1);
    EXPECT_EQ(count("switches"), 1);
}

TEST(ProviderDownBannerRules, ShowsTheLastMatchingNameOnlyForADownScopedPlaylist) {
    // Id p1 appears twice with different names, and the last one, "Home TV", is the one expected.
    const std::vector<db::Playlist> rows{namedRow(u"p1"_s, u"Old name"_s), namedRow(u"p2"_s, u"Other"_s),
                                         namedRow(u"p1"_s, u"Home TV"_s)};
    const std::vector<db::Playlist> unnamed{namedRow(u"p1"_s, u""_s)};
    const std::vector<db::Playlist> none;
    // A null rows pointer means the list has not loaded, which differs from a loaded but empty
    // list; both give an empty name, as does an unset or empty id.
    struct Case {
        const char* what;
        bool all;
        std::optional<QString> id;
        const std::vector<db::Playlist>* rows;
        QString name;
    };
    const Case cases[] = {
        {"down, scoped", false, u"p1"_s, &rows, u"Home TV"_s},
        {"all-playlists scope", true, u"p1"_s, &rows, u""_s},
        {"no VOD playlist", false, std::nullopt, &rows, u""_s},
        {"empty id", false, u""_s, &rows, u""_s},
        {"not down", false, u"p2"_s, &rows, u""_s},
        {"list still loading", false, u"p1"_s, nullptr, u""_s},
        {"id not in the list", false, u"p1"_s, &none, u""_s},
        {"no name", false, u"p1"_s, &unnamed, u""_s},
    };
    for (const Case& c : cases) EXPECT_EQ(providerDownName(c.all, c.id, c.rows, &downIsP1), c.name) << c.what;
}

TEST(ProviderDownBannerState, JudgedAgainOnlyWhenAWatchedCellOrTheRevisionChanges) {
    // Time moves only through advance(), so a mark can neither expire early nor make the test
    // wait.
    test::ScopedFakeClock clock;
    ProviderHealth::reset();
    test::StateFixture fx;
    // Set before the banner state is built, so the first judgement already concerns p1 and only
    // the playlists are missing.
    fx.container.set(state::vodScopeProvider, state::Scope(u"p1"_s));
    ProviderDownBannerState banner(&fx.container, nullptr);
    EXPECT_FALSE(banner.shown()) << "the list is still loading";

    fx.setPlaylists({namedRow(u"p1"_s, u"Home TV"_s)});
    ProviderHealth::markDown(u"p1"_s);
    ASSERT_TRUE(test::waitUntil([&] { return banner.shown(); }));
    QString expected = controlsText("provider_down_banner");
    // The placeholder {playlist} is 10 characters long, braces included.
    expected.replace(expected.indexOf(u"{playlist}"), 10, u"Home TV"_s);
    EXPECT_EQ(banner.text(), expected);
    EXPECT_FALSE(banner.text().contains(u"{playlist}"));

    // The mark runs out without a revision: the banner stays until something changes.
    clock->advance(ProviderHealth::kDownForMs + 1);
    // Lets queued updates run first, so the banner still showing is a real result and not a change
    // waiting to be delivered.
    QCoreApplication::processEvents();
    EXPECT_TRUE(banner.shown());
    // The mark on p9 does not concern this scope, but its revision makes the banner judge p1
    // again, and p1's mark ran out 1 ms ago.
    ProviderHealth::markDown(u"p9"_s); // another playlist's mark bumps the revision
    EXPECT_FALSE(banner.shown());

    // The all-playlists scope hides it even while the scoped playlist is down.
    ProviderHealth::markDown(u"p1"_s);
    EXPECT_TRUE(banner.shown());
    // The health changes above show at once, but this one comes through the container, so the
    // check polls for it.
    fx.container.set(state::vodScopeProvider, state::Scope(state::kAllPlaylists));
    EXPECT_TRUE(test::waitUntil([&] { return !banner.shown(); }));
    ProviderHealth::reset();
}

TEST(ProviderDownBannerView, DrawsTheWarningAcrossTheWidthOrNothing) {
    test::ScopedFakeClock clock;
    ProviderHealth::reset();
    test::StateFixture fx;
    fx.container.set(state::vodScopeProvider, state::Scope(u"p1"_s));
    fx.setPlaylists({namedRow(u"p1"_s, u"Home TV"_s)});
    // Declared outside the loop so that it outlives each harness and the page loaded in it.
    ui::ScopedAppContainer scoped(&fx.container);
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        QmlHarness h(size);
        ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
import TarvoTV.Films
Rectangle {
    color: TarvoColors.bgPrimary
    Column {
        x: 40; y: 40; width: parent.width - 80; spacing: 16
        ProviderDownBanner { objectName: "banner"; width: parent.width }
        RecentlyWatchedButton {
            showingRecent: true
            CatalogHeaderButton { icon: "checklist"; label: Strings.tr("select", Strings.revision) }
        }
        RecentlyWatchedHeading {}
        SharedDirectionToggle { byMe: true }
        PosterSelectBar {
            objectName: "selectBar"
            width: parent.width
            selectedCount: 3
            removeAction: function() {}
            doneAction: function() {}
        }
    }
}
)")) << h.errors().toStdString();
        // The root Rectangle sets no size of its own, so the window and the root are both sized
        // here; the banner's width is derived from the root.
        h.window()->resize(size);
        h.root()->setSize(size);
        QQuickItem* banner = h.item(u"banner"_s);
        // A height of 0 means the hidden banner takes no room of its own in the column.
        EXPECT_EQ(banner->height(), 0) << "nothing while the provider is up";
        ProviderHealth::markDown(u"p1"_s);
        h.settle(80);
        EXPECT_GT(banner->height(), 20);
        // The column is inset by 40 on both sides, hence 80 less than the page: 1840 at 1920 wide
        // and 1200 at 1280.
        EXPECT_EQ(banner->width(), size.width() - 80);
        EXPECT_TRUE(h.item(u"providerDownText"_s)->property("text").toString().contains(u"Home TV"_s));
        // The select bar keeps its four actions on one line at both sizes.
        EXPECT_EQ(QmlHarness::sceneRect(h.item(u"selectBar_3"_s)).top(),
                  QmlHarness::sceneRect(h.item(u"selectBar_0"_s)).top());
        h.snap(QStringLiteral("catalogue_controls_%1").arg(size.width()));
        // The fake clock stands still, so without this the mark would last into the next size and
        // break its zero-height check. The bump then announces the change to whatever watches the
        // revision.
        ProviderHealth::reset();
        ProviderHealth::revision().bump();
    }
}
