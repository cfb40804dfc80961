// Managing favourites and groups in the window the program opens, on the loopback Xtream panel:
// three channels go into a new group from the live tab's channel sheet, the group is reordered
// on the favourites bar's reorder page by keys and by mouse, renamed and deleted on the groups
// page (opened by a held OK that does not act twice); the favourites manage page, opened from
// the hub's header, moves groups and opens the list editor, which moves an entry and leaves by
// Done. Pictures at 1920x1080, 1280x720 and right to left.
#include "app/AppRootFixture.h"

#include "core/i18n/LocaleController.h"
#include "features/favourites/FavouritesManageState.h"
#include "features/favourites/ManageListState.h"
#include "features/favourites/ReorderFavouritesState.h"
#include "features/groups/AddToGroupSheetState.h"
#include "features/live/LiveScreenState.h"
#include "state/app/RepositoryCells.h"
#include "state/groups/MediaGroupCells.h"

#include <QGuiApplication>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::favourites::FavouritesManageState;
using tarvo::features::favourites::ManageListState;
using tarvo::features::favourites::ReorderFavouritesState;
using tarvo::features::groups::AddToGroupSheetState;
using tarvo::ui::LiveScreenState;

namespace {

class FavouritesManageOnScreen : public AppRootFixture {
protected:
    FavouritesManageOnScreen() {
        drive.shotPrefix = u"fav_manage_"_s;
        drive.keyWait = 80;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
    }
    [[nodiscard]] LiveScreenState* live() const {
        QQuickItem* screen = item(u"tabPage1"_s);
        return screen ? screen->findChild<LiveScreenState*>() : nullptr;
    }
    void openLiveTab() {
        if (!moveTo(u"navTab1"_s, Qt::Key_Left, 8)) {
            ASSERT_TRUE(moveTo(u"navTab1"_s, Qt::Key_Right, 8));
        }
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return live() && live()->channelModel()->rowCount() >= 3; }, 20'000));
    }
    [[nodiscard]] QString rowId(int row) const {
        QAbstractListModel* rows = live()->channelModel();
        return rows->data(rows->index(row, 0), rows->roleNames().key("rowId")).toString();
    }
    // Previews the channel of a row and opens its add-to-group sheet from the preview's sheet.
    AddToGroupSheetState* openSheetFor(int row) {
        const QString id = rowId(row);
        if (!shows(u"liveRow_"_s + id, 5'000)) return nullptr;
        click(item(u"liveRow_"_s + id));
        if (!waitUntil([&] { return live()->previewChannel() && live()->previewChannel()->name() == title(row); },
                       10'000))
            return nullptr;
        if (!shows(u"livePreviewMore"_s, 5'000)) return nullptr;
        click(u"livePreviewMore"_s);
        if (!shows(u"liveSheetGroup"_s, 5'000)) return nullptr;
        click(u"liveSheetGroup"_s);
        if (!shows(u"addToGroupSheet"_s, 5'000)) return nullptr;
        return item(u"addToGroupSheet"_s)->property("sheet").value<AddToGroupSheetState*>();
    }
    [[nodiscard]] QString title(int row) const {
        QAbstractListModel* rows = live()->channelModel();
        return rows->data(rows->index(row, 0), rows->roleNames().key("label")).toString();
    }
    [[nodiscard]] std::vector<db::MediaGroup> groups(const QString& kind) {
        return await(cells().read(state::appDatabaseProvider)->mediaGroupsFor(u"default"_s, kind));
    }
    [[nodiscard]] QStringList memberTitles(const QString& groupId) {
        QStringList out;
        for (const auto& m : await(cells().read(state::mediaGroupsRepositoryProvider)->orderedMembers(groupId)))
            out << m.title.value_or(QString());
        return out;
    }
    [[nodiscard]] QQuickItem* inside(const QString& parent, const QString& name) const {
        QQuickItem* p = item(parent);
        if (!p) return nullptr;
        for (QQuickItem* child : p->findChildren<QQuickItem*>(name))
            if (child->isVisible()) return child;
        return nullptr;
    }
    void threeShots(const QString& name) {
        window->resize(1920, 1080);
        shot(name + u"_1920"_s);
        window->resize(1280, 720);
        shot(name + u"_1280"_s);
        i18n::LocaleController::instance().setLanguage(u"ar"_s);
        shot(name + u"_rtl_1280"_s);
        i18n::LocaleController::instance().setLanguage(QString());
        settle(200);
    }
};

} // namespace

TEST_F(FavouritesManageOnScreen, ThreeChannelsGoIntoANewGroupAreReorderedAndTheGroupIsRenamedAndDeleted) {
    openWithPanel();
    ASSERT_NO_FATAL_FAILURE(openLiveTab());
    const QStringList titles{title(0), title(1), title(2)};

    // The first channel makes the group from the sheet's new-group row.
    AddToGroupSheetState* sheet = openSheetFor(0);
    ASSERT_NE(sheet, nullptr);
    click(u"addToGroupNew"_s);
    ASSERT_TRUE(shows(u"groupNamePrompt"_s, 5'000));
    click(u"groupNameInput"_s);
    typeInto(u"groupNameInput"_s, u"Trio"_s);
    click(u"groupNameSave"_s);
    ASSERT_TRUE(waitUntil([&] { return groups(u"channel"_s).size() == 1; }, 5'000));
    const QString groupId = groups(u"channel"_s)[0].id;
    ASSERT_TRUE(waitUntil([&] { return memberTitles(groupId).size() == 1; }, 5'000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"addToGroupSheet"_s); }, 5'000));

    // The next two by keys: the group's row has the focus, select ticks it.
    for (int row : {1, 2}) {
        sheet = openSheetFor(row);
        ASSERT_NE(sheet, nullptr) << row;
        ASSERT_TRUE(focusComesTo(u"addToGroupRow0"_s, 5'000)) << focusPath().toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return memberTitles(groupId).size() == row + 1; }, 5'000));
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !shown(u"addToGroupSheet"_s); }, 5'000));
    }
    // Members are listed newest first.
    EXPECT_EQ(memberTitles(groupId), (QStringList{titles[2], titles[1], titles[0]}));

    // The group on the rail under the favourites, then its reorder page from the favourites bar.
    ASSERT_TRUE(shows(u"rail:favourites"_s, 10'000));
    click(u"rail:favourites"_s);
    const QString railEntry = u"rail:g:"_s + groupId;
    ASSERT_TRUE(shows(railEntry, 10'000));
    click(railEntry);
    ASSERT_TRUE(waitUntil([&] { return live()->channelModel()->rowCount() == 3; }, 5'000));
    ASSERT_TRUE(shows(u"liveFavReorder"_s, 5'000));
    click(u"liveFavReorder"_s);
    ASSERT_TRUE(shows(u"reorderFavouritesScreen"_s, 5'000));
    auto* reorder = item(u"reorderFavouritesScreen"_s)->property("logic").value<ReorderFavouritesState*>();
    ASSERT_NE(reorder, nullptr);
    ASSERT_TRUE(waitUntil([&] { return reorder->shownCount() == 3; }, 5'000));
    // The first row's down button has the focus; select twice takes the entry to the bottom.
    ASSERT_TRUE(waitUntil([&] { return focused(inside(u"reorderRow_0"_s, u"reorderDown"_s)); }, 5'000))
        << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return focused(inside(u"reorderRow_1"_s, u"reorderDown"_s)); }, 5'000))
        << focusPath().toStdString() << " " << memberTitles(groupId).join(u',').toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [&] {
            return memberTitles(groupId) == QStringList({titles[1], titles[0], titles[2]});
        },
        5'000))
        << memberTitles(groupId).join(u',').toStdString();
    // The bottom row's down button is spent but keeps the focus.
    EXPECT_TRUE(focused(inside(u"reorderRow_2"_s, u"reorderDown"_s))) << focusPath().toStdString();
    threeShots(u"reorder"_s);
    // By mouse: the middle row up, then Back at once; the order is saved after the page has gone.
    click(inside(u"reorderRow_1"_s, u"reorderUp"_s), u"up"_s);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"reorderFavouritesScreen"_s); }, 5'000));
    EXPECT_TRUE(waitUntil(
        [&] {
            return memberTitles(groupId) == QStringList({titles[0], titles[1], titles[2]});
        },
        5'000))
        << memberTitles(groupId).join(u',').toStdString();

    // The groups page from the edit-groups pill, opened by OK and the key held: its repeats do not
    // reach the new-group button that takes the focus. Then the count, a rename by keys, a delete
    // by mouse.
    ASSERT_TRUE(shows(u"liveEditGroups"_s, 5'000));
    item(u"liveEditGroups"_s)->forceActiveFocus();
    ASSERT_TRUE(focusComesTo(u"liveEditGroups"_s, 5'000)) << focusPath().toStdString();
    const auto returnKey = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, u"\r"_s, repeat);
        QCoreApplication::sendEvent(window, &event);
    };
    returnKey(QEvent::KeyPress, false);
    ASSERT_TRUE(shows(u"mediaGroupsManageScreen"_s, 5'000));
    ASSERT_TRUE(focusComesTo(u"groupsManageNew"_s, 5'000)) << focusPath().toStdString();
    for (int i = 0; i < 4; ++i) {
        returnKey(QEvent::KeyPress, true);
        settle(60);
    }
    returnKey(QEvent::KeyRelease, false);
    settle(300);
    EXPECT_FALSE(shown(u"groupNamePrompt"_s)) << "the held key asked for a new group";
    ASSERT_TRUE(waitUntil([&] { return inside(u"groupsManageRow0"_s, u"groupRename"_s) != nullptr; }, 5'000));
    QQuickItem* count = inside(u"groupsManageRow0"_s, u"groupCount"_s);
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(waitUntil([&] { return count->property("text").toString() == u"3 channels"_s; }, 5'000))
        << count->property("text").toString().toStdString();
    threeShots(u"groups_page"_s);
    // Right after growing from 1280 the page still starts at its title.
    window->resize(1920, 1080);
    settle(300);
    QQuickItem* heading = item(u"groupsManageTitle"_s);
    ASSERT_NE(heading, nullptr);
    EXPECT_GE(heading->mapToScene(QPointF(0, 0)).y(), 0.0);
    shot(u"groups_page_after_resize_1920"_s);
    window->resize(1280, 720);

    ASSERT_TRUE(moveTo(inside(u"groupsManageRow0"_s, u"groupRename"_s), Qt::Key_Right, 4)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(focusComesTo(u"groupNameInput"_s, 5'000)) << focusPath().toStdString();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Backspace);
    typeInto(u"groupNameInput"_s, u"Best three"_s);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [&] { return !groups(u"channel"_s).empty() && groups(u"channel"_s)[0].name == u"Best three"_s; }, 5'000));
    // Its members page by mouse: the first member has the focus; select asks with "remove" focused,
    // so a second select removes it; Back shows the new count.
    click(inside(u"groupsManageRow0"_s, u"groupOpen"_s), u"open"_s);
    ASSERT_TRUE(shows(u"groupMembersScreen"_s, 5'000));
    ASSERT_TRUE(focusComesTo(u"groupMember0"_s, 5'000)) << focusPath().toStdString();
    threeShots(u"group_members"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(focusComesTo(u"manageRemoveConfirm"_s, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [&] {
            return memberTitles(groupId) == QStringList({titles[1], titles[2]});
        },
        5'000))
        << memberTitles(groupId).join(u',').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !shown(u"groupMember2"_s) && shown(u"groupMember1"_s); }, 5'000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"groupMembersScreen"_s); }, 5'000));
    count = inside(u"groupsManageRow0"_s, u"groupCount"_s);
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(waitUntil([&] { return count->property("text").toString() == u"2 channels"_s; }, 5'000))
        << count->property("text").toString().toStdString();

    click(inside(u"groupsManageRow0"_s, u"groupDelete"_s), u"delete"_s);
    ASSERT_TRUE(shows(u"groupDeleteDialog"_s, 5'000));
    click(u"groupDeleteConfirm"_s);
    ASSERT_TRUE(waitUntil([&] { return groups(u"channel"_s).empty(); }, 5'000));
    EXPECT_TRUE(memberTitles(groupId).isEmpty());
    ASSERT_TRUE(focusComesTo(u"groupsManageNew"_s, 5'000)) << focusPath().toStdString();
}

TEST_F(FavouritesManageOnScreen, TheManagePageMovesGroupsAndItsListEditorMovesAnEntry) {
    openWithPanel();
    auto repo = cells().read(state::mediaGroupsRepositoryProvider);
    QStringList ids;
    for (const QString& name : {u"Films A"_s, u"Films B"_s, u"Films C"_s})
        ids << await(repo->createGroup(u"movie"_s, name));
    const QString news = await(repo->createGroup(u"channel"_s, u"News"_s));
    // Members of a playlist that exists: the others are not shown.
    ASSERT_TRUE(waitUntil([&] { return cells().read(state::playlistsProvider).value() != nullptr; }, 5'000));
    const QString playlist = cells().read(state::playlistsProvider).value()->at(0).id;
    for (const QString& id : {u"7"_s, u"8"_s, u"9"_s})
        await(repo->addMember({.groupId = news, .contentId = id, .playlistId = playlist, .title = u"Channel "_s + id}));
    const QStringList before = memberTitles(news);

    // From the scaffold: the favourites button, then the hub's Manage, by mouse.
    ASSERT_TRUE(shows(u"navFavourites"_s, 5'000));
    click(u"navFavourites"_s);
    ASSERT_TRUE(shows(u"hubManage"_s, 10'000));
    click(u"hubManage"_s);
    ASSERT_TRUE(shows(u"favouritesManageScreen"_s, 5'000));
    auto* page = item(u"favouritesManageScreen"_s)->property("logic").value<FavouritesManageState*>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(focusComesTo(u"favManageNewGroup"_s, 5'000)) << focusPath().toStdString();
    ASSERT_TRUE(waitUntil([&] { return page->groupLines().size() == 4; }, 5'000));
    threeShots(u"manage_page"_s);
    // Under 640 px the group buttons stack under the name, icons only.
    window->resize(600, 720);
    QQuickItem* edit = inside(u"favManageGroup_"_s + ids[0], u"favManageEdit"_s);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(waitUntil([&] { return edit->width() == 40; }, 5'000)) << edit->width();
    shot(u"manage_page_compact_600"_s);
    window->resize(1280, 720);
    EXPECT_TRUE(waitUntil([&] { return edit->width() > 40; }, 5'000)) << edit->width();

    // The first film group down twice by keys: shown at once, saved in order, focus stays on it.
    // Down along the delete buttons to the first film group's, then Left to its down button.
    ASSERT_TRUE(moveTo(inside(u"favManageGroup_"_s + ids[0], u"favManageDelete"_s), Qt::Key_Down, 8))
        << focusPath().toStdString();
    QQuickItem* down = inside(u"favManageGroup_"_s + ids[0], u"favManageDown"_s);
    ASSERT_TRUE(moveTo(down, Qt::Key_Left, 5)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return focused(inside(u"favManageGroup_"_s + ids[0], u"favManageDown"_s)); }, 5'000));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->savesEnded() == 2; }, 5'000));
    QStringList names;
    for (const auto& g : groups(u"movie"_s)) names << g.name;
    EXPECT_EQ(names, (QStringList{u"Films B"_s, u"Films C"_s, u"Films A"_s}));
    EXPECT_TRUE(focused(inside(u"favManageGroup_"_s + ids[0], u"favManageDown"_s))) << focusPath().toStdString();

    // Edit items of the channel group by mouse: the list editor, an entry moved by keys, Done.
    click(inside(u"favManageGroup_"_s + news, u"favManageEdit"_s), u"edit"_s);
    ASSERT_TRUE(shows(u"manageListScreen"_s, 5'000));
    auto* list = item(u"manageListScreen"_s)->property("logic").value<ManageListState*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return list->shownCount() == 3; }, 10'000));
    ASSERT_TRUE(waitUntil([&] { return focused(inside(u"manageListRow_0"_s, u"manageListDown"_s)); }, 5'000))
        << focusPath().toStdString();
    threeShots(u"list_editor"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return focused(inside(u"manageListRow_1"_s, u"manageListDown"_s)); }, 5'000))
        << focusPath().toStdString();
    // Two clicks on Done in quick succession, the second before the page could close.
    QQuickItem* doneButton = item(u"manageListDone"_s);
    ASSERT_NE(doneButton, nullptr);
    const QPoint doneAt = doneButton->mapToScene(QPointF(doneButton->width() / 2, doneButton->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, doneAt);
    QTest::mouseClick(window, Qt::LeftButton, {}, doneAt);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"manageListScreen"_s); }, 5'000));
    EXPECT_EQ(memberTitles(news), (QStringList{before[1], before[0], before[2]}));
    // Done pressed twice left only the list editor: the manage page is still there.
    EXPECT_TRUE(shown(u"favouritesManageScreen"_s));

    // Back leaves the manage page for the hub.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"favouritesManageScreen"_s); }, 5'000));
    EXPECT_TRUE(shown(u"favouritesPage"_s));
}
