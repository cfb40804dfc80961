/*
 * Loads the catalogue grid as a QML page in a window and checks what a user sees and does:
 * scrolling, typing, focus moves, the filter bar, the category sheet, empty states and
 * screenshots. The fixture joins a state container, a fake clock, the grid's logic object and the
 * harness that holds the page. A test fills the logic object, loads the page, sends keys or
 * clicks, then reads item properties and signal spies. Layout and events need settle calls between
 * steps, while the search delay is moved by advancing the fake clock.
 */
#include "features/films/CatalogueGridState.h"

#include "core/i18n/LocaleController.h"
#include "state/StateTestUtil.h"
#include "state/app/UiContext.h"
#include "state/health/PlaylistHealth.h"
#include "state/vod/CatalogueLists.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/FakeHttpServer.h"
#include "support/QmlHarness.h"
#include "widgets/artwork/ArtworkTestKit.h"
#include "widgets/icons/IconFont.h"

#include <QQmlProperty>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;
namespace ui = tarvo::ui;
namespace art = tarvo::test::artwork;

namespace {

using ViewPlaylist = std::optional<db::Playlist>;
// Tests set these cells to make the account unusable, unreachable or a plain M3U. At their
// defaults none of the three applies.
const state::StateProvider<bool> viewUnusable{"viewUnusable", [](state::Ref&) { return false; }};
const state::StateProvider<ViewPlaylist> viewDown{"viewDown", [](state::Ref&) { return ViewPlaylist{}; }};
const state::StateProvider<ViewPlaylist> viewPlain{"viewPlain", [](state::Ref&) { return ViewPlaylist{}; }};

// The grid filling the page, with stand-ins for the playlists feature's picker and panel.
const QByteArray kGridPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Films
Rectangle {
    id: page
    color: TarvoColors.bgPrimary
    property CatalogueGridState gridState: null
    DpadRescue {
        anchors.fill: parent
        CatalogueGrid {
            objectName: "grid"
            anchors.fill: parent
            logic: page.gridState
            playlistSelector: Component {
                TarvoFocusable {
                    objectName: "playlistStandIn"
                    signal changed()
                    Rectangle { anchors.fill: parent; radius: 22; color: TarvoColors.bgSecondary }
                    StyledText { anchors.centerIn: parent; color: "white"; text: "All playlists" }
                }
            }
            expiredPanel: Component { Item { objectName: "expiredStandIn" } }
        }
    }
}
)";

// Members are destroyed in reverse order, so their order here matters: the harness with the page
// goes first, then the grid logic the page points to, and the state container last. Moving h above
// grid would leave the page holding a deleted object.
struct ViewFixture {
    test::StateFixture fx;
    test::ScopedFakeClock clock;
    ui::ScopedAppContainer app{&fx.container};
    std::unique_ptr<ui::CatalogueGridState> grid;
    QmlHarness h;

    explicit ViewFixture(QSize size = {1280, 720}) : h(size) {
        ui::IconFont::instance();
        auto& c = fx.container;
        c.overrideWith(state::playlistUnusableProvider, [](state::Ref& ref) { return ref.watch(viewUnusable); });
        c.overrideWith(state::vodProviderIsDownProvider, [](state::Ref& ref) { return ref.watch(viewDown); });
        c.overrideWith(state::vodPlaylistWithoutVodProvider, [](state::Ref& ref) { return ref.watch(viewPlain); });
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        grid = std::make_unique<ui::CatalogueGridState>(&c);
        grid->setTitle(u"Movies"_s);
        grid->setEmptyTitle(u"No films here"_s);
        // With the group and the two switches below, this gives the category sheet seven rows:
        // all, cinema, Weekend, edit groups and these three.
        grid->setCategories({{u"c1"_s, u"Action"_s}, {u"c2"_s, u"Catalan cinema"_s}, {u"c3"_s, u"Comedy"_s}});
        grid->setGroups({{u"g1"_s, u"Weekend"_s}});
        grid->setShowCinemaEntry(true);
        grid->setCanEditGroups(true);
    }
    // The destructor's body runs before any member is gone, so events still queued are handled
    // while the page, grid and container are alive.
    ~ViewFixture() { h.settle(50); }
    // Hands the grid logic to the page as its gridState property and lets the first layout happen.
    // Returns false if the QML did not load, which the tests assert on, since the item lookups
    // afterwards need a page.
    bool load() {
        const bool ok = h.loadData(kGridPage, QUrl(u"qrc:/harness/Page.qml"_s),
                                   {{u"gridState"_s, QVariant::fromValue<QObject*>(grid.get())}});
        h.settle(150);
        return ok;
    }
    [[nodiscard]] QQuickItem* view() const { return h.item(u"posterGridView"_s); }
    // Gives the distance from the top. A view resting at the top has contentY = originY -
    // topMargin, so with originY 0 and a 16 px margin contentY is -16 and the result is -16 - 0 +
    // 16 = 0. originY is included because a view may move it as rows are laid out.
    [[nodiscard]] double offset() const {
        auto* v = view();
        return v->property("contentY").toDouble() - v->property("originY").toDouble() +
               v->property("topMargin").toDouble();
    }
    // This is the inverse of offset(): scrollTo(0) sets contentY to originY - topMargin. The
    // settle call gives the page time to pass on the new position, and paging depends on that.
    void scrollTo(double y) {
        auto* v = view();
        v->setProperty("contentY", y + v->property("originY").toDouble() - v->property("topMargin").toDouble());
        h.settle(60);
    }
    void scrollToEnd() {
        auto* v = view();
        // The farthest offset is the content with both margins less the visible height. It is
        // worked out from the content as it stands, so one call brings in one page and another is
        // needed to reach the new end.
        const double max = v->property("contentHeight").toDouble() + v->property("topMargin").toDouble() +
                           v->property("bottomMargin").toDouble() - v->height();
        scrollTo(max);
    }
    // Titles and placeholders the view holds.
    [[nodiscard]] int viewCount() const { return view()->property("count").toInt(); }
    [[nodiscard]] int columns() const { return h.item(u"catalogueGrid"_s)->property("columns").toInt(); }
};

