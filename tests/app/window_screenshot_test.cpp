/*
 * Drives the real main window through its first screen and checks both its properties and its
 * rendered pixels. The tests find items by object name, change the palette or language through the
 * shared controllers, wait for the window to follow and then grab an image, which is also saved as
 * a screenshot. The window, engine and preferences come from the suite's base class. Palette,
 * language and string tables are shared state, so a test that changes them sets them back at its
 * end.
 */
#include "core/Preferences.h"
#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/theme/TarvoPalette.h"
#include "core/theme/ThemeChoice.h"

#include "MainWindowSuite.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

using namespace tarvo;
using namespace tarvo::test;

namespace {

// The real app window on a profile that has never been started: its first screen is the
// first-run notice.
class FirstWindow : public MainWindowSuite {
protected:
    static QImage grab() {
        // A window that is not exposed may have nothing rendered to grab; the events processed
        // after this let pending changes reach the scene first.
        waitUntil([] { return window->isExposed(); }, 5000);
        QCoreApplication::processEvents();
        return window->grabWindow();
    }
    // Only items that are in the window: a screen the root chain replaced lingers until its
    // deferred delete.
    static QQuickItem* item(const char* name) {
        const auto all = window->findChildren<QQuickItem*>(QString::fromLatin1(name));
        for (QQuickItem* i : all)
            if (i->window() == window) return i;
        // Null also covers an item that exists but has already left the window, so callers can
        // poll on it.
        return nullptr;
    }
    // A plain processEvents can leave deleteLater requests waiting for an outer event loop;
    // sending this event type directly carries them out.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Walks up from the item that has the focus, so the outer item counts as focused when the
    // focus is on itself or on something inside it. Without a focused item the loop does not run
    // and the answer is false.
    static bool hasFocusWithin(QQuickItem* outer) {
        window->requestActivate();
        waitUntil([] { return window->isActive(); }, 3000);
        for (QQuickItem* i = window->activeFocusItem(); i; i = i->parentItem())
            if (i == outer) return true;
        return false;
    }
};

TEST_F(FirstWindow, ACleanProfileOpensOnTheNoticeInTheAppsTypefaces) {
    ASSERT_NE(window, nullptr) << "Main.qml did not load";
    ASSERT_TRUE(waitUntil([] { return item("disclaimerAcknowledge") != nullptr; }, 5000));
    const QImage shot = grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(screenshotDir() + QStringLiteral("/window_crimson.png")));

    const QColor bg = theme::TarvoColors::byId(u"crimson").bgPrimary;
    // Three corners are sampled 4 px in from the edges; rgb() leaves the alpha out of the
    // comparison.
    EXPECT_EQ(shot.pixelColor(4, 4).rgb(), bg.rgb());
    EXPECT_EQ(shot.pixelColor(shot.width() - 4, 4).rgb(), bg.rgb());
    EXPECT_EQ(shot.pixelColor(4, shot.height() - 4).rgb(), bg.rgb());

    const struct {
        const char* name;
        const char* family;
        const char* text;
    } lines[] = {{"disclaimerTitle", "Manrope", "TarvoTV Pro is a media player"}, {"disclaimerBody", "Inter", nullptr}};
    for (const auto& l : lines) {
        QQuickItem* text = item(l.name);
        ASSERT_NE(text, nullptr) << l.name;
        const QFont font = text->property("font").value<QFont>();
        // QFontInfo gives the family that was really matched, so a typeface that failed to load
        // and was replaced by a fallback is caught here, where the requested name would still look
        // right.
        EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(l.family)) << l.name;
        EXPECT_GT(inkPixels(shot, text, bg), 20) << l.name << " drew nothing";
        // The body text is long, so its entry has no exact text and only its beginning is compared
        // after the loop.
        if (l.text) {
            EXPECT_EQ(text->property("text").toString(), QString::fromUtf8(l.text));
        }
    }
    EXPECT_TRUE(item("disclaimerBody")
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("TarvoTV Pro does not provide, host, or supply any TV channels")));

    // The only way on is the button, and it holds the keyboard focus from the start.
    QQuickItem* button = item("disclaimerAcknowledge");
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(hasFocusWithin(button));
    // The back button has to exist but stay hidden; item() finds hidden items too.
    EXPECT_FALSE(item("disclaimerBack")->isVisible());
    // The button's box is filled with the accent colour.
    const QPointF corner = button->mapToScene(QPointF(button->width() / 2, 6));
    // The sampled point lies in the middle of the width and 6 px below the top edge. A button 200
    // px wide is sampled at (100, 6) of its own area, mapped to the window.
    EXPECT_EQ(shot.pixelColor(corner.toPoint()).rgb(), theme::TarvoColors::byId(u"crimson").accent.rgb());
}

