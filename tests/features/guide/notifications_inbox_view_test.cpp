// The notifications inbox page with shares from friends on fakes: the shares' heading and tiles,
// Watch by keys on the focused first button, Favourite by mouse with its message, and pictures
// at 1920x1080, 1280x720 and right to left.
#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "features/guide/NotificationsInboxState.h"
#include "state/StateTestUtil.h"
#include "state/app/AppCells.h"
#include "state/app/UiContext.h"
#include "support/Async.h"
#include "support/QmlHarness.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
namespace state = tarvo::state;
using tarvo::test::QmlHarness;
using tarvo::test::waitUntil;

namespace {

// The navigator holds the focus so that key presses reach the page it opens. The object name
// "inbox" is what inboxOf looks up, and the inherited mirroring turns every child around when the
// language reads right to left.
const QByteArray kInboxPage = R"(import QtQuick
import TarvoTV
import TarvoTV.Guide
Item {
    LayoutMirroring.enabled: Strings.isRightToLeft
    LayoutMirroring.childrenInherit: true
    RootNavigator {
        anchors.fill: parent
        focus: true
        initialPage: Component { NotificationsInbox { objectName: "inbox" } }
    }
})";

// Records each call as a verb and an identifier, then finishes without suspending, so the test can
// check which action a button reached and in what order.
struct InboxViewActions : state::ShareActions {
    QStringList calls;
    QCoro::Task<> open(state::SharedItem item) override {
        calls << u"open "_s + QString::number(item.id);
        co_return;
    }
    // Notes the share's reference rather than its id, so the film shows up as "resolve 501" and
    // not "resolve 2". The empty result means that no local match was found, which is what leads
    // the page to its message.
    QCoro::Task<std::optional<state::LocalShareMatch>> resolveLocally(state::SharedItem item) override {
        calls << u"resolve "_s + item.referenceId;
        co_return std::nullopt;
    }
    QCoro::Task<> deleteShare(qint64 id) override {
        calls << u"delete "_s + QString::number(id);
        co_return;
    }
};

state::SharedItem viewShare(qint64 id, QString kind, QString reference, QString title, QString from) {
    state::SharedItem s;
    s.id = id;
    s.kind = std::move(kind);
    s.referenceId = std::move(reference);
    s.title = std::move(title);
    s.fromName = std::move(from);
    return s;
}

// c is bound to the container inside fx, so fx has to be declared before it.
struct InboxViewFixture {
    test::StateFixture fx;
    state::Container& c = fx.container;
    InboxViewActions actions;

    InboxViewFixture() {
        const QDateTime now = QDateTime::currentDateTime();
        // The tags in the title are deliberate: the test expects them back unchanged as plain
        // characters.
        state::SharedItem channel = viewShare(1, u"channel"_s, u"77"_s, u"<b>City</b> TV"_s, u"Ana"_s);
        channel.extras.insert(u"progTitle"_s, u"Evening news"_s);
        // The programme began 600 seconds ago and ends in 3000, so it is ten minutes into its hour
        // whenever the test runs.
        channel.extras.insert(u"progStart"_s, now.addSecs(-600).toSecsSinceEpoch());
        channel.extras.insert(u"progEnd"_s, now.addSecs(3000).toSecsSinceEpoch());
        const state::SharedItem film = viewShare(2, u"movie"_s, u"501"_s, u"Up"_s, u"Bo"_s);
        state::FriendList friends;
        // One friend request beside the two shares makes up the three tiles the test waits for.
        friends.incoming = {{u"REQ1"_s, u"Cy"_s}};
        c.overrideWith(state::updateCheckProvider,
                       [](std::shared_ptr<state::Ref>) -> QCoro::Task<UpdateInfo> { co_return UpdateInfo{}; });
        // The shares are captured by value because the provider's function runs after this
        // constructor's locals are gone.
        c.overrideWith(state::shareInboxProvider,
                       [channel, film](std::shared_ptr<state::Ref>) -> QCoro::Task<state::ShareInbox> {
                           state::ShareInbox inbox{{channel, film}, 2};
                           co_return inbox;
                       });
        c.overrideWith(state::friendsListProvider,
                       [friends](std::shared_ptr<state::Ref>) -> QCoro::Task<state::FriendList> {
                           state::FriendList copy = friends;
                           co_return copy;
                       });
        c.overrideWith(state::dueReminderIdsProvider,
                       [](std::shared_ptr<state::Ref>) -> QCoro::Task<QStringList> { co_return QStringList{}; });
        c.overrideWith(state::upcomingRemindersProvider,
                       [](std::shared_ptr<state::Ref>) -> QCoro::Task<std::vector<state::UpcomingReminder>> {
                           co_return std::vector<state::UpcomingReminder>{};
                       });
        // The cast gives the value the interface's pointer type instead of the fake's. The object
        // stays a member of the fixture, where the test reads its calls.
        c.overrideValue(state::shareActionsProvider, static_cast<state::ShareActions*>(&actions));
        fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
    }
};

