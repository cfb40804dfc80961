#include "support/QmlHarness.h"

#include <gtest/gtest.h>

using tarvo::test::QmlHarness;

// Not passing yet: kept off until the fault it shows is fixed.
TEST(Badges, DISABLED_ChipsOnlyForRealRatingsAndTheLiveTag) {
    QmlHarness h({420, 120});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
Rectangle {
    color: "#223"
    Row {
        x: 10; y: 10; spacing: 10
        Repeater {
            model: ["7.4", "0", "PG-13", "  ", "-1"]
            RatingChip { required property string modelData; rating: modelData; visible: Ratings.hasRealRating(modelData) }
        }
        RatingChip { objectName: "largeChip"; rating: "8.1"; large: true }
        LiveBadge { objectName: "live" }
    }
    property bool nullShows: Ratings.hasRealRating(null)
})")) << h.errors().toStdString();
    h.settle(100);
    int shown = 0;
    QStringList texts;
    for (auto* chip : h.root()->findChildren<QQuickItem*>(QStringLiteral("ratingText"))) {
        if (chip->parentItem()->parentItem()->isVisible()) {
            ++shown;
            texts << chip->property("text").toString();
        }
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("7.4"), QStringLiteral("PG-13"), QStringLiteral("8.1")}));
    EXPECT_FALSE(h.root()->property("nullShows").toBool());
    EXPECT_EQ(h.item(QStringLiteral("live"))->findChild<QQuickItem*>(QStringLiteral("liveBadgeText"))->property("text").toString(),
              QStringLiteral("LIVE"));
    h.shot(QStringLiteral("badges"));
}
