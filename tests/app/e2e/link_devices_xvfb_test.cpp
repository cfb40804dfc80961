// The two linking pages in the window the program opens, on the service fake: the account and
// device page opened from the settings' account page by keys (the QR code, the id and key, the
// account status; one column at 819 px wide, two at 820), and the linked devices page opened from
// the settings root by the mouse against a second instance of the program: its code and PIN typed
// into the fields link the two (each then lists the other, and this one also the device the
// other was linked to before), "sync now" brings what the other pushed, and the unlink button
// ends the link on both.
#include "app/AppRootFixture.h"
#include "app/MainWindowSuite.h"
#include "app/SecondDevice.h"

#include "data/repositories/FavouritesRepository.h"
#include "data/repositories/TarvonetRepository.h"
#include "features/devices/LinkedDevicesState.h"
#include "state/app/ServiceCells.h"

#include <QGuiApplication>

using namespace tarvo;
using namespace tarvo::test;

namespace {

class LinkDevicesOnScreen : public AppRootFixture {
protected:
    LinkDevicesOnScreen() {
        drive.shotPrefix = u"link_"_s;
        drive.keyWait = 80;
        drive.clickWait = 150;
        drive.walkItemTree = true;
    }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        AppRootFixture::SetUp();
    }
    void checkShot(const QImage& image, const QString& name) override {
        EXPECT_GT(inkPixels(image, window->contentItem(), window->color()), 500) << name.toStdString();
    }
    void openScaffold() {
        ASSERT_NO_FATAL_FAILURE(start());
        activate();
        addPanelPlaylist();
        window->resize(1280, 720);
        ASSERT_TRUE(waitUntil([&] { return focusPath().contains(u"navTab"_s); }, 20'000)) << focusPath().toStdString();
    }
    [[nodiscard]] QString textOf(const QString& page, const QString& name) const {
        QQuickItem* p = item(page);
        QQuickItem* t = p ? p->findChild<QQuickItem*>(name) : nullptr;
        return t ? t->property("text").toString() : QString();
    }
    // Items made by a repeater are found through the item tree.
    [[nodiscard]] QString textOfItem(const QString& name) const {
        QQuickItem* t = item(name);
        return t ? t->property("text").toString() : QString();
    }
    void type(const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        settle(drive.keyWait);
    }
    QQuickItem* inputOf(const QString& field) const {
        QQuickItem* f = item(field);
        return f ? f->findChild<QQuickItem*>(u"tvTextFieldInput"_s) : nullptr;
    }
    tarvonet::LinkInfo me() { return await(cells().read(state::tarvonetRepositoryProvider)->ensureRegistered()); }
};

TEST_F(LinkDevicesOnScreen, AccountAndDevicePageFromTheAccountEntryByKeysInOneOrTwoColumns) {
    ASSERT_NO_FATAL_FAILURE(openScaffold());
    const auto link = me();
    ASSERT_TRUE(moveTo(u"navSettings"_s, Qt::Key_Right, 14)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"settingsPage"_s));
    ASSERT_TRUE(focusComesTo(u"settingsAccount"_s)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"accountGroup"_s));
    ASSERT_TRUE(moveTo(u"settingsAccountDevice"_s, Qt::Key_Down, 4)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"linkDeviceScreen"_s));
    EXPECT_TRUE(focusComesTo(u"linkDeviceWebsite"_s)) << focusPath().toStdString();

    QQuickItem* page = item(u"linkDeviceScreen"_s);
    EXPECT_TRUE(waitUntil([&] { return textOf(u"linkDeviceScreen"_s, u"linkDeviceStatusText"_s) == u"Not linked"_s; }))
        << textOf(u"linkDeviceScreen"_s, u"linkDeviceStatusText"_s).toStdString();
    QQuickItem* qr = page->findChild<QQuickItem*>(u"linkDeviceQr"_s);
    ASSERT_NE(qr, nullptr);
    EXPECT_GT(qr->property("modules").toInt(), 20);
    EXPECT_EQ(qr->property("text").toString(),
              u"%1/account/?device_id=%2&key=%3"_s.arg(service.baseUrl(), link.deviceId,
                                                       QString::fromLatin1(QUrl::toPercentEncoding(link.deviceKey))));
    EXPECT_EQ(textOf(u"linkDeviceScreen"_s, u"linkDeviceAddress"_s), service.baseUrl() + u"/account/"_s)
        << "the text under the code names no key";

    // One column up to 819 px, two from 820.
    QQuickItem* right = page->findChild<QQuickItem*>(u"linkDeviceRight"_s);
    ASSERT_NE(right, nullptr);
    window->resize(819, 720);
    EXPECT_TRUE(waitUntil([&] { return !page->property("wide").toBool() && right->x() == 0; }));
    shot(u"account_819"_s);
    // Down goes from control to control (the two copy buttons, then the refresh button) before
    // it ever scrolls the page.
    EXPECT_TRUE(moveTo(u"linkDeviceRefresh"_s, Qt::Key_Down, 3)) << focusPath().toStdString();
    window->resize(820, 720);
    EXPECT_TRUE(waitUntil([&] { return page->property("wide").toBool() && right->x() > 0; }));
    shot(u"account_820"_s);
    threeShots(u"account"_s);

    // Back leaves the page.
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"linkDeviceScreen"_s) && shown(u"accountGroup"_s); }));
}