// Returns null while the page is not there yet, or when its "inbox" property holds no such state,
// so it can be polled during loading.
features::guide::NotificationsInboxState* inboxOf(QmlHarness& h) {
    QQuickItem* page = h.item(u"inbox"_s);
    return page ? page->property("inbox").value<features::guide::NotificationsInboxState*>() : nullptr;
}

} // namespace

TEST(NotificationsInboxView, SharesByKeysAndByMouseWithPicturesAtBothSizesAndRightToLeft) {
    struct Case {
        const char* shot;
        QSize size;
        const char* language;
    };
    const Case cases[] = {
        {"inbox_shares_1920", {1920, 1080}, "en"},
        {"inbox_shares_1280", {1280, 720}, "en"},
        {"inbox_shares_rtl", {1280, 720}, "ar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        // Set before the fixture and the page are built, so the page comes up in this language
        // from the start.
        i18n::LocaleController::instance().setLanguage(QString::fromLatin1(c.language));
        InboxViewFixture f;
        // Declared between the fixture and the harness: destruction runs backwards, so the page
        // goes first, then the scope, then the container they use.
        ui::ScopedAppContainer scope{&f.c};
        QmlHarness h(c.size);
        ASSERT_TRUE(h.loadData(kInboxPage)) << h.errors().toStdString();
        ASSERT_TRUE(waitUntil([&] { return inboxOf(h) && inboxOf(h)->tileList().size() == 3; }));
        h.settle(300);
        QAbstractListModel* tiles = inboxOf(h)->tiles();
        // Finds the role's number from its name, as the model's roleNames runs from number to
        // name. A name the model lacks would give role 0.
        const auto shown = [tiles](int row, const char* role) {
            return tiles->index(row).data(tiles->roleNames().key(role)).toString();
        };
        EXPECT_EQ(shown(0, "heading"), i18n::LocaleController::instance().tr(u"shared_with_me"_s));
        EXPECT_EQ(shown(0, "title"), u"<b>City</b> TV"_s) << "shown as sent";
        // Row 1 is the film, in the same section as the channel above it, so its heading stays
        // empty.
        EXPECT_TRUE(shown(1, "heading").isEmpty()) << "one heading per section";
        // No key has been pressed yet, so this checks where the page puts the focus by itself.
        EXPECT_TRUE(h.focusIsIn(u"inboxPrimary0"_s))
            << "the first tile's Watch; focus: " << h.focusedName().toStdString();
        h.snap(QString::fromLatin1(c.shot));

        // Keys: Watch opens the share.
        h.press(Qt::Key_Return);
        // Compares the whole list, so a second call or a different action would fail here too.
        ASSERT_TRUE(waitUntil([&] { return f.actions.calls == QStringList{u"open 1"_s}; }))
            << f.actions.calls.join(u", "_s).toStdString();

        // Mouse: Favourite on the film, which the playlist does not hold.
        h.click(h.item(u"inboxSecondary1"_s));
        // The fake records the call before it hands back its empty result, so the message needs a
        // wait of its own below.
        ASSERT_TRUE(waitUntil([&] { return f.actions.calls.size() == 2; }));
        EXPECT_EQ(f.actions.calls.at(1), u"resolve 501"_s);
        QQuickItem* message = h.item(u"inboxMessage"_s);
        ASSERT_TRUE(waitUntil([&] { return message->isVisible(); }));
        EXPECT_EQ(message->property("text").toString(),
                  i18n::fillPlaceholder(i18n::LocaleController::instance().tr(u"inbox_share_not_in_playlist"_s), u"%s",
                                        u"Up"_s))
            << "in the page's language";
        // The check above takes its text from the same translations as the page. The literal also
        // pins the English wording and the place of the title in it.
        if (QString::fromLatin1(c.language) == u"en"_s)
            EXPECT_EQ(message->property("text").toString(), u"Up — not in your playlist"_s);
        h.settle(200);
        if (QString::fromLatin1(c.language) == u"en"_s) {
            h.snap(QString::fromLatin1(c.shot) + u"_message"_s);
        }
    }
    // The controller is one instance for the whole process, so without this the Arabic of the last
    // case would carry over into later tests.
    i18n::LocaleController::instance().setLanguage(QString());
}
