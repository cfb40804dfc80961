// A page an asynchronous loader is still making is finished by the first key or click in the
// window, which then reaches the page as if it had been made in one go; without input it keeps
// being made between frames, and the loader's next page is made between frames again.
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQmlIncubationController>

Q_IMPORT_QML_PLUGIN(TarvoTV_AppPlugin)

using tarvo::test::QmlHarness;
using namespace Qt::StringLiterals;

namespace {

constexpr auto kLoadBeforeInputPage = R"(import QtQuick
import TarvoTV.App
Item {
    Loader {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        focus: true
        active: false
        asynchronous: true
        sourceComponent: Component {
            Rectangle {
                objectName: "page"
                property int keys: 0
                property int clicks: 0
                focus: true
                color: "#223"
                Keys.onPressed: (event) => { keys++; event.accepted = true }
                MouseArea { anchors.fill: parent; onClicked: parent.clicks++ }
            }
        }
    }
    LoadBeforeInput { loader: pages }
})";

// Makes objects between frames only when told to, and is the engine's while it lives.
class HeldMaking : public QQmlIncubationController {
public:
    explicit HeldMaking(QQmlEngine& engine) : m_engine(engine) { m_engine.setIncubationController(this); }
    ~HeldMaking() override { m_engine.setIncubationController(nullptr); }
    HeldMaking(const HeldMaking&) = delete;
    HeldMaking& operator=(const HeldMaking&) = delete;
    void finish() {
        while (incubatingObjectCount() > 0) incubateFor(50);
    }

private:
    QQmlEngine& m_engine;
};

enum class Input { Key, Click };

class LoadBeforeInputTest : public ::testing::TestWithParam<Input> {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.loadData(kLoadBeforeInputPage)) << h.errors().toStdString();
        pages = h.item(u"pages"_s);
        ASSERT_TRUE(pages);
        making = std::make_unique<HeldMaking>(h.engine());
        pages->setProperty("active", true);
        ASSERT_EQ(status(), kLoading) << "the page is made between frames";
    }
    void TearDown() override { making.reset(); }
    [[nodiscard]] int status() const { return pages->property("status").toInt(); }
    [[nodiscard]] QQuickItem* page() const { return pages->property("item").value<QQuickItem*>(); }

    static constexpr int kReady = 1;   // Loader.Ready
    static constexpr int kLoading = 2; // Loader.Loading

    QmlHarness h;
    QQuickItem* pages{nullptr};
    std::unique_ptr<HeldMaking> making;
};

} // namespace

TEST_P(LoadBeforeInputTest, TheFirstInputFinishesThePageAndReachesIt) {
    h.settle(100);
    EXPECT_EQ(status(), kLoading) << "without input the page waits for its frames";

    if (GetParam() == Input::Key) {
        h.press(Qt::Key_Down);
    } else {
        h.clickAt(QPoint(100, 100));
    }
    ASSERT_EQ(status(), kReady) << "the input finished the page first";
    ASSERT_TRUE(page());
    const char* counted = GetParam() == Input::Key ? "keys" : "clicks";
    EXPECT_EQ(page()->property(counted).toInt(), 1) << "the input reached the finished page";

    // The loader's next page is made between frames again.
    pages->setProperty("active", false);
    pages->setProperty("active", true);
    EXPECT_EQ(status(), kLoading);
    making->finish();
    EXPECT_EQ(status(), kReady);
    EXPECT_EQ(page()->property(counted).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, LoadBeforeInputTest, ::testing::Values(Input::Key, Input::Click),
                         [](const auto& info) { return info.param == Input::Key ? "Key" : "Click"; });
