// Media groups in the window the program opens, on the loopback Xtream panel: a film group made
// from the Movies tab's new-group chip by keys, renamed and deleted on the groups page by keys;
// the same by mouse on channel groups of one name; the add-to-group sheet from the live preview's
// more-options sheet. Each rename or deletion that retires a name is handed to the household
// sync. Pictures at 1920x1080, 1280x720 and right to left.
#include "PlayerOnScreen.h"

#include "core/i18n/LocaleController.h"
#include "data/repositories/RecordingServiceFakes.h"
#include "features/films/VodTabState.h"
#include "features/groups/AddToGroupSheetState.h"
#include "features/groups/MediaGroupsManageState.h"
#include "features/live/LiveScreenState.h"
#include "state/app/RepositoryCells.h"
#include "state/groups/GroupDialogSeam.h"
#include "state/live/LiveListSeams.h"
#include "state/vod/VodTabSeams.h"

#include <QJsonObject>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::features::groups::AddToGroupSheetState;
using tarvo::features::groups::MediaGroupsManageState;
using tarvo::ui::VodTabState;

namespace {

// Drives the program's window with keys and clicks, then compares what is on screen, what the
// database holds and which names the sync service was told to drop. Each test starts with
// openScaffold, which puts the recording remover in place before any group is touched. The effect
// of a key or click arrives later through the event loop, so the tests poll the readers inside
// waitUntil instead of checking once. Lookups of items and page state give null until the item
// exists, and are waited for before use. Where a test opens the groups page itself, it keeps the
// returned result and ends by waiting for it to be ready.
class MediaGroupsOnScreen : public PlayerOnScreen {
protected:
    MediaGroupsOnScreen() {
        drive.shotPrefix = u"media_groups_"_s;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    void openScaffold() {
        showScaffoldWithPlayer();
        // The cell is given a bare pointer to the fixture's own member, passed as the interface
        // type. From here on the removals land in that recorder, where removals() reads them.
        cells().overrideValue(state::householdSyncRemoverProvider, static_cast<HouseholdSyncRemover*>(&service));
        window->resize(1280, 720);
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    }
    // Reads the rows straight from the database and not from a screen's state, so a test sees what
    // was really stored.
    [[nodiscard]] std::vector<db::MediaGroup> groups(const QString& kind) {
        auto database = cells().read(state::appDatabaseProvider);
        return await(database->mediaGroupsFor(u"default"_s, kind));
    }
    // Keeps the order of the query and any duplicates: two groups called "Sport" give two entries.
    // Comparing the whole list therefore also catches a group too many.
    [[nodiscard]] QStringList names(const QString& kind) {
        QStringList out;
        for (const auto& g : groups(kind)) out << g.name;
        return out;
    }
    // Null while the page is not up, which lets a test poll it to learn that the page has opened.
    [[nodiscard]] MediaGroupsManageState* managePage() const {
        QQuickItem* screen = item(u"mediaGroupsManageScreen"_s);
        return screen ? screen->property("manage").value<MediaGroupsManageState*>() : nullptr;
    }
    [[nodiscard]] QQuickItem* inRow(int row, const QString& name) const {
        QQuickItem* r = item(u"groupsManageRow"_s + QString::number(row));
        if (!r) return nullptr;
        // The same button names recur in each row, so the search stays below one row. findChildren
        // also returns hidden items, hence the check for visibility.
        for (QQuickItem* child : r->findChildren<QQuickItem*>(name))
            if (child->isVisible()) return child;
        return nullptr;
    }
    // An absent prompt and an empty line both give an empty string, so only a comparison with a
    // non-empty text proves that the prompt is there.
    [[nodiscard]] QString promptText() const {
        QQuickItem* input = item(u"groupNameInput"_s);
        return input ? input->property("text").toString() : QString();
    }
    // The names the household sync was told to forget, in order.
    [[nodiscard]] QStringList removals() const {
        // One call can carry several items, and each becomes an entry of its own. Kind "group",
        // content type "movie" and content id "Heist night" give "group:movie:Heist night"; the id
        // sent is the group's name.
        QStringList out;
        for (const auto& call : service.calls)
            for (const auto& v : call.items)
                out << call.kind + u':' + v.toObject().value(u"content_type"_s).toString() + u':' +
                           v.toObject().value(u"content_id"_s).toString();
        return out;
    }
    // The keys go to whatever holds the focus, so the name line must have it before this is
    // called.
    void clearPrompt() {
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
    }

    void openMoviesFavourites();

    // The test framework builds a new fixture for each test, so the record starts empty and the
    // counts of removals are exact.
    RecordingSyncRemover service;
};

} // namespace

// The Movies tab by keys, on its favourites with the group bar.
void MediaGroupsOnScreen::openMoviesFavourites() {
    // Which tab holds the focus at the start is not assumed: the steps go left first, and right
    // only if that misses.
    if (!moveTo(u"navTab2"_s, Qt::Key_Left, 8)) {
        ASSERT_TRUE(moveTo(u"navTab2"_s, Qt::Key_Right, 8));
    }
    press(Qt::Key_Return);
    VodTabState* movies = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem* s = item(u"tabPage2"_s);
            movies = s ? s->property("tab").value<VodTabState*>() : nullptr;
            return movies != nullptr;
        },
        5'000));
    // Chosen through the state object and not by keys, so the tests don't depend on where the
    // section sits in the tab.
    movies->selectSection(VodTabState::Favourites);
    ASSERT_TRUE(shows(u"vodGroupNew"_s, 5'000));
}

TEST_F(MediaGroupsOnScreen, AFilmGroupIsMadeRenamedAndDeletedByKeys) {
    openScaffold();
    // A failed ASSERT inside a helper returns from the helper only. The wrapper ends the test as
    // well, before it steers a tab that never opened.
    ASSERT_NO_FATAL_FAILURE(openMoviesFavourites());
    ASSERT_TRUE(moveTo(u"vodGroupNew"_s, Qt::Key_Down, 8)) << focusPath().toStdString();

    // The new-group chip asks for a name; Enter on the line only moves to Save.
    press(Qt::Key_Return);
    ASSERT_TRUE(focusComesTo(u"groupNameInput"_s, 5'000)) << focusPath().toStdString();
    // The outer spaces are there to be trimmed: the stored name expected below is "Heist night",
    // with its inner space kept.
    typeInto(u"groupNameInput"_s, u"  Heist night  "_s);
    threeShots(u"prompt"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(focusComesTo(u"groupNameSave"_s, 3'000)) << focusPath().toStdString();
    EXPECT_TRUE(shown(u"groupNamePrompt"_s));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"groupNamePrompt"_s); }, 5'000));
    ASSERT_TRUE(waitUntil([&] { return names(u"movie"_s) == QStringList{u"Heist night"_s}; }, 5'000))
        << names(u"movie"_s).join(u',').toStdString();
    ASSERT_TRUE(shows(u"vodGroupChip0"_s, 5'000));

    // The groups page the tab's edit-groups entry opens: rename by keys.
    auto opening = cells().read(state::vodTabPagesProvider).openManageMediaGroups(u"movie"_s);
    ASSERT_TRUE(waitUntil([&] { return managePage() != nullptr; }, 5'000));
    ASSERT_TRUE(focusComesTo(u"groupsManageNew"_s, 5'000)) << focusPath().toStdString();
    // The page can be up before its rows are. The moves below take the row's item itself, so it
    // has to exist first.
    ASSERT_TRUE(waitUntil([&] { return inRow(0, u"groupRename"_s) != nullptr; }, 5'000));
    threeShots(u"manage"_s);
    // Down reaches the group's open control, Right its rename button.
    ASSERT_TRUE(moveTo(inRow(0, u"groupOpen"_s), Qt::Key_Down, 4)) << focusPath().toStdString();
    ASSERT_TRUE(moveTo(inRow(0, u"groupRename"_s), Qt::Key_Right, 3)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(focusComesTo(u"groupNameInput"_s, 5'000)) << focusPath().toStdString();
    // Rename opens with the old name already in the line, which is why it is cleared before
    // typing.
    EXPECT_EQ(promptText(), u"Heist night"_s);
    clearPrompt();
    typeInto(u"groupNameInput"_s, u"Caper"_s);
    // The first Enter moves from the line to Save, the second saves.
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return names(u"movie"_s) == QStringList{u"Caper"_s}; }, 5'000));
    // Waited for apart from the database, since the new name can be stored before the removal is
    // recorded. What is sent is the old name, as no other film group bears it.
    ASSERT_TRUE(waitUntil([&] { return removals().size() == 1; }, 5'000));
    EXPECT_EQ(removals(), QStringList{u"group:movie:Heist night"_s});
    // The focus comes back to the renamed group.
    ASSERT_TRUE(waitUntil([&] { return focused(inRow(0, u"groupRename"_s)); }, 5'000)) << focusPath().toStdString();

    // Delete asks first; Cancel (focused) keeps the group, Escape too.
    ASSERT_TRUE(moveTo(inRow(0, u"groupDelete"_s), Qt::Key_Right, 3)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(focusComesTo(u"groupDeleteCancel"_s, 5'000)) << focusPath().toStdString();
    threeShots(u"delete"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"groupDeleteDialog"_s); }, 5'000));
    // The next Return opens the dialog again only if the delete button has the focus back.
    ASSERT_TRUE(waitUntil([&] { return focused(inRow(0, u"groupDelete"_s)); }, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(focusComesTo(u"groupDeleteCancel"_s, 5'000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"groupDeleteDialog"_s); }, 5'000));
    EXPECT_EQ(names(u"movie"_s), QStringList{u"Caper"_s});
    EXPECT_EQ(removals().size(), 1);

    // Delete: the group goes, the removal is sent, the focus lands on the new-group button.
    ASSERT_TRUE(waitUntil([&] { return focused(inRow(0, u"groupDelete"_s)); }, 5'000)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(focusComesTo(u"groupDeleteCancel"_s, 5'000));
    press(Qt::Key_Right);
    ASSERT_TRUE(focusComesTo(u"groupDeleteConfirm"_s, 3'000));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return groups(u"movie"_s).empty(); }, 5'000));
    // The rename's removal is still the first entry, so this deletion's is the second.
    ASSERT_TRUE(waitUntil([&] { return removals().size() == 2; }, 5'000));
    EXPECT_EQ(removals().at(1), u"group:movie:Caper"_s);
    ASSERT_TRUE(focusComesTo(u"groupsManageNew"_s, 5'000)) << focusPath().toStdString();
    ASSERT_TRUE(shows(u"groupsManageEmpty"_s, 5'000));
    shot(u"manage_empty_1280"_s);

    press(Qt::Key_Escape);
    // Escape closes the page, and the result kept from opening it then becomes ready.
    ASSERT_TRUE(waitUntil([&] { return opening.isReady(); }, 5'000));
}

TEST_F(MediaGroupsOnScreen, AFilmGroupIsMadeFromTheNewGroupChipByMouse) {
    openScaffold();
    ASSERT_NO_FATAL_FAILURE(openMoviesFavourites());
    click(u"vodGroupNew"_s);
    ASSERT_TRUE(shows(u"groupNamePrompt"_s, 5'000));
    // Save on a name of spaces only makes nothing.
    click(u"groupNameInput"_s);
    typeInto(u"groupNameInput"_s, u"   "_s);
    click(u"groupNameSave"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"groupNamePrompt"_s); }, 5'000));
    EXPECT_TRUE(groups(u"movie"_s).empty());
    click(u"vodGroupNew"_s);
    ASSERT_TRUE(shows(u"groupNamePrompt"_s, 5'000));
    click(u"groupNameInput"_s);
    typeInto(u"groupNameInput"_s, u"Late"_s);
    click(u"groupNameSave"_s);
    // "Late" must stand alone, so a blank group stored late by the first try would show up here
    // too.
    ASSERT_TRUE(waitUntil([&] { return names(u"movie"_s) == QStringList{u"Late"_s}; }, 5'000));
    ASSERT_TRUE(shows(u"vodGroupChip0"_s, 5'000));
}

TEST_F(MediaGroupsOnScreen, ChannelGroupsOfOneNameByMouse) {
    openScaffold();
    auto repo = cells().read(state::mediaGroupsRepositoryProvider);
    // Names need not be unique; the returned ids tell the two groups apart. Each gets a different
    // member, so a change to the wrong group would be seen.
    const QString first = await(repo->createGroup(u"channel"_s, u"Sport"_s));
    const QString second = await(repo->createGroup(u"channel"_s, u"Sport"_s));
    await(repo->addMember({.groupId = first, .contentId = u"1"_s, .playlistId = u"p"_s, .title = u"One"_s}));
    await(repo->addMember({.groupId = second, .contentId = u"2"_s, .playlistId = u"p"_s, .title = u"Two"_s}));
    auto opening = cells().read(state::mediaGroupDialogsProvider).manage(u"channel"_s);
    ASSERT_TRUE(waitUntil([&] { return inRow(1, u"groupRename"_s) != nullptr; }, 5'000));

    // Rename the first by mouse: its namesake keeps the name, so nothing is retired.
    click(inRow(0, u"groupRename"_s), u"rename"_s);
    ASSERT_TRUE(shows(u"groupNamePrompt"_s, 5'000));
    click(u"groupNameInput"_s);
    clearPrompt();
    typeInto(u"groupNameInput"_s, u"Rugby"_s);
    click(u"groupNameSave"_s);
    ASSERT_TRUE(waitUntil(
        [&] {
            return names(u"channel"_s) == (QStringList{u"Rugby"_s, u"Sport"_s});
        },
        5'000))
        << names(u"channel"_s).join(u',').toStdString();
    // Asks by group id, because a name could mean either group.
    auto members = [&](const QString& id) {
        QStringList ids;
        for (const auto& m : await(repo->orderedMembers(id))) ids << m.contentId;
        return ids;
    };
    EXPECT_EQ(members(first), QStringList{u"1"_s});
    EXPECT_EQ(members(second), QStringList{u"2"_s});
    // A removal carries a name and no group id, so one for "Sport" now would also speak of the
    // second group.
    EXPECT_TRUE(removals().isEmpty()) << removals().join(u',').toStdString();

    // A name longer than 30 characters is cut to 30; Cancel by mouse creates nothing.
    click(u"groupsManageNew"_s);
    ASSERT_TRUE(shows(u"groupNamePrompt"_s, 5'000));
    click(u"groupNameInput"_s);
    typeInto(u"groupNameInput"_s, u"Forty characters of a very long group name"_s);
    // The cut is made in the line, before any saving. The typed text has 42 characters and the
    // thirtieth is the "n" of "long", so the name saved later ends in "lon".
    EXPECT_EQ(promptText().size(), 30);
    click(u"groupNameCancel"_s);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"groupNamePrompt"_s); }, 5'000));
    EXPECT_EQ(groups(u"channel"_s).size(), 2u);
    click(u"groupsManageNew"_s);
    ASSERT_TRUE(shows(u"groupNamePrompt"_s, 5'000));
    click(u"groupNameInput"_s);
    typeInto(u"groupNameInput"_s, u"Forty characters of a very long group name"_s);
    click(u"groupNameSave"_s);
    ASSERT_TRUE(waitUntil([&] { return groups(u"channel"_s).size() == 3u; }, 5'000));
    // The new group comes last although "F" sorts before "R" and "S": the list is not ordered by
    // name.
    EXPECT_EQ(names(u"channel"_s).last(), u"Forty characters of a very lon"_s);

    // Delete the second by mouse: the last "Sport" goes, its members with it, the name is retired.
    click(inRow(1, u"groupDelete"_s), u"delete"_s);
    ASSERT_TRUE(shows(u"groupDeleteDialog"_s, 5'000));
    click(u"groupDeleteConfirm"_s);
    ASSERT_TRUE(waitUntil([&] { return groups(u"channel"_s).size() == 2u; }, 5'000));
    EXPECT_TRUE(members(second).isEmpty());
    EXPECT_EQ(members(first), QStringList{u"1"_s});
    ASSERT_TRUE(waitUntil([&] { return removals().size() == 1; }, 5'000));
    EXPECT_EQ(removals(), QStringList{u"group:channel:Sport"_s});

    click(u"groupsManageBack"_s);
    ASSERT_TRUE(waitUntil([&] { return opening.isReady(); }, 5'000));
}

TEST_F(MediaGroupsOnScreen, TheLivePreviewAddsItsChannelToGroups) {
    openScaffold();
    auto repo = cells().read(state::mediaGroupsRepositoryProvider);
    const QString evening = await(repo->createGroup(u"channel"_s, u"Evening"_s));
    if (!moveTo(u"navTab1"_s, Qt::Key_Left, 8)) {
        ASSERT_TRUE(moveTo(u"navTab1"_s, Qt::Key_Right, 8));
    }
    press(Qt::Key_Return);
    ui::LiveScreenState* live = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem* s = item(u"tabPage1"_s);
            live = s ? s->findChild<ui::LiveScreenState*>() : nullptr;
            return live && live->channelModel()->rowCount() > 0;
        },
        20'000));
    QAbstractListModel* rows = live->channelModel();
    // roleNames() maps numbers to names, so key() searches it backwards for the number of "rowId".
    // The value found is also the tail of the row's item name.
    const QString firstRow = rows->data(rows->index(0, 0), rows->roleNames().key("rowId")).toString();
    ASSERT_TRUE(shows(u"liveRow_"_s + firstRow, 5'000));
    click(item(u"liveRow_"_s + firstRow));
    ASSERT_TRUE(waitUntil([&] { return live->previewChannel().has_value(); }, 10'000));
    // A copy, so the later checks compare with the channel that was previewed at this moment,
    // whatever the preview does afterwards.
    const LiveChannel channel = *live->previewChannel();

    ASSERT_TRUE(shows(u"livePreviewMore"_s, 5'000));
    click(u"livePreviewMore"_s);
    ASSERT_TRUE(shows(u"liveSheetGroup"_s, 5'000));
    click(u"liveSheetGroup"_s);
    ASSERT_TRUE(shows(u"addToGroupSheet"_s, 5'000));
    AddToGroupSheetState* sheet = item(u"addToGroupSheet"_s)->property("sheet").value<AddToGroupSheetState*>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(focusComesTo(u"addToGroupRow0"_s, 5'000)) << focusPath().toStdString();
    EXPECT_TRUE(sheet->title().contains(channel.name())) << sheet->title().toStdString();

    // Select ticks the row and adds the channel with its snapshot; the sheet stays open.
    press(Qt::Key_Return);
    // The check for empty comes first because the next part indexes row 0.
    ASSERT_TRUE(waitUntil([&] { return !sheet->rows().empty() && sheet->rows()[0].ticked; }, 5'000));
    const auto added = await(repo->orderedMembers(evening));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].contentId, channel.streamId());
    EXPECT_EQ(added[0].title, std::optional<QString>(channel.name()));
    threeShots(u"add_to_group"_s);

    // The new-group row by mouse: a group named in the prompt, with the channel in it.
    click(u"addToGroupNew"_s);
    ASSERT_TRUE(shows(u"groupNamePrompt"_s, 5'000));
    click(u"groupNameInput"_s);
    typeInto(u"groupNameInput"_s, u"Late"_s);
    click(u"groupNameSave"_s);
    // The new group joins as row 1 and is ticked without a further click, so "Evening" stays row 0
    // for the step below.
    ASSERT_TRUE(waitUntil([&] { return sheet->rows().size() == 2 && sheet->rows()[1].ticked; }, 5'000));
    EXPECT_EQ(sheet->rows()[1].name, u"Late"_s);
    EXPECT_EQ(await(repo->orderedMembers(sheet->rows()[1].id)).size(), 1u);

    // Selecting a ticked row takes the channel out again.
    click(item(u"addToGroupRow0"_s));
    ASSERT_TRUE(waitUntil([&] { return !sheet->rows()[0].ticked; }, 5'000));
    // The database is asked too, since a cleared tick alone would not prove that the member is
    // gone.
    EXPECT_TRUE(await(repo->orderedMembers(evening)).empty());
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"addToGroupSheet"_s); }, 5'000));
}
