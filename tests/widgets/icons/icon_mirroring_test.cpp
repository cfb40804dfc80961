// An icon that points along the reading turns round right to left, and only such an icon.
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using tarvo::test::QmlHarness;

namespace {

TEST(TarvoIconMirroring, APointingIconTurnsRoundOnlyRightToLeft) {
    QmlHarness h({400, 200});
    ASSERT_TRUE(h.loadData(R"(import QtQuick
import TarvoTV
Item {
    Item {
        x: 0; width: 200; height: 100
        TarvoIcon { objectName: "ltrPointing"; x: 10; name: "arrow_back"; size: 24; mirrorsRightToLeft: true }
        TarvoIcon { objectName: "ltrPlain"; x: 50; name: "arrow_back"; size: 24 }
    }
    Item {
        x: 200; width: 200; height: 100
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Item {
            width: 200; height: 100
            TarvoIcon { objectName: "rtlPointing"; x: 10; name: "arrow_back"; size: 24; mirrorsRightToLeft: true }
            TarvoIcon { objectName: "rtlPlain"; x: 50; name: "arrow_back"; size: 24 }
        }
    }
})")) << h.errors().toStdString();
    // Where the icon's own left edge lands: past its right edge when it is turned round.
    const auto turned = [&](const char* name) {
        QQuickItem* icon = h.item(QString::fromLatin1(name));
        const QPointF left = icon->mapToScene(QPointF(0, 0));
        const QPointF right = icon->mapToScene(QPointF(icon->width(), 0));
        return left.x() > right.x();
    };
    EXPECT_FALSE(turned("ltrPointing"));
    EXPECT_FALSE(turned("ltrPlain"));
    EXPECT_TRUE(turned("rtlPointing"));
    EXPECT_FALSE(turned("rtlPlain"));
}

} // namespace
