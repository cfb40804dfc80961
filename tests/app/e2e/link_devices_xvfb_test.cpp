// The two linking pages in the window the program opens, on the service fake: the account and
// device page opened from the settings' account page by keys (the QR code, the id and key, the
// account status; one column at 819 px wide, two at 820), the linked devices page opened from the
// settings root by the mouse, where another device's code and PIN typed into the fields link it
// (each device then lists the other) and its unlink button ends the link.
#include "app/AppRootFixture.h"
#include "app/MainWindowSuite.h"

#include "data/api/TarvonetApi.h"
#include "data/repositories/TarvonetRepository.h"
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
    window->resize(820, 720);
    EXPECT_TRUE(waitUntil([&] { return page->property("wide").toBool() && right->x() > 0; }));
    shot(u"account_820"_s);
    threeShots(u"account"_s);

    // Down past the last control scrolls the page, and Back leaves it.
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"linkDeviceScreen"_s) && shown(u"accountGroup"_s); }));
}

TEST_F(LinkDevicesOnScreen, LinkedDevicesPageByMouseLinksAnotherDeviceByCodeAndPinAndUnlinksIt) {
    ASSERT_NO_FATAL_FAILURE(openScaffold());
    const auto link = me();
    // The other device: registered on the service, showing its own code and PIN.
    const QString otherId = u"BBBBBBBBBBBB"_s;
    const QString otherKey = service.registerDevice(otherId, u"Kitchen"_s);
    tarvonet::TarvonetApi otherApi(service.baseUrl());
    const auto otherCode = await(otherApi.linkCode(tarvonet::LinkInfo{otherId, otherKey}, false));
    ASSERT_TRUE(otherCode.has_value());

    // The bar's settings entry by keys (the bar shows its entries only while it has the focus),
    // then the page's entry and everything on it by the mouse.
    ASSERT_TRUE(moveTo(u"navSettings"_s, Qt::Key_Right, 14)) << focusPath().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(shows(u"settingsPage"_s));
    click(u"settingsLinkDevices"_s);
    ASSERT_TRUE(shows(u"linkedDevicesScreen"_s));
    ASSERT_TRUE(waitUntil([&] { return !textOfItem(u"linkMyCode"_s).isEmpty(); }));
    EXPECT_TRUE(shown(u"linkNoneYet"_s));
    threeShots(u"devices_empty"_s);

    click(inputOf(u"linkCodeField"_s), u"code field"_s);
    type(otherCode->code.toLower());
    click(inputOf(u"linkPinField"_s), u"pin field"_s);
    type(otherCode->pin);
    click(u"linkConnect"_s);
    const QString kitchenCard = u"linkedDevice_"_s + otherId;
    ASSERT_TRUE(shows(kitchenCard)) << "the other device in this one's list";
    EXPECT_TRUE(
        waitUntil([&] { return textOf(u"linkedDevicesScreen"_s, u"deviceSnackText"_s) == u"Linked to Kitchen"_s; }));
    EXPECT_EQ(inputOf(u"linkCodeField"_s)->property("text").toString(), QString()) << "the fields are cleared";
    const auto otherList = await(otherApi.linkList(tarvonet::LinkInfo{otherId, otherKey}));
    ASSERT_EQ(otherList.size(), 1) << "and this device in the other's";
    EXPECT_EQ(otherList[0].deviceId, link.deviceId);
    threeShots(u"devices_linked"_s);

    // Unlink, confirmed in the question: the list scrolled (as by the wheel) to the device's card.
    QQuickItem* list = item(u"linkedDevicesList"_s);
    ASSERT_NE(list, nullptr);
    auto* content = list->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    list->setProperty("contentY", std::max(0.0, item(kitchenCard)->mapToItem(content, QPointF(0, 0)).y() - 100));
    settle(200);
    click(u"linkUnlink_"_s + otherId);
    ASSERT_TRUE(shows(u"manageConfirmDialog"_s));
    click(u"manageRemoveConfirm"_s);
    EXPECT_TRUE(waitUntil([&] { return !shown(kitchenCard) && shown(u"linkNoneYet"_s); }));
    EXPECT_TRUE(await(otherApi.linkList(tarvonet::LinkInfo{otherId, otherKey})).isEmpty());
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown(u"linkedDevicesScreen"_s); }));
}

} // namespace
