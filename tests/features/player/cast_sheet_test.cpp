// The cast sheet and the cast button in the QML harness, driven by keys and by the mouse, against
// a fake receiver on 127.0.0.1 found by a scripted browser.
#include "features/player/CastSheetState.h"

#include "core/Preferences.h"
#include "core/i18n/LocaleController.h"
#include "fakes/FakeCastReceiver.h"
#include "state/app/UiContext.h"
#include "support/Async.h"
#include "support/FakeClock.h"
#include "support/QmlHarness.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using features::player::CastServiceCell;
using features::player::CastSheetState;
using LoadReply = FakeCastReceiver::LoadReply;

namespace {

// A port that takes connections and drops them at once: a receiver that cannot be reached.
class DroppingPort {
public:
    DroppingPort() {
        // Port 0 lets the system choose a free port; tests read it back with serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            // abort() drops the connection without waiting for data, so the sender notices at once
            // and runs into no timeout.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                attempts.push_back(clockMs());
                s->abort();
                s->deleteLater();
            }
        });
    }
    // Must be set before the first connection arrives, as calling an empty function throws; SetUp
    // does so.
    std::function<qint64()> clockMs;
    QTcpServer server;
    std::vector<qint64> attempts;
};

// A page that hosts the sheet in a Loader. openSheet() stores the properties before it activates
// the loader, so the sheet's bindings find them on creation. `result` is -1 until the sheet
// reports how it closed; the same handler unloads the sheet, so a lookup of "castSheet" then finds
// nothing.
const QByteArray kSheetPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Player
Rectangle {
    id: page
    color: "#0b0f14"
    LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true
    property int result: -1
    property alias sheetLoader: loader
    function openSheet(props) { loader.props = props; loader.active = true }
    Loader {
        id: loader
        property var props: ({})
        anchors.fill: parent
        active: false
        focus: true
        sourceComponent: CastSheet {
            isLive: loader.props.isLive === true
            url: loader.props.url || ""
            contentId: loader.props.contentId || ""
            itemTitle: "Evening News"
            onClosed: r => { page.result = r; loader.active = false }
        }
    }
    CastButton { objectName: "navCast"; anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 16 }
})";

// Wires a real cast service to scripted receivers. The harness is a local of each test body, so
// the page and its sheet are gone before TearDown takes the container scope and the preferences
// away.
class CastSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The locale controller is a singleton that outlives a single test, so it is first created
        // while a store that lives as long as the process is installed. After that the test's own
        // preferences take its place.
        static const std::unique_ptr<Preferences> localePrefs = Preferences::inMemory();
        Preferences::setInstance(localePrefs.get());
        (void)i18n::LocaleController::instance();
        Preferences::setInstance(prefs.get());
        container.overrideValue(state::preferencesProvider, prefs.get());
        // The service asks this factory for a browser when it searches, so `searches` counts the
        // searches, and a change to `services` shows up in the next one.
        container.overrideWith(features::player::castServiceProvider, [this](state::Ref&) {
            return std::make_unique<CastServiceCell>(
                [this] {
                    ++searches;
                    return std::make_unique<ListedCastBrowser>(services);
                },
                nullptr);
        });
        // Attempts are stamped with fake time, so the gap between two of them can be compared
        // exactly.
        dropping.clockMs = [this] { return clock->monotonicMs(); };
        // Comes after the overrides, so whatever the QML reads from the container already finds
        // the test's cells.
        scope.emplace(&container);
    }
    void TearDown() override {
        // The scope points to the container, and the global preferences pointer to a member; both
        // are dropped before those members are destroyed.
        scope.reset();
        Preferences::setInstance(nullptr);
    }

    cast::ResolvedService tv(const QString& id, const QString& name, int port) const {
        return {.instanceName = id, .port = port, .addresses = {"127.0.0.1"}, .txt = {{"fn", name}}};
    }
    void open(QmlHarness& h, const QVariantMap& props) {
        // The function belongs to the page's QML, so it is called by name and takes its argument
        // as a QVariant.
        QMetaObject::invokeMethod(h.root(), "openSheet", Q_ARG(QVariant, props));
        ASSERT_TRUE(waitUntil([&] { return h.item("castSheet") != nullptr; }));
    }
    // Looked up afresh each time, because the sheet and its state go away when it closes; null
    // then.
    CastSheetState* sheetState(QmlHarness& h) {
        QQuickItem* sheet = h.item("castSheet");
        return sheet ? sheet->property("state").value<CastSheetState*>() : nullptr;
    }
    // Lets the 4 s search run out.
    void finishSearch(QmlHarness& h) {
        // Advancing the clock makes the time run out; the wait then gives the event loop the
        // chance to deliver the end of the search.
        clock->advance(4'000);
        ASSERT_TRUE(waitUntil([&] { return sheetState(h) && !sheetState(h)->searching(); }));
        h.settle(50);
    }
    // Opens the sheet, finds one receiver and casts to it by key; the receiver takes the LOAD
    // and says nothing.
    void castToASilentReceiver(QmlHarness& h) {
        receiver.scriptLoads({LoadReply::Silence});
        services = {tv("tv-1", "Living Room", receiver.port())};
        ASSERT_TRUE(h.loadData(kSheetPage)) << h.errors().toStdString();
        open(h, {{"url", "http://127.0.0.1:1/m/1.mp4"}});
        finishSearch(h);
        // After the search the focus is on the receiver found, so Return chooses it.
        h.press(Qt::Key_Return);
        // Returns with the LOAD delivered and unanswered, so the caller starts in the middle of a
        // pending cast.
        ASSERT_TRUE(waitUntil([&] { return receiver.messagesOfType("LOAD").size() == 1; }));
    }
    cast::CastService& service() { return container.read(features::player::castServiceProvider).service(); }
    QString text(const char* name, QmlHarness& h) { return h.item(name)->property("text").toString(); }

    ScopedFakeClock clock;
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    state::Container container;
    std::optional<ui::ScopedAppContainer> scope;
    FakeCastReceiver receiver;
    DroppingPort dropping;
    QList<cast::ResolvedService> services;
    int searches{0};
};

