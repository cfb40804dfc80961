/*
 * Loads an empty state with only an icon and a title into a 600 by 400 window and checks that the
 * unused parts stay hidden and the rest is centred.
 */
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

using tarvo::test::QmlHarness;

TEST(EmptyState, WithoutMessageAndActionIsIconAndTitleAloneCentred) {
    QmlHarness h({600, 400});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
Rectangle { color: "#0b0f14"; EmptyState { anchors.fill: parent; icon: "live_tv"; title: "Nothing here" } })"))
        << h.errors().toStdString();
    h.settle(100);
    EXPECT_FALSE(h.item(QStringLiteral("emptyStateMessage"))->isVisible());
    EXPECT_FALSE(h.item(QStringLiteral("emptyStateAction"))->isVisible());
    const QRectF column = QmlHarness::sceneRect(h.item(QStringLiteral("emptyStateColumn")));
    EXPECT_NEAR(column.center().x(), 300, 1);
    EXPECT_NEAR(column.center().y(), 200, 1);
    // The hidden message and button must take up no height or spacing: only 56, a gap of 16 and
    // the title remain.
    EXPECT_NEAR(column.height(), 56 + 16 + h.item(QStringLiteral("emptyStateTitle"))->height(), 0.5);
    h.shot(QStringLiteral("empty_plain"));
}
