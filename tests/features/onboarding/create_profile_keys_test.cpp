// The create-profile form walked with the arrow keys in both forms a field takes: the plain
// editable input of a desktop and the button that opens the built-in keyboard on a TV.
#include "features/onboarding/CreateProfileController.h"

#include "features/onboarding/OnboardingFixture.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::CreateProfileController;
using namespace Qt::StringLiterals;

namespace {

struct ProfileStep {
    int key;
    const char* focused; // objectName the focus is inside after the key
};

// Parameter: whether fields are buttons opening the built-in keyboard (true) or plain inputs.
class CreateProfileKeysTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        fx.prefs->setValue(u"use_own_keyboard"_s, GetParam());
        ASSERT_TRUE(h.loadData("import QtQuick\nimport TarvoTV\nimport TarvoTV.Onboarding\n"
                               "CreateProfileScreen { width: 1280; height: 720; focus: true }"))
            << h.errors().toStdString();
        ctl = h.object<CreateProfileController>(u"createProfileController"_s);
        ASSERT_NE(ctl, nullptr);
        ASSERT_TRUE(waitUntil([&] { return ctl->ready() && h.focusIsIn("profileName"); }))
            << h.focusedName().toStdString();
        ASSERT_EQ(h.item(u"profileName"_s)->property("buttonForm").toBool(), GetParam());
    }
    void walk(const std::vector<ProfileStep>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            h.press(steps[i].key);
            ASSERT_TRUE(waitUntil([&] { return h.focusIsIn(steps[i].focused); }, 1000))
                << "step " << i << ": expected " << steps[i].focused << ", focus at " << h.focusedName().toStdString();
        }
    }

    OnboardingFixture fx;
    QmlHarness h;
    CreateProfileController* ctl{nullptr};
};

TEST_P(CreateProfileKeysTest, TheNameAndPinFieldsAreReachedAndLeftWithTheArrows) {
    walk({{Qt::Key_Up, "profileSkip"},
          {Qt::Key_Down, "profileName"},
          {Qt::Key_Down, "styleLetter"},
          {Qt::Key_Up, "profileName"}});
    // Down to the lock switch, turn it on, then through the PIN field to the save button and back.
    ASSERT_TRUE(h.moveFocusTo("pinSwitch")) << h.focusedName().toStdString();
    h.press(Qt::Key_Return);
    ASSERT_TRUE(ctl->pinLock());
    ASSERT_TRUE(waitUntil([&] { return h.item(u"profilePin"_s)->isVisible(); }));
    ASSERT_TRUE(placeSettles(h.item(u"profilePin"_s)));
    walk({{Qt::Key_Down, "profilePin"},
          {Qt::Key_Down, "profileSave"},
          {Qt::Key_Up, "profilePin"},
          {Qt::Key_Up, "pinSwitch"}});
}

INSTANTIATE_TEST_SUITE_P(FieldForms, CreateProfileKeysTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "KeyboardButtons" : "PlainInputs");
                         });

} // namespace
