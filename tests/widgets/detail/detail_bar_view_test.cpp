// The action bar as QML draws it: on a wide window the buttons that do not fit fold to icons and
// the row then fits on one line; on a narrow one nothing folds and the row wraps; Right on the
// last button stays there only on the wide layout; a folded button's caption shows while it has
// the focus; an action without a select is skipped; focus comes back after an action.
#include "support/QmlHarness.h"
#include "widgets/icons/IconFont.h"

#include <gtest/gtest.h>

#include <QQuickItem>

using tarvo::test::QmlHarness;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kBarPage = R"(import QtQuick
import TarvoTV
Item {
    id: root
    property int rightsPassed: 0
    property string last: ""
    property bool shareEnabled: true
    focus: true
    Keys.onRightPressed: root.rightsPassed++
    Item {
        objectName: "elsewhere"
        activeFocusOnTab: true
        width: 10
        height: 10
    }
    DetailActionBar {
        id: bar
        objectName: "bar"
        x: 40
        y: 40
        width: Math.round(root.width * 0.55)
        screenWidth: root.width
        onTriggered: (id) => root.last = id
        actions: [
            { id: "play", icon: "play_arrow", label: "Resume · 1:02:03", enabled: true, primary: true, active: false,
              autofocus: true, foldPriority: 0, restoreFocus: false, semanticLabel: "" },
            { id: "favourite", icon: "favorite", label: "Favourite", enabled: true, primary: false, active: true,
              autofocus: false, foldPriority: 1, restoreFocus: false, semanticLabel: "" },
            { id: "myList", icon: "add", label: "My List", enabled: true, primary: false, active: false,
              autofocus: false, foldPriority: 2, restoreFocus: false, semanticLabel: "" },
            { id: "group", icon: "star_border", label: "Add to group", enabled: true, primary: false, active: false,
              autofocus: false, foldPriority: 3, restoreFocus: true, semanticLabel: "" },
            { id: "share", icon: "share", label: "Share with everyone you know", enabled: root.shareEnabled,
              primary: false, active: false, autofocus: false, foldPriority: 4, restoreFocus: true,
              semanticLabel: "Share to a friend" }
        ]
    }
})";

const QStringList kIds{u"play"_s, u"favourite"_s, u"myList"_s, u"group"_s, u"share"_s};

struct BarView {
    QmlHarness h;
    explicit BarView(QSize size) : h(size) {
        tarvo::ui::IconFont::instance();
        EXPECT_TRUE(h.loadData(kBarPage)) << h.errors().toStdString();
        h.settle(100);
    }
    QQuickItem* button(const QString& id) const { return h.item(u"detail:"_s + id); }
    QStringList folded() const { return h.item(u"bar"_s)->property("folded").toStringList(); }
    bool oneLine() const {
        const double y = QmlHarness::sceneRect(button(u"play"_s)).y();
        for (const QString& id : kIds)
            if (QmlHarness::sceneRect(button(id)).y() != y) return false;
        return true;
    }
};

} // namespace

TEST(DetailBarView, FoldsToFitOnWideWindowsAndWrapsOnNarrowOnes) {
    struct Case {
        int width;
        bool folds;
    };
    for (const Case& c : {Case{800, false}, Case{820, true}, Case{850, true}, Case{1000, true}, Case{1800, false}}) {
        SCOPED_TRACE(c.width);
        BarView v({c.width, 720});
        const QStringList folded = v.folded();
        EXPECT_EQ(!folded.isEmpty(), c.folds) << folded.join(u',').toStdString();
        EXPECT_FALSE(folded.contains(u"play"_s));
        if (c.width >= 820) {
            EXPECT_TRUE(v.oneLine());
            // Share folds first; play keeps at least 150 px of box.
            if (c.folds) {
                EXPECT_TRUE(folded.contains(u"share"_s));
            }
            EXPECT_GE(v.button(u"play"_s)->width(), 156);
            for (const QString& id : folded) EXPECT_EQ(v.button(id)->width(), 50) << id.toStdString();
        } else {
            EXPECT_FALSE(v.oneLine());
        }
    }
}

TEST(DetailBarView, RightOnTheLastButtonStaysOnlyOnTheWideLayout) {
    for (const int width : {1000, 800}) {
        SCOPED_TRACE(width);
        BarView v({width, 720});
        QQuickItem* share = v.button(u"share"_s);
        share->forceActiveFocus();
        v.h.press(Qt::Key_Right);
        EXPECT_TRUE(share->hasActiveFocus());
        EXPECT_EQ(v.h.root()->property("rightsPassed").toInt(), width >= 820 ? 0 : 1);
        // Not on the last one: the key goes on to directional focus.
        v.button(u"favourite"_s)->forceActiveFocus();
        v.h.press(Qt::Key_Right);
        EXPECT_EQ(v.h.root()->property("rightsPassed").toInt(), width >= 820 ? 1 : 2);
    }
}

TEST(DetailBarView, FoldedCaptionFollowsTheFocusAndSelectRunsTheAction) {
    BarView v({1000, 720});
    ASSERT_TRUE(v.folded().contains(u"share"_s));
    QQuickItem* caption = v.h.item(u"foldCaption:share"_s);
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->isVisible());
    v.button(u"share"_s)->forceActiveFocus();
    v.h.settle(50);
    EXPECT_TRUE(caption->isVisible());
    v.h.press(Qt::Key_Return);
    EXPECT_EQ(v.h.root()->property("last").toString(), u"share"_s);
    v.button(u"play"_s)->forceActiveFocus();
    v.h.settle(50);
    EXPECT_FALSE(caption->isVisible());
}

TEST(DetailBarView, AnActionWithoutSelectIsSkippedAndFocusComesBackAfterOne) {
    BarView v({1000, 720});
    v.h.root()->setProperty("shareEnabled", false);
    v.h.settle(50);
    QQuickItem* share = v.button(u"share"_s);
    EXPECT_FALSE(share->isEnabled());
    EXPECT_DOUBLE_EQ(share->opacity(), 0.5);

    // The group sheet took the focus; once it closed the bar puts it back.
    v.h.item(u"elsewhere"_s)->forceActiveFocus();
    QMetaObject::invokeMethod(v.h.item(u"bar"_s), "restoreFocus", Q_ARG(QString, u"group"_s));
    v.h.settle(50);
    EXPECT_TRUE(v.button(u"group"_s)->hasActiveFocus());
}
