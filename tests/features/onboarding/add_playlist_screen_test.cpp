// The add-playlist screen driven with keys, as on a TV: where focus starts and goes, the
// built-in keyboard, field messages, the provider's verdict on screen and the way back to the
// main button.
#include "features/onboarding/AddPlaylistController.h"

#include "fakes/FakeXtreamPanel.h"
#include "features/onboarding/OnboardingFixture.h"
#include "support/Async.h"
#include "support/QmlHarness.h"
#include "widgets/navigation/RootNavigator.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::AddPlaylistController;
using namespace Qt::StringLiterals;

namespace {

// Each test loads the real screen into a test window, presses keys in it and then checks both
// sides: the items on screen for visibility, focus and messages, and the controller found in the
// loaded scene for state and text. Logins go to a fake panel whose credentials, account status and
// delays the tests set. Much of what a key press sets off lands later, so tests wait for a
// condition before checking what depends on it. The last test builds a navigator scene of its own
// and leaves the fixture class aside.
class AddPlaylistScreenTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use ctl without a null
    // check. The final wait makes sure that some item has the focus before the first key is
    // pressed.
    void SetUp() override {
        panel.setCredentials("viewer", "secret");
        ASSERT_TRUE(h.loadData("import QtQuick\nimport TarvoTV\nimport TarvoTV.Onboarding\n"
                               "AddPlaylistScreen { width: 1280; height: 720; showAppBar: false; focus: true }"))
            << h.errors().toStdString();
        ctl = h.object<AddPlaylistController>(u"addPlaylistController"_s);
        ASSERT_NE(ctl, nullptr);
        ASSERT_TRUE(waitUntil([&] { return h.focused() != nullptr; })) << "nothing took the focus";
    }
    // A sheet that is not in the scene counts as closed, just like one that is there but hidden.
    [[nodiscard]] bool sheetOpen() const {
        QQuickItem* sheet = h.item(u"tvKeyboardSheet"_s);
        return sheet && sheet->isVisible();
    }
    // Opens the field's keyboard, types and closes it.
    void typeInto(const QString& field, const QString& text) {
        // Return has two jobs here: the first press opens the keyboard on the focused field, the
        // second closes it after typing. A failed ASSERT leaves only this helper and the calling
        // test goes on, so a caller that depends on the text should check it.
        ASSERT_TRUE(h.moveFocusTo(field))
            << field.toStdString() << " never focused; at " << h.focusedName().toStdString();
        h.press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return sheetOpen(); })) << "the keyboard did not open";
        // Each character travels as the text of a key event without a real key code, so the text
        // alone says what was typed.
        for (const QChar ch : QString(text))
            QTest::sendKeyEvent(QTest::Click, h.window(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        h.press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); })) << "the keyboard did not close";
    }
    // Gives an empty string when the message is absent or hidden, since a hidden item can still
    // hold text. The field itself must exist in the scene.
    QString fieldError(const QString& field) const {
        auto* e = h.item(field)->findChild<QQuickItem*>(u"fieldError"_s);
        return e && e->isVisible() ? e->property("text").toString() : QString();
    }

    // Members are destroyed in reverse order, so the harness with its screen goes before the panel
    // and the fixture it works with. Keep it declared after them. ctl is only a borrowed pointer
    // into the scene.
    OnboardingFixture fx;
    FakeXtreamPanel panel;
    QmlHarness h;
    AddPlaylistController* ctl{nullptr};
};

TEST_F(AddPlaylistScreenTest, FocusStartsOnXtreamAndTheChipsSwitchTheForm) {
    EXPECT_TRUE(h.focusIsIn(u"sourceXtream"_s)) << h.focusedName().toStdString();
    EXPECT_TRUE(h.item(u"fieldServer"_s)->isVisible());
    EXPECT_EQ(h.item(u"add-playlist-cta"_s)->findChild<QQuickItem*>(u"primaryButtonLabel"_s)->property("text"),
              u"Connect"_s);
    // Right only moves the focus to the other chip; the form changes on Return.
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return h.item(u"fieldM3u"_s)->isVisible(); }));
    EXPECT_EQ(ctl->sourceType(), int(AddPlaylistController::M3u));
    EXPECT_FALSE(h.item(u"fieldServer"_s)->isVisible());
    EXPECT_TRUE(h.item(u"fieldM3u"_s)->isVisible());
    EXPECT_EQ(h.item(u"add-playlist-cta"_s)->findChild<QQuickItem*>(u"primaryButtonLabel"_s)->property("text"),
              u"Add playlist"_s);
    h.shot(u"add_playlist_m3u"_s);
}