// Titles join two words and the index in a known pattern: for 15, 15 % 8 = 7 gives Golden and 15 /
// 8 = 1 gives River, hence "Golden River 15". Years run from 1970 to 2024 and ratings from 5.0 to
// 9.9. Without a base address the titles have no poster link.
std::vector<ui::CatalogueGridTitle> fakeFilms(int n, const QString& base = QString()) {
    static const char* const words[] = {"Night", "River", "Glass", "Summer", "Iron", "Silent", "Lost", "Golden"};
    std::vector<ui::CatalogueGridTitle> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const QString name =
            u"%1 %2 %3"_s.arg(QString::fromLatin1(words[i % 8]), QString::fromLatin1(words[(i / 8) % 8])).arg(i);
        // Forty poster paths are shared in turn, which is how many routes the screenshot test
        // serves.
        out.push_back({QString::number(i), name, base.isEmpty() ? QString() : base + u"/p/%1.png"_s.arg(i % 40),
                       QString::number(1970 + i % 55), QString::number(5 + (i % 50) / 10.0, 'f', 1), u"p1"_s, false});
    }
    return out;
}

// A named item anywhere under `root` by the item tree (sheets, menus and list rows are not
// QObject children of the page).
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    // The search is depth first: a child is checked, then its whole subtree, before the next
    // sibling, and the first hit wins. The root's own name is not compared.
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* hit = findItem(child, name)) return hit;
    }
    return nullptr;
}

} // namespace

