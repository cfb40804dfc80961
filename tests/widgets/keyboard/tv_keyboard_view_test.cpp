/*
 * Drives the on-screen keyboard through its QML view with remote keys, physical typing and clicks.
 * A page opens it on a text controller, and each edit goes into that controller and is reported
 * through onChanged, while closing is counted from the session's signal. The use_own_keyboard
 * preference decides between the key sheet and the device keyboard dialog, so it is set before
 * each test opens anything. The last test shows the same sheet on a navigator, where going back
 * has to close it too.
 */
#include "support/QmlHarness.h"
#include "support/QtPrinters.h"

#include "core/Preferences.h"
#include "core/i18n/AppStrings.h"

#include <gtest/gtest.h>

#include <QTest>

using tarvo::Preferences;
namespace i18n = tarvo::i18n;
using tarvo::test::QmlHarness;

namespace {

// A page with one field's controller and an opener, the way the TV screens call the keyboard.
constexpr auto kTvKeyboardViewPage = R"(import QtQuick
import TarvoTV
Item {
    id: page
    property var changes: []
    property int closes: 0
    property var session: null
    property var opts: ({})
    TextController { id: ctl; objectName: "ctl" }
    TarvoFocusable { id: opener; objectName: "opener"; x: 20; y: 20; width: 200; height: 48; focus: true
        Rectangle { anchors.fill: parent; color: "#345" } }
    function open(o) {
        const all = Object.assign({ hint: "Search", onChanged: (t) => { page.changes = page.changes.concat([t]) } }, o || {})
        page.session = TvKeyboard.show(opener, ctl, all)
        if (page.session) page.session.closed.connect(() => page.closes++)
        return page.session !== null
    }
})";

// Each test gets its own in-memory preferences and a freshly loaded page, so the stored keyboard
// choice, the text and the counters start anew.
class KeyboardViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = Preferences::inMemory();
        Preferences::setInstance(prefs.get());
        prefs->setValue(QStringLiteral("use_own_keyboard"), true);
        ASSERT_TRUE(h.loadData(kTvKeyboardViewPage)) << h.errors().toStdString();
        // The opener needs focus before the keyboard opens, because closing is expected to hand
        // focus back to it.
        h.item(QStringLiteral("opener"))->forceActiveFocus();
    }
    // The global pointer does not own the preferences, so it is cleared before the fixture's prefs
    // member frees them.
    void TearDown() override { Preferences::setInstance(nullptr); }

    // Entries in o replace the page's defaults, so {"hint", "PIN"} wins over "Search" while
    // onChanged stays in place. The result is a QVariant because open is an untyped QML function.
    bool open(const QVariantMap& o = {}) {
        QVariant ok;
        QMetaObject::invokeMethod(h.root(), "open", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, o));
        h.settle(80);
        return ok.toBool();
    }
    QQuickItem* sheet() const { return h.item(QStringLiteral("tvKeyboardSheet")); }
    // The row is a row id, not a position on screen: letter rows count from 0, the function row is
    // 100 and the numeric pad starts at 200.
    QQuickItem* key(int row, int col) const { return h.item(QStringLiteral("key_%1_%2").arg(row).arg(col)); }
    QString text() const { return h.root()->findChild<QObject*>(QStringLiteral("ctl"))->property("text").toString(); }
    QStringList changes() const { return h.root()->property("changes").toStringList(); }
    int closes() const { return h.root()->property("closes").toInt(); }
    // Sends the key to the window, as a physical keyboard would, so it reaches whichever item has
    // focus.
    void typeChar(char c) {
        QTest::keyClick(h.window(), c);
        h.settle(10);
    }

    // Declared before h, so the QML scene is destroyed first and the preferences outlive it.
    std::unique_ptr<Preferences> prefs;
    QmlHarness h;
};

} // namespace

// The hint under the keys reads the interface language's table.
TEST_F(KeyboardViewTest, HintUnderTheKeysComesFromTheTranslationTable) {
    // Starts from a copy of the whole English table so that the other strings still resolve; one
    // entry changes.
    i18n::StringTable table = *i18n::AppStrings::english();
    table.insert(QStringLiteral("keyboard_type_hint"), QStringLiteral("Tippe mit der Fernbedienung"));
    i18n::AppStrings::overrideTable(QStringLiteral("en"), table);
    const bool opened = open();
    // Removed before the first assertion, since a failing ASSERT returns at once and would leave
    // the override in place for later tests.
    i18n::AppStrings::overrideTable(QStringLiteral("en"), std::nullopt);
    ASSERT_TRUE(opened);
    QStringList texts;
    // Items without a text property yield an empty string, so the whole tree can be scanned
    // without knowing where the hint sits.
    for (auto* item : sheet()->findChildren<QQuickItem*>()) texts << item->property("text").toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Tippe mit der Fernbedienung")));
}

