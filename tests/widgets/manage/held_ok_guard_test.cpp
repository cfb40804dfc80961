#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using tarvo::test::QmlHarness;

namespace {

// A page under the guard with one control, and a control beside the page (where the key that
// opened the page was pressed). Each counts the select keys it hears, repeats included.
constexpr auto kHeldOkGuardPage = R"(import QtQuick
import TarvoTV
Item {
    id: root
    width: 400; height: 300
    property int inside: 0
    property int outside: 0
    HeldOkGuard {
        objectName: "guard"
        width: 200; height: 300
        Item {
            objectName: "pageControl"
            width: 100; height: 40
            Keys.onPressed: (e) => { if (e.key === Qt.Key_Return) root.inside++ }
        }
    }
    Item {
        objectName: "elsewhere"
        x: 220; width: 100; height: 40
        Keys.onPressed: (e) => { if (e.key === Qt.Key_Return) root.outside++ }
    }
}
)";

class HeldOkGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadData(kHeldOkGuardPage)) << h.errors().toStdString();
        h.settle(50);
    }
    void focus(const char* name) {
        QQuickItem* it = h.item(QString::fromLatin1(name));
        ASSERT_NE(it, nullptr);
        it->forceActiveFocus();
        ASSERT_TRUE(it->hasActiveFocus());
    }
    [[nodiscard]] int heard(const char* where) const { return h.root()->property(where).toInt(); }
    void repeat() { h.keyDown(Qt::Key_Return, Qt::NoModifier, true); }
    QmlHarness h;
};

} // namespace

TEST_F(HeldOkGuardTest, TheRepeatsOfAKeyHeldFromElsewhereAreSwallowedUntilItIsPressedAgain) {
    // OK goes down on a control beside the page; the page takes the focus while it is held.
    focus("elsewhere");
    h.keyDown(Qt::Key_Return);
    EXPECT_EQ(heard("outside"), 1);
    focus("pageControl");
    repeat();
    repeat();
    EXPECT_EQ(heard("inside"), 0) << "a repeat of a press the page never saw reached its control";

    // Released and pressed again on the page: the press and its repeats go through.
    h.keyUp(Qt::Key_Return);
    h.keyDown(Qt::Key_Return);
    repeat();
    EXPECT_EQ(heard("inside"), 2);
    h.keyUp(Qt::Key_Return);

    // The focus leaves the page and comes back with the key held: its repeats are swallowed again.
    h.keyDown(Qt::Key_Return);
    focus("elsewhere");
    repeat();
    EXPECT_EQ(heard("outside"), 2) << "the guard holds back keys outside its page";
    focus("pageControl");
    repeat();
    EXPECT_EQ(heard("inside"), 3);
    EXPECT_EQ(h.item(QStringLiteral("guard"))->property("okDown").toBool(), false);
}
