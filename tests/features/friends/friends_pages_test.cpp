// The friends pages' states over a container of real cells and the whole service fake: the
// share sheet (picking friends, the send and its outcome, the adult refusal), adding a friend by
// code (the code's form, each answer's message, the name prompt), the received shares' accept
// and the sent shares' recall; and the pure rules (ages, time left, stamps, chips, the texts
// with two placeholders).
#include "features/friends/FriendsRules.h"
#include "features/friends/FriendsScreenState.h"
#include "features/friends/NewSharesPopupState.h"
#include "features/friends/ShareListsState.h"
#include "features/friends/ShareSheetState.h"

#include "core/ServiceAddress.h"
#include "data/api/TarvonetApi.h"
#include "fakes/FakeTarvonetService.h"
#include "state/StateTestUtil.h"
#include "state/app/RepositoryCells.h"
#include "state/app/ServiceCells.h"
#include "state/cells/SettledValue.h"
#include "state/friends/FriendsState.h"
#include "state/prefs/PrefHolders.h"
#include "support/FakeClock.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::friends;
using namespace Qt::StringLiterals;
using tarvo::test::await;
using tarvo::test::waitUntil;

namespace {

// The service, this device registered on it, and friends made through the service itself.
struct FriendsWorld {
    // Members are destroyed in reverse order, so the fake service, declared first, outlives the
    // container and the friends service that talk to it.
    test::FakeTarvonetService service;
    test::StateFixture fx;
    // Built on fx.container, so it is declared after it. The container gets a raw pointer to this
    // object and this pointer keeps the ownership.
    std::unique_ptr<state::ServiceFriends> friends;
    // This device's id and key from registration. Tests pass it to the API to act as this user.
    tarvonet::LinkInfo self;
    // What the pages asked, and what the test answers.
    int prompts{0};
    // No value stands for a cancelled prompt. A FriendNames with both names empty stands for a
    // prompt that was confirmed with nothing typed.
    std::optional<FriendNames> nextNames;
    // Questions are answered yes unless a test turns this off first.
    bool nextConfirm{true};
    int confirms{0};
    // Holds the body text of the last question; the callback drops its other two arguments.
    QString lastQuestion;

    // The order matters: the address and the in-memory storage are in place before
    // ensureRegistered runs, so registration goes to the fake and keeps its key out of the
    // machine's own secure storage.
    FriendsWorld() {
        setServiceBaseUrlOverride(service.baseUrl());
        fx.container.overrideValue(state::secureStorageProvider,
                                   SerialSecureStorage(std::make_shared<MemorySecureBackend>()));
        friends = std::make_unique<state::ServiceFriends>(fx.container);
        fx.container.overrideValue(state::friendsServiceProvider, static_cast<state::FriendsService*>(friends.get()));
        self = await(fx.container.read(state::tarvonetRepositoryProvider)->ensureRegistered());
    }
    // The address override is set through a free function and would otherwise outlive this fixture
    // and reach the next test.
    ~FriendsWorld() { setServiceBaseUrlOverride({}); }