TEST_F(FirstWindow, APicturePaletteDrawsItsGradientAndRebuildsTheScreens) {
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([] { return item("disclaimerScreen") != nullptr; }, 5000));
    // A guarded pointer to the old screen: it turns null only when that object is deleted, which
    // tells a rebuilt screen from one that was merely recoloured.
    QPointer<QQuickItem> before = item("disclaimerScreen");
    ASSERT_TRUE(before);
    theme::ThemeChoiceNotifier::instance().set(theme::TarvoColors::byId(u"aurora"));
    // The choice is saved as part of setting it, with no separate save step.
    EXPECT_EQ(prefs->stringValue(QStringLiteral("tarvo_theme_id")), QStringLiteral("aurora"));
    // Everything under the root navigator was built afresh for the new palette.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Flushed on each poll, because the replaced screen stays alive until its deferred
            // delete is delivered and before would not turn null.
            flushDeletes();
            return before.isNull() && item("disclaimerScreen") != nullptr;
        },
        5000));
    const theme::TarvoPalette& aurora = theme::TarvoColors::byId(u"aurora");
    EXPECT_EQ(window->color().rgb(), aurora.bgPrimary.rgb());
    const QImage notice = grab();
    EXPECT_TRUE(notice.save(screenshotDir() + QStringLiteral("/window_aurora.png")));
    EXPECT_EQ(notice.pixelColor(4, 4).rgb(), aurora.bgPrimary.rgb());

    // Behind the screens lies the palette's backdrop: seen with the navigator out of the way.
    QQuickItem* nav = item("rootNavigator");
    ASSERT_NE(nav, nullptr);
    nav->setVisible(false);
    const QImage shot = grab();
    // Shown again straight after the grab and ahead of the checks, so a failing check cannot leave
    // the screens hidden.
    nav->setVisible(true);
    EXPECT_TRUE(shot.save(screenshotDir() + QStringLiteral("/window_aurora_backdrop.png")));
    const QColor top = shot.pixelColor(shot.width() / 2, 2);
    const QColor bottom = shot.pixelColor(shot.width() - 4, shot.height() - 2);
    // The top blends from the muted accent, the bottom ends on the page colour, both under the veil.
    EXPECT_NE(top.rgb(), aurora.bgPrimary.rgb());
    EXPECT_GT(top.blue(), bottom.blue());
    // The veil leaves 0x3B / 0xFF, that is 59 / 255, of the page colour. In whole numbers a red of
    // 20 gives 20 × 59 / 255 = 4, and a difference of up to 3 is accepted for blending and
    // rounding.
    EXPECT_LE(qAbs(bottom.red() - aurora.bgPrimary.red() * 0x3B / 0xFF), 3);

    // The notifier is a shared instance, so the palette goes back to crimson, and the wait lets
    // the screens be there again before the test ends.
    theme::ThemeChoiceNotifier::instance().set(theme::TarvoColors::byId(u"crimson"));
    EXPECT_TRUE(waitUntil([] { return item("disclaimerAcknowledge") != nullptr; }, 5000));
}

