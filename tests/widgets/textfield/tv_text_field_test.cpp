/*
 * Checks the form controls in a loaded QML page: text fields, the button that opens a text dialog,
 * and the dialog buttons. A text field is an inline input or, with the own keyboard setting on, a
 * button that opens the on-screen keyboard, and the tests switch the setting while the page is
 * live. Texts sit in two controllers that several controls share, so a test can set a value from
 * code and look at what each control makes of it. The fixture loads a new page for every test with
 * the setting off, and tests of the button form turn it on and settle first.
 */
#include "support/QmlHarness.h"
#include "support/QtPrinters.h"

#include "core/Preferences.h"

#include <gtest/gtest.h>

#include <QTest>

using tarvo::Preferences;
using tarvo::test::QmlHarness;

namespace {

// The name controller serves both nameField and deviceButton, the pin controller both pinField and
// offField. Both name controls log to the same list, and the "dialog:" prefix tells an entry of
// the button from one of the field.
constexpr auto kTextFieldPage = R"(import QtQuick
import TarvoTV
Item {
    id: page
    property var changes: []
    property int dangerPresses: 0
    TextController { id: name; objectName: "nameCtl"; text: "Living room" }
    TextController { id: pin; objectName: "pinCtl" }
    Column {
        x: 40; y: 40; spacing: 16; width: 400
        TvTextField {
            id: nameField; objectName: "nameField"; width: 400
            controller: name; label: "Device name"; hint: "Name"; focus: true
            validator: (t) => t.length < 3 ? "Too short" : ""
            onChanged: (t) => page.changes = page.changes.concat([t])
        }
        TvTextField { id: pinField; objectName: "pinField"; width: 400; controller: pin; label: "PIN"; hint: "4 digits"
                      obscure: true; keyboardType: "number"; maxLength: 4 }
        TvTextField { objectName: "offField"; width: 400; controller: pin; label: "Off"; enabled: false }
        Row {
            spacing: 8
            TarvoDialogButton { objectName: "danger"; label: "Delete"; destructive: true; onPressed: page.dangerPresses++ }
            TarvoDialogButton { objectName: "plain"; label: "Keep" }
        }
        TvFieldButton {
            objectName: "deviceButton"; width: 400
            ownKeyboard: false; controller: name; label: "Device name"; hint: "Name"
            changeHandler: (t) => page.changes = page.changes.concat(["dialog:" + t])
        }
    }
})";

// The harness is declared after the preferences and so destroyed first, when the global instance
// has already been cleared by TearDown.
class TextFieldTest : public ::testing::Test {
protected:
    // The store must be the global instance before the page loads, because the setting decides
    // which form the fields take. A failed load ends SetUp and skips the test body.
    void SetUp() override {
        prefs = Preferences::inMemory();
        Preferences::setInstance(prefs.get());
        prefs->setValue(QStringLiteral("use_own_keyboard"), false);
        ASSERT_TRUE(h.loadData(kTextFieldPage)) << h.errors().toStdString();
    }
    void TearDown() override { Preferences::setInstance(nullptr); }
    // Looks below one named field, since the fields use the same object names for their inner
    // parts. A missing child gives null, which some tests check for; the field itself must exist,
    // as the result of its lookup is dereferenced.
    QQuickItem* in(const char* field, const char* child) const {
        return h.item(QString::fromLatin1(field))->findChild<QQuickItem*>(QString::fromLatin1(child));
    }
    QStringList changes() const { return h.root()->property("changes").toStringList(); }
    // Reads the text from the controller and not from a control, so it shows what an edit really
    // stored.
    QString ctl(const char* name) const {
        return h.root()->findChild<QObject*>(QString::fromLatin1(name))->property("text").toString();
    }
    std::unique_ptr<Preferences> prefs;
    QmlHarness h;
};

} // namespace

TEST_F(TextFieldTest, TurningTheOwnKeyboardOnMakesFieldsButtonsAtOnce) {
    ASSERT_NE(in("nameField", "tvTextFieldInput"), nullptr);
    EXPECT_EQ(in("nameField", "tvFieldButton"), nullptr);
    // On the desktop with the setting off it edits in place.
    in("nameField", "tvTextFieldInput")->forceActiveFocus();
    QTest::keyClick(h.window(), 'x');
    EXPECT_EQ(ctl("nameCtl"), "Living roomx");
    EXPECT_EQ(changes(), QStringList{"Living roomx"});

    prefs->setValue(QStringLiteral("use_own_keyboard"), true);
    h.settle(30);
    // An object scheduled for deferred deletion remains in the tree until its delete event is
    // delivered. Without this the lookup below could still find the old input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old form goes away
    EXPECT_EQ(in("nameField", "tvTextFieldInput"), nullptr);
    auto* button = in("nameField", "tvFieldButton");
    // The value typed in the old form must appear in the new one, as both read the same
    // controller.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->findChild<QQuickItem*>(QStringLiteral("fieldButtonValue"))->property("text").toString(),
              "Living roomx");
    // Selecting opens the on-screen keyboard, numeric for a number field.
    auto* pinButton = in("pinField", "tvFieldButton");
    pinButton->forceActiveFocus();
    h.press(Qt::Key_Return);
    h.settle(80);
    ASSERT_NE(h.item(QStringLiteral("tvKeyboardSheet")), nullptr);
    EXPECT_NE(h.item(QStringLiteral("key_200_0")), nullptr) << "numeric pad";
    // The first key of the pad enters "1", and it reaches the controller at once, before the
    // keyboard is closed.
    h.click(h.item(QStringLiteral("key_200_0")));
    EXPECT_EQ(ctl("pinCtl"), "1");
    h.press(Qt::Key_Escape);
    h.settle(50);
    h.settle(100);
    h.shot(QStringLiteral("text_fields_buttons"));
}

TEST_F(TextFieldTest, ObscuredValueShowsBulletsAndEmptyShowsTheHint) {
    prefs->setValue(QStringLiteral("use_own_keyboard"), true);
    h.settle(30);
    // Looks the item up on each call, so no pointer is kept across a rebuild of the field.
    auto value = [&] { return in("pinField", "fieldButtonValue"); };
    EXPECT_EQ(value()->property("text").toString(), "4 digits");
    // The hint and a real value share one text item; only the colour tells them apart, white being
    // kept for a value.
    EXPECT_NE(value()->property("color").value<QColor>(), QColor(Qt::white));
    h.root()->findChild<QObject*>(QStringLiteral("pinCtl"))->setProperty("text", "1234");
    // One bullet for each character: "1234" gives four U+2022, and the digits themselves are not
    // in the item's text.
    EXPECT_EQ(value()->property("text").toString(), QString(4, QChar(0x2022)));
    EXPECT_EQ(value()->property("color").value<QColor>(), QColor(Qt::white));
}

// The dialog edits a copy of the text. Done and Enter write the copy back and call the handler,
// even if nothing was changed; Cancel drops the copy and calls nothing.
TEST_F(TextFieldTest, DeviceDialogDoneWithUnchangedTextStillReportsOnceAndCancelNever) {
    auto* button = h.item(QStringLiteral("deviceButton"));
    button->forceActiveFocus();
    h.press(Qt::Key_Return);
    h.settle(80);
    ASSERT_NE(h.item(QStringLiteral("systemKeyboardDialog")), nullptr);
    h.click(h.item(QStringLiteral("systemKeyboardDone")));
    h.settle(50);
    EXPECT_EQ(h.item(QStringLiteral("systemKeyboardDialog")), nullptr);
    EXPECT_EQ(changes(), QStringList{"dialog:Living room"});

    // Edit the copy, then cancel: the field keeps its text and nothing is called.
    button->forceActiveFocus();
    h.press(Qt::Key_Return);
    h.settle(80);
    // The key goes into the dialog's copy, so after Cancel the controller must still read "Living
    // room".
    QTest::keyClick(h.window(), 'z');
    h.click(h.item(QStringLiteral("systemKeyboardCancel")));
    h.settle(50);
    EXPECT_EQ(ctl("nameCtl"), "Living room");
    // Still the one entry from the first round: the cancelled round added none.
    EXPECT_EQ(changes().size(), 1);

    // Enter submits the edited copy.
    button->forceActiveFocus();
    h.press(Qt::Key_Return);
    h.settle(80);
    // The dialog starts from the stored text with the cursor at its end, so the key gives "Living
    // room2". The "z" of the cancelled round must not come back.
    QTest::keyClick(h.window(), '2');
    h.press(Qt::Key_Return);
    h.settle(50);
    EXPECT_EQ(ctl("nameCtl"), "Living room2");
    EXPECT_EQ(changes().last(), "dialog:Living room2");
}

