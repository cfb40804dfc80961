/*
 * Drives a TvSearchField in a small QML page with simulated keys and checks the reported texts,
 * the focus moves and the editing flag. The page logs changed and submitted texts and counts the
 * calls of its Down and Up handlers, so a test reads the outcome back from properties of the root
 * item. Every test starts from a newly loaded page with the button focused and the own keyboard
 * switched off; the last one switches it on while the page is live. Where an effect may arrive
 * after the key press, the harness is settled before the check.
 */
#include "support/QmlHarness.h"
#include "support/QtPrinters.h"

#include "core/Preferences.h"

#include <gtest/gtest.h>

#include <QTest>

using tarvo::Preferences;
using tarvo::test::QmlHarness;

namespace {

// The Down handler counts its call, then moves focus to the results and returns true, unless
// takeDown is false, when it only counts and returns false.
constexpr auto kTvSearchFieldPage = R"(import QtQuick
import TarvoTV
Item {
    id: page
    property var changes: []
    property var submits: []
    property int downs: 0
    property int ups: 0
    property bool takeDown: true
    TextController { id: q; objectName: "query" }
    Column {
        x: 40; y: 40; spacing: 20
        TvSearchField {
            id: search; objectName: "search"; width: 420
            controller: q; hint: "Search channels"; focus: true
            downHandler: () => { page.downs++; if (page.takeDown) results.forceActiveFocus(); return page.takeDown }
            upHandler: () => { page.ups++ }
            onChanged: (t) => page.changes = page.changes.concat([t])
            onSubmitted: (t) => page.submits = page.submits.concat([t])
        }
        TarvoFocusable { id: results; objectName: "results"; width: 420; height: 60
            Rectangle { anchors.fill: parent; color: "#345" } }
    }
})";

// Members are destroyed in reverse order, so the harness with its QML page goes before the
// preferences it ran on. TearDown has already cleared the global instance by then.
class SearchFieldTest : public ::testing::Test {
protected:
    // The preferences are installed before the page loads, so a read during loading finds this
    // store. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        prefs = Preferences::inMemory();
        Preferences::setInstance(prefs.get());
        prefs->setValue(QStringLiteral("use_own_keyboard"), false);
        ASSERT_TRUE(h.loadData(kTvSearchFieldPage)) << h.errors().toStdString();
        h.item(QStringLiteral("tvSearchBtn"))->forceActiveFocus();
    }
    void TearDown() override { Preferences::setInstance(nullptr); }
    QStringList list(const char* p) const { return h.root()->property(p).toStringList(); }
    bool editing() const { return h.item(QStringLiteral("search"))->property("editing").toBool(); }
    // Writes to the controller, not through key presses. The clear button test relies on this
    // adding nothing to the changes log.
    void setQuery(const QString& t) { h.root()->findChild<QObject*>(QStringLiteral("query"))->setProperty("text", t); }
    // Sends one key click per character, so "bbc" reaches the log as three changes: "b", "bb" and
    // "bbc".
    void typeText(const char* s) {
        for (const char* c = s; *c; ++c) QTest::keyClick(h.window(), *c);
    }
    std::unique_ptr<Preferences> prefs;
    QmlHarness h;
};

} // namespace

TEST_F(SearchFieldTest, IsA44pxButtonThatEditsInPlaceAndEndsOnDownThenMovesOn) {
    auto* search = h.item(QStringLiteral("search"));
    EXPECT_DOUBLE_EQ(search->height(), 44);
    h.press(Qt::Key_Return);
    h.settle(30);
    ASSERT_TRUE(editing());
    EXPECT_EQ(h.focusedName(), "tvSearchField");
    typeText("bbc");
    EXPECT_EQ(list("changes"), (QStringList{"b", "bb", "bbc"}));
    h.shot(QStringLiteral("search_field_editing"));
    h.press(Qt::Key_Down);
    EXPECT_FALSE(editing());
    EXPECT_EQ(list("submits"), QStringList{"bbc"});
    // Editing and the submitted text are checked right after the press, the handler count and the
    // new focus only after this wait.
    h.settle(60);
    EXPECT_EQ(h.root()->property("downs").toInt(), 1);
    EXPECT_EQ(h.focusedName(), "results") << "the screen moved focus into the results";
}

TEST_F(SearchFieldTest, SpacesAloneAreSeenButNeverSubmitted) {
    h.press(Qt::Key_Return);
    h.settle(30);
    typeText("  ");
    h.press(Qt::Key_Return); // submit
    h.settle(60);
    EXPECT_FALSE(editing());
    EXPECT_EQ(list("changes"), (QStringList{" ", "  "}));
    EXPECT_TRUE(list("submits").isEmpty());
    EXPECT_EQ(h.focusedName(), "tvSearchBtn") << "focus back on the button";
}

TEST_F(SearchFieldTest, ClearButtonReportsAnEmptyQueryOnlyAndArrowsReachIt) {
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusedName(), "tvSearchBtn") << "empty query: Right is not taken";
    setQuery(QStringLiteral("news"));
    h.settle(20);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusedName(), "tvSearchClear");
    h.shot(QStringLiteral("search_field_clear_focused"));
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusedName(), "tvSearchBtn");
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Return);
    h.settle(30);
    // The single entry comes from the clear button: neither setting "news" from code nor moving
    // between the buttons was logged.
    EXPECT_EQ(list("changes"), QStringList{""});
    EXPECT_TRUE(list("submits").isEmpty());
    EXPECT_EQ(h.focusedName(), "tvSearchBtn");
    EXPECT_EQ(h.item(QStringLiteral("tvSearchClear"))->isVisible(), false);
}

TEST_F(SearchFieldTest, UpAndDownFromTheButtonGoToTheScreen) {
    h.root()->setProperty("takeDown", false);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.root()->property("downs").toInt(), 1);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.root()->property("ups").toInt(), 1);
    EXPECT_FALSE(editing());
}

TEST_F(SearchFieldTest, WithTheOwnKeyboardClosingSubmitsAndRefocusesTheButton) {
    // Changed after the page has loaded, so the field has to take the setting into account when
    // editing starts.
    prefs->setValue(QStringLiteral("use_own_keyboard"), true);
    h.press(Qt::Key_Return);
    h.settle(80);
    ASSERT_TRUE(editing());
    ASSERT_NE(h.item(QStringLiteral("tvKeyboardSheet")), nullptr);
    // startUppercase: the first letters are capitals.
    EXPECT_EQ(h.item(QStringLiteral("key_1_0"))->property("keyData").value<QObject*>()->property("text").toString(),
              "Q");
    // Keys of the device go into the query while the sheet is open, and arrive in lower case
    // although the sheet shows capitals.
    typeText("news");
    EXPECT_EQ(list("changes").last(), "news");
    h.press(Qt::Key_Return); // typed on the device: Enter closes
    h.settle(80);
    EXPECT_FALSE(editing());
    EXPECT_EQ(list("submits"), QStringList{"news"});
    EXPECT_EQ(h.focusedName(), "tvSearchBtn");
}
