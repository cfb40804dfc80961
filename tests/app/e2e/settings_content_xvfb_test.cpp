// The playlists page in the window the program opens, on the loopback Xtream panel and the
// service fake: reached by keys from the settings root through Content & playlists; the panel's
// playlist edited with a wrong password (the form says the login failed and stays) and then the
// right one (the form closes and the login works again); a second playlist deleted from its menu,
// taking its favourites, history and search rows with it; the guide sources page, the clear-history
// question left with Back, the About page, and the expiry notice's way to the playlists page.
// Pictures at 1920x1080, 1280x720 and right to left.
#include "app/AppRootFixture.h"
#include "app/MainWindowSuite.h"
#include "app/scaffold/overlays/ScaffoldHooks.h"

#include "data/repositories/PlaylistRepository.h"
#include "features/onboarding/AddPlaylistController.h"

#include <QGuiApplication>

using namespace tarvo;
using namespace tarvo::test;

namespace {

class SettingsContentOnScreen : public AppRootFixture {
protected:
    SettingsContentOnScreen() {
        drive.shotPrefix = u"settings_content_"_s;
        drive.keyWait = 80;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
    }
    void enter(const QString& entry, const QString& page) {
        ASSERT_TRUE(moveTo(entry, Qt::Key_Down, 30)) << entry.toStdString() << " at " << focusPath().toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(shows(page)) << page.toStdString();
    }
    // A second playlist with something saved under it in every table a removal must clear.
    void addOldList() {
        auto database = cells().read(state::appDatabaseProvider);
        (void)await(database->upsertPlaylist(db::PlaylistsCompanion::insert(u"old"_s, u"Old list"_s, u"m3u"_s, 2)));
        (void)await(database->addFavourite(
            db::FavouritesCompanion::insert(u"default"_s, u"channel"_s, u"c1"_s, u"old"_s, 1'000)));
        db::WatchHistoryData row;
        row.profileId = u"default"_s;
        row.contentType = u"movie"_s;
        row.contentId = u"m1"_s;
        row.playlistId = u"old"_s;
        row.watchedAt = 1'000;
        (void)await(database->upsertHistory(row));
        (void)await(database->searchIndexInsert({{u"old"_s, 0, u"c1"_s, u"old channel"_s, u"{}"_s}}));
    }
    struct Saved {
        size_t favourites;
        size_t history;
        qint64 search;
    };
    Saved savedUnder(const QString& playlist) {
        auto database = cells().read(state::appDatabaseProvider);
        size_t favourites = 0;
        for (const auto& f : await(database->favouritesFor(u"default"_s, u"channel"_s)))
            if (f.playlistId == playlist) ++favourites;
        size_t history = 0;
        for (const auto& h : await(database->recentHistory(u"default"_s, 1'000)))
            if (h.playlistId == playlist) ++history;
        return {favourites, history, await(database->searchIndexCount(playlist))};
    }
    // The menu of a playlist row: its more-options button by the mouse, then an entry.
    void choose(const QString& playlistId, const QString& entry) {
        QQuickItem* row = item(u"playlistRow_"_s + playlistId);
        ASSERT_NE(row, nullptr) << playlistId.toStdString();
        click(row->findChild<QQuickItem*>(u"playlistMore"_s), u"more"_s);
        ASSERT_TRUE(shows(u"settingsChoiceDialog"_s));
        shots(u"menu_"_s + playlistId);
        ASSERT_TRUE(moveTo(u"choice_"_s + entry, Qt::Key_Down, 5)) << focusPath().toStdString();
        press(Qt::Key_Return);
    }
    // The form's own save button (the scaffold holds a form of its own, hidden).
    void save() {
        QQuickItem* page = item(u"settingsPlaylistForm"_s);
        ASSERT_NE(page, nullptr);
        click(page->findChild<QQuickItem*>(u"add-playlist-cta"_s), u"save"_s);
    }
    ui::AddPlaylistController* form() {
        QQuickItem* page = item(u"settingsPlaylistForm"_s);
        return page ? page->findChild<ui::AddPlaylistController*>(u"addPlaylistController"_s) : nullptr;
    }
};

TEST_F(SettingsContentOnScreen, EditAPasswordWrongThenRightAndDeleteAPlaylistWithWhatIsSavedUnderIt) {
    ASSERT_NO_FATAL_FAILURE(openWithPanel());
    addOldList();
    ASSERT_EQ(savedUnder(u"old"_s).favourites, 1u);

    // By keys: the settings root, Content & playlists, the playlists page.
    const int towardsEnd = i18n::LocaleController::instance().isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
    ASSERT_TRUE(moveTo(u"navSettings"_s, towardsEnd, 14)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"settingsPage"_s));
    ASSERT_NO_FATAL_FAILURE(enter(u"settingsContent"_s, u"contentGroup"_s));
    EXPECT_TRUE(focusComesTo(u"contentPlaylists"_s));
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"playlistsSection"_s));
    ASSERT_TRUE(waitUntil([&] { return shown(u"playlistRow_old"_s); }));
    QString homeId;
    for (const auto& p : await(cells().read(state::appDatabaseProvider)->allPlaylists()))
        if (p.name == u"Home"_s) homeId = p.id;
    ASSERT_FALSE(homeId.isEmpty());
    EXPECT_TRUE(focusComesTo(u"playlistMore"_s)) << "the first row's button: " << focusPath().toStdString();
    threeShots(u"playlists"_s);

    // Edit by keys: down to the panel's row, its menu, then Edit (the active one offers no
    // "Set active").
    QQuickItem* homeMore = item(u"playlistRow_"_s + homeId)->findChild<QQuickItem*>(u"playlistMore"_s);
    ASSERT_TRUE(moveTo(homeMore, Qt::Key_Down, 3)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"settingsChoiceDialog"_s));
    EXPECT_FALSE(shown(u"choice_activate"_s));
    shots(u"playlist_menu"_s);
    ASSERT_TRUE(focusComesTo(u"choice_edit"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"settingsPlaylistForm"_s));
    ASSERT_TRUE(waitUntil([&] { return form() && form()->password()->text() == u"secret"_s; }))
        << "the form starts from the stored login";

    form()->password()->setText(u"wrong"_s);
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_TRUE(waitUntil([&] { return !form()->errorText().isEmpty(); }, 30'000));
    EXPECT_EQ(form()->errorKindName(), u"auth"_s) << form()->errorText().toStdString();
    EXPECT_TRUE(shown(u"settingsPlaylistForm"_s)) << "a refused login keeps the form";
    shots(u"edit_wrong_password"_s);

    form()->password()->setText(u"secret"_s);
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_TRUE(waitUntil([&] { return !shown(u"settingsPlaylistForm"_s); }, 30'000));
    const auto login = await(cells().read(state::playlistRepositoryProvider)->getCreds(homeId));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->password, u"secret"_s);
    EXPECT_TRUE(shown(u"playlistsSection"_s));

    // Delete the old list from the account, by the mouse: it goes with everything under it.
    choose(u"old"_s, u"delete"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"settingsChoiceDialog"_s) && shown(u"choice_yes"_s); }));
    EXPECT_TRUE(focusComesTo(u"choice_cancel"_s)) << "the safe answer first";
    shots(u"delete_question"_s);
    click(u"choice_yes"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"playlistRow_old"_s); }, 20'000));
    const Saved left = savedUnder(u"old"_s);
    EXPECT_EQ(left.favourites, 0u);
    EXPECT_EQ(left.history, 0u);
    EXPECT_EQ(left.search, 0);
    EXPECT_FALSE(await(cells().read(state::appDatabaseProvider)->playlistById(u"old"_s)));

    // The guide sources of the active playlist, then About from System & about.
    click(u"playlistsGuides"_s);
    ASSERT_TRUE(shows(u"guideSourcesScreen"_s));
    EXPECT_TRUE(focusComesTo(u"guideAdd"_s));
    threeShots(u"guides"_s);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return shown(u"settingsPage"_s) && !shown(u"contentGroup"_s); }));
    // Clear history asks first, Cancel focused; Back answers nothing and nothing goes.
    const size_t watched = await(cells().read(state::appDatabaseProvider)->recentHistory(u"default"_s, 100)).size();
    ASSERT_NO_FATAL_FAILURE(enter(u"settingsClearHistory"_s, u"settingsChoiceDialog"_s));
    EXPECT_TRUE(focusComesTo(u"choice_cancel"_s));
    threeShots(u"clear_history"_s);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"settingsChoiceDialog"_s); }));
    EXPECT_EQ(await(cells().read(state::appDatabaseProvider)->recentHistory(u"default"_s, 100)).size(), watched);
    ASSERT_NO_FATAL_FAILURE(enter(u"settingsSystem"_s, u"systemGroup"_s));
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"aboutSection"_s));
    EXPECT_TRUE(focusComesTo(u"aboutCheckUpdates"_s));
    QQuickItem* idRow = item(u"aboutDeviceId"_s);
    ASSERT_NE(idRow, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        auto* sub = idRow->findChild<QQuickItem*>(u"settingsTileSubtitle"_s);
        return sub && sub->property("text").toString().contains(u'-');
    }));
    threeShots(u"about"_s);

    // The expiry notice's button opens the playlists page straight away.
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"settingsPage"_s); }));
    app::AccountSeam* account = cells().read(app::accountSeamProvider);
    ASSERT_NE(account, nullptr);
    account->openPlaylists();
    EXPECT_TRUE(shows(u"playlistsSection"_s));
}

} // namespace
