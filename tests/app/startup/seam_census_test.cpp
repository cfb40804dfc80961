// The seams the app root fills: every seam whose service exists holds that service in the running
// program, and the services behind the newer ones do their work there.
#include "app/AppRootFixture.h"
#include "app/startup/SeamCensus.h"
#include "core/i18n/LocaleController.h"
#include "data/repositories/ContentRepository.h"
#include "data/repositories/ProviderStubs.h"
#include "features/home/DiscoverBeltState.h"
#include "state/app/AppCells.h"
#include "state/playback/ContentActions.h"
#include "state/playback/PlayerServices.h"
#include "state/search/SearchIndexCells.h"
#include "state/shell/ShellCells.h"
#include "state/sync/SyncWatcher.h"
#include "widgets/navigation/RootNavigator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QSignalSpy>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

using SeamCensusTest = AppRootFixture;

// A seam left at its do-nothing default leaves the controls that reach it doing nothing, though
// the service behind it is built.
TEST_F(SeamCensusTest, EverySeamWhoseServiceExistsIsFilledByTheAppRoot) {
    start();
    int probed = 0;
    for (const app::SeamCell& seam : app::seamCensus()) {
        if (!seam.wired || !seam.filled) continue;
        ++probed;
        EXPECT_TRUE(seam.filled(cells()))
            << seam.cell.toStdString() << " is left at its default; it should hold " << seam.filler.toStdString();
    }
    EXPECT_GE(probed, 20) << "the census lost its probes";
}

// Each probe tells a seam left at its default: in a container nobody wired, every probed seam
// reads as left at its default, so the test above fails for any seam the root forgets.
TEST(SeamCensus, EveryProbeSeesASeamLeftAtItsDefault) {
    state::Container bare;
    for (const app::SeamCell& seam : app::seamCensus())
        if (seam.filled) {
            EXPECT_FALSE(seam.filled(bare)) << seam.cell.toStdString() << " reads as filled unwired";
        }
}

