// The whole add-playlist form walked with the arrow keys alone, in both forms a field takes: the
// plain editable input of a desktop (where the window's own focus search does not see it) and
// the button that opens the built-in keyboard on a TV.
#include "features/onboarding/AddPlaylistController.h"

#include "features/onboarding/OnboardingFixture.h"
#include "support/QmlHarness.h"
#include "widgets/focus/FocusTree.h"

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::AddPlaylistController;
using namespace Qt::StringLiterals;

namespace {

// Key presses carrying text, as a keyboard types them (QTest types into windows one key at a time).
void typeKeys(QWindow* window, const QString& text) {
    for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

struct Step {
    int key;
    const char* focused; // objectName the focus is inside after the key
};

// Parameter: whether fields are buttons opening the built-in keyboard (true) or plain inputs.
class AddPlaylistKeysTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        fx.prefs->setValue(u"use_own_keyboard"_s, GetParam());
        ASSERT_TRUE(h.loadData("import QtQuick\nimport TarvoTV\nimport TarvoTV.Onboarding\n"
                               "AddPlaylistScreen { width: 1280; height: 720; showAppBar: false; focus: true }"))
            << h.errors().toStdString();
        ctl = h.object<AddPlaylistController>(u"addPlaylistController"_s);
        ASSERT_NE(ctl, nullptr);
        ASSERT_TRUE(waitUntil([&] { return h.focusIsIn("sourceXtream"); })) << h.focusedName().toStdString();
        // The field form under test is the one shown.
        auto* name = h.item(u"fieldName"_s);
        ASSERT_NE(name, nullptr);
        ASSERT_EQ(name->property("buttonForm").toBool(), GetParam());
    }
    void walk(const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            h.press(steps[i].key);
            ASSERT_TRUE(waitUntil([&] { return h.focusIsIn(steps[i].focused); }, 1000))
                << "step " << i << ": expected " << steps[i].focused << ", focus at " << h.focusedName().toStdString();
            // A field out of view would be focused without the user seeing it.
            const QRectF r = QmlHarness::sceneRect(h.item(QString::fromLatin1(steps[i].focused)));
            EXPECT_GE(r.top(), 0) << steps[i].focused;
            EXPECT_LE(r.bottom(), 720) << steps[i].focused;
        }
    }

    OnboardingFixture fx;
    QmlHarness h;
    AddPlaylistController* ctl{nullptr};
};

TEST_P(AddPlaylistKeysTest, TheXtreamFormIsWalkedDownAndUpWithTheArrows) {
    walk({
        {Qt::Key_Right, "sourceM3u"},
        {Qt::Key_Left, "sourceXtream"},
        {Qt::Key_Up, "sourceXtream"},
        {Qt::Key_Down, "fieldName"},
        {Qt::Key_Left, "fieldName"},
        {Qt::Key_Right, "fieldName"},
        {Qt::Key_Down, "fieldServer"},
        {Qt::Key_Down, "fieldUsername"},
        {Qt::Key_Down, "fieldPassword"},
        {Qt::Key_Down, "add-playlist-cta"},
        {Qt::Key_Down, "add-playlist-cta"},
        {Qt::Key_Up, "fieldPassword"},
        {Qt::Key_Up, "fieldUsername"},
        {Qt::Key_Up, "fieldServer"},
        {Qt::Key_Up, "fieldName"},
        {Qt::Key_Up, "sourceXtream"},
    });
    EXPECT_EQ(ctl->sourceType(), int(AddPlaylistController::Xtream)) << "walking past a chip does not pick it";
}

TEST_P(AddPlaylistKeysTest, TheM3uFormIsWalkedDownAndUpWithTheArrows) {
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return h.item(u"fieldM3u"_s)->isVisible(); }));
    ASSERT_TRUE(placeSettles(h.item(u"fieldM3u"_s)));
    ASSERT_EQ(ctl->sourceType(), int(AddPlaylistController::M3u));
    ASSERT_TRUE(h.focusIsIn("fieldName")) << "choosing the source goes on to the form";
    walk({
        {Qt::Key_Down, "fieldM3u"},
        {Qt::Key_Down, "fieldEpg"},
        {Qt::Key_Down, "add-playlist-cta"},
        {Qt::Key_Up, "fieldEpg"},
        {Qt::Key_Up, "fieldM3u"},
        {Qt::Key_Up, "fieldName"},
        // Up from the fields enters the chips at the selected one.
        {Qt::Key_Up, "sourceM3u"},
        {Qt::Key_Left, "sourceXtream"},
        {Qt::Key_Down, "fieldName"},
    });
}

TEST_P(AddPlaylistKeysTest, TabAndShiftTabWalkEveryControlInReadingOrder) {
    const char* order[] = {"sourceXtream",  "sourceM3u",     "fieldName",       "fieldServer",
                           "fieldUsername", "fieldPassword", "add-playlist-cta"};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        h.press(Qt::Key_Tab);
        h.settle(40);
        ASSERT_TRUE(h.focusIsIn(order[i])) << "Tab to " << order[i] << ", focus at " << h.focusedName().toStdString();
    }
    for (std::size_t i = std::size(order) - 1; i-- > 0;) {
        h.press(Qt::Key_Backtab, Qt::ShiftModifier);
        h.settle(40);
        ASSERT_TRUE(h.focusIsIn(order[i]))
            << "Shift+Tab to " << order[i] << ", focus at " << h.focusedName().toStdString();
    }
}

