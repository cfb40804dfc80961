#include "features/films/MyCataloguePresenter.h"
#include "features/films/MyCatalogueState.h"

#include "core/i18n/LocaleController.h"
#include "fakes/FakeCatalogueRepository.h"
#include "state/CatalogueTestUtil.h"
#include "state/scope/Scopes.h"
#include "state/vod/CatalogueStatsCells.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using namespace tarvo;
using tarvo::features::films::CatalogueCountRow;
using tarvo::features::films::catalogueCountRows;
using tarvo::features::films::CatalogueKind;
using tarvo::features::films::catalogueSummary;
using tarvo::features::films::CatalogueSummary;
using tarvo::features::films::MyCatalogueState;
using tarvo::features::films::SummaryWords;
using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

using Stats = state::AsyncValue<CatalogueStats>;

CatalogueStats shelfStats(std::initializer_list<std::pair<const char*, qint64>> counts, qint64 total, bool complete) {
    CatalogueStats s;
    s.total = total;
    s.complete = complete;
    for (const auto& [id, n] : counts) {
        s.categories.append(Category(QString::fromLatin1(id), u"Shelf "_s + QString::fromLatin1(id)));
        if (n >= 0) s.byId.insert(QString::fromLatin1(id), n);
    }
    s.counted = s.categories.size();
    return s;
}

const SummaryWords kWords{u"Counting…"_s, u"Couldn't load"_s, u"movies"_s, u"Categories"_s};

LiveChannel shelfChannel(const QString& id, const std::optional<QString>& category) {
    LiveChannel::Data d;
    d.streamId = id;
    d.name = u"Ch "_s + id;
    d.categoryId = category;
    return LiveChannel(d);
}

QString myCatalogueText(const char* key) { return i18n::LocaleController::instance().tr(QString::fromLatin1(key)); }

// A stand-in for the film and series figures, set by the test.
const state::StateProvider<Stats> fakeFilmFigures{"fakeFilmFigures", [](state::Ref&) { return Stats::loading(); }};

// Categories "m1".."m<n>" of films where category k holds k films, and two live categories.
struct MyCatalogueFixture : test::CatalogueFixture {
    std::shared_ptr<test::FakeCatalogueRepository> cat = std::make_shared<test::FakeCatalogueRepository>();

    explicit MyCatalogueFixture(int filmCategories) {
        repo = cat;
        setProfile(false);
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
        for (int k = 1; k <= filmCategories; ++k) {
            const QString id = u"m"_s + QString::number(k);
            cat->vod.append(Category(id, u"Shelf "_s + QString::number(k)));
            for (int n = 0; n < k; ++n) cat->films[id].append(Movie(id + u'-' + QString::number(n), u"Film"_s));
        }
    }
};

} // namespace

