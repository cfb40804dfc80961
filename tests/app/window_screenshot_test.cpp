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
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace tarvo;
using namespace tarvo::test;

namespace {



// One window for the whole suite: the palette, language and QML singletons are process-wide.
class BareWindow : public MainWindowSuite {
protected:

    static QImage grab() {
        waitUntil([] { return window->isExposed(); }, 5000);
        QCoreApplication::processEvents();
        return window->grabWindow();
    }
    static QQuickItem* item(const char* name) {
        return window->findChild<QQuickItem*>(QString::fromLatin1(name));
    }

};

TEST_F(BareWindow, ShowsThePaletteBackgroundAndALineInEachTypeface) {
    ASSERT_NE(window, nullptr) << "Main.qml did not load";
    const QImage shot = grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(screenshotDir() + QStringLiteral("/window_crimson.png")));

    const QColor bg = theme::TarvoColors::byId(u"crimson").bgPrimary;
    EXPECT_EQ(shot.pixelColor(4, 4).rgb(), bg.rgb());
    EXPECT_EQ(shot.pixelColor(shot.width() - 4, 4).rgb(), bg.rgb());

    const struct {
        const char* name;
        const char* family;
    } lines[] = {{"displayLine", "Manrope"}, {"bodyLine", "Inter"}, {"monoLine", "JetBrains Mono"}};
    for (const auto& l : lines) {
        QQuickItem* text = item(l.name);
        ASSERT_NE(text, nullptr) << l.name;
        const QFont font = text->property("font").value<QFont>();
        EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(l.family)) << l.name;
        EXPECT_GT(inkPixels(shot, text, bg), 20) << l.name << " drew nothing";
    }
    EXPECT_EQ(item("bodyLine")->property("text").toString(), QStringLiteral("Loading your library…"));
}

TEST_F(BareWindow, APicturePaletteDrawsItsGradientAndTheWindowFollowsAChange) {
    ASSERT_NE(window, nullptr);
    theme::ThemeChoiceNotifier::instance().set(theme::TarvoColors::byId(u"aurora"));
    EXPECT_EQ(prefs->stringValue(QStringLiteral("tarvo_theme_id")), QStringLiteral("aurora"));
    const QImage shot = grab();
    EXPECT_TRUE(shot.save(screenshotDir() + QStringLiteral("/window_aurora.png")));

    const theme::TarvoPalette& aurora = theme::TarvoColors::byId(u"aurora");
    const QColor top = shot.pixelColor(shot.width() / 2, 2);
    const QColor bottom = shot.pixelColor(shot.width() - 4, shot.height() - 2);
    // The top blends from the muted accent, the bottom ends on the page colour, both under the veil.
    EXPECT_NE(top.rgb(), aurora.bgPrimary.rgb());
    EXPECT_GT(top.blue(), bottom.blue());
    EXPECT_LE(qAbs(bottom.red() - aurora.bgPrimary.red() * 0x3B / 0xFF), 3);
    EXPECT_EQ(window->color().rgb(), aurora.bgPrimary.rgb());
    EXPECT_EQ(item("monoLine")->property("text").toString().endsWith(QStringLiteral("aurora")), true);
    theme::ThemeChoiceNotifier::instance().set(theme::TarvoColors::byId(u"crimson"));
}

TEST_F(BareWindow, TextsFollowALanguageChangeAndRightToLeftMirrorsTheLayout) {
    ASSERT_NE(window, nullptr);
    i18n::AppStrings::overrideTable(QStringLiteral("es"),
                                    i18n::StringTable{{QStringLiteral("loading_your_library"), QStringLiteral("Cargando…")}});
    i18n::AppStrings::overrideTable(QStringLiteral("he"),
                                    i18n::StringTable{{QStringLiteral("loading_your_library"), QStringLiteral("טוען…")}});
    QQuickItem* body = item("bodyLine");
    ASSERT_NE(body, nullptr);
    const qreal ltrX = body->mapToScene(QPointF(0, 0)).x();

    auto& locale = i18n::LocaleController::instance();
    locale.setLanguage(QStringLiteral("es"));
    EXPECT_EQ(body->property("text").toString(), QStringLiteral("Cargando…"));

    locale.setLanguage(QStringLiteral("iw"));
    EXPECT_EQ(body->property("text").toString(), QStringLiteral("טוען…"));
    const QImage shot = grab();
    EXPECT_TRUE(shot.save(screenshotDir() + QStringLiteral("/window_hebrew.png")));
    // Mirrored: the line now starts at the right edge.
    const QColor bg = window->color();
    QImage right = shot.copy(shot.width() / 2, 0, shot.width() / 2, shot.height());
    QImage left = shot.copy(0, 0, shot.width() / 2, shot.height());
    int rightInk = 0, leftInk = 0;
    const QRectF r = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
    for (int y = int(r.top()); y < int(r.bottom()); ++y) {
        for (int x = 0; x < shot.width() / 2; ++x) {
            auto far = [&](QColor c) {
                return qAbs(c.red() - bg.red()) + qAbs(c.green() - bg.green()) + qAbs(c.blue() - bg.blue()) > 120;
            };
            rightInk += far(right.pixelColor(x, y));
            leftInk += far(left.pixelColor(x, y));
        }
    }
    EXPECT_GT(rightInk, 20);
    EXPECT_EQ(leftInk, 0);
    EXPECT_LT(ltrX, 100.0);

    locale.setLanguage(QString());
    EXPECT_EQ(body->property("text").toString(), QStringLiteral("Loading your library…"));
    EXPECT_FALSE(prefs->contains(QStringLiteral("app_locale")));
    i18n::AppStrings::overrideTable(QStringLiteral("es"), std::nullopt);
    i18n::AppStrings::overrideTable(QStringLiteral("he"), std::nullopt);
}

} // namespace