TEST_F(KeyboardViewTest, OpensAsASheetWithFocusOnQAndArrowsWrapByKey) {
    ASSERT_TRUE(open());
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(h.focusedName(), "key_1_0");
    h.press(Qt::Key_Left); // wraps to "p"
    EXPECT_EQ(h.focusedName(), "key_1_9");
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusedName(), "key_1_0");
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up); // over the top row onto the function row, column 0: "?123"
    EXPECT_EQ(h.focusedName(), "key_100_0");

    // The panel sits at the bottom centre over a light barrier.
    auto* kb = h.item(QStringLiteral("tvOnScreenKeyboard"));
    const QRectF r = QmlHarness::sceneRect(kb);
    // The expected values assume a 1280 x 720 window: its centre is at 640, and the panel ends 16
    // px above the bottom.
    EXPECT_NEAR(r.center().x(), 640, 1);
    EXPECT_NEAR(r.bottom(), 720 - 16, 1);
    h.settle(200);
    h.shot(QStringLiteral("keyboard_letters"));
}

TEST_F(KeyboardViewTest, EnterPressesTheFocusedKeyUntilPhysicalTypingStarts) {
    ASSERT_TRUE(open());
    h.press(Qt::Key_Return); // presses "q"
    EXPECT_EQ(text(), "q");
    EXPECT_EQ(closes(), 0);
    typeChar(' '); // a physical space types, it does not press "q"
    typeChar('a');
    QTest::keyClick(h.window(), Qt::Key_Tab);
    EXPECT_EQ(text(), "q a");
    h.press(Qt::Key_Return);
    h.settle(50);
    EXPECT_EQ(closes(), 1);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(text(), "q a") << "closing keeps the text";
    // One report per edit, whether it came from the on-screen "q" or from physical keys. Tab and
    // closing add none.
    EXPECT_EQ(changes(), (QStringList{"q", "q ", "q a"}));
    EXPECT_EQ(h.focusedName(), "opener") << "focus goes back to where it was";
}

TEST_F(KeyboardViewTest, ClicksOnKeysEditAndTheLayerSwitchRepairsFocus) {
    ASSERT_TRUE(open({{"maxLength", 4}}));
    // Focus on "-" (row 3, tenth key), then a click on "?123": symbols row 3 has 8 keys.
    key(3, 9)->forceActiveFocus();
    // The click must not take over the focus position: column 9 no longer exists in the new layer,
    // so focus moves to that row's last key, column 7.
    h.click(key(100, 0));
    h.settle(80);
    EXPECT_EQ(h.focusedName(), "key_3_7");
    h.shot(QStringLiteral("keyboard_symbols"));
    for (int i = 0; i < 6; ++i) h.click(key(0, 2)); // "3" six times, limited to four
    EXPECT_EQ(text(), "3333");
    h.click(key(2, 8)); // Backspace
    EXPECT_EQ(text(), "333");
    h.click(key(100, 3)); // Clear
    EXPECT_EQ(text(), "");
    h.click(key(100, 3)); // nothing to clear: no change reported
    // Four accepted digits, one backspace and one clear make six; the two digits over the limit
    // and the second clear report nothing.
    EXPECT_EQ(changes().size(), 6);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(closes(), 1);
}