TEST_F(CastSheetTest, AnEmptySearchOffersSearchingAgain) {
    QmlHarness h({1280, 720});
    ASSERT_TRUE(h.loadData(kSheetPage)) << h.errors().toStdString();
    open(h, {{"url", "http://127.0.0.1:1/m/1.mp4"}});
    ASSERT_TRUE(h.item("castSearching")->isVisible());
    EXPECT_FALSE(h.item("castRefresh")->isEnabled()) << "no second search while one runs";
    finishSearch(h);
    ASSERT_TRUE(h.item("castEmpty")->isVisible());
    ASSERT_TRUE(waitUntil([&] { return h.focusIsIn("castSearchAgain"); })) << h.focusedName().toStdString();
    h.snap("cast_sheet_empty_1280");
    // The receiver came on meanwhile: Search again by key finds it.
    services = {tv("tv-1", "Living Room", receiver.port())};
    // The focus is already on the button for searching again. The count of 2 is the search made on
    // opening plus this one.
    h.press(Qt::Key_Return);
    EXPECT_EQ(searches, 2);
    finishSearch(h);
    EXPECT_FALSE(h.item("castEmpty")->isVisible());
    EXPECT_TRUE(h.item("castDevice_tv-1"));
}

TEST_F(CastSheetTest, ChoosingAReceiverStartsTheCastAndTheButtonStopsIt) {
    // The first entry leads to the fake receiver, the second to the port that drops connections;
    // this test casts to the first.
    services = {tv("tv-1", "Living Room", receiver.port()), tv("tv-2", "Bedroom", dropping.server.serverPort())};
    QmlHarness h({1920, 1080});
    ASSERT_TRUE(h.loadData(kSheetPage)) << h.errors().toStdString();
    EXPECT_FALSE(h.item("navCast")->isVisible());
    EXPECT_EQ(h.item("navCast")->width(), 0) << "takes no space while nothing casts";
    open(h, {{"url", "http://127.0.0.1:1/m/1.mp4"}, {"contentId", "77"}});
    finishSearch(h);
    ASSERT_TRUE(waitUntil([&] { return h.focusIsIn("castDevice_tv-1"); })) << h.focusedName().toStdString();
    h.snap("cast_sheet_list_1920");
    h.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sheetState(h) && sheetState(h)->busy(); }));
    EXPECT_FALSE(h.item("castDevice_tv-2")->isEnabled()) << "one connection at a time";
    // The sheet closes itself once the receiver plays, and the page keeps the outcome in `result`.
    ASSERT_TRUE(waitUntil([&] { return h.root()->property("result").toInt() == CastSheetState::Started; }));
    ASSERT_EQ(receiver.messagesOfType("LOAD").size(), 1);
    // The title comes from the page's itemTitle, which shows that it travels to the receiver
    // inside the media metadata.
    EXPECT_EQ(receiver.messagesOfType("LOAD").at(0).payload["media"].toObject()["metadata"].toObject()["title"],
              "Evening News");

    // The button shows up with the receiver's name and opens the sheet on the connected receiver.
    QQuickItem* button = h.item("navCast");
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
    auto* buttonState = button->findChild<features::player::CastButtonState*>();
    ASSERT_TRUE(buttonState);
    EXPECT_EQ(buttonState->tooltip(), "Casting · Living Room");
    // This opens a sheet that belongs to the button, not the one in the page's loader.
    h.click(button);
    ASSERT_TRUE(waitUntil([&] { return h.item("castConnected") && h.item("castConnected")->isVisible(); }));
    const int searchesBefore = searches;
    EXPECT_EQ(text("castConnectedName", h), "Living Room");
    EXPECT_EQ(text("castSheetTitle", h), "Casting");
    EXPECT_FALSE(h.item("castRefresh")->isVisible());
    EXPECT_EQ(searches, searchesBefore) << "no search while connected";
    h.snap("cast_sheet_connected_1920");
    // Stopping must reach both sides: the service forgets the device, and the receiver gets a
    // single STOP.
    h.click(h.item("castStop"));
    ASSERT_TRUE(waitUntil([&] { return !button->isVisible(); }));
    EXPECT_FALSE(service().castingDevice());
    EXPECT_EQ(receiver.messagesOfType("STOP").size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !h.item("castConnected"); })) << "the button's sheet closed";
}