// The validator wants at least 3 characters, so "ab" fails and "abcd" passes. Both are set on the
// controller from code, which neither raises a message nor takes one away; only the call to
// validate does.
TEST_F(TextFieldTest, ValidationShowsOnlyWhenAskedAndKeepsUntilNextValidation) {
    prefs->setValue(QStringLiteral("use_own_keyboard"), true);
    h.settle(30);
    auto* field = h.item(QStringLiteral("nameField"));
    h.root()->findChild<QObject*>(QStringLiteral("nameCtl"))->setProperty("text", "ab");
    EXPECT_FALSE(in("nameField", "fieldError")->isVisible()) << "no automatic validation";
    QVariant ok;
    // A QML function without a declared return type returns a QVariant, so the result is received
    // as one and then converted.
    QMetaObject::invokeMethod(field, "validate", Q_RETURN_ARG(QVariant, ok));
    EXPECT_FALSE(ok.toBool());
    EXPECT_TRUE(in("nameField", "fieldError")->isVisible());
    EXPECT_EQ(in("nameField", "fieldError")->property("text").toString(), "Too short");
    h.root()->findChild<QObject*>(QStringLiteral("nameCtl"))->setProperty("text", "abcd");
    EXPECT_TRUE(in("nameField", "fieldError")->isVisible()) << "stays until the next validation";
    QMetaObject::invokeMethod(field, "validate", Q_RETURN_ARG(QVariant, ok));
    EXPECT_TRUE(ok.toBool());
    EXPECT_FALSE(in("nameField", "fieldError")->isVisible());
}

// Typing into a field that shows a message: a text that passes takes it away, one that still
// fails keeps the message of the last validation.
TEST_F(TextFieldTest, ATypedTextThatPassesTakesTheMessageAway) {
    auto* field = h.item(QStringLiteral("nameField"));
    // An empty text has fewer than 3 characters, so the validation below puts up the message that
    // the typed keys then have to remove.
    h.root()->findChild<QObject*>(QStringLiteral("nameCtl"))->setProperty("text", "");
    QVariant ok;
    QMetaObject::invokeMethod(field, "validate", Q_RETURN_ARG(QVariant, ok));
    ASSERT_EQ(field->property("errorText").toString(), "Too short");
    in("nameField", "tvTextFieldInput")->forceActiveFocus();
    // The texts after each key are "a", "ab", "abc" and "abcd". The third reaches the 3 characters
    // the validator wants, so the message goes there and does not return with the fourth.
    const struct {
        char key;
        const char* error;
    } steps[] = {{'a', "Too short"}, {'b', "Too short"}, {'c', ""}, {'d', ""}};
    for (const auto& s : steps) {
        QTest::keyClick(h.window(), s.key);
        EXPECT_EQ(field->property("errorText").toString(), QString::fromLatin1(s.error)) << s.key;
    }
    EXPECT_EQ(ctl("nameCtl"), "abcd");
}

// Tries both ways in, a click and a direct call of activate, since a check in the click handling
// alone would let the second through.
TEST_F(TextFieldTest, DisabledFieldIgnoresSelectAndIsHalfTransparent) {
    prefs->setValue(QStringLiteral("use_own_keyboard"), true);
    h.settle(30);
    auto* off = in("offField", "tvFieldButton");
    ASSERT_NE(off, nullptr);
    EXPECT_DOUBLE_EQ(off->opacity(), 0.5);
    h.click(off);
    QMetaObject::invokeMethod(off, "activate");
    h.settle(50);
    EXPECT_EQ(h.item(QStringLiteral("tvKeyboardSheet")), nullptr);
}

TEST_F(TextFieldTest, DestructiveButtonIsRedTextUnfocusedAndWhiteOnRedFocused) {
    const QColor red(0xE5, 0x39, 0x35);
    auto* danger = h.item(QStringLiteral("danger"));
    auto label = [&](QQuickItem* b) {
        return b->findChild<QQuickItem*>(QStringLiteral("dialogButtonLabel"))->property("color").value<QColor>();
    };
    // Unfocused, only the alpha of the pill is compared: at alpha 0 it draws nothing, whatever its
    // red, green and blue are.
    auto pill = [&](QQuickItem* b) {
        return b->findChild<QQuickItem*>(QStringLiteral("dialogButtonPill"))->property("color").value<QColor>();
    };
    EXPECT_EQ(label(danger), red);
    EXPECT_EQ(pill(danger).alpha(), 0);
    danger->forceActiveFocus();
    // Gives the focused look time to settle before the colours are compared exactly.
    h.settle(200);
    EXPECT_EQ(label(danger), QColor(Qt::white));
    EXPECT_EQ(pill(danger), red);
    h.press(Qt::Key_Return);
    EXPECT_EQ(h.root()->property("dangerPresses").toInt(), 1);
    // The plain one uses the palette's accent, not red.
    auto* plain = h.item(QStringLiteral("plain"));
    EXPECT_NE(label(plain), red);
    // The border of a rectangle is an object of its own, so its width takes two steps: fetch the
    // object from the property, then read the width from that.
    const qreal ringWidth = plain->findChild<QQuickItem*>(QStringLiteral("focusRing"))
                                ->property("border")
                                .value<QObject*>()
                                ->property("width")
                                .toReal();
    EXPECT_EQ(ringWidth, 0.0) << "no ring";
    h.shot(QStringLiteral("dialog_buttons"));
}