TEST(CatalogueGridView, TwelveThousandTitlesPageByFiftyAndTheExtraFiftyNearTheEnd) {
    ViewFixture f;
    f.grid->setItems(fakeFilms(12'000));
    ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
    const int cols = f.columns();
    ASSERT_GE(cols, 2);
    EXPECT_EQ(f.viewCount(), 50 + cols); // 50 titles and one placeholder row

    // Scrolling to 700 px short of the end adds nothing; to the end adds 50.
    auto* v = f.view();
    // Measured with one page loaded; after the next page the end lies farther down and this number
    // is out of date. Stopping 700 px short stays just outside the 600 px limit for loading.
    const double max = v->property("contentHeight").toDouble() + 16 + v->property("bottomMargin").toDouble() -
                       v->height();
    f.scrollTo(max - 700);
    EXPECT_EQ(f.grid->shownCount(), 50);
    f.scrollToEnd();
    EXPECT_EQ(f.grid->shownCount(), 100);
    EXPECT_EQ(f.viewCount(), 100 + cols);

    // By keys: holding Down from the first tile keeps bringing in pages as the grid scrolls.
    f.scrollTo(0);
    f.h.item(u"catalogueSearchInput"_s)->forceActiveFocus();
    f.h.press(Qt::Key_Down);
    f.h.settle(60);
    ASSERT_EQ(f.h.focusedName(), u"poster0"_s);
    // At most 40 presses, so a grid that stops paging fails the check below instead of hanging.
    // The comma keeps the settle call inside the loop body, where it lets the scroll and the new
    // page follow each press.
    for (int i = 0; i < 40 && f.grid->shownCount() < 200; ++i) f.h.press(Qt::Key_Down), f.h.settle(40);
    EXPECT_GE(f.grid->shownCount(), 200);
    // Focus never lands on a placeholder: it stays on a title.
    EXPECT_TRUE(f.h.focusedName().startsWith(u"poster"_s)) << f.h.focusedName().toStdString();
    // Cuts off the six letters of "poster" to get the index. toInt() gives 0 for text that is no
    // number, which is why the name is checked first.
    const int focused = f.h.focusedName().mid(6).toInt();
    EXPECT_LT(focused, f.grid->shownCount());
}

TEST(CatalogueGridView, TypingFiltersAtOnceAndTheCallerHearsOnlyAfterThreeHundredMilliseconds) {
    ViewFixture f;
    f.grid->setItems(fakeFilms(12'000));
    ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
    f.scrollToEnd();
    ASSERT_EQ(f.grid->shownCount(), 100);
    QSignalSpy reports(f.grid.get(), &ui::CatalogueGridState::queryReported);

    auto* input = f.h.item(u"catalogueSearchInput"_s);
    ASSERT_TRUE(input);
    input->forceActiveFocus();
    f.h.pressKeys(u"g,o,l,d"_s);
    // Every title with "Golden" in it, whichever place the word has.
    int want = 0;
    // Counted from the titles and not by the grid's filter, to have an independent number. Golden
    // is in 15 of each 64 word pairs: 12,000 titles are 187 full rounds (2,805) plus 32 titles
    // with 4 matches, so 2,809.
    for (const auto& t : f.grid->items()) want += t.title.toLower().contains(u"gold"_s) ? 1 : 0;
    EXPECT_EQ(f.grid->filteredCount(), want);
    EXPECT_EQ(f.grid->shownCount(), 50);
    EXPECT_DOUBLE_EQ(f.offset(), 0);
    EXPECT_EQ(f.h.item(u"badgeNumber"_s)->property("text").toString(),
              ui::formatCatalogueCount(want)); // the badge counts the matches
    // Four keystrokes lead to one report with the final text, since each edit starts the 300 ms
    // wait again.
    f.clock->advance(299);
    EXPECT_EQ(reports.size(), 0);
    f.clock->advance(1);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.at(0).at(0).toString(), u"gold"_s);

    // Down leaves the field for the first tile.
    f.h.press(Qt::Key_Down);
    f.h.settle(60);
    EXPECT_EQ(f.h.focusedName(), u"poster0"_s);

    // The close button clears the field and tells the caller at once.
    f.h.click(f.h.item(u"catalogueSearchClear"_s));
    f.h.settle(60);
    // The fake clock has not been advanced since the first report, so this second one did not
    // wait.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.at(1).at(0).toString(), QString());
    EXPECT_EQ(f.grid->filteredCount(), 12'000);
}

TEST(CatalogueGridView, ANewCategoryResetsPagingScrollAndSearch) {
    ViewFixture f;
    f.grid->setItems(fakeFilms(12'000));
    ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
    f.grid->searchText()->setText(u"Night"_s);
    // Each call adds one page, from 50 to 100 to 150. "Night" matches well over 150 titles, so the
    // query does not cut this short.
    f.scrollToEnd();
    f.scrollToEnd();
    ASSERT_EQ(f.grid->shownCount(), 150);
    ASSERT_GT(f.offset(), 1'000);
    QSignalSpy reports(f.grid.get(), &ui::CatalogueGridState::queryReported);

    f.grid->setSelectedCategoryText(u"c2"_s);
    // The report of the cleared search is sent after the frame, so the loop has to run before the
    // spy is read.
    f.h.settle(60);
    EXPECT_EQ(f.grid->shownCount(), 50);
    EXPECT_DOUBLE_EQ(f.offset(), 0);
    EXPECT_EQ(f.h.item(u"catalogueSearchInput"_s)->property("text").toString(), QString());
    EXPECT_EQ(f.h.item(u"categoryLabel"_s)->property("text").toString(), u"Catalan cinema"_s);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.at(0).at(0).toString(), QString());

    // Only the direction changed: the place in the list stays.
    f.scrollToEnd();
    const double before = f.offset();
    ASSERT_GT(before, 500);
    f.grid->setReverse(true);
    f.h.settle(60);
    EXPECT_DOUBLE_EQ(f.offset(), before);
    EXPECT_EQ(f.grid->shownCount(), 100);
}

TEST(CatalogueGridView, ADoubleTapOnTheBarJumpsFromFarDownAndGlidesFromNearer) {
    ViewFixture f;
    f.grid->setItems(fakeFilms(12'000));
    ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
    // Loads enough rows for an offset of 7,000 px to exist. From 50 titles, seven calls reach 400;
    // the cap of eight ends the loop even if the grid does not page.
    for (int i = 0; i < 8 && f.grid->shownCount() < 400; ++i) f.scrollToEnd();
    ASSERT_GE(f.grid->shownCount(), 300);
    auto* title = f.h.item(u"catalogueTitle"_s);
    // Taken once before scrolling; the bar does not scroll with the tiles, so the point stays
    // valid for both taps.
    const QPoint onBar = QmlHarness::sceneRect(title).center().toPoint();
    auto doubleTap = [&] {
        QTest::mouseDClick(f.h.window(), Qt::LeftButton, Qt::NoModifier, onBar);
        QCoreApplication::processEvents();
    };

    QSignalSpy toTop(f.grid.get(), &ui::CatalogueGridState::scrollToTop);
    f.scrollTo(7'000);
    ASSERT_NEAR(f.offset(), 7'000, 1);
    doubleTap();
    QCoreApplication::processEvents();
    ASSERT_EQ(toTop.size(), 1);
    EXPECT_FALSE(toTop.last().at(0).toBool()) << "from far down it jumps";
    EXPECT_DOUBLE_EQ(f.offset(), 0); // at once

    // From nearer it glides: the view is asked for the animated way up and arrives at the top in
    // its own time (how far it got after some real time depends on the machine).
    f.scrollTo(3'000);
    doubleTap();
    ASSERT_EQ(toTop.size(), 2);
    EXPECT_TRUE(toTop.last().at(0).toBool()) << "from nearer it glides";
    EXPECT_TRUE(waitUntil([&] { return f.offset() == 0; }, 10'000)) << f.offset();
}

TEST(CatalogueGridView, EachEmptyStateAndTheLoadingGrid) {
    db::Playlist named = test::playlistRow(u"p1"_s, true);
    named.name = u"Home TV"_s;
    struct Case {
        const char* name;
        // Runs before the page is loaded, so the page starts out in the state under test.
        std::function<void(ViewFixture&)> arrange;
        QString shown; // objectName of the body
        QString title;
    };
    const Case cases[] = {
        {"provider down", [&](ViewFixture& f) { f.fx.container.set(viewDown, ViewPlaylist(named)); },
         u"catalogueEmpty"_s, u"Your provider isn't responding"_s},
        {"plain M3U", [&](ViewFixture& f) { f.fx.container.set(viewPlain, ViewPlaylist(named)); }, u"catalogueEmpty"_s,
         u"No films here"_s},
        {"no match",
         [](ViewFixture& f) {
             f.grid->setItems(fakeFilms(30));
             f.grid->searchText()->setText(u"zzz"_s);
         },
         u"catalogueEmpty"_s, u"No matches for \"zzz\""_s},
        {"empty list", [](ViewFixture&) {}, u"catalogueEmpty"_s, u"No films here"_s},
        {"expired line",
         [](ViewFixture& f) {
             f.grid->setItems(fakeFilms(30));
             f.fx.container.set(viewUnusable, true);
         },
         u"expiredStandIn"_s, QString()},
        {"loading",
         [](ViewFixture& f) {
             f.grid->setItems(fakeFilms(30));
             f.grid->setLoading(true);
         },
         u"catalogueSkeleton"_s, QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ViewFixture f;
        k.arrange(f);
        ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
        f.h.settle(60);
        auto* body = f.h.item(k.shown);
        ASSERT_TRUE(body);
        EXPECT_TRUE(body->isVisible());
        // The body is swapped, not hidden: in these states the grid item cannot be found at all.
        EXPECT_FALSE(f.h.item(u"catalogueGrid"_s));
        if (!k.title.isEmpty()) {
            EXPECT_EQ(f.h.item(u"emptyStateTitle"_s)->property("text").toString(), k.title);
        }
        if (k.shown == u"catalogueSkeleton"_s) {
            // Four rows of tiles are expected. At 1,280 px six tiles of 200 px take 1,200 px and a
            // seventh would not fit, so there are 24.
            EXPECT_EQ(body->property("tileCount").toInt(), body->property("columns").toInt() * 4);
            EXPECT_EQ(body->property("columns").toInt(), 6); // 1,280 px with 200 px tiles
        }
        f.h.snap(u"catalogue_state_%1"_s.arg(QString::fromLatin1(k.name).replace(u' ', u'_')));
    }
}

TEST(CatalogueFilterBarView, TheSortMenuSendsTheCurrentOrderAgain) {
    ViewFixture f;
    f.grid->setItems(fakeFilms(60));
    // Year is entry 2 of the menu, which the focus check and the signal argument below both rely
    // on.
    f.grid->setSort(CatalogSort::year);
    ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
    QSignalSpy sorts(f.grid.get(), &ui::CatalogueGridState::sortChosen);
    EXPECT_EQ(f.h.item(u"sortLabel"_s)->property("text").toString(), u"Year"_s);

    // By keys: Up from the search field reaches the filter row, Up again the sort pill.
    f.h.item(u"categoryBox"_s)->forceActiveFocus();
    f.h.press(Qt::Key_Up);
    f.h.settle(60);
    ASSERT_TRUE(f.h.focusIsIn(u"catalogueSortButton"_s)) << f.h.focusedName().toStdString();
    f.h.press(Qt::Key_Return);
    f.h.settle(300);
    // The menu opens on the current order.
    EXPECT_EQ(f.h.focusedName(), u"sortEntry2"_s);
    f.h.snap(u"catalogue_sort_menu"_s);
    // Under the pill, right edges together.
    const QRectF pill = QmlHarness::sceneRect(f.h.item(u"catalogueSortButton"_s));
    // Searched from the window's content item, because an open menu is not among the page's own
    // objects. The entry is measured and not the menu's frame, so the right edges may differ a
    // little; 16 px are allowed.
    const QRectF menu = QmlHarness::sceneRect(findItem(f.h.window()->contentItem(), u"sortEntry2"_s));
    EXPECT_GT(menu.top(), pill.bottom());
    EXPECT_NEAR(menu.right(), pill.right(), 16);
    f.h.press(Qt::Key_Return);
    f.h.settle(200);
    // Picking the order already in use still sends the signal; it must not be dropped as
    // unchanged.
    ASSERT_EQ(sorts.size(), 1);
    EXPECT_EQ(sorts.at(0).at(0).toInt(), 2);
    // The closed menu hands focus back to the pill, not to the top of the screen.
    EXPECT_TRUE(f.h.focusIsIn(u"catalogueSortButton"_s)) << f.h.focusedName().toStdString();

    // By mouse: another order.
    f.h.click(f.h.item(u"catalogueSortButton"_s));
    f.h.settle(300);
    auto* titleAz = findItem(f.h.window()->contentItem(), u"sortEntry1"_s);
    ASSERT_TRUE(titleAz);
    f.h.click(titleAz);
    f.h.settle(200);
    ASSERT_EQ(sorts.size(), 2);
    EXPECT_EQ(sorts.at(1).at(0).toInt(), 1);
}

TEST(CatalogueFilterBarView, TheCategorySheetListsItsRowsAndFiltersThem) {
    ViewFixture f;
    f.grid->setItems(fakeFilms(60));
    f.grid->setSelectedCategoryText(u"c3"_s);
    ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
    QSignalSpy chosen(f.grid.get(), &ui::CatalogueGridState::categoryChosen);
    QSignalSpy edit(f.grid.get(), &ui::CatalogueGridState::editGroupsRequested);
    auto* selector = f.h.item(u"catalogueCategorySelector"_s);
    EXPECT_EQ(f.h.item(u"categoryLabel"_s)->property("text").toString(), u"Comedy"_s);

    // Opens the sheet and returns it. The picker is read again at each opening instead of keeping
    // the pointer from a sheet that has since closed.
    auto open = [&]() -> QQuickItem* {
        f.h.click(f.h.item(u"categoryBox"_s));
        f.h.settle(300);
        return selector->property("picker").value<QQuickItem*>();
    };
    // Reads the rows from the list's model and not from its delegates, so rows that are not on
    // screen count too. A star marks the selected row.
    auto labels = [](QQuickItem* sheet) {
        auto* list = sheet->property("list").value<QQuickItem*>();
        auto* model = list->property("model").value<QAbstractItemModel*>();
        QStringList out;
        for (int i = 0; i < model->rowCount(); ++i)
            out << model->data(model->index(i, 0), model->roleNames().key("label")).toString() +
                       (model->data(model->index(i, 0), model->roleNames().key("selected")).toBool() ? u"*"_s
                                                                                                     : QString());
        return out;
    };

    QQuickItem* sheet = open();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(labels(sheet), (QStringList{u"All categories"_s, u"What's On at the Movies"_s, u"Weekend"_s,
                                          u"Edit groups"_s, u"Action"_s, u"Catalan cinema"_s, u"Comedy*"_s}));
    f.h.snap(u"catalogue_category_sheet"_s);
    // Off a TV the filter field has focus; typing narrows the rows.
    f.h.pressKeys(u"c,a,t"_s);
    // "All categories" remains because its own label contains "cat", not because it is pinned.
    // With "catx" it goes as well and the list is empty.
    EXPECT_EQ(labels(sheet), (QStringList{u"All categories"_s, u"Catalan cinema"_s}));
    f.h.pressKeys(u"x"_s);
    EXPECT_EQ(labels(sheet), QStringList{});
    auto* none = findItem(sheet, u"noMatchingCategories"_s);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isVisible());
    EXPECT_EQ(none->property("text").toString(), u"No matching categories"_s);
    // Escape closes it with no pick.
    f.h.press(Qt::Key_Escape);
    f.h.settle(300);
    EXPECT_EQ(chosen.size(), 0);
    EXPECT_FALSE(selector->property("pickerOpen").toBool());

    // A row picks its category; the edit row asks for the group editor.
    sheet = open();
    ASSERT_TRUE(sheet);
    // Row names carry the category id, so the row is found without depending on its position.
    auto* action = findItem(sheet, u"pickerRow_category_c1"_s);
    ASSERT_TRUE(action);
    f.h.click(action);
    f.h.settle(300);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), u"c1"_s);
    EXPECT_EQ(edit.size(), 0);
}

TEST(CatalogueFilterBarView, TheCountBadgeTexts) {
    struct Case {
        const char* name;
        std::optional<CatalogueStats> stats;
        std::optional<qint64> scopeTotal;
        std::optional<int> scopeProgress;
        QString category;
        QString number;
        QString percent;
    };
    // Three of four categories counted gives 75%. The copy with all four counted has no
    // percentage, and c2 is missing from byId, so it has no number.
    CatalogueStats stats;
    stats.total = 1'234'567;
    stats.byId = {{u"c1"_s, 1000}};
    stats.categories = {Category(u"c1"_s, u"Action"_s), Category(u"c2"_s, u"Drama"_s), Category(u"c3"_s, u"X"_s),
                        Category(u"c4"_s, u"Y"_s)};
    stats.counted = 3;
    CatalogueStats done = stats;
    done.counted = 4;
    // Stats win over the scope's total and progress: the second row passes 12,000 and 40 but
    // expects 1,234,567 and 75%. A media group has neither number nor percentage even though a
    // total is known, so its badge is hidden.
    const Case cases[] = {
        {"the scope's total with its progress", std::nullopt, 12'000, 40, QString(), u"12,000"_s, u"40%"_s},
        {"counting under way", stats, 12'000, 40, QString(), u"1,234,567"_s, u"75%"_s},
        {"a category", done, std::nullopt, std::nullopt, u"c1"_s, u"1,000"_s, QString()},
        {"a category without counted titles", stats, std::nullopt, std::nullopt, u"c2"_s, QString(), u"75%"_s},
        {"a media group", done, 12'000, std::nullopt, u"__group__g1"_s, QString(), QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ViewFixture f;
        f.grid->setItems(fakeFilms(20));
        f.grid->setStats(k.stats);
        f.grid->setScopeTotals(k.scopeTotal, k.scopeProgress);
        f.grid->setSelectedCategoryText(k.category);
        ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
        auto* badge = f.h.item(u"catalogueCountBadge"_s);
        EXPECT_EQ(badge->isVisible(), !k.number.isEmpty() || !k.percent.isEmpty());
        auto* number = f.h.item(u"badgeNumber"_s);
        auto* percent = f.h.item(u"badgePercent"_s);
        // A hidden text is read as empty, because the text property alone does not say whether the
        // user can see it.
        EXPECT_EQ(number->isVisible() ? number->property("text").toString() : QString(), k.number);
        EXPECT_EQ(percent->isVisible() ? percent->property("text").toString() : QString(), k.percent);
    }
}

TEST(CatalogueGridView, ScreenshotsWithPostersFromTheLoopbackServer) {
    art::Env env;
    test::FakeHttpServer server;
    // One route for each poster path that fakeFilms() can produce, as it numbers them i % 40.
    for (int i = 0; i < 40; ++i)
        server.route("/p/" + std::to_string(i) + ".png",
                     art::pictureResponse(300, 450, art::hueFor(i), art::hueFor(i + 5, 200, 80)));
    // The trailing slash is removed because fakeFilms() adds "/p/" itself; keeping it would give
    // "//p/".
    const QString base = server.url(u"/"_s).toString().chopped(1);
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        SCOPED_TRACE(size.width());
        ViewFixture f(size);
        // The image provider belongs to the engine, so each fixture needs its own, installed
        // before the page asks for posters.
        art::Env::installProvider(f.h.engine());
        auto films = fakeFilms(12'000, base);
        films[3].playlistId = u"p2"_s; // a mixed list: every tile shows its playlist mark
        f.grid->setItems(std::move(films));
        f.grid->setScopeTotals(12'000, 40);
        ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
        EXPECT_TRUE(f.grid->showMarks());
        f.h.item(u"catalogueSearchInput"_s)->forceActiveFocus();
        f.h.press(Qt::Key_Down);
        f.h.press(Qt::Key_Right);
        // Waits for at least one row's worth of poster requests; the settle call then leaves time
        // for decoding and drawing before the picture is taken.
        EXPECT_TRUE(waitUntil([&] { return server.totalHits() >= f.columns(); }));
        f.h.settle(800);
        const QImage shot = f.h.snap(u"catalogue_grid_%1x%2"_s.arg(size.width()).arg(size.height()));
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.size(), size);
    }
    // Right to left: the bar, the selectors and the grid are mirrored.
    {
        i18n::LocaleController::instance().setLanguage(u"ar"_s);
        ViewFixture f;
        art::Env::installProvider(f.h.engine());
        f.grid->setItems(fakeFilms(12'000, base));
        ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
        f.h.settle(800);
        const QRectF sort = QmlHarness::sceneRect(f.h.item(u"catalogueSortButton"_s));
        const QRectF title = QmlHarness::sceneRect(f.h.item(u"catalogueTitle"_s));
        const QRectF playlist = QmlHarness::sceneRect(f.h.item(u"cataloguePlaylistSlot"_s));
        const QRectF category = QmlHarness::sceneRect(f.h.item(u"catalogueCategorySelector"_s));
        // Left to right, the title would come before the sort pill and the playlist slot before
        // the category. The checks expect the reverse, with the slot 16 px from the right edge of
        // the 1,280 px window.
        EXPECT_LT(sort.right(), title.left());
        EXPECT_NEAR(playlist.right(), 1280 - 16, 1);
        EXPECT_LT(category.right(), playlist.left());
        const QRectF first = QmlHarness::sceneRect(f.h.item(u"poster0"_s));
        const QRectF second = QmlHarness::sceneRect(f.h.item(u"poster1"_s));
        EXPECT_GT(first.left(), second.left());
        f.h.snap(u"catalogue_grid_1280x720_rtl"_s);
        // The controller is one instance for the whole process, so the language is set back for
        // whatever runs next.
        i18n::LocaleController::instance().setLanguage(QString());
    }
    server.stop();
}

TEST(CatalogueFilterBarView, KeysMoveBetweenTheSelectorsTheSortPillAndTheTiles) {
    ViewFixture f;
    f.grid->setItems(fakeFilms(60));
    ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
    // Counts how often Up is handed to the caller. Until setHasUpFromTop(true) it has to stay at
    // 0, even when Up leaves the first row.
    QSignalSpy ups(f.grid.get(), &ui::CatalogueGridState::upFromTopRequested);

    f.h.item(u"categoryBox"_s)->forceActiveFocus();
    f.h.press(Qt::Key_Left);
    EXPECT_EQ(f.h.focusedName(), u"playlistStandIn"_s);
    f.h.press(Qt::Key_Left); // nothing further left: the ordinary search finds nothing
    f.h.press(Qt::Key_Right);
    EXPECT_EQ(f.h.focusedName(), u"categoryBox"_s);
    f.h.press(Qt::Key_Up);
    EXPECT_TRUE(f.h.focusIsIn(u"catalogueSortButton"_s)) << f.h.focusedName().toStdString();

    // Without the caller's action Up from the first row takes the ordinary way up (the field).
    f.h.item(u"catalogueSearchInput"_s)->forceActiveFocus();
    f.h.press(Qt::Key_Down);
    f.h.settle(60);
    ASSERT_EQ(f.h.focusedName(), u"poster0"_s);
    f.h.press(Qt::Key_Up);
    f.h.settle(60);
    EXPECT_TRUE(f.h.focusIsIn(u"catalogueSearch"_s)) << "focus on " << f.h.focusedName().toStdString();
    EXPECT_EQ(ups.size(), 0);

    // With it, Up from a first-row tile goes to the caller and focus stays; from the second row
    // it moves up a row.
    f.grid->setHasUpFromTop(true);
    f.h.press(Qt::Key_Down);
    f.h.settle(60);
    f.h.press(Qt::Key_Right);
    ASSERT_EQ(f.h.focusedName(), u"poster1"_s);
    f.h.press(Qt::Key_Up);
    EXPECT_EQ(ups.size(), 1);
    EXPECT_EQ(f.h.focusedName(), u"poster1"_s);
    f.h.press(Qt::Key_Down);
    f.h.settle(60);
    // The tile right below is one full row further on, so with six columns poster1 leads to
    // poster7.
    EXPECT_EQ(f.h.focusedName(), u"poster%1"_s.arg(1 + f.columns()));
    f.h.press(Qt::Key_Up);
    f.h.settle(60);
    EXPECT_EQ(f.h.focusedName(), u"poster1"_s);
    EXPECT_EQ(ups.size(), 1);

    // Return on a tile opens that title.
    QSignalSpy opened(f.grid.get(), &ui::CatalogueGridState::opened);
    f.h.press(Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 1);
}

TEST(CatalogueFilterBarView, OnATvTheSearchIsTheTvFieldAndThePickerFocusesTheSelectedRow) {
    ViewFixture f;
    f.grid->setTvDevice(true);
    f.grid->setItems(fakeFilms(60));
    f.grid->setSelectedCategoryText(u"c2"_s);
    ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
    ASSERT_TRUE(f.h.item(u"catalogueTvSearch"_s));
    EXPECT_FALSE(f.h.item(u"catalogueSearchInput"_s));

    // Down from the field's button reaches the first tile.
    auto* button = f.h.item(u"catalogueTvSearch"_s)->property("button").value<QQuickItem*>();
    ASSERT_TRUE(button);
    button->forceActiveFocus();
    f.h.press(Qt::Key_Down);
    f.h.settle(100);
    EXPECT_EQ(f.h.focusedName(), u"poster0"_s);

    auto* selector = f.h.item(u"catalogueCategorySelector"_s);
    QMetaObject::invokeMethod(selector, "openPicker");
    f.h.settle(300);
    auto* sheet = selector->property("picker").value<QQuickItem*>();
    ASSERT_TRUE(sheet);
    auto* filter = findItem(sheet, u"categoryFilterInput"_s);
    ASSERT_TRUE(filter);
    // The filter field still exists on a TV but is hidden, so focus goes to a row instead of a
    // text field.
    EXPECT_FALSE(filter->isVisible());
    // All, cinema, group, edit, Action, Catalan cinema: the selected row is the sixth.
    EXPECT_EQ(f.h.focusedName(), u"pickerRow_category_c2"_s);
    QSignalSpy chosen(f.grid.get(), &ui::CatalogueGridState::categoryChosen);
    // Up from c2 leads to c1, which shows that keys move from the selected row and not from the
    // top of the list.
    f.h.press(Qt::Key_Up);
    f.h.settle(60);
    f.h.press(Qt::Key_Return);
    f.h.settle(300);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), u"c1"_s);
}

TEST(CatalogueGridView, DownRightAfterANewPageLandsOnTheNewTitleNotOnAPlaceholder) {
    ViewFixture f;
    f.grid->setItems(fakeFilms(12'000));
    ASSERT_TRUE(f.load()) << f.h.errors().toStdString();
    const int cols = f.columns();
    // First index of the row that holds the last loaded title, number 49. With six columns 49 / 6
    // = 8, so that row starts at 48.
    const int lastRowStart = (49 / cols) * cols;
    f.h.item(u"catalogueSearchInput"_s)->forceActiveFocus();
    f.h.press(Qt::Key_Down);
    f.h.settle(60);
    // Stops one row early: focus is on row 0, and with six columns 8 - 1 = 7 presses reach row 7.
    // The last row is left for the press below, which is not followed by a settle call.
    for (int i = 0; i < lastRowStart / cols - 1; ++i) f.h.press(Qt::Key_Down), f.h.settle(60);
    // Onto the last row; the next page comes in (as the reveal's scroll would bring it) and the
    // next key follows before the view has laid the page out.
    f.h.press(Qt::Key_Down);
    ASSERT_EQ(f.h.focusedName(), u"poster%1"_s.arg(lastRowStart));
    ASSERT_EQ(f.grid->shownCount(), 50);
    // Offset and end are equal, so the distance left is 0 and the page loads at once, with the
    // view not yet laid out again.
    f.grid->scrolled(1e6, 1e6);
    ASSERT_EQ(f.grid->shownCount(), 100);
    // With six columns this moves to position 54, a placeholder before the load (50 to 55) and a
    // title after it. Focus has to follow the new contents.
    f.h.press(Qt::Key_Down);
    EXPECT_EQ(f.h.focusedName(), u"poster%1"_s.arg(lastRowStart + cols));
    f.h.settle(300);
    // Checked again once the layout is done, so that a late change to the tiles cannot move focus
    // away unnoticed.
    EXPECT_EQ(f.h.focusedName(), u"poster%1"_s.arg(lastRowStart + cols));
}