TEST_F(LinkDevicesOnScreen, TwoDevicesLinkedByCodeAndPinListEachOtherSyncAndUnlink) {
    ASSERT_NO_FATAL_FAILURE(openScaffold());
    const auto link = me();
    ASSERT_TRUE(await(cells().read(state::tarvonetRepositoryProvider)->renameThisDevice(u"Living room"_s)));

    // The kitchen: a second instance of the program (its own folder, keyring, database and id),
    // already linked to a bedroom device; its own linking page shows its code and PIN.
    SecondDevice kitchen(u"kitchen-box"_s);
    const auto kitchenService = kitchen.cells->read(state::tarvonetRepositoryProvider);
    const auto kitchenLink = await(kitchenService->ensureRegistered());
    ASSERT_NE(kitchenLink.deviceId, link.deviceId);
    ASSERT_TRUE(await(kitchenService->renameThisDevice(u"Kitchen"_s)));
    const QString bedroomId = u"EEEEEEEEEEEE"_s;
    service.registerDevice(bedroomId, u"Bedroom"_s);
    service.link(kitchenLink.deviceId, bedroomId);
    service.setNowWatching(kitchenLink.deviceId, u"News 24"_s);
    auto kitchenPage = std::make_unique<features::devices::LinkedDevicesState>(kitchen.cells.get());
    ASSERT_TRUE(waitUntil([&] { return !kitchenPage->loading(); }));
    ASSERT_TRUE(kitchenPage->hasCode());

    // The bar's settings entry by keys (the bar shows its entries only while it has the focus),
    // then the page's entry and the fields by the mouse: the kitchen's code and PIN typed here.
    ASSERT_TRUE(moveTo(u"navSettings"_s, Qt::Key_Right, 14)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"settingsPage"_s));
    ASSERT_TRUE(laysOut(u"settingsLinkDevices"_s));
    click(u"settingsLinkDevices"_s);
    ASSERT_TRUE(shows(u"linkedDevicesScreen"_s));
    ASSERT_TRUE(waitUntil([&] { return !textOfItem(u"linkMyCode"_s).isEmpty(); }));
    EXPECT_TRUE(shown(u"linkNoneYet"_s));
    ASSERT_TRUE(laysOut(u"linkCodeField"_s));
    click(inputOf(u"linkCodeField"_s), u"code field"_s);
    type(kitchenPage->code().toLower());
    click(inputOf(u"linkPinField"_s), u"pin field"_s);
    type(kitchenPage->pin());
    click(u"linkConnect"_s);

    // Here: the kitchen with what it watches and its unlink button, and the bedroom, reached
    // through the kitchen, with no unlink button.
    const QString kitchenCard = u"linkedDevice_"_s + kitchenLink.deviceId;
    const QString bedroomCard = u"linkedDevice_"_s + bedroomId;
    ASSERT_TRUE(laysOut(kitchenCard)) << "the kitchen never showed in this device's list";
    ASSERT_TRUE(laysOut(bedroomCard));
    EXPECT_TRUE(
        waitUntil([&] { return textOf(u"linkedDevicesScreen"_s, u"deviceSnackText"_s) == u"Linked to Kitchen"_s; }));
    EXPECT_EQ(inputOf(u"linkCodeField"_s)->property("text").toString(), QString()) << "the fields are cleared";
    const auto lineOf = [&](const QString& card, const QString& name) -> QQuickItem* {
        QQuickItem* c = item(card);
        return c ? c->findChild<QQuickItem*>(name) : nullptr;
    };
    ASSERT_NE(lineOf(kitchenCard, u"linkedDeviceWatching"_s), nullptr);
    EXPECT_EQ(lineOf(kitchenCard, u"linkedDeviceWatching"_s)->property("text").toString(), u"Watching News 24"_s);
    ASSERT_NE(lineOf(kitchenCard, u"linkedDeviceVia"_s), nullptr);
    EXPECT_FALSE(lineOf(kitchenCard, u"linkedDeviceVia"_s)->isVisible());
    EXPECT_TRUE(shown(u"linkUnlink_"_s + kitchenLink.deviceId));
    ASSERT_NE(lineOf(bedroomCard, u"linkedDeviceVia"_s), nullptr);
    EXPECT_TRUE(lineOf(bedroomCard, u"linkedDeviceVia"_s)->isVisible());
    EXPECT_EQ(lineOf(bedroomCard, u"linkedDeviceVia"_s)->property("text").toString(),
              u"Connected through another device"_s);
    EXPECT_FALSE(shown(u"linkUnlink_"_s + bedroomId)) << "a device linked elsewhere is not unlinked here";
    // There: this device in the kitchen's own list, by the name it was given.
    await(kitchenPage->load());
    ASSERT_EQ(kitchenPage->rows().size(), 2u) << "the bedroom and this device";
    EXPECT_EQ(kitchenPage->rows().back().deviceId, link.deviceId);
    EXPECT_EQ(kitchenPage->rows().back().name, u"Living room"_s);
    EXPECT_TRUE(kitchenPage->rows().back().direct);
    threeShots(u"devices_linked"_s);

    // The kitchen favourites a channel of its copy of this device's line and pushes it; "Sync
    // now", reached by keys, brings it here in this device's terms.
    ASSERT_TRUE(waitUntil([&] { return !service.log("playlists").empty(); }, 20'000)) << "never pushed to the account";
    (void)await(kitchenService->syncNow(false));
    const std::vector<db::Playlist> copies = await(kitchen.database->allPlaylists());
    ASSERT_EQ(copies.size(), 1u);
    const auto kitchenFavourites = kitchen.cells->read(state::favouritesRepositoryProvider);
    await(kitchenFavourites->add(FavouriteItem{u"channel"_s, u"1001"_s, copies.front().id, false, u"News 24"_s}));
    ASSERT_TRUE(kitchen.sync().reached);
    const size_t pushed = service.log("device-sync").size();
    ASSERT_TRUE(moveTo(u"linkSyncNow"_s, Qt::Key_Down, 8)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [&] { return textOf(u"linkedDevicesScreen"_s, u"deviceSnackText"_s).startsWith(u"Synced"_s); }, 30'000))
        << textOf(u"linkedDevicesScreen"_s, u"deviceSnackText"_s).toStdString();
    // The favourite is new to the pass of the button unless an automatic pass pulled it first.
    int pulls = 0;
    const auto exchanges = service.log("device-sync");
    for (size_t i = pushed; i < exchanges.size(); ++i)
        if (exchanges[i].operation == "pull" && exchanges[i].fields.value(u"device_id").toString() == link.deviceId)
            ++pulls;
    EXPECT_EQ(textOf(u"linkedDevicesScreen"_s, u"deviceSnackText"_s), u"Synced — %1 added"_s.arg(pulls == 1 ? 1 : 0));
    const auto here = await(cells().read(state::appDatabaseProvider)->favouritesFor(u"default"_s, u"channel"_s));
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(here.front().contentId, u"1001"_s);
    EXPECT_EQ(here.front().playlistId, await(cells().read(state::appDatabaseProvider)->allPlaylists()).front().id);

    // Down on the last control scrolls the rest of the page into view; at its end the key does
    // nothing more.
    QQuickItem* list = item(u"linkedDevicesList"_s);
    ASSERT_NE(list, nullptr);
    const auto offset = [&] { return list->property("contentY").toReal(); };
    const auto bottom = [&] { return list->property("contentHeight").toReal() - list->height(); };
    press(Qt::Key_Down);
    EXPECT_TRUE(waitUntil([&] { return std::abs(offset() - bottom()) < 1; })) << offset() << " of " << bottom();
    EXPECT_TRUE(focusIn(u"linkSyncNow"_s)) << focusPath().toStdString();
    shot(u"devices_synced"_s);

    // Unlink, confirmed in the question: the kitchen goes from both lists, and the bedroom with it.
    // The list scrolled (as by the wheel) to the kitchen's card.
    auto* content = list->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    const qreal cardTop = item(kitchenCard)->mapToItem(content, QPointF(0, 0)).y();
    list->setProperty("contentY", std::max(0.0, cardTop - 100));
    settle(200);
    click(u"linkUnlink_"_s + kitchenLink.deviceId);
    ASSERT_TRUE(shows(u"manageConfirmDialog"_s));
    click(u"manageRemoveConfirm"_s);
    EXPECT_TRUE(waitUntil([&] { return !shown(kitchenCard) && !shown(bedroomCard) && shown(u"linkNoneYet"_s); }));
    await(kitchenPage->load());
    ASSERT_EQ(kitchenPage->rows().size(), 1u);
    EXPECT_EQ(kitchenPage->rows().front().deviceId, bedroomId) << "the kitchen keeps only its own link";
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"linkedDevicesScreen"_s); }));
    kitchenPage.reset();
    finishDatabaseWrites();
}

} // namespace
