// Friends and sharing in the window the program opens, against the service fake and the
// loopback panel. The friend is a second device of the fake service driven through the
// service's own calls (the pages of one program are shown on one root navigator, so a second
// program in this process would show its pages in this window). By keys and by mouse: the
// friends page from the settings, a friend added by code with the name prompt, a channel shared
// from the live tab's channel sheet, the friend's channel and film arriving with the popup on
// the live tab, the channel opened from the shared-with-me page and played, and the own share
// recalled from the shared-by-me page. Pictures at 1920x1080, 1280x720 and right to left.
#include "PlayerOnScreen.h"

#include "data/api/TarvonetApi.h"
#include "data/repositories/TarvonetRepository.h"
#include "features/friends/FriendsScreenState.h"
#include "features/live/LiveChannelColumn.h"
#include "features/live/LiveScreenState.h"
#include "state/app/ServiceCells.h"
#include "state/favourites/FavouriteCells.h"
#include "state/friends/FriendsState.h"
#include "state/notifications/NotificationBadge.h"

#include <QJsonArray>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::LiveScreenState;

namespace {

class FriendsOnScreen : public PlayerOnScreen {
protected:
    FriendsOnScreen() {
        drive.shotPrefix = u"friends_"_s;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    [[nodiscard]] LiveScreenState* live() const {
        QQuickItem* screen = item(u"tabPage1"_s);
        return screen ? screen->findChild<LiveScreenState*>() : nullptr;
    }
    [[nodiscard]] QString textOfItem(const QString& name) const {
        QQuickItem* t = item(name);
        return t ? t->property("text").toString() : QString();
    }
    QQuickItem* inputOf(const QString& field) const {
        QQuickItem* f = item(field);
        return f ? f->findChild<QQuickItem*>(u"tvTextFieldInput"_s) : nullptr;
    }
    void type(const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        settle(drive.keyWait);
    }
    void clickWhenLaidOut(const QString& name) {
        ASSERT_TRUE(laysOut(name)) << name.toStdString();
        click(name);
    }
    // The friends page from the settings root, by keys.
    void friendsPageByKeys() {
        ASSERT_TRUE(moveTo(u"navSettings"_s, Qt::Key_Right, 14) || moveTo(u"navSettings"_s, Qt::Key_Left, 14))
            << focusPath().toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(shows(u"settingsPage"_s));
        ASSERT_TRUE(moveTo(u"settingsFriends"_s, Qt::Key_Down, 6)) << focusPath().toStdString();
        press(Qt::Key_Return);
        ASSERT_TRUE(shows(u"friendsScreen"_s));
    }
    features::friends::FriendsScreenState* friendsPage() const {
        QQuickItem* page = item(u"friendsScreen"_s);
        return page ? page->property("friends").value<features::friends::FriendsScreenState*>() : nullptr;
    }
    // The row `name` under `root` that holds a text item showing `text`.
    static QQuickItem* rowShowing(QQuickItem* root, const QString& name, const QString& text) {
        if (!root) return nullptr;
        for (QQuickItem* child : root->childItems()) {
            if (child->objectName() == name && child->isVisible()) {
                QList<QQuickItem*> stack{child};
                while (!stack.isEmpty()) {
                    QQuickItem* i = stack.takeLast();
                    if (i->property("text").toString() == text) return child;
                    stack.append(i->childItems());
                }
            }
            if (QQuickItem* found = rowShowing(child, name, text)) return found;
        }
        return nullptr;
    }
    void backToBar() {
        for (int i = 0; i < 6 && !focusPath().contains(u"navTab"_s) && !focusPath().contains(u"navSettings"_s); ++i)
            press(Qt::Key_Escape);
    }
};

TEST_F(FriendsOnScreen, AddByCodeShareAChannelTakeAFriendsSharesOpenPlayAndRecall) {
    showScaffoldWithPlayer();
    panel.enableMedia();
    window->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    const auto me = await(cells().read(state::tarvonetRepositoryProvider)->ensureRegistered());
    const QString myCode = u"tarvo-tv-"_s + me.deviceId.toLower();

    // The friend: another device of the service with a name of its own.
    tarvonet::TarvonetApi api(service.baseUrl());
    const tarvonet::LinkInfo bob{u"bob1"_s, service.registerDevice(u"bob1"_s, u"Bob's TV"_s)};
    (void)await(api.setFriendName(bob, u"Bob"_s));

    // 1. The friends page by keys; the own code as the service gives it.
    ASSERT_NO_FATAL_FAILURE(friendsPageByKeys());
    ASSERT_TRUE(waitUntil([&] { return textOfItem(u"friendsMyCode"_s) == myCode; }))
        << textOfItem(u"friendsMyCode"_s).toStdString();
    threeShots(u"page_empty"_s);

    // 2. Bob's code by mouse, the name prompt saved, the request sent; Bob accepts it.
    click(inputOf(u"friendCodeField"_s), u"code field"_s);
    type(u"bob1"_s);
    clickWhenLaidOut(u"friendAdd"_s);
    ASSERT_TRUE(shows(u"friendNamesPrompt"_s));
    shot(u"name_prompt_1280"_s);
    clickWhenLaidOut(u"friendNamesSave"_s);
    EXPECT_TRUE(waitUntil([&] { return textOfItem(u"friendsSnackText"_s) == u"Friend request sent to Bob."_s; }))
        << textOfItem(u"friendsSnackText"_s).toStdString();
    ASSERT_TRUE(await(api.respondFriend(bob, myCode, true, std::nullopt, std::nullopt)));
    ASSERT_NE(friendsPage(), nullptr);
    friendsPage()->refresh();
    ASSERT_TRUE(waitUntil([&] { return textOfItem(u"friendRowName"_s) == u"Bob"_s; })) << "Bob among the friends";
    threeShots(u"page_friend"_s);
    backToBar();

    // 3. The live tab by keys; the first channel's sheet, its share row, Bob picked, sent.
    ASSERT_TRUE(moveTo(u"navTab1"_s, Qt::Key_Left, 8) || moveTo(u"navTab1"_s, Qt::Key_Right, 8));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return live() && live()->channelModel()->rowCount() > 0; }, 20'000));
    press(Qt::Key_Down);
    if (focusPath().contains(u"liveHeader"_s)) press(Qt::Key_Down);
    for (int i = 0; i < 4 && !focusPath().contains(u"liveRow_"_s); ++i) press(Qt::Key_Right);
    ASSERT_TRUE(focusPath().contains(u"liveRow_"_s)) << focusPath().toStdString();
    press(Qt::Key_Menu);
    ASSERT_TRUE(shows(u"liveChannelSheet"_s, 3'000));
    ASSERT_TRUE(moveTo(u"liveSheetShare"_s, Qt::Key_Down, 8));
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"shareSheet"_s));
    ASSERT_TRUE(focusComesTo(u"shareFriend0"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return textOfItem(u"shareSendLabel"_s) == u"Send to 1"_s; }));
    threeShots(u"sheet"_s);
    ASSERT_TRUE(moveTo(u"shareSend"_s, Qt::Key_Down, 6)) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"shareSheet"_s); })) << "the sheet closes after the send";
    const auto bobsInbox = await(api.shareInbox(bob));
    ASSERT_EQ(bobsInbox.shares.size(), 1) << "Bob got the channel";
    const QString sharedChannel = bobsInbox.shares[0].title;

    // 4. Bob shares a channel of the panel and a film; on the next poll the live tab's shared
    //    view brings up the popup of the new channel.
    const QString channelName = live()
                                    ->channelModel()
                                    ->data(live()->channelModel()->index(1, 0),
                                           live()->channelModel()->roleNames().key("label"))
                                    .toString();
    ASSERT_FALSE(channelName.isEmpty());
    EXPECT_EQ(await(api.shareContent(bob, {u"channel"_s, u"2"_s, channelName, {}, {}}, {myCode}, u"On now!"_s)), 1);
    EXPECT_EQ(await(api.shareContent(bob, {u"channel"_s, u"2"_s, channelName, {}, {}}, {myCode}, {})), 1);
    EXPECT_EQ(await(api.shareContent(bob, {u"movie"_s, u"3"_s, u"Some Film"_s, {}, {}}, {myCode}, {})), 1);
    cells().invalidate(state::shareInboxProvider);
    ASSERT_TRUE(waitUntil([&] { return cells().read(state::unseenSharesProvider) == 3; }));
    for (int i = 0; i < 4 && !focusPath().contains(u"liveChip"_s); ++i) press(Qt::Key_Up);
    ASSERT_TRUE(moveTo(u"liveChip6"_s, Qt::Key_Right, 8)) << focusPath().toStdString();
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return live()->mode() == LiveScreenState::SharedWithMe; }, 2'000));
    ASSERT_TRUE(shows(u"newSharesPopup"_s)) << "the popup of the new shared channels";
    ASSERT_TRUE(focusComesTo(u"newShareAccept0"_s)) << focusPath().toStdString();
    threeShots(u"popup"_s);
    // Favourite by mouse makes the channel a favourite and takes the share off the list; the
    // same channel's second share favourited again removes that favourite (a toggle), and the
    // popup closes once nothing is left in it.
    const auto storedChannels = [&] {
        const auto* rows = cells().read(state::storedFavouriteRowsProvider, u"channel"_s).value();
        return rows ? static_cast<int>(rows->size()) : -1;
    };
    ASSERT_EQ(storedChannels(), 0);
    clickWhenLaidOut(u"newShareFavourite0"_s);
    EXPECT_TRUE(waitUntil([&] { return storedChannels() == 1; })) << "the channel became a favourite";
    ASSERT_TRUE(waitUntil([&] { return !item(u"newShareFavourite1"_s) && item(u"newShareFavourite0"_s); }))
        << "the favourited share left the popup";
    clickWhenLaidOut(u"newShareFavourite0"_s);
    EXPECT_TRUE(waitUntil([&] { return storedChannels() == 0; })) << "the second favourite removed it again";
    EXPECT_TRUE(waitUntil([&] { return !shown(u"newSharesPopup"_s); })) << "the popup closes when emptied";

    // 5. The shared-with-me page from the friends page's inbox button; the channel opened and
    //    played.
    backToBar();
    ASSERT_NO_FATAL_FAILURE(friendsPageByKeys());
    EXPECT_TRUE(waitUntil([&] { return item(u"friendsBadgeText"_s) && shown(u"friendsBadge"_s); }))
        << "the film is still unseen";
    clickWhenLaidOut(u"friendsInbox"_s);
    ASSERT_TRUE(shows(u"sharedWithMeScreen"_s));
    ASSERT_TRUE(waitUntil([&] { return textOfItem(u"shareRowTitle"_s) == channelName; }))
        << textOfItem(u"shareRowTitle"_s).toStdString();
    threeShots(u"shared_with_me"_s);
    clickWhenLaidOut(u"shareRowOpen"_s);
    // The panel names its channels alike ("Channel 5", "Channel 1"…): the chooser asks which one,
    // the first focused; the one of that name is picked by mouse.
    ASSERT_TRUE(shows(u"shareQuestion"_s, 30'000)) << "the chooser of several matching channels";
    EXPECT_TRUE(focusComesTo(u"shareChoice0"_s)) << focusPath().toStdString();
    threeShots(u"chooser"_s);
    QString picked;
    for (int i = 0; i < 12 && picked.isEmpty(); ++i) {
        QQuickItem* choice = item(u"shareChoice"_s + QString::number(i));
        if (choice && choice->property("modelData").toString() == channelName) {
            picked = choice->objectName();
            click(picked);
        }
    }
    ASSERT_FALSE(picked.isEmpty()) << "the shared channel among the choices";
    ASSERT_TRUE(shows(u"sharedChannelScreen"_s, 10'000)) << "the chosen channel's page";
    EXPECT_EQ(textOfItem(u"sharedByText"_s), u"Shared by Bob"_s);
    ASSERT_TRUE(focusComesTo(u"sharedChannelWatch"_s)) << focusPath().toStdString();
    threeShots(u"channel"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown(u"playerScreen"_s); }, 10'000)) << "no player";
    ASSERT_NE(presenter->current(), nullptr);
    EXPECT_EQ(presenter->current()->playable().title(), channelName);
    for (int i = 0; i < 4 && shown(u"playerScreen"_s); ++i) {
        press(Qt::Key_Escape);
        waitUntil([&] { return !shown(u"playerScreen"_s); }, 2'000);
    }
    ASSERT_FALSE(shown(u"playerScreen"_s));

    // 6. The own share recalled from the shared-by-me page, by mouse.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"sharedChannelScreen"_s); }));

    // The film is not in the panel's catalogue: the dialog says so (or that the catalogue is
    // still being indexed), and Dismiss closes it.
    QQuickItem* filmRow = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        filmRow = rowShowing(item(u"sharedWithMeScreen"_s), u"shareRowOpen"_s, u"Some Film"_s);
        return filmRow != nullptr;
    }));
    click(filmRow, u"the film's row"_s);
    ASSERT_TRUE(shows(u"shareQuestion"_s, 30'000)) << "no word on the missing film";
    const QString body = textOfItem(u"shareQuestionBody"_s);
    EXPECT_TRUE(body == u"“Some Film” isn’t in your playlist."_s ||
                body.startsWith(u"Your playlist is still loading"_s))
        << body.toStdString();
    ASSERT_TRUE(focusComesTo(u"shareQuestionButton"_s)) << focusPath().toStdString();
    shot(u"unavailable_1280"_s);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"shareQuestion"_s); }));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shown(u"sharedWithMeScreen"_s) && shown(u"friendsScreen"_s); }));
    clickWhenLaidOut(u"friendsOutbox"_s);
    ASSERT_TRUE(shows(u"sharedByMeScreen"_s));
    ASSERT_TRUE(waitUntil([&] { return textOfItem(u"shareRowTitle"_s) == sharedChannel; }));
    EXPECT_TRUE(textOfItem(u"shareReceipt"_s).endsWith(u" · Not opened yet"_s))
        << textOfItem(u"shareReceipt"_s).toStdString();
    threeShots(u"shared_by_me"_s);
    clickWhenLaidOut(u"shareRecall"_s);
    ASSERT_TRUE(shows(u"manageConfirmDialog"_s));
    clickWhenLaidOut(u"manageRemoveConfirm"_s);
    EXPECT_TRUE(waitUntil([&] { return textOfItem(u"friendsSnackText"_s) == u"Recalled"_s; }));
    EXPECT_TRUE(waitUntil([&] { return shown(u"sharedByMeEmpty"_s); }));
    EXPECT_TRUE(await(api.shareInbox(bob)).shares.isEmpty()) << "gone from Bob's device";
}

} // namespace