TEST_F(CastSheetTest, ARefusedItemIsNotRetriedAndAnUnreachableReceiverIsTriedTwice) {
    // The receiver accepts the connection and then refuses the item.
    receiver.scriptLoads({LoadReply::LoadFailed});
    services = {tv("tv-1", "Living Room", receiver.port()), tv("tv-2", "Bedroom", dropping.server.serverPort())};
    QmlHarness h({1280, 720});
    ASSERT_TRUE(h.loadData(kSheetPage)) << h.errors().toStdString();
    open(h, {{"url", "http://127.0.0.1:1/m/1.mp4"}});
    finishSearch(h);

    h.click(h.item("castDevice_tv-1"));
    ASSERT_TRUE(waitUntil([&] { return h.item("castError")->isVisible(); }));
    EXPECT_EQ(text("castError", h), "Living Room can’t play this one. Your TV connected but wouldn’t play this "
                                    "stream. Try another channel or title.");
    // One connection and one LOAD: a refusal is an answer, so the item is not sent a second time.
    EXPECT_EQ(receiver.connectionCount(), 1);
    EXPECT_EQ(receiver.messagesOfType("LOAD").size(), 1);

    h.click(h.item("castDevice_tv-2"));
    ASSERT_TRUE(waitUntil([&] { return dropping.attempts.size() == 1; }));
    const qint64 first = dropping.attempts[0];
    // Real time passes here while the fake clock stands still, so a retry that did not wait for
    // the clock would show up.
    h.settle(100);
    EXPECT_EQ(dropping.attempts.size(), 1u) << "the second attempt waits 700 ms";
    clock->advance(700);
    ASSERT_TRUE(waitUntil([&] { return dropping.attempts.size() == 2; }));
    // Exactly 700, because both stamps come from the fake clock.
    EXPECT_EQ(dropping.attempts[1] - first, 700);
    ASSERT_TRUE(waitUntil([&] { return !sheetState(h)->busy(); }));
    EXPECT_EQ(text("castError", h),
              "Couldn’t connect to Bedroom. Make sure it’s switched on and on the same Wi-Fi, then try again.");
    EXPECT_TRUE(h.item("castDevice_tv-1")) << "the list stays for another pick";
    h.snap("cast_sheet_error_1280");
    // Neither failure closed the sheet, so the page still has its starting value.
    EXPECT_EQ(h.root()->property("result").toInt(), -1);
    // Escape closes without a result.
    h.press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return h.root()->property("result").toInt() == CastSheetState::NoResult; }));
}

