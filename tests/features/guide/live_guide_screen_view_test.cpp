// The live guide page on a navigator: closing it (by Escape, or by a back request of the
// system) fades it out before it leaves and takes off only the guide; a page that came over it
// meanwhile stays, and the guide goes once that page has.
#include "features/guide/LiveGuideState.h"
#include "support/Async.h"
#include "support/QmlHarness.h"
#include "widgets/navigation/RootNavigator.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

#include <memory>

using namespace tarvo;
using namespace Qt::StringLiterals;
using features::guide::LiveGuideState;
using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;

namespace {

const QByteArray kNavigatorPage = R"(import QtQuick
import TarvoTV
Item {
    RootNavigator {
        objectName: "nav"
        anchors.fill: parent
        focus: true
        initialPage: Component { Item { objectName: "home" } }
    }
})";

struct GuideOnNavigator {
    QmlHarness h{QSize(1280, 720)};
    ui::RootNavigator* nav{nullptr};
    std::unique_ptr<LiveGuideState> guide;
    QQuickItem* page{nullptr};
    QQuickItem* under{nullptr};

    // Home, a page under the guide, and the guide on one channel.
    void open() {
        ASSERT_TRUE(h.loadData(kNavigatorPage)) << h.errors().toStdString();
        nav = h.root()->findChild<ui::RootNavigator*>(u"nav"_s);
        ASSERT_NE(nav, nullptr);
        under = push("import QtQuick\nItem { objectName: \"under\" }", {});
        LiveGuideState::Host host;
        host.close = [this] {
            if (page) QMetaObject::invokeMethod(page, "leave");
        };
        LiveGuideState::Sources feed;
        feed.categories = []() -> QCoro::Task<QList<Category>> { co_return QList<Category>{}; };
        feed.channels = [](QString) -> QCoro::Task<QList<LiveChannel>> {
            co_return QList<LiveChannel>{LiveChannel(u"1"_s, u"One"_s)};
        };
        feed.playable = [](LiveChannel c) -> QCoro::Task<std::optional<playback::Playable>> {
            co_return playback::Playable({.url = u"http://127.0.0.1/1.ts"_s, .title = c.name(), .contentId = u"1"_s});
        };
        guide = std::make_unique<LiveGuideState>(std::move(host), std::move(feed), LiveGuideState::Inputs{});
        QQmlEngine::setObjectOwnership(guide.get(), QQmlEngine::CppOwnership);
        page = push("import TarvoTV.Guide\nLiveGuideScreen {}", {{u"guide"_s, QVariant::fromValue(guide.get())}});
        ASSERT_NE(page, nullptr) << h.errors().toStdString();
        guide->start();
        ASSERT_TRUE(waitUntil([&] { return guide->shownChannels().size() == 1; }));
        h.settle(300);
        ASSERT_DOUBLE_EQ(page->opacity(), 1.0) << "faded in";
    }
    QQuickItem* push(const char* qml, const QVariantMap& properties) {
        auto* component = new QQmlComponent(&h.engine(), nav);
        component->setData(qml, QUrl(u"qrc:/harness/Pushed.qml"_s));
        return nav->push(QVariant::fromValue(component), properties);
    }
    [[nodiscard]] bool leaving() const { return page->property("leaving").toBool(); }
};

} // namespace

TEST(LiveGuideScreenView, ClosingFadesThePageOutAndThenTakesOffTheGuideAlone) {
    struct Case {
        const char* what;
        bool byBack; // the system's back request rather than the guide's Escape
    };
    for (const Case c : {Case{"Escape", false}, Case{"back request", true}}) {
        SCOPED_TRACE(c.what);
        GuideOnNavigator f;
        f.open();
        ASSERT_EQ(f.nav->depth(), 3);
        if (c.byBack) {
            EXPECT_FALSE(f.nav->maybePop()) << "the page leaves by itself once faded";
        } else {
            f.h.keyDown(Qt::Key_Escape);
            f.h.keyUp(Qt::Key_Escape);
        }
        EXPECT_TRUE(f.leaving());
        EXPECT_EQ(f.nav->currentPage(), f.page) << "still up while it fades";
        // A second close while fading takes nothing more off.
        f.h.press(Qt::Key_Escape);
        EXPECT_FALSE(f.nav->maybePop());
        ASSERT_TRUE(waitUntil([&] { return f.nav->depth() == 2; }, 2'000));
        f.h.settle(300);
        EXPECT_EQ(f.nav->depth(), 2);
        EXPECT_EQ(f.nav->currentPage(), f.under);
    }
}

TEST(LiveGuideScreenView, APageOpenedOverTheFadingGuideStaysAndTheGuideGoesWhenItIsClosed) {
    GuideOnNavigator f;
    f.open();
    QMetaObject::invokeMethod(f.page, "leave");
    QQuickItem* over = f.push("import QtQuick\nItem { objectName: \"over\" }", {});
    f.h.settle(400);
    EXPECT_EQ(f.nav->depth(), 4);
    EXPECT_EQ(f.nav->currentPage(), over);
    // Back from that page: the faded guide does not stay behind it, invisible.
    ASSERT_TRUE(f.nav->pop());
    ASSERT_TRUE(waitUntil([&] { return f.nav->depth() == 2; }, 2'000));
    EXPECT_EQ(f.nav->currentPage(), f.under);
}
