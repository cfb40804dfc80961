// Names from the provider are drawn as they are: markup in a channel or category name is text.
#include "support/QmlHarness.h"

#include <QQuickItem>
#include <gtest/gtest.h>

using tarvo::test::QmlHarness;
using namespace Qt::StringLiterals;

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

namespace {

// A column of channel rows that recycles its rows, on a list the test shortens.
const QByteArray kRecyclingColumn = R"(import QtQuick
import TarvoTV.Live
ListView {
    width: 400; height: 600
    reuseItems: true
    function rowOf(i) {
        return { identity: "p|" + i, name: "Channel " + i, selected: false, contended: false,
                 dotColour: "", dotIcon: "", archive: false, attribution: "" }
    }
    function fill(n) {
        rows.clear()
        for (let i = 0; i < n; ++i) rows.append(rowOf(i))
    }
    model: ListModel { id: rows }
    delegate: LiveChannelRow { width: 400 }
    Component.onCompleted: fill(12)
})";

} // namespace

TEST(LivePanesView, RecycledChannelRowsAreHiddenSoFocusCannotLandOnThem) {
    QmlHarness h;
    ASSERT_TRUE(h.loadData(kRecyclingColumn)) << h.errors().toStdString();
    // The rows are the visual children of the list's content item (pooled ones stay there).
    auto* content = h.root()->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    const auto shownRows = [&] {
        QStringList names;
        for (auto* child : content->childItems())
            if (child->objectName().startsWith(u"liveRow_") && child->isVisible()) names << child->objectName();
        names.sort();
        return names;
    };
    h.settle(50);
    ASSERT_EQ(shownRows().size(), 12);
    QMetaObject::invokeMethod(h.root(), "fill", Q_ARG(QVariant, 4));
    h.settle(50);
    EXPECT_EQ(shownRows().join(u' ').toStdString(), "liveRow_p|0 liveRow_p|1 liveRow_p|2 liveRow_p|3");
    // Rows taken back out of the pool show again.
    QMetaObject::invokeMethod(h.root(), "fill", Q_ARG(QVariant, 12));
    h.settle(50);
    EXPECT_EQ(shownRows().size(), 12);
}
