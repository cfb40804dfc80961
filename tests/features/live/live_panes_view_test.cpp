// Names from the provider are drawn as they are: markup in a channel or category name is text.
#include "support/QmlHarness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

using tarvo::test::QmlHarness;

namespace {

const QByteArray kPanesPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Live
Column {
    width: 600
    ScrollingText { objectName: "scrolling"; width: 300; height: 30; text: "<b>Bold</b> &amp; News" }
    LiveSheetRow { objectName: "sheetRow"; width: 300; label: "<i>Film</i>" }
})";

QQuickItem* panesTextOf(QQuickItem* root, const char* rootName) {
    auto* holder = root->findChild<QQuickItem*>(QString::fromLatin1(rootName));
    if (!holder) return nullptr;
    for (auto* child : holder->findChildren<QQuickItem*>())
        if (child->inherits("QQuickText") && child->property("text").toString().contains(u'<')) return child;
    return nullptr;
}

} // namespace

TEST(LivePanesView, MarkupInOutsideNamesIsShownAsPlainText) {
    QmlHarness h;
    ASSERT_TRUE(h.loadData(kPanesPage)) << h.errors().toStdString();
    for (const char* name : {"scrolling", "sheetRow"}) {
        SCOPED_TRACE(name);
        QQuickItem* text = panesTextOf(h.root(), name);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("textFormat").toInt(), 0 /* Text.PlainText */);
    }
}