TEST_F(AddPlaylistScreenTest, EmptyFieldsShowRequiredAndNothingIsAsked) {
    ASSERT_TRUE(h.moveFocusTo(u"add-playlist-cta"_s));
    h.press(Qt::Key_Return);
    // One wait is enough: the check fills in all four messages together, so the loop below reads
    // them without waiting.
    ASSERT_TRUE(waitUntil([&] { return !fieldError(u"fieldName"_s).isEmpty(); }));
    for (const QString& f : {u"fieldName"_s, u"fieldServer"_s, u"fieldUsername"_s, u"fieldPassword"_s})
        EXPECT_EQ(fieldError(f), u"Required"_s) << f.toStdString();
    EXPECT_FALSE(ctl->busy());
    // No request reached the panel, so the empty form was stopped before any network work.
    EXPECT_EQ(panel.totalHits(), 0);

    // Filling a field takes its message away; the others keep theirs until they are filled.
    ASSERT_TRUE(h.moveFocusTo(u"fieldServer"_s, Qt::Key_Up));
    // The focus was brought up from the main button first, so typeInto finds it already on this
    // field.
    typeInto(u"fieldServer"_s, u"http://127.0.0.1:9"_s);
    EXPECT_EQ(fieldError(u"fieldServer"_s), QString());
    for (const QString& f : {u"fieldName"_s, u"fieldUsername"_s, u"fieldPassword"_s})
        EXPECT_EQ(fieldError(f), u"Required"_s) << f.toStdString();
    h.shot(u"add_playlist_required_cleared"_s);
}

TEST_F(AddPlaylistScreenTest, AnExpiredLineShowsItsTextAndOffersTheFreeFeatures) {
    ScopedFakeClock clock;
    // The login typed below matches the one from SetUp, so the refusal comes from the account
    // status and not from wrong credentials.
    panel.setAccountStatus("Expired");
    // A spy records only what is emitted after it is made, so it has to exist before the keys are
    // pressed.
    QSignalSpy done(ctl, &AddPlaylistController::done);
    typeInto(u"fieldName"_s, u"Home"_s);
    typeInto(u"fieldServer"_s, panel.base());
    typeInto(u"fieldUsername"_s, u"viewer"_s);
    typeInto(u"fieldPassword"_s, u"secret"_s);
    EXPECT_EQ(ctl->name()->text(), u"Home"_s);
    EXPECT_EQ(ctl->password()->text(), u"secret"_s);
    ASSERT_TRUE(h.moveFocusTo(u"add-playlist-cta"_s));
    h.press(Qt::Key_Return);
    ASSERT_TRUE(driveUntil(*clock, [&] { return !ctl->errorText().isEmpty(); }));
    // The form scrolls the main button back into view and gives it the focus after the next frame.
    ASSERT_TRUE(waitUntil([&] {
        // 720 is the height the screen was loaded with, so the button must lie wholly inside the
        // window, not just hold the focus.
        const QRectF cta = QmlHarness::sceneRect(h.item(u"add-playlist-cta"_s));
        return h.focusIsIn(u"add-playlist-cta"_s) && cta.top() >= 0 && cta.bottom() <= 720;
    }));
    EXPECT_TRUE(h.item(u"addPlaylistError"_s)->isVisible());
    EXPECT_TRUE(h.item(u"freeFeaturesOffer"_s)->isVisible());
    EXPECT_TRUE(h.focusIsIn(u"add-playlist-cta"_s)) << "focus returns to the main button";
    const QRectF cta = QmlHarness::sceneRect(h.item(u"add-playlist-cta"_s));
    EXPECT_GE(cta.top(), 0);
    EXPECT_LE(cta.bottom(), 720) << "the main button is scrolled into view below the message";
    h.shot(u"add_playlist_expired"_s);

    // The offer has just appeared and the form has scrolled, so its place must settle before Up is
    // pressed.
    ASSERT_TRUE(placeSettles(h.item(u"exploreFree"_s)));
    h.press(Qt::Key_Up);
    ASSERT_TRUE(waitUntil([&] { return h.focusIsIn(u"exploreFree"_s); })) << h.focusedName().toStdString();
    h.press(Qt::Key_Return);
    // Taking the offer turns demo mode on and finishes the screen with a single done signal,
    // although the login itself failed.
    EXPECT_TRUE(fx.container->read(state::demoModeProvider));
    EXPECT_EQ(done.size(), 1);
}