// By keys or by the mouse, and from wherever focus was (a mouse click leaves it in the form),
// focus lands in the first empty field of the chosen form, which is shown.
TEST_P(AddPlaylistKeysTest, ChoosingASourceMovesFocusToTheFirstOpenFieldOfItsForm) {
    const struct {
        const char* startIn; // focus before the choice
        const char* chip;
        bool byMouse;
        QString name;        // typed before the choice
        const char* focused; // after it
    } cases[] = {
        // In this order: each starts on the form the one before chose.
        {"fieldServer", "sourceM3u", true, QString(), "fieldName"},
        {"fieldEpg", "sourceXtream", true, u"Home"_s, "fieldServer"},
        {"fieldPassword", "sourceM3u", true, u"Home"_s, "fieldM3u"},
        {"sourceXtream", "sourceXtream", false, QString(), "fieldName"},
        {"sourceM3u", "sourceM3u", false, QString(), "fieldName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focused);
        ctl->name()->setText(c.name);
        ASSERT_TRUE(tarvo::ui::focus::moveFocus(h.item(QString::fromLatin1(c.startIn))));
        h.settle(40);
        ASSERT_TRUE(h.focusIsIn(c.startIn));
        if (c.byMouse) {
            h.click(h.item(QString::fromLatin1(c.chip)));
        } else {
            ASSERT_TRUE(h.focusIsIn(c.chip));
            h.press(Qt::Key_Return);
        }
        h.settle(60);
        EXPECT_TRUE(h.focusIsIn(c.focused)) << "focus at " << h.focusedName().toStdString();
        ASSERT_TRUE(h.focused());
        EXPECT_TRUE(h.focused()->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(FieldForms, AddPlaylistKeysTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "KeyboardButtons" : "PlainInputs");
                         });

// On a desktop the focused field takes typed keys as they come, and Enter moves on to the next
// control, so the whole login goes in without leaving the keys.
TEST(AddPlaylistKeysPlain, TypedTextGoesIntoTheFocusedFieldAndEnterMovesOn) {
    OnboardingFixture fx;
    fx.prefs->setValue(u"use_own_keyboard"_s, false);
    QmlHarness h;
    ASSERT_TRUE(h.loadData("import QtQuick\nimport TarvoTV\nimport TarvoTV.Onboarding\n"
                           "AddPlaylistScreen { width: 1280; height: 720; showAppBar: true; focus: true }"))
        << h.errors().toStdString();
    auto* ctl = h.object<AddPlaylistController>(u"addPlaylistController"_s);
    ASSERT_NE(ctl, nullptr);
    ASSERT_TRUE(waitUntil([&] { return h.focusIsIn(u"sourceXtream"_s); })) << h.focusedName().toStdString();
    h.press(Qt::Key_Up);
    EXPECT_TRUE(h.focusIsIn(u"addPlaylistBack"_s)) << "the title bar's back button is above the chips";
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    ASSERT_TRUE(h.focusIsIn(u"fieldName"_s)) << h.focusedName().toStdString();

    const struct {
        const char* field;
        QString text;
    } entries[] = {{"fieldName", u"Home"_s},
                   {"fieldServer", u"http://127.0.0.1:9"_s},
                   {"fieldUsername", u"viewer"_s},
                   {"fieldPassword", u" se cret "_s}};
    for (const auto& e : entries) {
        ASSERT_TRUE(h.focusIsIn(QString::fromLatin1(e.field)))
            << e.field << ": focus at " << h.focusedName().toStdString();
        typeKeys(h.window(), e.text);
        h.press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !h.focusIsIn(QString::fromLatin1(e.field)); }))
            << e.field << " kept the focus";
    }
    EXPECT_TRUE(h.focusIsIn(u"add-playlist-cta"_s)) << h.focusedName().toStdString();
    EXPECT_EQ(ctl->name()->text(), u"Home"_s);
    EXPECT_EQ(ctl->server()->text(), u"http://127.0.0.1:9"_s);
    EXPECT_EQ(ctl->username()->text(), u"viewer"_s);
    EXPECT_EQ(ctl->password()->text(), u" se cret "_s);
    EXPECT_FALSE(ctl->busy()) << "Enter in the last field moves to the main button without submitting";

    // Inside a field Left and Right move the cursor, not the focus.
    h.press(Qt::Key_Up);
    ASSERT_TRUE(h.focusIsIn(u"fieldPassword"_s));
    h.press(Qt::Key_Left);
    typeKeys(h.window(), u"x"_s);
    EXPECT_TRUE(h.focusIsIn(u"fieldPassword"_s));
    EXPECT_EQ(ctl->password()->text(), u" se cretx "_s);
}

} // namespace