// The census names each seam once, and the architecture notes list every one of them.
TEST_F(SeamCensusTest, TheArchitectureTableMirrorsTheCensus) {
    QFile doc(QStringLiteral(TARVO_TESTS_SOURCE_DIR "/../docs/ARCHITECTURE.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    QSet<QString> seen;
    for (const app::SeamCell& seam : app::seamCensus()) {
        EXPECT_FALSE(seen.contains(seam.cell)) << seam.cell.toStdString() << " is listed twice";
        seen.insert(seam.cell);
        EXPECT_FALSE(seam.filler.isEmpty()) << seam.cell.toStdString() << " names no filler";
        EXPECT_TRUE(text.contains(u"| `"_s + seam.cell + u"` |"_s))
            << seam.cell.toStdString() << " is missing from the seam table in docs/ARCHITECTURE.md";
    }
}

// A film the player found to be a placeholder clip is remembered for its playlist, which the
// cinema rail reads to leave it out.
TEST_F(SeamCensusTest, APlaceholderFilmIsRememberedForItsPlaylist) {
    start();
    auto* services = cells().read(state::playerServicesProvider);
    services->recordProviderStub(u"4711"_s, u"line-1"_s);
    auto database = cells().read(state::appDatabaseProvider);
    EXPECT_TRUE(
        waitUntil([&] { return await(ProviderStubs::ids(database.get(), u"line-1"_s)).contains(u"4711"_s); }, 10'000))
        << "the stub never reached the playlist's memory";
    EXPECT_TRUE(await(ProviderStubs::ids(database.get(), u"line-2"_s)).isEmpty()) << "another playlist got it";
}

// A discover card opens its feature's own page under the card's activity; leaving the page hands
// the card its focus back. Right to left too.
TEST_F(SeamCensusTest, ADiscoverCardOpensItsFeaturesPage) {
    start();
    features::home::DiscoverBeltState belt(&cells(), nullptr);
    QSignalSpy returned(&belt, &features::home::DiscoverBeltState::returned);
    drive.shotPrefix = u"discover_feature_"_s;
    const struct {
        QString card;
        QString page;
        QString activity;
        QString language;
    } cases[] = {
        {u"cams"_s, u"cityCamsScreen"_s, u"City Cams"_s, QString()},
        {u"radio"_s, u"radioScreen"_s, u"Radio"_s, u"ar"_s},
        {u"news"_s, u"newsHubScreen"_s, u"News"_s, QString()},
        {u"weather"_s, u"worldWeatherScreen"_s, u"Weather"_s, QString()},
    };
    for (const auto& c : cases) {
        i18n::LocaleController::instance().setLanguage(c.language);
        const qsizetype before = returned.count();
        belt.open(c.card);
        ASSERT_TRUE(waitUntil([&] { return shown(c.page); }, 10'000)) << c.card.toStdString() << " opened no page";
        EXPECT_TRUE(
            waitUntil([&] { return cells().read(state::currentActivityProvider) == std::optional(c.activity); }, 5'000))
            << c.card.toStdString() << ": the page does not publish the card's activity";
        EXPECT_EQ(returned.count(), before) << "the card counted as returned while its page is up";
        if (!c.language.isEmpty()) shot(c.card + u"_rtl"_s);
        ui::RootNavigator::root()->maybePop();
        ASSERT_TRUE(waitUntil([&] { return returned.count() == before + 1; }, 10'000))
            << c.card.toStdString() << ": closing the page never returned";
        EXPECT_EQ(returned.last().first().toString(), c.card);
        EXPECT_FALSE(shown(c.page));
    }
    i18n::LocaleController::instance().setLanguage(QString());
}

// The content actions' adult checks know the active playlist's adult categories, so an item of
// such a category is gated even when its own flag is not set.
TEST_F(SeamCensusTest, TheActivePlaylistsAdultCategoriesReachTheContentActions) {
    panel.addFault("get_live_categories",
                   PanelFault::withBody(R"([{"category_id":"901","category_name":"XXX Adults","parent_id":0},)"
                                        R"({"category_id":"902","category_name":"News","parent_id":0}])"));
    start();
    addPanelPlaylist();
    EXPECT_TRUE(waitUntil([&] { return state::isAdultCategory(cells(), u"901"_s); }, 20'000))
        << "the adult category never reached the content actions";
    EXPECT_FALSE(state::isAdultCategory(cells(), u"902"_s));
}

// Items of a playlist reach that playlist's own catalogue through the content actions' seam.
TEST_F(SeamCensusTest, APlaylistsItemsReachItsOwnCatalogue) {
    start();
    addPanelPlaylist();
    QString id;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto* active = cells().read(state::activePlaylistProvider).value();
            if (active && *active) id = (*active)->id;
            return !id.isEmpty();
        },
        10'000));
    auto* seam = cells().read(state::playlistCatalogueSeamProvider);
    const std::shared_ptr<ContentRepository> repository = await(seam->contentRepoFor(id));
    EXPECT_NE(repository, nullptr) << "the playlist's catalogue was not found";
    EXPECT_EQ(await(seam->contentRepoFor(QString())), nullptr);
}

} // namespace

namespace {

// The playlist picker's "Add a TV guide" opens the guide sources page; in demo mode there is no
// playlist of the user's to attach a guide to, and the page says so.
TEST_F(SeamCensusTest, TheGuideSourcesEntryOfThePlaylistPickerOpensTheGuideSourcesPage) {
    drive.walkItemTree = true; // the bar's tabs are a Repeater's
    start();
    activate();
    cells().set(state::demoModeProvider, true);
    ASSERT_TRUE(waitUntil([&] { return shown(u"navTab1"_s); }, 20'000)) << "no scaffold in demo mode";
    click(u"navTab1"_s);
    QQuickItem* tab = nullptr;
    QObject* picker = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            tab = item(u"tabPage1"_s);
            picker = tab ? tab->findChild<QObject*>(u"livePlaylistPicker"_s) : nullptr;
            return picker != nullptr;
        },
        20'000))
        << "the live tab has no playlist picker";
    const int depth = ui::RootNavigator::root()->depth();
    ASSERT_TRUE(QMetaObject::invokeMethod(picker, "finished", Q_ARG(QString, u"__add_epg__"_s)));
    ASSERT_TRUE(shows(u"guideSourcesScreen"_s, 10'000)) << "the entry opened nothing";
    EXPECT_EQ(ui::RootNavigator::root()->depth(), depth + 1);
    QQuickItem* empty = item(u"guideNoPlaylist"_s);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible()) << "no playlist of the user's: the page says one comes first";

    drive.shotPrefix = u"guide_sources_no_playlist_"_s;
    for (const QString& language : {QString(), u"ar"_s}) {
        i18n::LocaleController::instance().setLanguage(language);
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
            window->resize(size);
            settle(300);
            shot((language.isEmpty() ? u"en_"_s : language + u'_') + QString::number(size.width()));
        }
    }
    i18n::LocaleController::instance().setLanguage(QString());
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"guideSourcesScreen"_s); })) << "Back leaves the page";
}

// What the search-index maintainer runs some time after start-up: the sync watcher starts, and
// the first automatic pass reaches the service.
TEST_F(SeamCensusTest, TheSyncFollowUpStartsTheWatcherAndTheFirstAutomaticPass) {
    start();
    const state::SearchFollowUps followUps = cells().read(state::searchFollowUpsProvider);
    ASSERT_TRUE(followUps.sync);
    ASSERT_TRUE(followUps.favouritesRepair) << "the repair stays beside it";
    followUps.sync();
    EXPECT_TRUE(cells().read(state::syncWatcherProvider)->watching());
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const auto& e : service.log("device-sync"))
                if (e.operation == "pull") return true;
            return false;
        },
        20'000))
        << "the automatic pass never pulled";
    finishDatabaseWrites();
}

} // namespace
