// The add-playlist form in a real window at both window sizes, by keys and by the mouse, with
// the desktop's plain inputs: Tab and the arrows reach the fields, a clicked chip or button takes
// the focus, choosing a source lands in a shown field, and a filled field loses its message.
#include "features/onboarding/AddPlaylistController.h"

#include "features/onboarding/OnboardingFixture.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::AddPlaylistController;
using namespace Qt::StringLiterals;

namespace {

class FormFocus : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display; ctest runs this under xvfb-run";
        fx.prefs->setValue(u"use_own_keyboard"_s, false);
        ASSERT_TRUE(h.loadData("import QtQuick\nimport TarvoTV\nimport TarvoTV.Onboarding\n"
                               "AddPlaylistScreen { showAppBar: true; focus: true }"))
            << h.errors().toStdString();
        h.settle(150);
        ctl = h.object<AddPlaylistController>(u"addPlaylistController"_s);
        ASSERT_NE(ctl, nullptr);
    }
    void shot(const char* step) {
        h.settle(250);
        h.shot(
            u"form_focus_%1_%2x%3"_s.arg(QString::fromLatin1(step)).arg(GetParam().width()).arg(GetParam().height()));
    }
    QString fieldError(const char* field) const {
        // Each of the field's two forms has its message line; the shown one counts.
        for (auto* e : h.item(QString::fromLatin1(field))->findChildren<QQuickItem*>(u"fieldError"_s))
            if (e->isVisible()) return e->property("text").toString();
        return {};
    }
    void type(const QString& text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, h.window(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        h.settle(40);
    }

    OnboardingFixture fx;
    QmlHarness h{GetParam()};
    AddPlaylistController* ctl{nullptr};
};

TEST_P(FormFocus, KeysAndMouseMoveThroughTheFieldsAndMessagesGoWhenFilled) {
    ASSERT_TRUE(h.focusIsIn(u"sourceXtream"_s)) << h.focusedName().toStdString();
    // Tab into the fields, the arrows on through them.
    h.pressKeys(u"Tab,Tab"_s, 60);
    ASSERT_TRUE(h.focusIsIn(u"fieldName"_s)) << h.focusedName().toStdString();
    h.pressKeys(u"Down,Down"_s, 60);
    ASSERT_TRUE(h.focusIsIn(u"fieldUsername"_s)) << h.focusedName().toStdString();
    shot("1_username_by_keys");

    // The mouse: a click on the M3U chip chooses it and the keys go on in the shown name field.
    h.click(h.item(u"sourceM3u"_s));
    h.settle(80);
    EXPECT_EQ(ctl->sourceType(), int(AddPlaylistController::M3u));
    ASSERT_TRUE(h.focusIsIn(u"fieldName"_s)) << h.focusedName().toStdString();
    shot("2_m3u_chosen_by_mouse");

    // A click on the main button takes the focus; the empty form shows its messages.
    h.click(h.item(u"add-playlist-cta"_s));
    h.settle(80);
    EXPECT_TRUE(h.focusIsIn(u"add-playlist-cta"_s)) << h.focusedName().toStdString();
    EXPECT_EQ(fieldError("fieldName"), u"Required"_s);
    EXPECT_EQ(fieldError("fieldM3u"), u"Required"_s);
    shot("3_required");

    // Typing into the name field takes its message away; the address keeps its own.
    h.click(h.item(u"fieldName"_s)->findChild<QQuickItem*>(u"tvTextFieldInput"_s));
    h.settle(60);
    ASSERT_TRUE(h.focusIsIn(u"fieldName"_s)) << h.focusedName().toStdString();
    type(u"Home"_s);
    EXPECT_EQ(ctl->name()->text(), u"Home"_s);
    EXPECT_EQ(fieldError("fieldName"), QString());
    EXPECT_EQ(fieldError("fieldM3u"), u"Required"_s);
    h.press(Qt::Key_Down);
    h.settle(60);
    EXPECT_TRUE(h.focusIsIn(u"fieldM3u"_s)) << h.focusedName().toStdString();
    shot("4_name_filled");
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, FormFocus, ::testing::Values(QSize(1280, 720), QSize(1920, 1080)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace
