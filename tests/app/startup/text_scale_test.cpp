/*
 * Checks the interface text scale at two levels. One test sets the scale directly on the style
 * type and reads back the size and line height. The other starts the app root on in-memory
 * preferences, changes the scale through its provider and watches the font of a title on screen.
 * The scale is static state shared by both tests, so a guard puts it back to 1.0 when each one
 * ends.
 */
#include "AppRoot.h"

#include "core/Preferences.h"
#include "state/cells/Cell.h"
#include "state/prefs/PrefHolders.h"
#include "support/Async.h"
#include "widgets/theme/QmlType.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QQmlApplicationEngine>
#include <QQuickItem>

#include <cmath>
#include <limits>

using namespace tarvo;
using namespace tarvo::test;

namespace {
// The reset sits in a destructor so that it also runs when a failed ASSERT returns from the test
// early.
struct ScaleReset {
    ~ScaleReset() { ui::QmlType::setTextScale(1.0); }
};
} // namespace

TEST(TextScale, StylesScaleTheirSizeAndLineHeight) {
    ScaleReset reset;
    ui::QmlType type;
    struct Case {
        double scale;
        int pixelSize;  // bodyMedium: 14 px
        int lineHeight; // bodyMedium: 20 px
    };
    // Sizes round to whole pixels: 14 × 0.9 = 12.6 gives 13 and 14 × 1.2 = 16.8 gives 17. Zero,
    // like NaN, falls back to the designed sizes.
    const Case cases[] = {
        {1.0, 14, 20}, {0.9, 13, 18},
        {1.2, 17, 24}, {std::numeric_limits<double>::quiet_NaN(), 14, 20}, // not a number: sizes as designed
        {0.0, 14, 20},
    };
    for (const Case& c : cases) {
        ui::QmlType::setTextScale(c.scale);
        const ui::QmlTextStyle style = type.bodyMedium();
        EXPECT_EQ(style.pixelSize, c.pixelSize) << c.scale;
        EXPECT_EQ(style.lineHeight, c.lineHeight) << c.scale;
        EXPECT_EQ(style.font.pixelSize(), c.pixelSize) << c.scale;
    }
}

TEST(TextScale, TheSavedScaleAndItsChangesReachTheTextsOfTheRoot) {
    ScaleReset reset;
    auto prefs = Preferences::inMemory();
    Preferences::setInstance(prefs.get());
    {
        // The inner block destroys the root while the preferences it runs on are still installed.
        app::AppRoot root(std::nullopt);
        ASSERT_TRUE(root.start());
        QObject* window = root.engine()->rootObjects().value(0);
        ASSERT_NE(window, nullptr);
        QQuickItem* title = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (title = window->findChild<QQuickItem*>(QStringLiteral("disclaimerTitle"))); }));
        const auto pixelSize = [&] { return title->property("font").value<QFont>().pixelSize(); };

        // No saved scale: the default 0.9 on the 18 px title.
        EXPECT_EQ(pixelSize(), 16);
        auto& scale = root.container()->read(state::uiScaleProvider);
        // The title follows without a restart: 18 × 1.2 = 21.6 rounds to 22.
        scale.set(1.2);
        EXPECT_TRUE(waitUntil([&] { return pixelSize() == 22; })) << pixelSize();
        scale.set(1.0);
        EXPECT_TRUE(waitUntil([&] { return pixelSize() == 18; })) << pixelSize();
    }
    Preferences::setInstance(nullptr);
}