    // The prefix and the id in lower case, the same form that other() builds: id "ana1" is reached
    // as "tarvo-tv-ana1".
    QString myCode() const { return u"tarvo-tv-"_s + self.deviceId.toLower(); }
    // Another user, befriended with this one when `befriend`.
    tarvonet::LinkInfo other(const QString& id, const QString& name, bool befriend) {
        // Registering gives the key that, with the id, lets the test make calls as this second
        // user.
        const QString key = service.registerDevice(id, name);
        tarvonet::LinkInfo them{id, key};
        tarvonet::TarvonetApi api(service.baseUrl());
        (void)await(api.setFriendName(them, name));
        // A friendship takes two calls from two sides: they send a request to this device's code,
        // then this device accepts it. Without `befriend` the user exists on the service but is a
        // stranger.
        if (befriend) {
            (void)await(api.requestFriend(them, myCode(), std::nullopt, std::nullopt));
            (void)await(api.respondFriend(self, u"tarvo-tv-"_s + id.toLower(), true, std::nullopt, std::nullopt));
        }
        return them;
    }
    // The callbacks capture this fixture, so it must outlive any page state that was given them.
    // Neither one awaits anything, so the prepared answer comes back without a delay.
    FriendsPages pages() {
        FriendsPages p;
        p.promptNames = [this](QString, QString, QString) -> QCoro::Task<std::optional<FriendNames>> {
            ++prompts;
            co_return nextNames;
        };
        p.confirm = [this](QString, QString body, QString) -> QCoro::Task<bool> {
            ++confirms;
            lastQuestion = body;
            co_return nextConfirm;
        };
        return p;
    }
    // Waits, within a bound, for the provider to settle and drops the value. It lets a test start
    // from a loaded list.
    template <typename T>
    void settle(const T& provider) {
        (void)await(
            state::settledValue(QPointer<state::Container>(&fx.container), state::SettleBound{10'000}, provider));
    }
    // Picks one operation out of the log of the "friends" endpoint. The counts run from the last
    // clearLog(), so tests clear it after their setup when the setup used the same operations.
    std::vector<test::FakeTarvonetService::Exchange> calls(const std::string& op) {
        std::vector<test::FakeTarvonetService::Exchange> out;
        for (const auto& e : service.log("friends"))
            if (e.operation == op) out.push_back(e);
        return out;
    }
};

} // namespace

// The values sit on both sides of each limit, so a change from "less than" to "at most" shows up
// here.
TEST(FriendsRules, CodesAgesTimesAndChips) {
    EXPECT_EQ(friendShareCode(u"123456"_s), u"tarvo-tv-123456"_s);
    EXPECT_EQ(friendShareCode(u"  TARVO-TV-12 "_s), u"tarvo-tv-12"_s);
    // A code that already starts with the prefix is left whole, even when the prefix appears
    // twice.
    EXPECT_EQ(friendShareCode(u"tarvo-tv-tarvo-tv-1"_s), u"tarvo-tv-tarvo-tv-1"_s);
    // A blank entry gives an empty code, not a bare prefix that could be looked up.
    EXPECT_EQ(friendShareCode(u"   "_s), QString());
    // The field's limit counts the characters after the prefix, so a pasted whole code fits.
    EXPECT_EQ(friendCodeLimit(u"123"_s), 12);
    // The prefix is 9 characters in any case, so the limit is 9 + 12 = 21.
    EXPECT_EQ(friendCodeLimit(u"Tarvo-TV-1"_s), 21);
    // Leading spaces count as well: 2 + 9 + 12 = 23.
    EXPECT_EQ(friendCodeLimit(u"  tarvo-tv-"_s), 23);

    // Ages round down: 3599 seconds is 59 whole minutes and 86399 is 23 whole hours. The first
    // minute figure starts at 90 seconds, which gives 1m.
    const struct {
        qint64 seconds;
        const char* age;
    } ages[] = {{89, "just now"}, {90, "1m"}, {3599, "59m"}, {3600, "1h"}, {86399, "23h"}, {86400, "1d"}};
    for (const auto& c : ages) EXPECT_EQ(shareAgeText(c.seconds), QString::fromUtf8(c.age)) << c.seconds;

    // Time left shows at least one minute, so 45 seconds is 1m. Minutes left over after the hours
    // appear when there are some: 7500 is 2h 5m, while 7259 has 59 seconds over and stays 2h.
    const struct {
        qint64 seconds;
        const char* left;
    } lefts[] = {{45, "1m"}, {3599, "59m"}, {7200, "2h"}, {7500, "2h 5m"}, {7259, "2h"}};
    for (const auto& c : lefts) EXPECT_EQ(programmeLeftText(c.seconds), QString::fromUtf8(c.left)) << c.seconds;

    // Channel and series have chips of their own; an episode or an empty kind falls back to the
    // movie chip.
    for (const auto& [kind, key] : std::vector<std::pair<QString, QString>>{{u"channel"_s, u"kind_channel"_s},
                                                                            {u"series"_s, u"kind_series"_s},
                                                                            {u"movie"_s, u"kind_movie"_s},
                                                                            {u"episode"_s, u"kind_movie"_s},
                                                                            {QString(), u"kind_movie"_s}})
        EXPECT_EQ(shareKindChipKey(kind), key) << kind.toStdString();

    EXPECT_EQ(newSharesHeading(1), u"A friend shared this with you"_s);
    EXPECT_EQ(newSharesHeading(3), u"3 new shares from your friends"_s);
}

TEST(FriendsRules, ReceiptStampsInLocalTime) {
    // The expected stamps are written in 24-hour form, so the setting is fixed here and not taken
    // from the machine.
    state::setUse24HourClock(true);
    // The rule takes "now" as an argument, so the result doesn't hang on the real date. All the
    // times use the system zone, so the expected hours hold wherever the test runs.
    const QDateTime now(QDate(2026, 3, 20), QTime(18, 0), QTimeZone::systemTimeZone());
    const QDateTime today(QDate(2026, 3, 20), QTime(9, 5), QTimeZone::systemTimeZone());
    const QDateTime earlier(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::systemTimeZone());
    const QDateTime lastYear(QDate(2025, 1, 1), QTime(7, 0), QTimeZone::systemTimeZone());
    // A stamp from the same day as "now" shows the time alone; one from another day puts the day
    // and month before it.
    EXPECT_EQ(shareReceiptLine(today, false, std::nullopt, now), u"Sent 09:05 · Not opened yet"_s);
    EXPECT_EQ(shareReceiptLine(earlier, true, today, now), u"Sent 5 Mar 14:30 · Opened 09:05"_s);
    // Opened with no known time gives the bare word. The stamp from the year before carries no
    // year.
    EXPECT_EQ(shareReceiptLine(lastYear, true, std::nullopt, now), u"Sent 1 Jan 07:00 · Opened"_s);
}

TEST(FriendsRules, TwoPlaceholdersAreFilledInOnePass) {
    // A title that itself holds the second marker is shown as written.
    EXPECT_EQ(fillTwo(u"Recall “%s” from %t?"_s, u"%s", u"50%t Off"_s, u"%t", u"Ana"_s),
              u"Recall “50%t Off” from Ana?"_s);
    state::SentShare share;
    share.kind = u"channel"_s;
    share.title = u"News %t"_s;
    share.toName = u"A friend"_s;
    // The prefix alone is compared, so the rest of the question can be reworded without breaking
    // this check.
    EXPECT_TRUE(recallQuestion(share).startsWith(u"Recall “News %t” from A friend?"_s))
        << recallQuestion(share).toStdString();
}

TEST(ShareSheet, PicksFriendsSendsAndSaysHowManyWereReached) {
    FriendsWorld w;
    const auto ana = w.other(u"ana1"_s, u"Ana"_s, true);
    const auto ben = w.other(u"ben1"_s, u"Ben"_s, true);
    // The friend list is loaded before the sheet is made, while the fake still answers normally.
    w.settle(state::friendsListProvider);
    QStringList said;
    state::ShareableContent content{u"channel"_s, u"41"_s, u"Sports One"_s, std::nullopt, {{u"isAdult"_s, false}}};
    ShareSheetState sheet(
        &w.fx.container, content, [&](const QString& text) { said << text; }, w.pages());
    // The rows arrive asynchronously, and toggle() goes by row index, so both must be there first.
    ASSERT_TRUE(waitUntil([&] { return sheet.friendRows().rows().size() == 2; }));
    EXPECT_EQ(sheet.sendLabel(), u"Select friends"_s);
    // Finishing without a request matters here: the button can be pressed while its label still
    // says "Select friends".
    await(sheet.sendTask({}));
    EXPECT_TRUE(w.calls("share_send").empty()) << "nothing is sent without a friend picked";

    sheet.toggle(0);
    sheet.toggle(1);
    EXPECT_EQ(sheet.sendLabel(), u"Send to 2"_s);
    sheet.toggle(0);
    EXPECT_EQ(sheet.sendLabel(), u"Send to 1"_s);
    // Row 0 has now been toggled three times and row 1 once, so both are picked again when the
    // send starts.
    sheet.toggle(0);
    QSignalSpy closed(&sheet, &ShareSheetState::closeRequested);
    // A second press while the first send runs does nothing.
    auto first = sheet.sendTask(u"  watch this  "_s);
    // The first task is held but not yet awaited when this one is made, so the two overlap. The
    // single share_send in the log below, with the first note, shows that the second was dropped.
    await(sheet.sendTask(u"again"_s));
    await(std::move(first));
    const auto sends = w.calls("share_send");
    ASSERT_EQ(sends.size(), 1u);
    // The note is trimmed before it is sent.
    EXPECT_EQ(sends[0].fields.value(u"note").toString(), u"watch this"_s);
    EXPECT_EQ(sends[0].fields.value(u"to").toArray().size(), 2);
    EXPECT_FALSE(sends[0].fields.contains(u"logo")) << "a channel never gets artwork from details";
    // A successful send asks to close exactly once, although two sends were started.
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(said, QStringList{u"Shared with 2 friend(s)"_s});
    (void)ana;
    (void)ben;

    // Every failure of the send reads as nobody reached.
    w.service.answerAlways("friends", test::FakeResponse{500, "{}"});
    // A fresh sheet still lists both friends while the service fails, because the list was loaded
    // earlier.
    ShareSheetState failing(
        &w.fx.container, content, [&](const QString& text) { said << text; }, w.pages());
    ASSERT_TRUE(waitUntil([&] { return failing.friendRows().rows().size() == 2; }));
    failing.toggle(0);
    await(failing.sendTask({}));
    // `said` is shared with the first sheet, so the success message is still in it and the last
    // entry is the one to check.
    EXPECT_EQ(said.last(), u"Couldn’t share that. Try again."_s);
}

TEST(ShareSheet, AdultContentIsRefusedBeforeAnySheet) {
    FriendsWorld w;
    int opened = 0;
    // The sheet's opener is replaced by a counter, which shows whether the request got past the
    // adult check.
    w.fx.container.overrideValue(
        state::shareToFriendSheetProvider,
        state::ShareToFriendSheet([&](state::ShareableContent, state::ShareSay) { ++opened; }));
    // A true flag or the number 1 refuses, while the text "true" does not. A title marked [X]
    // refuses even when the flag is false, and leading spaces do not hide the mark.
    const struct {
        const char* what;
        QString title;
        QVariant adult;
        bool refused;
    } cases[] = {{"flag true", u"Sports"_s, true, true},
                 {"flag 1", u"Sports"_s, 1, true},
                 {"flag text true", u"Sports"_s, u"true"_s, false},
                 {"[X] title", u"  [X] Late"_s, false, true},
                 {"plain", u"Sports"_s, false, false}};
    for (const auto& c : cases) {
        QString said;
        opened = 0;
        state::showShareToFriendSheet(w.fx.container,
                                      {u"channel"_s, u"1"_s, c.title, std::nullopt, {{u"isAdult"_s, c.adult}}},
                                      [&](const QString& text) { said = text; });
        // The two outcomes exclude each other: a refusal speaks and opens nothing, and a permitted
        // share opens the sheet without a message.
        EXPECT_EQ(opened, c.refused ? 0 : 1) << c.what;
        EXPECT_EQ(said, c.refused ? u"Adult content can’t be shared."_s : QString()) << c.what;
    }
}

TEST(ShareSheet, ProgrammeSnapshotAndBuilders) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'760'000'000, Qt::UTC);
    // 130 characters, ten more than a snapshot keeps, so the cut to 120 is visible.
    EpgProgramme longTitle(QString(130, u'a'), std::nullopt, start, start.addSecs(3600));
    const QVariantMap snap = state::epgSnapshot(longTitle);
    EXPECT_EQ(snap.value(u"progTitle"_s).toString().size(), 120);
    // The start is stored in whole seconds since the epoch, not milliseconds.
    EXPECT_EQ(snap.value(u"progStart"_s).toLongLong(), 1'760'000'000);
    // A programme with a blank title gives an empty map, so no times are sent without a title.
    EXPECT_TRUE(state::epgSnapshot(EpgProgramme(u"   "_s, std::nullopt, start, start.addSecs(60))).isEmpty());

    LiveChannel channel(u"7"_s, u"News"_s);
    const auto content = state::shareableFromChannel(channel);
    // A channel without a guide id leaves the key out altogether, while isAdult is written even
    // when it is false.
    EXPECT_FALSE(content.extra.contains(u"epgId"_s));
    EXPECT_EQ(content.extra.value(u"isAdult"_s), QVariant(false));
}

TEST(FriendsScreen, AddingByCodeAnswersEachCase) {
    FriendsWorld w;
    // Cara is a friend and Dan a registered stranger; with the unknown code "nobody" that covers
    // the three answers a lookup can lead to here.
    w.other(u"cara1"_s, u"Cara"_s, true);
    w.other(u"dan1"_s, u"Dan"_s, false);
    // Befriending Cara logged a request of its own, which would spoil the checks on "request"
    // below.
    w.service.clearLog();
    FriendsScreenState page(&w.fx.container, w.pages());

    // Blank does nothing.
    page.setCodeText(u"   "_s);
    await(page.addByCodeTask());
    EXPECT_TRUE(w.calls("lookup").empty());

    page.setCodeText(u"nobody"_s);
    await(page.addByCodeTask());
    EXPECT_EQ(page.toast()->text(), u"No TarvoTV user has that code."_s);

    // Already friends: no prompt.
    page.setCodeText(u" TARVO-TV-CARA1 "_s);
    await(page.addByCodeTask());
    // The typed code is trimmed, put in lower case and kept to one prefix before the lookup.
    EXPECT_EQ(w.calls("lookup").back().fields.value(u"code").toString(), u"tarvo-tv-cara1"_s);
    EXPECT_EQ(page.toast()->text(), u"You’re already friends with Cara."_s);
    EXPECT_EQ(w.prompts, 0);

    // A cancelled prompt sends nothing and keeps the code.
    page.setCodeText(u"dan1"_s);
    w.nextNames.reset();
    await(page.addByCodeTask());
    EXPECT_EQ(w.prompts, 1);
    // The lookup has found Dan by now, but the request waits for the prompt's answer. Keeping the
    // code lets the next call try again without retyping.
    EXPECT_TRUE(w.calls("request").empty());
    EXPECT_EQ(page.codeText(), u"dan1"_s);

    // Both names empty: neither is sent; the code field is cleared.
    w.nextNames = FriendNames{};
    await(page.addByCodeTask());
    ASSERT_EQ(w.calls("request").size(), 1u);
    // Empty names are left out of the request, not sent as empty strings.
    EXPECT_FALSE(w.calls("request")[0].fields.contains(u"alias"));
    EXPECT_FALSE(w.calls("request")[0].fields.contains(u"nickname"));
    EXPECT_EQ(page.toast()->text(), u"Friend request sent to Dan."_s);
    EXPECT_TRUE(page.codeText().isEmpty());
    // The busy state has ended, so another code can be added.
    EXPECT_FALSE(page.adding());

    // The field keeps twelve characters after the prefix, and a whole pasted code.
    page.setCodeText(u"1234567890123456"_s);
    // Sixteen digits without a prefix are cut to the first twelve.
    EXPECT_EQ(page.codeText(), u"123456789012"_s);
    page.setCodeText(u"tarvo-tv-123456789012"_s);
    // The pasted code is 9 + 12 = 21 characters and fits the longer limit exactly.
    EXPECT_EQ(page.codeText(), u"tarvo-tv-123456789012"_s);
}

TEST(FriendsScreen, ListsSectionsAndRemovesAfterTheQuestion) {
    FriendsWorld w;
    // Eve's name is blank, so her row has to fall back to a general name.
    w.other(u"eve1"_s, u"  "_s, true);
    const auto fay = w.other(u"fay1"_s, u"Fay"_s, false);
    tarvonet::TarvonetApi api(w.service.baseUrl());
    (void)await(api.requestFriend(fay, w.myCode(), std::nullopt, std::nullopt));
    w.service.clearLog();
    FriendsScreenState page(&w.fx.container, w.pages());
    // Being ready is not enough: the incoming request and the friend must both have their rows
    // before indexes are used.
    ASSERT_TRUE(waitUntil([&] { return page.listState() == u"ready"_s && page.rowList().rows().size() >= 4; }));
    QStringList kinds;
    for (const FriendRow& r : page.rowList().rows()) kinds << r.kind;
    // Headings take up indexes too: Fay's request is row 1 and Eve is row 3. The tasks below use
    // these positions.
    EXPECT_EQ(kinds, (QStringList{u"heading"_s, u"incoming"_s, u"heading"_s, u"friend"_s}));
    const FriendRow& eve = page.rowList().rows()[3];
    EXPECT_EQ(eve.name, u"TarvoTV user"_s);
    EXPECT_EQ(eve.initial, u"T"_s);

    w.nextConfirm = false;
    // Row 3 is Eve. The question uses the fallback name, and a "no" ends the task before any
    // request.
    await(page.removeTask(3));
    EXPECT_TRUE(w.calls("remove").empty());
    EXPECT_EQ(w.lastQuestion, u"Remove TarvoTV user from your friends?"_s);

    // Declining asks nothing.
    await(page.respondTask(1, false));
    EXPECT_EQ(w.prompts, 0);
    ASSERT_EQ(w.calls("respond").size(), 1u);
    EXPECT_FALSE(w.calls("respond")[0].fields.value(u"accept").toBool());
}

// Covers both directions of sharing: what Gus sent to this user, then what this user sent to Gus.
TEST(SharedLists, AcceptMarksTheRepeatsAndRecallSaysOnlyWhatWent) {
    FriendsWorld w;
    const auto gus = w.other(u"gus1"_s, u"Gus"_s, true);
    tarvonet::TarvonetApi api(w.service.baseUrl());
    const tarvonet::ShareContent film{u"movie"_s, u"9"_s, u"Heat"_s, {}, {}};
    (void)await(api.shareContent(gus, film, {w.myCode()}, {}));
    (void)await(api.shareContent(gus, film, {w.myCode()}, {}));
    // Both shares carry the same film from the same sender, so they are repeats with separate ids.
    w.service.clearLog();
    SharedWithMeState inbox(&w.fx.container, w.pages());
    ASSERT_TRUE(waitUntil([&] { return inbox.shareRows().rows().size() == 2; }));
    // Accepting one row marks its repeat as well: a single share_seen carries both ids.
    await(inbox.acceptTask(1));
    ASSERT_EQ(w.calls("share_seen").size(), 1u);
    EXPECT_EQ(w.calls("share_seen")[0].fields.value(u"ids").toArray().size(), 2);
    // The rows stay in the inbox after the accept and lose their unseen mark once the list catches
    // up.
    ASSERT_TRUE(waitUntil([&] {
        const auto& rows = inbox.shareRows().rows();
        return rows.size() == 2 && !rows[0].unseen && !rows[1].unseen;
    }));

    // This user's own share to Gus, recalled.
    (void)await(api.shareContent(w.self, {u"channel"_s, u"5"_s, u"Arte"_s, {}, {}}, {u"tarvo-tv-gus1"_s}, {}));
    SharedByMeState sent(&w.fx.container, w.pages());
    ASSERT_TRUE(waitUntil([&] { return sent.shareRows().rows().size() == 1; }));
    // The line shows the friend's name, although the share was addressed by code.
    EXPECT_EQ(sent.shareRows().rows()[0].line, u"To Gus"_s);
    w.nextConfirm = false;
    await(sent.recallTask(0));
    EXPECT_TRUE(w.calls("share_delete").empty());
    EXPECT_TRUE(sent.toast()->text().isEmpty());

    // A recall the service did not take says nothing; one it took says "Recalled".
    w.nextConfirm = true;
    // One failing answer is queued, which the next recall takes. The recall after it gets the
    // fake's normal answer.
    w.service.script("friends", {test::FakeResponse{500, "{}"}});
    await(sent.recallTask(0));
    EXPECT_TRUE(sent.toast()->text().isEmpty());
    // The list has to be showing again before index 0 can be used for the second attempt.
    ASSERT_TRUE(waitUntil([&] { return sent.view() == u"list"_s; }));
    await(sent.recallTask(0));
    EXPECT_EQ(sent.toast()->text(), u"Recalled"_s);
    ASSERT_TRUE(waitUntil([&] { return sent.view() == u"empty"_s; }));
}

TEST(NewSharesPopup, RowsActAloneAndThePopupAsksToCloseWhenEmptied) {
    FriendsWorld w;
    const auto hal = w.other(u"hal1"_s, u"Hal"_s, true);
    tarvonet::TarvonetApi api(w.service.baseUrl());
    // The two shares have the same kind and content id and differ in title. They are still two
    // rows, and dismissing one leaves the other.
    for (const QString& title : {u"Alien"_s, u"Brazil"_s})
        (void)await(api.shareContent(hal, {u"movie"_s, u"1"_s, title, {}, {}}, {w.myCode()}, {}));
    w.service.clearLog();
    NewSharesPopupState popup(&w.fx.container, u"movie"_s);
    ASSERT_TRUE(waitUntil([&] { return popup.shareRows().rows().size() == 2; }));
    EXPECT_EQ(popup.heading(), u"2 new shares from your friends"_s);
    EXPECT_EQ(popup.shareRows().rows()[0].line, u"From Hal"_s);

    // Nothing to favourite without a playlist: it says so and the share stays unseen.
    await(popup.favouriteTask(0));
    EXPECT_EQ(popup.toast()->text(), u"That channel isn't on your playlist, so it can't be favourited."_s);
    // A failed favourite must not mark the share as seen, or it would be used up without having
    // done anything.
    EXPECT_TRUE(w.calls("share_seen").empty());

    await(popup.dismissTask(0));
    // Dismissing deletes the share on the service, whereas accepting marks it as seen.
    ASSERT_EQ(w.calls("share_delete").size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return popup.shareRows().rows().size() == 1; }));
    // The heading follows the number of rows left, so it changes to the singular.
    EXPECT_EQ(popup.heading(), u"A friend shared this with you"_s);

    QSignalSpy emptied(&popup, &NewSharesPopupState::emptied);
    await(popup.acceptTask(0));
    ASSERT_EQ(w.calls("share_seen").size(), 1u);
    // wait() counts a signal that arrives while it runs, so the popup has to emit after acceptTask
    // has finished.
    EXPECT_TRUE(emptied.wait(10'000)) << "the popup asks to close once nothing is left";
}
