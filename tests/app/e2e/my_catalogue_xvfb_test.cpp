// The My catalogue page in the window the program opens, on a loopback Xtream panel: opened the
// way the settings pages open it, its counts arrive from the panel, a section opens by keys and
// by mouse, and Back leaves it. Pictures at 1920x1080, 1280x720 and right to left.
#include "PlayerOnScreen.h"

#include "core/i18n/LocaleController.h"
#include "features/films/MyCatalogueState.h"
#include "state/vod/MyCatalogueSeam.h"

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::films::CatalogueKind;
using tarvo::features::films::MyCatalogueState;

namespace {

class MyCatalogueOnScreen : public PlayerOnScreen {
protected:
    MyCatalogueOnScreen() {
        drive.shotPrefix = u"my_catalogue_app_"_s;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    [[nodiscard]] MyCatalogueState* page() const {
        QQuickItem* screen = item(u"catalogueScreen"_s);
        return screen ? screen->property("catalogue").value<MyCatalogueState*>() : nullptr;
    }
};

} // namespace

TEST_F(MyCatalogueOnScreen, OpensCountsTheLineAndLeavesByBack) {
    showScaffoldWithPlayer();
    panel.enableMedia();
    window->resize(1920, 1080);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    auto open = cells().read(state::openMyCatalogueProvider);
    auto showing = open();
    ASSERT_TRUE(waitUntil([&] { return page() != nullptr; }, 10'000));
    MyCatalogueState* catalogue = page();
    auto* live = catalogue->section(CatalogueKind::live);
    auto* movies = catalogue->section(CatalogueKind::movies);
    ASSERT_TRUE(waitUntil([&] { return !live->counting() && !movies->counting(); }, 90'000))
        << live->summary().toStdString() << " / " << movies->summary().toStdString();
    EXPECT_FALSE(live->countRows().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"catalogueSection_live"_s); }, 5'000))
        << focusPath().toStdString();
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_TRUE(movies->expanded());
    settle(400);
    shot(u"1920"_s);
    window->resize(1280, 720);
    settle(400);
    shot(u"1280"_s);
    i18n::LocaleController::instance().setLanguage(u"ar"_s);
    settle(400);
    shot(u"rtl_1280"_s);
    i18n::LocaleController::instance().setLanguage(QString());
    settle(200);
    click(u"catalogueSection_movies"_s);
    EXPECT_FALSE(movies->expanded());
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return showing.isReady(); }, 5'000));
    EXPECT_EQ(item(u"catalogueScreen"_s), nullptr);
}
