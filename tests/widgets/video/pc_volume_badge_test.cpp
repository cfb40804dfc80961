/*
 * Creates a fresh badge from a one-line QML document for each table row, passing level and muted
 * as initial properties, then compares the icon kind, the number text and the bar width with the
 * row. Text and bar are found by walking the badge's child items and matching class name or
 * geometry, so a change to those sizes in the QML has to be made here too.
 */
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>

#include <memory>

Q_IMPORT_QML_PLUGIN(TarvoTVPlugin)

namespace {

// Expected values are for the effective level: the muted row has level 70 but expects 0 and an
// empty bar. Level 49 gives 49 * 1.2 = 58.8 px.
struct BadgeCase {
    int level;
    bool muted;
    const char* icon;
    int shown;
    double barFill; // of 120 px
};

TEST(PcVolumeBadge, IconBarAndNumberFollowTheEffectiveLevel) {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport TarvoTV\nPcVolumeBadge {}", QUrl());
    const BadgeCase cases[] = {
        {49, false, "down", 49, 49 * 1.2}, {50, false, "up", 50, 60},    {70, true, "off", 0, 0},
        {0, false, "off", 0, 0},           {100, false, "up", 100, 120},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QObject> badge(component.createWithInitialProperties(
            {{QStringLiteral("level"), c.level}, {QStringLiteral("muted"), c.muted}}));
        ASSERT_NE(badge, nullptr) << component.errorString().toStdString();
        EXPECT_EQ(badge->property("iconKind").toString(), QLatin1String(c.icon)) << c.level << c.muted;
        QString number;
        // No row expects -1, so a bar that is not found fails the check instead of passing as an
        // empty one.
        double fill = -1;
        for (auto* item : badge->findChildren<QQuickItem*>()) {
            if (item->metaObject()->className() == QByteArray("QQuickText")) number = item->property("text").toString();
            // The parent must measure 120 by 6 as well, which picks the fill inside the track and
            // not the track itself.
            if (item->width() <= 120.0 && item->height() == 6 && item->parentItem() &&
                item->parentItem()->width() == 120 && item->parentItem()->height() == 6)
                fill = item->width();
        }
        EXPECT_EQ(number, QString::number(c.shown)) << c.level << c.muted;
        EXPECT_DOUBLE_EQ(fill, c.barFill) << c.level << c.muted;
        // The pill: 16 px on each side, 10 px above and below.
        auto* pill = qobject_cast<QQuickItem*>(badge.get());
        EXPECT_EQ(pill->property("radius").toDouble(), 24.0);
        EXPECT_GT(pill->implicitWidth(), 26 + 12 + 120 + 12 + 40);
    }
}

} // namespace