// The summary line by the state of its cell: a reload counts as loading even over old figures,
// a failure has its own text, and unfinished figures are marked as approximate.
TEST(MyCatalogueRules, SummaryFollowsTheCellState) {
    struct Case {
        const char* name;
        Stats value;
        CatalogueSummary expected;
    };
    const Case cases[] = {
        {"loading", Stats::loading(), {true, u"Counting…"_s}},
        {"reloading over old figures", Stats::loading(shelfStats({{"a", 3}}, 3, true)), {true, u"Counting…"_s}},
        {"failed", Stats::ofError(u"boom"_s), {false, u"Couldn't load"_s}},
        {"finished",
         Stats::ofData(shelfStats({{"a", 12'000}, {"b", 408}}, 12'408, true)),
         {false, u"12,408 movies · 2 Categories"_s}},
        {"still counting",
         Stats::ofData(shelfStats({{"a", 12'000}, {"b", -1}}, 12'000, false)),
         {false, u"≈ 12,000 movies · 2 Categories"_s}},
        {"nothing in the playlist", Stats::ofData(CatalogueStats::empty()), {false, u"0 movies · 0 Categories"_s}},
        {"millions",
         Stats::ofData(shelfStats({{"a", 1'234'567}}, 1'234'567, true)),
         {false, u"1,234,567 movies · 1 Categories"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(catalogueSummary(c.value, kWords), c.expected);
    }
}

// Rows come largest first; a category without a count shows 0; no figures, no rows.
TEST(MyCatalogueRules, RowsByCountLargestFirst) {
    const auto rows = catalogueCountRows(
        Stats::ofData(shelfStats({{"a", 2}, {"b", -1}, {"c", 40}, {"d", 7}}, 49, false)));
    const QList<CatalogueCountRow> expected{
        {u"Shelf c"_s, 40}, {u"Shelf d"_s, 7}, {u"Shelf a"_s, 2}, {u"Shelf b"_s, 0}};
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(catalogueCountRows(Stats::loading(shelfStats({{"a", 2}}, 2, true))).isEmpty());
    EXPECT_TRUE(catalogueCountRows(Stats::ofError(u"x"_s)).isEmpty());
    EXPECT_TRUE(catalogueCountRows(Stats::ofData(CatalogueStats::empty())).isEmpty());
}

// Over the real cells: the live channels of the active playlist and the films of the VOD playlist
// are counted while the page lives; in the all-playlists scope films and series stay counting.
TEST(MyCatalogueState, CountsTheActiveAndTheVodPlaylist) {
    MyCatalogueFixture f(4);
    f.cat->live = {Category(u"news"_s, u"News"_s), Category(u"sport"_s, u"Sport"_s)};
    f.cat->channels = {shelfChannel(u"1"_s, u"news"_s), shelfChannel(u"2"_s, u"sport"_s),
                       shelfChannel(u"3"_s, u"sport"_s), shelfChannel(u"4"_s, std::nullopt)};
    MyCatalogueState page(&f.fx.container, nullptr);
    auto* live = page.section(CatalogueKind::live);
    auto* movies = page.section(CatalogueKind::movies);
    auto* series = page.section(CatalogueKind::series);
    ASSERT_EQ(page.sections().size(), 3);
    EXPECT_EQ(page.sections().at(0), live);
    const QString unitFilms = myCatalogueText("unit_movies");
    const QString words = myCatalogueText("categories");
    ASSERT_TRUE(waitUntil([&] { return movies->summary() == u"10 "_s + unitFilms + u" · 4 "_s + words; }))
        << movies->summary().toStdString();
    const QList<CatalogueCountRow> films{{u"Shelf 4"_s, 4}, {u"Shelf 3"_s, 3}, {u"Shelf 2"_s, 2}, {u"Shelf 1"_s, 1}};
    EXPECT_EQ(movies->countRows(), films);
    // A channel without a category counts in the total only.
    ASSERT_TRUE(waitUntil([&] {
        return live->summary() == u"4 "_s + myCatalogueText("unit_channels") + u" · 2 "_s + words;
    })) << live->summary().toStdString();
    EXPECT_EQ(live->countRows(), (QList<CatalogueCountRow>{{u"Sport"_s, 2}, {u"News"_s, 1}}));

    f.fx.container.set(state::vodScopeProvider, state::Scope(state::kAllPlaylists));
    ASSERT_TRUE(waitUntil([&] { return movies->counting(); }));
    EXPECT_TRUE(series->counting());
    EXPECT_EQ(movies->summary(), myCatalogueText("counting"));
    EXPECT_TRUE(movies->countRows().isEmpty());
    EXPECT_FALSE(live->counting());
}

// While a count runs the figures grow and the rows reorder; a failing cell shows its text in its
// own section only.
TEST(MyCatalogueState, FiguresGrowAndFailuresStayInTheirSection) {
    MyCatalogueFixture f(0);
    auto& c = f.fx.container;
    c.overrideWith(state::movieCatalogueStatsProvider, [](state::Ref& ref) { return ref.watch(fakeFilmFigures); });
    MyCatalogueState page(&c, nullptr);
    auto* movies = page.section(CatalogueKind::movies);
    auto* live = page.section(CatalogueKind::live);
    EXPECT_TRUE(movies->counting());

    const QString unit = myCatalogueText("unit_movies");
    const QString words = myCatalogueText("categories");
    c.set(fakeFilmFigures, Stats::ofData(shelfStats({{"a", 5}, {"b", -1}}, 5, false)));
    ASSERT_TRUE(waitUntil([&] { return !movies->counting(); }));
    EXPECT_EQ(movies->summary(), u"≈ 5 "_s + unit + u" · 2 "_s + words);
    EXPECT_EQ(movies->countRows().first().name, u"Shelf a"_s);

    c.set(fakeFilmFigures, Stats::ofData(shelfStats({{"a", 5}, {"b", 7'000}}, 7'005, true)));
    ASSERT_TRUE(waitUntil([&] { return movies->summary() == u"7,005 "_s + unit + u" · 2 "_s + words; }));
    EXPECT_EQ(movies->countRows().first(), (CatalogueCountRow{u"Shelf b"_s, 7'000}));
    EXPECT_EQ(movies->rows()->index(0).data(movies->rows()->roleNames().key("count")).toString(), u"7,000"_s);

    ASSERT_TRUE(waitUntil([&] { return !live->counting(); }));
    const QString liveBefore = live->summary();
    c.set(fakeFilmFigures, Stats::ofError(u"broken"_s));
    ASSERT_TRUE(waitUntil([&] { return movies->summary() == myCatalogueText("couldnt_load_counts"); }));
    EXPECT_TRUE(movies->countRows().isEmpty());
    EXPECT_EQ(live->summary(), liveBefore);
}

namespace {

// The page in the harness over a fixture whose films and live channels are counted for real.
struct MyCatalogueView {
    MyCatalogueFixture f;
    QSize size;
    std::unique_ptr<MyCatalogueState> page; // outlives the page's items
    QmlHarness h;

    explicit MyCatalogueView(QSize windowSize = {1280, 720}, int filmCategories = 30)
        : f(filmCategories), size(windowSize), h(windowSize) {
        f.cat->live = {Category(u"news"_s, u"News"_s)};
        f.cat->channels = {shelfChannel(u"1"_s, u"news"_s)};
        page = std::make_unique<MyCatalogueState>(&f.fx.container, nullptr);
    }
    bool load() {
        const QByteArray qml = "import QtQuick\nimport TarvoTV.Films\nCatalogueScreen { width: " +
                               QByteArray::number(size.width()) + "; height: " + QByteArray::number(size.height()) +
                               " }";
        return h.loadData(qml, QUrl(u"qrc:/harness/Page.qml"_s), {{u"catalogue"_s, QVariant::fromValue(page.get())}});
    }
};

} // namespace

// Sections open and close by key and by click; the arrow keys walk down the category rows and the
// list scrolls with them; an open section without categories shows nothing under it.
TEST(MyCatalogueView, SectionsOpenAndRowsTakeTheArrowKeys) {
    MyCatalogueView v;
    ASSERT_TRUE(v.load()) << v.h.errors().toStdString();
    auto* movies = v.page->section(CatalogueKind::movies);
    ASSERT_TRUE(waitUntil([&] { return movies->countRows().size() == 30 && !movies->summary().startsWith(u"≈"); }));
    ASSERT_TRUE(waitUntil([&] { return v.h.focusedName() == u"catalogueSection_live"_s; }));

    v.h.press(Qt::Key_Down);
    EXPECT_EQ(v.h.focusedName(), u"catalogueSection_movies"_s);
    v.h.press(Qt::Key_Return);
    EXPECT_TRUE(movies->expanded());
    v.h.settle(100);
    v.h.press(Qt::Key_Down);
    EXPECT_EQ(v.h.focusedName(), u"catalogueRow_movies_0"_s);
    for (int i = 0; i < 20; ++i) v.h.press(Qt::Key_Down);
    v.h.settle(400);
    EXPECT_EQ(v.h.focusedName(), u"catalogueRow_movies_20"_s);
    auto* list = v.h.item(u"catalogueList"_s);
    EXPECT_GT(list->property("contentY").toDouble(), 0.0);
    const QRectF row = QmlHarness::sceneRect(v.h.item(u"catalogueRow_movies_20"_s));
    EXPECT_LE(row.bottom(), 720.0);
    v.h.snap(u"my_catalogue_keys_1280x720"_s);

    // Up walks back to the section's row, which scrolls into view and closes by a click.
    for (int i = 0; i < 21; ++i) v.h.press(Qt::Key_Up);
    v.h.settle(400);
    EXPECT_EQ(v.h.focusedName(), u"catalogueSection_movies"_s);
    v.h.click(v.h.item(u"catalogueSection_movies"_s));
    EXPECT_FALSE(movies->expanded());
    EXPECT_EQ(v.h.item(u"catalogueRow_movies_0"_s), nullptr);

    // The series list of the fixture is empty: opening it shows no rows and no divider.
    auto* series = v.page->section(CatalogueKind::series);
    ASSERT_TRUE(waitUntil([&] { return !series->counting(); }));
    v.h.settle(600);
    v.h.click(v.h.item(u"catalogueSection_series"_s));
    EXPECT_TRUE(series->expanded());
    EXPECT_FALSE(v.h.item(u"catalogueRows_series"_s)->isVisible());
}

// The page at both window sizes and right to left, with the film section open.
TEST(MyCatalogueView, Screenshots) {
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        SCOPED_TRACE(size.width());
        MyCatalogueView v(size, 12);
        ASSERT_TRUE(v.load()) << v.h.errors().toStdString();
        auto* movies = v.page->section(CatalogueKind::movies);
        ASSERT_TRUE(waitUntil([&] { return movies->countRows().size() == 12; }));
        movies->setExpanded(true);
        v.h.settle(300);
        const QImage shot = v.h.snap(u"my_catalogue_%1x%2"_s.arg(size.width()).arg(size.height()));
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.size(), size);
    }
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    {
        MyCatalogueView v;
        ASSERT_TRUE(v.load()) << v.h.errors().toStdString();
        auto* movies = v.page->section(CatalogueKind::movies);
        ASSERT_TRUE(waitUntil([&] { return movies->countRows().size() == 30; }));
        movies->setExpanded(true);
        v.h.settle(300);
        // Right to left the back arrow sits at the right and the counts at the left.
        const QRectF back = QmlHarness::sceneRect(v.h.item(u"pageBack"_s));
        EXPECT_GT(back.left(), 640.0);
        v.h.snap(u"my_catalogue_1280x720_rtl"_s);
    }
    i18n::LocaleController::instance().setLanguage(QString());
}

namespace {

const QByteArray kCatalogueNavigator = R"(import QtQuick
import TarvoTV
Item {
    RootNavigator {
        objectName: "nav"
        anchors.fill: parent
        isRoot: true
        focus: true
        initialPage: Component { Item { objectName: "home" } }
    }
})";

} // namespace

// The presenter pushes the page as a full page of the navigator and completes once the page's
// back arrow has left it.
TEST(MyCatalogueView, PresenterOpensThePageUntilBack) {
    MyCatalogueFixture f(3);
    QmlHarness h(QSize(1280, 720));
    ASSERT_TRUE(h.loadData(kCatalogueNavigator)) << h.errors().toStdString();
    features::films::MyCataloguePresenter presenter(f.fx.container);
    MyCatalogueState* shownState = nullptr;
    QObject::connect(&presenter, &features::films::MyCataloguePresenter::shown,
                     [&](MyCatalogueState* s, QQuickItem*) { shownState = s; });
    auto showing = presenter.show();
    ASSERT_NE(shownState, nullptr);
    ASSERT_NE(h.item(u"catalogueScreen"_s), nullptr);
    EXPECT_FALSE(showing.isReady());
    auto* movies = shownState->section(CatalogueKind::movies);
    EXPECT_TRUE(waitUntil([&] { return movies->countRows().size() == 3; }));
    h.settle(100);
    h.click(h.item(u"pageBack"_s));
    EXPECT_TRUE(waitUntil([&] { return showing.isReady(); }));
    EXPECT_EQ(h.item(u"catalogueScreen"_s), nullptr);
}
