// The hero pieces as drawn: a plot that fits shows no More link and a longer one toggles More and
// Less; blank facts give no facts line and wide layouts show no genre chips; a blank credit is not
// shown; a picker whose value is not among its items shows the first; the narrow hero's height
// and the wide poster's threshold.
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"
#include "widgets/icons/IconFont.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>
#include <QQuickItem>

using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kFramePage = R"(import QtQuick
import TarvoTV
Item {
    id: root
    property string plot: ""
    Column {
        width: 400
        ExpandableText { objectName: "plot"; width: 400; maxLines: 6; text: root.plot }
        MetadataRow { objectName: "blankFacts"; width: 400; facts: ["  ", ""]; genres: []; wide: false }
        MetadataRow { objectName: "wideFacts"; width: 400; facts: ["2001"]; genres: ["Drama"]; wide: true }
        MetadataRow { objectName: "narrowFacts"; width: 400; facts: ["2001", " ", "1h"]; genres: ["Drama"]; wide: false }
        CreditRow { objectName: "blankCredit"; width: 400; label: "Cast"; value: "   " }
        CreditRow { objectName: "credit"; width: 400; label: "Director"; value: " Ridley Scott " }
        DetailDropdown {
            objectName: "picker"
            value: 9
            items: [{ value: 1, label: "Season 1" }, { value: 2, label: "Season 2" }]
        }
    }
    DetailHero { objectName: "hero"; width: root.width; screenWidth: root.width; screenHeight: root.height; poster: "p.jpg"; title: "Alien" }
})";

QString lines(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << u"Line"_s;
    return out.join(u'\n');
}

} // namespace

TEST(DetailFrameView, PlotFactsCreditsAndPicker) {
    tarvo::ui::IconFont::instance();
    QmlHarness h({1280, 720});
    ASSERT_TRUE(h.loadData(kFramePage)) << h.errors().toStdString();
    QQuickItem* link = h.item(u"expandableLink"_s);
    h.root()->setProperty("plot", lines(6));
    h.settle(50);
    EXPECT_FALSE(link->isVisible());
    h.root()->setProperty("plot", lines(7));
    h.settle(50);
    ASSERT_TRUE(link->isVisible());
    QQuickItem* plot = h.item(u"plot"_s);
    EXPECT_FALSE(plot->property("expanded").toBool());
    link->forceActiveFocus();
    h.press(Qt::Key_Return);
    EXPECT_TRUE(plot->property("expanded").toBool());
    EXPECT_TRUE(link->isVisible()); // now "Less"

    const auto child = [&](const char* row, const char* name) {
        return h.item(QString::fromLatin1(row))->findChild<QQuickItem*>(QString::fromLatin1(name));
    };
    EXPECT_FALSE(child("blankFacts", "detailFacts")->isVisible());
    EXPECT_FALSE(child("wideFacts", "detailGenres")->isVisible());
    EXPECT_TRUE(child("narrowFacts", "detailGenres")->isVisible());
    EXPECT_EQ(child("narrowFacts", "detailFacts")->property("text").toString(), u"2001  •  1h"_s);
    EXPECT_FALSE(h.item(u"blankCredit"_s)->isVisible());
    EXPECT_EQ(child("credit", "creditValue")->property("text").toString(), u"Ridley Scott"_s);
    EXPECT_EQ(h.item(u"picker"_s)->findChild<QQuickItem*>(u"dropdownLabel"_s)->property("text").toString(),
              u"Season 1"_s);
}

TEST(DetailFrameView, HeroHeightAndPosterFollowTheScreen) {
    tarvo::ui::IconFont::instance();
    struct Case {
        QSize size;
        double narrowHeight; // 0: wide
        bool poster;
    };
    for (const Case& c : {Case{{600, 600}, 420, false}, Case{{800, 1200}, 680, false}, Case{{850, 720}, 0, false},
                          Case{{900, 720}, 0, true}}) {
        SCOPED_TRACE(c.size.width());
        QmlHarness h(c.size);
        ASSERT_TRUE(h.loadData(kFramePage)) << h.errors().toStdString();
        h.settle(50);
        QQuickItem* hero = h.item(u"hero"_s);
        if (c.narrowHeight > 0) {
            EXPECT_EQ(hero->implicitHeight(), c.narrowHeight);
        }
        QQuickItem* poster = hero->findChild<QQuickItem*>(u"detailHeroPoster"_s);
        ASSERT_NE(poster, nullptr);
        EXPECT_EQ(poster->isVisible(), c.poster);
    }
}

namespace {

// A page scrolled far below its hero, whose one action sits at the hero's foot.
const QByteArray kRevealPage = R"(import QtQuick
import TarvoTV
Flickable {
    id: list
    objectName: "list"
    property bool tv: false
    width: 800; height: 400
    contentHeight: body.height
    Column {
        id: body
        width: 800
        Item {
            id: hero
            width: 800; height: 600
            Rectangle { objectName: "heroAction"; y: 560; width: 100; height: 40; activeFocusOnTab: true }
        }
        Rectangle { objectName: "below"; width: 800; height: 1600; activeFocusOnTab: true }
    }
    DetailHeroReveal { hero: hero; tvDevice: list.tv }
})";

bool revealRunning(const QQuickItem* list) {
    const auto* animation = list->findChild<QPropertyAnimation*>(u"tarvoRevealY"_s, Qt::FindDirectChildrenOnly);
    return animation && animation->state() == QAbstractAnimation::Running;
}

} // namespace

// On a TV, focus coming into the hero from further down scrolls the page back to the hero's top;
// elsewhere the page stays where it was.
TEST(DetailFrameView, FocusEnteringTheHeroRevealsItsTopOnlyOnATv) {
    for (const bool tv : {true, false}) {
        SCOPED_TRACE(tv);
        QmlHarness h({800, 400});
        ASSERT_TRUE(h.loadData(kRevealPage)) << h.errors().toStdString();
        h.root()->setProperty("tv", tv);
        h.item(u"below"_s)->forceActiveFocus();
        h.root()->setProperty("contentY", 1000);
        h.settle(50);
        h.item(u"heroAction"_s)->forceActiveFocus();
        h.settle(600);
        EXPECT_EQ(h.root()->property("contentY").toDouble(), tv ? 0.0 : 1000.0);
    }
}

// The hero is revealed once more when the page has settled, 220 ms after the focus came in: a
// page that moved after the first reveal (a row above still growing) shows the hero's top again.
TEST(DetailFrameView, TheHeroIsRevealedOnceMoreWhenThePageHasSettled) {
    tarvo::test::ScopedFakeClock clock;
    QmlHarness h({800, 400});
    ASSERT_TRUE(h.loadData(kRevealPage)) << h.errors().toStdString();
    QQuickItem* list = h.root();
    const auto contentY = [&] { return list->property("contentY").toDouble(); };
    list->setProperty("tv", true);
    h.item(u"below"_s)->forceActiveFocus();
    list->setProperty("contentY", 1000);
    h.settle(50);
    h.item(u"heroAction"_s)->forceActiveFocus();
    // The first reveal comes with the next frame.
    ASSERT_TRUE(waitUntil([&] { return contentY() == 0.0 && !revealRunning(list); }, 30'000)) << contentY();

    list->setProperty("contentY", 300);
    clock->advance(219);
    EXPECT_FALSE(revealRunning(list));
    EXPECT_EQ(contentY(), 300.0);
    clock->advance(1);
    EXPECT_TRUE(waitUntil([&] { return contentY() == 0.0; }, 30'000)) << contentY();
}