TEST_F(CastSheetTest, ASilentReceiverIsNotShownAsCasting) {
    QmlHarness h({1280, 720});
    // An ASSERT in a helper leaves only the helper; the macro makes its failure end this test too.
    ASSERT_NO_FATAL_FAILURE(castToASilentReceiver(h));
    // Enough fake time for the wait for a confirmation to run out.
    clock->advance(20'100);
    ASSERT_TRUE(waitUntil([&] { return h.item("castError")->isVisible(); }));
    EXPECT_EQ(text("castError", h), "Living Room didn’t confirm that it’s playing. Close this to keep watching here, "
                                    "or try again.");
    EXPECT_EQ(receiver.messagesOfType("LOAD").size(), 1) << "no second attempt";
    // The receiver took the LOAD but never said that it plays, so neither the service nor the
    // button may treat it as casting.
    EXPECT_FALSE(service().castingDevice());
    EXPECT_FALSE(h.item("navCast")->isVisible());
    EXPECT_EQ(h.root()->property("result").toInt(), -1);
}

TEST_F(CastSheetTest, AVideoMissWarnsWhileNotConnectedAtEachSizeAndRightToLeft) {
    // Marks item 77 as one that played without a picture. The sheets below are opened with
    // contentId "77", which is how the warning finds it.
    container.read(state::castCompatProvider).mark("77", state::CastMiss::Video);
    services = {tv("tv-1", "Living Room", receiver.port())};
    struct Case {
        QSize size;
        const char* language;
        const char* shot;
    };
    const Case cases[] = {{{1920, 1080}, "en", "cast_sheet_warning_1920"},
                          {{1280, 720}, "en", "cast_sheet_warning_1280"},
                          {{1280, 720}, "ar", "cast_sheet_warning_1280_arabic"}};
    for (const auto& c : cases) {
        // The language is set before the page is loaded, and pending events are handled, so the
        // sheet is created in that language and direction.
        i18n::LocaleController::instance().setLanguage(QString::fromLatin1(c.language));
        QCoreApplication::processEvents();
        QmlHarness h(c.size);
        ASSERT_TRUE(h.loadData(kSheetPage)) << h.errors().toStdString();
        open(h, {{"url", "http://127.0.0.1:1/m/1.mp4"}, {"contentId", "77"}});
        finishSearch(h);
        ASSERT_TRUE(h.item("castWarning")->isVisible()) << c.shot;
        // The warning's text is the second child of its first child, so a change to the layout of
        // that box has to be followed here.
        const QString shown =
            h.item("castWarning")->childItems().at(0)->childItems().at(1)->property("text").toString();
        if (QString::fromLatin1(c.language) == "en")
            EXPECT_EQ(shown, "This title may cast with no picture — its video format isn't supported by most TVs when "
                             "casting. Play it on this device for the full picture.");
        else EXPECT_TRUE(shown.startsWith(u"قد يُبث")) << shown.toStdString();
        // The panel fits the window.
        const QRectF panel = QmlHarness::sceneRect(h.item("castSheetPanel"));
        EXPECT_LE(panel.width(), 640);
        EXPECT_GE(panel.top(), 0);
        h.snap(QString::fromLatin1(c.shot));
        if (QString::fromLatin1(c.language) == "ar") {
            // Right to left: the title sits on the right of the header.
            EXPECT_GT(QmlHarness::sceneRect(h.item("castSheetTitle")).center().x(), panel.center().x());
        }
    }
    // The controller is shared with the tests that run later, so the language is put back.
    i18n::LocaleController::instance().setLanguage(QString());
}

TEST_F(CastSheetTest, WithoutAnItemReceiversAreListedButNothingIsCast) {
    services = {tv("tv-1", "Living Room", receiver.port())};
    QmlHarness h({1280, 720});
    ASSERT_TRUE(h.loadData(kSheetPage)) << h.errors().toStdString();
    // An empty address stands for having no item to cast.
    open(h, {{"url", ""}});
    finishSearch(h);
    ASSERT_TRUE(h.item("castDevice_tv-1"));
    EXPECT_FALSE(h.item("castDevice_tv-1")->isEnabled());
    h.click(h.item("castDevice_tv-1"));
    // Calls the state directly, past the disabled button, so the state itself has to refuse when
    // there is no address.
    sheetState(h)->choose("tv-1");
    // Gives a connection made by mistake the time to arrive before the count is checked.
    h.settle(100);
    EXPECT_EQ(receiver.connectionCount(), 0);
    EXPECT_FALSE(sheetState(h)->busy());
}

TEST_F(CastSheetTest, ACastThatSucceedsAfterTheSheetClosedIsEndedAtOnce) {
    QmlHarness h({1280, 720});
    ASSERT_NO_FATAL_FAILURE(castToASilentReceiver(h));
    // A tap outside closes the sheet while the receiver still loads.
    h.clickAt({20, 20});
    ASSERT_TRUE(waitUntil([&] { return h.root()->property("result").toInt() == CastSheetState::NoResult; }));
    // The late answer to the LOAD: the receiver reports that it plays, although the sheet that
    // asked is gone.
    receiver.sendToSender("urn:x-cast:com.google.cast.media",
                          {{"type", "MEDIA_STATUS"},
                           {"status", QJsonArray{QJsonObject{{"mediaSessionId", 41}, {"playerState", "PLAYING"}}}}});
    // With nobody left to take the cast over, the service closes the connection, and no device or
    // button remains.
    ASSERT_TRUE(waitUntil([&] { return !receiver.messagesOfType("CLOSE").isEmpty(); }));
    EXPECT_FALSE(service().castingDevice());
    EXPECT_FALSE(service().isConnected());
    EXPECT_FALSE(h.item("navCast")->isVisible());
}

} // namespace

