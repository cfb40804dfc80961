/*
 * Checks which badge texts end up on screen. One page repeats RatingChip over sample ratings, with
 * visibility bound to Ratings.hasRealRating, and a walk over the visual tree gathers the texts.
 * The other test builds a LiveBadge while a changed copy of the English string table is in force.
 */
#include "core/i18n/AppStrings.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

using tarvo::test::QmlHarness;

namespace {
// Items made by a Repeater hang in the visual tree only (no QObject parent), so look there.
void collectByName(QQuickItem* from, const QString& name, QList<QQuickItem*>& out) {
    // Takes an item before its descendants and siblings in childItems() order; the text comparison
    // in the test relies on that order.
    for (auto* child : from->childItems()) {
        if (child->objectName() == name) out << child;
        collectByName(child, name, out);
    }
}
} // namespace

TEST(Badges, ChipsOnlyForRealRatingsAndTheLiveTag) {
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
    QStringList texts;
    QList<QQuickItem*> chipTexts;
    collectByName(h.root(), QStringLiteral("ratingText"), chipTexts);
    // Five repeated chips and the large one. Hidden chips are still in the tree, so they are
    // counted here and dropped by isVisible() below.
    ASSERT_EQ(chipTexts.size(), 6);
    for (auto* text : chipTexts) {
        if (text->isVisible()) texts << text->property("text").toString();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("7.4"), QStringLiteral("PG-13"), QStringLiteral("8.1")}));
    EXPECT_FALSE(h.root()->property("nullShows").toBool());
    EXPECT_EQ(h.item(QStringLiteral("live"))
                  ->findChild<QQuickItem*>(QStringLiteral("liveBadgeText"))
                  ->property("text")
                  .toString(),
              QStringLiteral("LIVE"));
    h.shot(QStringLiteral("badges"));
}

// The tag reads the interface language's table like every other text.
TEST(Badges, LiveTagTextComesFromTheTranslationTable) {
    // A copy of the whole table, so that only live_badge differs while the override is in force.
    tarvo::i18n::StringTable table = *tarvo::i18n::AppStrings::english();
    table.insert(QStringLiteral("live_badge"), QStringLiteral("EN DIRECTO"));
    tarvo::i18n::AppStrings::overrideTable(QStringLiteral("en"), table);
    QmlHarness h({200, 60});
    const bool loaded = h.loadData("import QtQuick\nimport TarvoTV\nItem { LiveBadge { objectName: \"live\" } }\n");
    // Taken back before the ASSERT, which could return early and leave the changed table to later
    // tests. The badge already built keeps the text it has read.
    tarvo::i18n::AppStrings::overrideTable(QStringLiteral("en"), std::nullopt);
    ASSERT_TRUE(loaded) << h.errors().toStdString();
    auto* text = h.item(QStringLiteral("live"))->findChild<QQuickItem*>(QStringLiteral("liveBadgeText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("EN DIRECTO"));
}