TEST_F(FirstWindow, TextsFollowALanguageChangeAndRightToLeftMirrorsTheLayout) {
    ASSERT_NE(window, nullptr);
    // Both tables hold just the one key under test, so the expected labels do not depend on the
    // shipped translations.
    i18n::AppStrings::overrideTable(QStringLiteral("es"),
                                    i18n::StringTable{{QStringLiteral("i_understand"), QStringLiteral("Entendido")}});
    i18n::AppStrings::overrideTable(QStringLiteral("he"),
                                    i18n::StringTable{{QStringLiteral("i_understand"), QStringLiteral("הבנתי")}});
    ASSERT_TRUE(waitUntil([] { return item("disclaimerAcknowledge") != nullptr; }, 5000));
    QQuickItem* screen = item("disclaimerScreen");
    ASSERT_NE(screen, nullptr);
    // Looks the button up again on each call, since a change may have replaced it. The label is
    // the first descendant with a textStyle property; an empty string means that the button or its
    // text was not found.
    auto label = [] {
        QQuickItem* button = item("disclaimerAcknowledge");
        const auto texts = button ? button->findChildren<QQuickItem*>() : QList<QQuickItem*>{};
        for (QQuickItem* t : texts)
            if (t->property("textStyle").isValid()) return t->property("text").toString();
        return QString();
    };
    ASSERT_EQ(label(), QStringLiteral("I understand"));

    // A left-aligned line laid into the notice: under a right-to-left language it must start at
    // the right edge, as every screen's items do.
    QQmlComponent component(engine);
    component.setData("import QtQuick\nimport TarvoTV\n"
                      "StyledText { width: parent ? parent.width : 0; y: 8; horizontalAlignment: Text.AlignLeft;"
                      " textStyle: TarvoType.bodyLarge; text: \"Probe line\" }",
                      QUrl(QStringLiteral("qrc:/probe_line.qml")));
    auto* probe = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(probe, nullptr) << component.errorString().toStdString();
    // An item without a parent that was made by a component could be collected by the QML engine;
    // C++ ownership keeps it alive until the delete below.
    QQmlEngine::setObjectOwnership(probe, QQmlEngine::CppOwnership);
    // Sets the visual parent only, which places the line in the screen and gives it its width. It
    // does not hand over ownership.
    probe->setParentItem(screen);

    auto& locale = i18n::LocaleController::instance();
    locale.setLanguage(QStringLiteral("es"));
    EXPECT_EQ(label(), QStringLiteral("Entendido"));
    // The effective alignment is what is drawn after mirroring; the alignment set on the item
    // stays left throughout.
    EXPECT_EQ(probe->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));

    // The code iw is set while the text was put in the table for he, so the label also proves that
    // iw is served by that table.
    locale.setLanguage(QStringLiteral("iw"));
    QCoreApplication::processEvents();
    EXPECT_EQ(label(), QStringLiteral("הבנתי"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(probe->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
    const QImage shot = grab();
    EXPECT_TRUE(shot.save(screenshotDir() + QStringLiteral("/window_hebrew.png")));
    const QColor bg = window->color();
    // The image is in window coordinates, so the line's box is mapped there before its rows are
    // scanned.
    const QRectF r = probe->mapRectToScene(QRectF(0, 0, probe->width(), probe->height()));
    int rightInk = 0, leftInk = 0;
    for (int y = qMax(0, int(r.top())); y < int(r.bottom()); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Ink is a pixel whose three channel differences from the background add up to more
            // than 120. Against (10, 10, 10) a pixel of (60, 60, 60) gives 150 and counts, while
            // (40, 40, 40) gives 90 and does not, which leaves out faint edges.
            const bool ink = qAbs(c.red() - bg.red()) + qAbs(c.green() - bg.green()) + qAbs(c.blue() - bg.blue()) > 120;
            (x < shot.width() / 2 ? leftInk : rightInk) += ink;
        }
    }
    EXPECT_GT(rightInk, 20);
    // The rows are scanned over the full window width, so a single ink pixel in the left half
    // fails the test.
    EXPECT_EQ(leftInk, 0);

    // Clearing the language must also remove the saved key, not leave an entry behind.
    locale.setLanguage(QString());
    EXPECT_EQ(label(), QStringLiteral("I understand"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(prefs->contains(QStringLiteral("app_locale")));
    // The probe has no QObject parent, so nothing else would free it.
    delete probe;
    // Passing nullopt drops the override, so later users of these languages get the normal table
    // again.
    i18n::AppStrings::overrideTable(QStringLiteral("es"), std::nullopt);
    i18n::AppStrings::overrideTable(QStringLiteral("he"), std::nullopt);
}

} // namespace