namespace {

// Without the relay the receiver is handed the stream's own address, login and all: the sheet
// says so until the first cast that started while it said it.
TEST_F(CastSheetTest, TheReceiverGettingTheAddressIsSaidUntilTheFirstCast) {
    services = {tv("tv-1", "Living Room", receiver.port())};
    QmlHarness h({1280, 720});
    ASSERT_TRUE(h.loadData(kSheetPage)) << h.errors().toStdString();
    open(h, {{"url", "http://127.0.0.1:1/m/1.mp4"}});
    finishSearch(h);
    ASSERT_TRUE(h.item("castAddressNotice"));
    EXPECT_TRUE(h.item("castAddressNotice")->isVisible());
    EXPECT_EQ(sheetState(h)->addressNotice(),
              i18n::LocaleController::instance().tr(QStringLiteral("cast_address_notice")));
    EXPECT_TRUE(sheetState(h)->addressNotice().contains("login"));
    // The sheet stays open while the setting changes; the notice is worked out from the current
    // value and not fixed on opening.
    prefs->setValue(cast::CastService::kRelayPreference, true);
    EXPECT_EQ(sheetState(h)->addressNotice(), QString()) << "the relay hands on only its own address";
    // Switched back so that the notice is showing when the cast starts, as only such a cast marks
    // it as seen.
    prefs->setValue(cast::CastService::kRelayPreference, false);

    h.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return h.root()->property("result").toInt() == CastSheetState::Started; }));
    // The mark is kept in the preferences, so it outlasts this sheet.
    EXPECT_EQ(prefs->value(CastSheetState::kAddressNoticeSeen), std::optional<QJsonValue>(true));
    // Without this the next sheet would open on the connected receiver and have no list to show.
    QCoro::waitFor(service().disconnect());

    // Clears the outcome of the first cast, so the page is back at its starting value for the
    // second sheet.
    h.root()->setProperty("result", -1);
    open(h, {{"url", "http://127.0.0.1:1/m/2.mp4"}});
    finishSearch(h);
    ASSERT_TRUE(h.item("castDevice_tv-1"));
    EXPECT_FALSE(h.item("castAddressNotice")->isVisible()) << "said once";
}

} // namespace
