// The create-profile screen driven with keys: the name typed on the built-in keyboard shows in
// the preview, the icon picker appears in icon mode, and Save stores the choice.
#include "features/onboarding/CreateProfileController.h"

#include "features/onboarding/OnboardingFixture.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::CreateProfileController;
using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh screen over its own onboarding data. `ctl` is a plain pointer into the
// loaded QML, good for as long as `h` keeps the screen. `h` is declared after `fx`, so the screen
// is destroyed before the data it was built on.
class CreateProfileScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadData("import QtQuick\nimport TarvoTV\nimport TarvoTV.Onboarding\n"
                               "CreateProfileScreen { width: 1280; height: 720; focus: true }"))
            << h.errors().toStdString();
        ctl = h.object<CreateProfileController>(u"createProfileController"_s);
        ASSERT_NE(ctl, nullptr);
        // Both conditions matter: a key sent before an item has the focus would have nowhere to
        // go, and the controller is not ready at once after loading.
        ASSERT_TRUE(waitUntil([&] { return ctl->ready() && h.focused() != nullptr; }));
    }
    QString previewLetter() const {
        // Reads the letter the preview draws, not a controller value, so the binding between the
        // two is tested as well.
        return h.item(u"avatarPreview"_s)->findChild<QQuickItem*>(u"avatarLetter"_s)->property("text").toString();
    }

    OnboardingFixture fx;
    QmlHarness h;
    CreateProfileController* ctl{nullptr};
};

TEST_F(CreateProfileScreenTest, NameFromTheKeyboardIconAndColourAreSaved) {
    EXPECT_TRUE(h.focusIsIn(u"profileName"_s)) << h.focusedName().toStdString();
    EXPECT_EQ(previewLetter(), u"?"_s);
    // Looks the sheet up on every call, and a missing sheet counts as closed, so the same check
    // serves for waiting on the opening and on the closing.
    const auto sheetOpen = [&] {
        QQuickItem* sheet = h.item(u"tvKeyboardSheet"_s);
        return sheet && sheet->isVisible();
    };
    h.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil(sheetOpen)) << "the keyboard did not open";
    // The text of the event carries the character; the key code stays unknown, which lets a letter
    // such as é be typed without a key of its own.
    for (const QChar ch : QString(u"\u00e9va"_s))
        QTest::sendKeyEvent(QTest::Click, h.window(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !sheetOpen(); })) << "the keyboard did not close";
    EXPECT_EQ(ctl->name()->text(), u"\u00e9va"_s);
    // The preview takes the first letter in upper case, beyond ASCII too: "éva" gives "É". With no
    // name it showed "?".
    EXPECT_EQ(previewLetter(), u"\u00c9"_s);
    h.shot(u"create_profile_letter"_s);

    EXPECT_FALSE(h.item(u"iconPicker"_s)->isVisible());
    ASSERT_TRUE(h.moveFocusTo(u"styleLetter"_s));
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Return);
    EXPECT_TRUE(ctl->useIcon());
    ASSERT_TRUE(waitUntil([&] { return h.item(u"iconPicker"_s)->isVisible(); }));
    // A click is aimed at the item's place, so the picker must have stopped moving before its
    // choices are clicked.
    ASSERT_TRUE(placeSettles(h.item(u"iconPicker"_s)));
    // The pickers' choices take clicks too.
    h.click(h.item(u"icon_heart"_s));
    h.click(h.item(u"colour_7"_s));
    // The token joins the style, the icon's name and the colour's number: icon_heart and colour_7
    // give "icon:heart:7".
    ASSERT_TRUE(waitUntil([&] { return ctl->avatarToken() == u"icon:heart:7"_s; })) << ctl->avatarToken().toStdString();
    ASSERT_TRUE(h.moveFocusTo(u"iconPicker"_s, Qt::Key_Up)) << "the clicked colour took the focus";
    ASSERT_TRUE(h.moveFocusTo(u"icon_star"_s, Qt::Key_Left)) << "the first icon starts the rows";
    // One step right of the star is the fox, and Return chooses it.
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(h.moveFocusTo(u"colourPicker"_s));
    ASSERT_TRUE(h.moveFocusTo(u"colour_0"_s, Qt::Key_Left));
    // Two steps from colour_0 end on colour_2, hence the 2 in "icon:fox:2".
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return ctl->avatarToken() == u"icon:fox:2"_s; })) << ctl->avatarToken().toStdString();
    h.shot(u"create_profile_icon"_s);

    // The spy is in place before Save is pressed, so a signal sent during the key press is counted
    // too.
    QSignalSpy saved(ctl, &CreateProfileController::saved);
    ASSERT_TRUE(h.moveFocusTo(u"profileSave"_s));
    h.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return saved.size() == 1; }));
    EXPECT_EQ(saved.at(0).at(0).toString(), u"default"_s);
    // Reads the profile back from the database, which shows that the choice was stored and not
    // just held by the controller.
    const auto stored = await(fx.database().profileById(u"default"_s));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->avatar, u"icon:fox:2"_s);
    EXPECT_EQ(stored->name, u"\u00e9va"_s);
}

TEST_F(CreateProfileScreenTest, PinFieldShowsWithTheLockAndAShortPinIsRefused) {
    EXPECT_FALSE(h.item(u"profilePin"_s)->isVisible());
    // The name is filled in so that the short PIN is what Save has to object to.
    ctl->name()->setText(u"Jo"_s);
    ASSERT_TRUE(h.moveFocusTo(u"pinSwitch"_s));
    h.press(Qt::Key_Return);
    EXPECT_TRUE(ctl->pinLock());
    ASSERT_TRUE(waitUntil([&] { return h.item(u"profilePin"_s)->isVisible(); }));
    ctl->pin()->setText(u"123"_s);
    ASSERT_TRUE(h.moveFocusTo(u"profileSave"_s));
    h.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return h.item(u"profileError"_s)->isVisible(); }));
    EXPECT_EQ(h.item(u"profileError"_s)->property("text").toString(), u"PIN must be exactly 4 digits."_s);
    h.shot(u"create_profile_pin_error"_s);
}

TEST_F(CreateProfileScreenTest, SkipIsOfferedAndReported) {
    // The signal is declared by the QML screen and has no C++ member to point at, so it is named
    // by its string form.
    QSignalSpy skipped(h.root(), SIGNAL(skipped()));
    ASSERT_TRUE(h.moveFocusTo(u"profileSkip"_s, Qt::Key_Up));
    h.press(Qt::Key_Return);
    EXPECT_EQ(skipped.size(), 1);
}

} // namespace
