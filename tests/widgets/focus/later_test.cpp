// Later.call(fn) defers fn as Qt.callLater does: asked for twice before it runs, fn runs once,
// and it never runs once the object it was written in is gone.
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;

namespace {

constexpr char kLaterPage[] = R"(
import QtQuick
import TarvoTV

Item {
    id: page
    property int runs: 0
    property int lateRuns: 0
    function bump() { page.runs++ }
    function twice() { Later.call(page.bump); Later.call(page.bump) }
    function thenMark() { Later.call(() => page.lateRuns++) }
}
)";

// An object whose own arrow function asks to run later and bumps the page.
constexpr char kLaterArmed[] = R"(
import QtQuick
import TarvoTV

Item {
    property Item page
    function arm() { Later.call(() => page.runs++) }
}
)";

TEST(Later, RunsOnceWhenAskedTwiceAndNeverForAnObjectThatIsGone) {
    QmlHarness h;
    ASSERT_TRUE(h.loadData(kLaterPage)) << h.errors().toStdString();
    QObject* page = h.root();

    QMetaObject::invokeMethod(page, "twice");
    EXPECT_EQ(page->property("runs").toInt(), 0) << "ran before the current event was handled";
    // A call queued behind the two marks the point where both would have run.
    QMetaObject::invokeMethod(page, "thenMark");
    ASSERT_TRUE(waitUntil([&] { return page->property("lateRuns").toInt() == 1; }, 10'000));
    EXPECT_EQ(page->property("runs").toInt(), 1);

    QQmlComponent component(&h.engine());
    component.setData(kLaterArmed, QUrl(QStringLiteral("qrc:/harness/Armed.qml")));
    std::unique_ptr<QObject> armed(component.create());
    ASSERT_TRUE(armed) << component.errorString().toStdString();
    armed->setProperty("page", QVariant::fromValue(page));
    QMetaObject::invokeMethod(armed.get(), "arm");
    armed.reset();
    QMetaObject::invokeMethod(page, "thenMark");
    ASSERT_TRUE(waitUntil([&] { return page->property("lateRuns").toInt() == 2; }, 10'000));
    EXPECT_EQ(page->property("runs").toInt(), 1) << "the call of an object that is gone still ran";
}

} // namespace