TEST_F(AddPlaylistScreenTest, CancelWhileBusyGivesTheFormBack) {
    // The delayed reply keeps the login running while the test looks at the busy form, presses the
    // button again and walks to Cancel.
    panel.addFault("account", PanelFault::slowFirstByte(600));
    ctl->name()->setText(u"Home"_s);
    ctl->server()->setText(panel.base());
    ctl->username()->setText(u"viewer"_s);
    ctl->password()->setText(u"secret"_s);
    ASSERT_TRUE(h.moveFocusTo(u"add-playlist-cta"_s));
    h.press(Qt::Key_Return);
    // Busy is set within the key press itself and needs no wait; the fields are disabled a little
    // later, so that is waited for.
    ASSERT_TRUE(ctl->busy());
    ASSERT_TRUE(waitUntil([&] { return !h.item(u"fieldName"_s)->isEnabled(); }));
    EXPECT_TRUE(h.item(u"add-playlist-cta"_s)->findChild<QQuickItem*>(u"primaryButtonBusy"_s)->isVisible());
    EXPECT_FALSE(h.item(u"fieldName"_s)->isEnabled());
    h.shot(u"add_playlist_busy"_s);
    h.press(Qt::Key_Return);
    EXPECT_TRUE(ctl->busy()) << "the busy main button does nothing";
    ASSERT_TRUE(h.moveFocusTo(u"addPlaylistCancel"_s));
    h.press(Qt::Key_Return);
    // Cancel ends the busy state at once, without waiting for the slow reply. The fields and the
    // focus come back afterwards.
    EXPECT_FALSE(ctl->busy());
    ASSERT_TRUE(waitUntil([&] { return h.item(u"fieldName"_s)->isEnabled() && h.focusIsIn(u"add-playlist-cta"_s); }))
        << "focus at " << h.focusedName().toStdString();
}

// Pushed with its app bar (as the playlist chip's "Add playlist" does), the screen's title bar
// back arrow asks to leave it, the way the back keys do.
TEST(AddPlaylistFromTheChip, TheScreenItOpensIsLeftWithItsBackArrow) {
    OnboardingFixture fx;
    QmlHarness h;
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
import TarvoTV.Onboarding
Item {
    RootNavigator {
        id: navigator
        objectName: "nav"
        anchors.fill: parent
        focus: true
        initialPage: Component { Item {} }
    }
    Component { id: addPage; AddPlaylistScreen {} }
    // As the playlist chip does: its back arrow asks the navigator to leave the page.
    function openAdd() {
        const page = navigator.push(addPage, { showAppBar: true })
        if (!page) return false
        page.back.connect(function() { navigator.maybePop() })
        return true
    }
}
)")) << h.errors().toStdString();
    h.settle(100);
    auto* nav = h.object<tarvo::ui::RootNavigator>(u"nav"_s);
    ASSERT_TRUE(nav);
    QVariant pushed;
    // If the call fails, pushed stays an invalid QVariant, which reads as false, so the check
    // below catches that as well as a refused push.
    QMetaObject::invokeMethod(h.root(), "openAdd", Q_RETURN_ARG(QVariant, pushed));
    h.settle(200);
    ASSERT_TRUE(pushed.toBool());
    // The initial page counts too: 1 plus the pushed screen makes 2, and leaving it brings the
    // depth back to 1.
    ASSERT_EQ(nav->depth(), 2);
    QQuickItem* back = h.item(u"addPlaylistBack"_s);
    ASSERT_TRUE(back && back->isVisible());
    h.click(back);
    h.settle(200);
    EXPECT_EQ(nav->depth(), 1);
}

} // namespace