TEST_F(KeyboardViewTest, ABarrierTapCloses) {
    ASSERT_TRUE(open());
    // This point lies over the opener, but the barrier covers it and takes the tap.
    h.clickAt(QPoint(20, 20));
    h.settle(50);
    EXPECT_EQ(closes(), 1);
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(KeyboardViewTest, NumericPadTakesDigitsOnly) {
    ASSERT_TRUE(open({{"numeric", true}, {"obscure", true}, {"hint", "PIN"}}));
    EXPECT_EQ(h.focusedName(), "key_200_0");
    typeChar('a');
    typeChar('7');
    h.press(Qt::Key_Return); // typing started: Enter closes rather than pressing "1"
    EXPECT_EQ(text(), "7");
    EXPECT_EQ(closes(), 1);
    // The controller keeps its "7" from the first session, so the three clicks below bring the
    // text to four characters and the preview to four bullets.
    ASSERT_TRUE(open({{"numeric", true}, {"obscure", true}, {"hint", "PIN"}}));
    h.click(key(200, 1));
    h.click(key(201, 2));
    h.click(key(203, 1));
    auto* preview = h.item(QStringLiteral("kbPreviewText"));
    EXPECT_EQ(preview->property("text").toString(), QString(4, QChar(0x2022)));
    h.settle(200);
    h.shot(QStringLiteral("keyboard_numeric"));
}

TEST_F(KeyboardViewTest, DeviceKeyboardKeyStoresTheChoiceAndTheNextOpenIsTheDialog) {
    ASSERT_TRUE(open());
    h.click(key(100, 4));
    h.settle(50);
    EXPECT_EQ(closes(), 1);
    // The key does more than close this session: the stored false is what turns the next open into
    // the dialog.
    EXPECT_EQ(prefs->value(QStringLiteral("use_own_keyboard")), QJsonValue(false));

    ASSERT_TRUE(open({{"label", "Name"}}));
    EXPECT_EQ(sheet(), nullptr);
    auto* input = h.item(QStringLiteral("deviceKeyboardInput"));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->hasActiveFocus());
    typeChar('h');
    typeChar('i');
    EXPECT_EQ(text(), "hi");
    EXPECT_EQ(changes().last(), "hi");
    h.settle(200);
    h.shot(QStringLiteral("keyboard_device_dialog"));
    h.press(Qt::Key_Return);
    h.settle(50);
    // The counter runs across both sessions, one close for the sheet and one for the dialog.
    EXPECT_EQ(closes(), 2);
    EXPECT_EQ(h.item(QStringLiteral("deviceKeyboardDialog")), nullptr);
}

namespace {

// The real app shows the sheet on the root navigator, where the back action can close it.
constexpr auto kNavPage = R"(import QtQuick
import TarvoTV
Item {
    id: page
    property int closes: 0
    TextController { id: ctl; objectName: "ctl" }
    RootNavigator {
        id: nav; objectName: "nav"; anchors.fill: parent
        initialPage: Component { Item {
            TarvoFocusable { objectName: "opener"; x: 20; y: 20; width: 200; height: 48; focus: true
                Rectangle { anchors.fill: parent; color: "#345" } } } }
    }
    function open() {
        const s = TvKeyboard.show(page.findOpener(), ctl, { hint: "Name" })
        if (s) s.closed.connect(() => page.closes++)
        return s !== null
    }
    function findOpener() { return nav.currentPage.children[0] }
})";

} // namespace

TEST(KeyboardOnNavigator, TheBackActionClosesTheSheetLikeDone) {
    auto prefs = Preferences::inMemory();
    Preferences::setInstance(prefs.get());
    prefs->setValue(QStringLiteral("use_own_keyboard"), true);
    QmlHarness h;
    ASSERT_TRUE(h.loadData(kNavPage)) << h.errors().toStdString();
    h.settle(50);
    auto* nav = h.item(QStringLiteral("nav"));
    QVariant ok;
    QMetaObject::invokeMethod(h.root(), "open", Q_RETURN_ARG(QVariant, ok));
    h.settle(80);
    ASSERT_TRUE(ok.toBool());
    // The sheet is an entry of its own above the initial page, which is why going back removes the
    // sheet and leaves the page.
    EXPECT_EQ(nav->property("depth").toInt(), 2);
    EXPECT_EQ(h.focusedName(), "key_1_0");
    h.press(Qt::Key_Return);
    EXPECT_EQ(h.root()->findChild<QObject*>(QStringLiteral("ctl"))->property("text").toString(), "q");
    bool popped = false;
    // Unlike the QML function open, maybePop returns a plain bool, and the return argument has to
    // match that type.
    QMetaObject::invokeMethod(nav, "maybePop", Q_RETURN_ARG(bool, popped));
    EXPECT_TRUE(popped);
    h.settle(50);
    EXPECT_EQ(nav->property("depth").toInt(), 1);
    // Popping from outside must still end the session: its closed signal fires once and the typed
    // "q" stays in the controller.
    EXPECT_EQ(h.root()->property("closes").toInt(), 1);
    EXPECT_EQ(h.root()->findChild<QObject*>(QStringLiteral("ctl"))->property("text").toString(), "q");
    Preferences::setInstance(nullptr);
}
