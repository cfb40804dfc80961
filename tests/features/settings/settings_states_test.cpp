// The settings pages' states over a container of real cells and an in-memory database: the
// parental flows through a stand-in PIN sheet, the device-name messages, the playback switches and
// margins, the display size and the discover cards, each written through the owner of its setting.
#include "features/settings/AccountStates.h"
#include "features/settings/AppearanceStates.h"
#include "features/settings/PlaybackSectionState.h"

#include "data/repositories/ProfileRepository.h"
#include "state/StateTestUtil.h"
#include "state/account/DeviceRename.h"
#include "state/adult/AdultGate.h"
#include "state/app/AppCells.h"
#include "state/app/RepositoryCells.h"
#include "state/hidden/HiddenContent.h"
#include "state/prefs/PrefHolders.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::features::settings;
using namespace Qt::StringLiterals;
using tarvo::test::await;
using tarvo::test::waitUntil;

namespace {

// The PIN sheet as the settings see it: it notes what it was asked and answers as told.
struct Sheet {
    // One line for each request, made of the kind of prompt, the profile id and the title key, so
    // the tests can check the number and order of prompts as well as their wording.
    QStringList asked;
    bool answer{true};
};

// Gives each test its own container with the PIN prompts replaced by the sheet. The prompts hold
// the sheet through their own shared pointer, so it stays valid for as long as the container can
// call them, even though the sheet member is destroyed before fx.
struct World {
    test::StateFixture fx;
    std::shared_ptr<Sheet> sheet = std::make_shared<Sheet>();

    World() {
        fx.container.overrideValue(state::pinPromptsProvider,
                                   state::PinPrompts{[s = sheet](QString id, QString title) -> QCoro::Task<bool> {
                                                         s->asked << u"verify "_s + id + u' ' + title;
                                                         co_return s->answer;
                                                     },
                                                     [s = sheet](QString id, QString title) -> QCoro::Task<bool> {
                                                         // Notes the request and stores no PIN, so a profile
                                                         // without one still has none after a successful
                                                         // "choose".
                                                         s->asked << u"choose "_s + id + u' ' + title;
                                                         co_return s->answer;
                                                     }});
    }
    ProfileRepository& profiles() { return *fx.container.read(state::profileRepositoryProvider); }
    // Waits until the current profile is the seeded one, with or without its own PIN.
    bool profileReady(bool withPin) {
        return waitUntil([&] {
            // The value is checked in two steps before the profile is used: a value has to have
            // arrived, and it has to hold a profile. Dereferencing earlier would fail while the
            // cell is still loading.
            const auto& p = fx.container.read(state::currentProfileProvider);
            return p.value() && *p.value() && (*p.value())->parentalPin.has_value() == withPin;
        });
    }
    // Asks the repository to verify the PIN instead of reading the stored field, so the tests do
    // not depend on the form in which a PIN is kept.
    bool pinIs(const QString& pin) { return await(profiles().verifyPin(u"default"_s, pin)); }
};

} // namespace

TEST(SettingsParental, UnlockAsksThePinOnceAndRelockingNeedsNone) {
    World w;
    ASSERT_EQ(await(w.profiles().setPin(u"default"_s, u"1234"_s)), 1);
    // The page picks between verifying and choosing a PIN by what the current profile holds, so
    // the test waits until the stored PIN has reached that cell.
    ASSERT_TRUE(w.profileReady(true));
    ParentalState page(&w.fx.container);
    QSignalSpy messages(&page, &ParentalState::message);
    EXPECT_EQ(page.mode(), u"adult"_s);

    // A wrong or cancelled PIN changes nothing and says nothing.
    w.sheet->answer = false;
    // The argument is the present state and not the wanted one: false asks to unlock, true locks
    // again.
    await(page.toggleUnlockTask(false));
    EXPECT_FALSE(page.adultVisible());
    EXPECT_EQ(messages.count(), 0);

    w.sheet->answer = true;
    await(page.toggleUnlockTask(false));
    EXPECT_TRUE(page.adultVisible());
    ASSERT_EQ(messages.count(), 1);
    // Taking the message out of the spy resets its count, so the next step can again expect
    // exactly one.
    EXPECT_EQ(messages.takeFirst().at(0).toString(), u"adult_unlocked_session"_s);

    await(page.toggleUnlockTask(true));
    EXPECT_FALSE(page.adultVisible()) << "locked at once";
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.takeFirst().at(0).toString(), u"adult_relocked"_s);
    // The two entries come from the refused attempt and the successful one. The re-lock that
    // followed added none.
    EXPECT_EQ(w.sheet->asked,
              (QStringList{u"verify default enter_pin_unlock_adult"_s, u"verify default enter_pin_unlock_adult"_s}))
        << "re-locking asks nothing";
}

// Changing a PIN takes two stages. changePinTask has the sheet check the current PIN and then
// signals newPinWanted, and the new PIN comes back through submitNewPin or cancelNewPin. The three
// spies tell apart a flow that went on, one that ended and one that said something.
TEST(SettingsParental, ChangingThePinChecksTheCurrentOneAndStoresOnlyFourDigits) {
    World w;
    ASSERT_EQ(await(w.profiles().setPin(u"default"_s, u"1234"_s)), 1);
    ASSERT_TRUE(w.profileReady(true));
    ParentalState page(&w.fx.container);
    QSignalSpy wanted(&page, &ParentalState::newPinWanted);
    QSignalSpy messages(&page, &ParentalState::message);
    QSignalSpy done(&page, &ParentalState::flowDone);

    // The current PIN refused: no new one is asked for.
    w.sheet->answer = false;
    await(page.changePinTask());
    // A refused PIN still has to end the flow with flowDone, so that whoever started it is not
    // left waiting.
    EXPECT_EQ(wanted.count(), 0);
    EXPECT_EQ(done.count(), 1);

    // Asked, then cancelled: the old PIN stays.
    w.sheet->answer = true;
    await(page.changePinTask());
    ASSERT_EQ(wanted.count(), 1);
    page.cancelNewPin();
    EXPECT_FALSE(page.submitNewPin(u"123"_s));
    // Read back from the repository, because a false answer from submitNewPin alone does not prove
    // that the stored PIN was left alone.
    EXPECT_TRUE(w.pinIs(u"1234"_s));

    await(page.changePinTask());
    ASSERT_EQ(wanted.count(), 2);
    // A refused entry keeps the flow open: after four of them "4321" is accepted without another
    // changePinTask and without asking for the current PIN again.
    for (const QString& refused : {u"123"_s, u"12a4"_s, u"12345"_s, u""_s}) {
        SCOPED_TRACE(refused.toStdString());
        EXPECT_FALSE(page.submitNewPin(refused)) << "the dialog stays open";
    }
    EXPECT_TRUE(page.submitNewPin(u"4321"_s));
    // submitNewPin answers at once whether the PIN is acceptable, and the storing finishes later,
    // so the test waits for the message. A total of 1 also shows that the cancelled run and the
    // refused entries said nothing.
    ASSERT_TRUE(waitUntil([&] { return messages.count() == 1; }));
    EXPECT_EQ(messages.at(0).at(0).toString(), u"pin_changed"_s);
    EXPECT_TRUE(w.pinIs(u"4321"_s));
    EXPECT_FALSE(w.pinIs(u"1234"_s));
    // changePinTask ran three times, and each run asked for the current PIN once, including the
    // cancelled one.
    EXPECT_EQ(w.sheet->asked.count(u"verify default enter_current_pin"_s), 3);
}

TEST(SettingsParental, AProfileWithoutAPinChoosesOneToUnlockAndHasNothingToConfirmBeforeSettingOne) {
    World w;
    ASSERT_TRUE(w.profileReady(false));
    ParentalState page(&w.fx.container);
    QSignalSpy wanted(&page, &ParentalState::newPinWanted);

    await(page.toggleUnlockTask(false));
    // The sheet answers yes by default, and choosing a PIN counts as permission in itself: the
    // content is unlocked without a verify prompt after it.
    EXPECT_TRUE(page.adultVisible());
    EXPECT_EQ(w.sheet->asked, QStringList{u"choose default set_pin_adult"_s}) << "no built-in PIN is tried";

    w.sheet->asked.clear();
    await(page.changePinTask());
    EXPECT_EQ(wanted.count(), 1);
    EXPECT_TRUE(w.sheet->asked.isEmpty());
    EXPECT_TRUE(page.submitNewPin(u"2468"_s));
    // Waits until the profile cell shows that a PIN exists before checking it, since submitNewPin
    // returns before the change has arrived there.
    ASSERT_TRUE(w.profileReady(true));
    EXPECT_TRUE(w.pinIs(u"2468"_s));
}

TEST(SettingsParental, AKidProfileIsOnlyToldAdultContentStaysBlocked) {
    World w;
    ASSERT_TRUE(w.profileReady(false));
    ASSERT_EQ(await(w.profiles().update(u"default"_s, u"Kid"_s, u"letter:K:0"_s, true, false)), 1);
    // The page must see the kid flag before the flows are tried, otherwise it would still treat
    // the profile as an ordinary one without a PIN and open the sheet.
    ASSERT_TRUE(waitUntil([&] {
        const auto& p = w.fx.container.read(state::currentProfileProvider);
        return p.value() && *p.value() && (*p.value())->isKid;
    }));
    ParentalState page(&w.fx.container);
    AccountState account(&w.fx.container);
    EXPECT_EQ(page.mode(), u"kid"_s);
    EXPECT_EQ(account.parentalSubtitle(), u"parental_kid_blocked"_s);
    // The sheet would answer yes, so the kid rule is what stops both flows. They end before a
    // prompt, which the empty list of requests shows.
    await(page.toggleUnlockTask(false));
    await(page.changePinTask());
    EXPECT_FALSE(page.adultVisible());
    EXPECT_TRUE(w.sheet->asked.isEmpty()) << "no PIN is ever asked of a kid profile";
}

TEST(SettingsAccount, TheDeviceNameMessageFollowsWhatTheServiceStored) {
    const struct {
        const char* name;
        // Three outcomes share this type: no value means that no name was stored, an empty string
        // that the name was cleared, and any other text that it was saved. Treating empty and
        // missing alike would report a cleared name as a failure.
        std::optional<QString> stored;
        bool fails;
        const char* message; // none: no message
    } cases[] = {
        {"refused or not registered", std::nullopt, false, "name_this_device_failed"},
        {"cleared", u""_s, false, "name_this_device_cleared"},
        {"saved", u"Office"_s, false, "name_this_device_saved"},
        {"the call failed", std::nullopt, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::StateFixture fx;
        auto sent = std::make_shared<QStringList>();
        // The replacement has to be in place before the page is used. It keeps its own copy of the
        // case and a share of the list, so it does not depend on the loop's variables.
        fx.container.overrideValue(
            state::renameThisDeviceProvider,
            state::RenameThisDevice([sent, c](QString name) -> QCoro::Task<std::optional<QString>> {
                *sent << name;
                // The exception travels through the coroutine to the page's task, which has to
                // absorb it: the await below returns normally and no message is sent.
                if (c.fails) throw std::runtime_error("offline");
                co_return c.stored;
            }));
        AccountState page(&fx.container);
        QSignalSpy messages(&page, &AccountState::message);
        await(page.saveDeviceNameTask(u" Office "_s));
        // The spaces are kept: the page leaves any tidying of the name to the receiving side and
        // bases its message on the answer alone.
        EXPECT_EQ(*sent, QStringList{u" Office "_s}) << "sent exactly as typed";
        if (c.message) {
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.at(0).at(0).toString(), QString::fromLatin1(c.message));
        } else {
            EXPECT_EQ(messages.count(), 0);
        }
    }
    // Without the account service the device counts as not registered.
    test::StateFixture fx;
    AccountState page(&fx.container);
    QSignalSpy messages(&page, &AccountState::message);
    await(page.saveDeviceNameTask(u"Den"_s));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), u"name_this_device_failed"_s);
}

TEST(SettingsPlayback, SwitchesAndMarginsWriteThroughTheirOwners) {
    test::StateFixture fx;
    PlaybackSectionState page(&fx.container);
    EXPECT_TRUE(page.hardwareDecoding()) << "on by default";
    EXPECT_EQ(page.paddingLabel(), u"Off — recordings use the exact guide times"_s);

    page.setHardwareDecoding(false);
    EXPECT_FALSE(page.hardwareDecoding());
    // Comparing with an optional checks two things, that the key was written and that its value is
    // false. A missing key would not pass as switched off.
    EXPECT_EQ(fx.prefs->value(u"hardware_decoding"_s), std::optional<QJsonValue>(false));

    // Subtitles and stream statistics live in the settings row, which loads asynchronously. The
    // test waits for it before writing and then waits again for the change to come back, unlike
    // the hardware switch above, whose new value can be read at once.
    ASSERT_TRUE(waitUntil([&] { return fx.container.read(state::settingsProvider).hasData(); }));
    page.setSubtitles(true);
    page.setStreamStats(true);
    EXPECT_TRUE(waitUntil([&] { return page.subtitles() && page.streamStats(); })) << "the settings row follows";

    // Sets which margin the next choose() writes: true for the one before the start, false for the
    // one after the end. The pair has to be called in this order.
    page.choicesFor(true);
    page.choose(5);
    EXPECT_EQ(fx.prefs->value(u"record_pad_before_min"_s), std::optional<QJsonValue>(5));
    // Choosing the early margin also leaves a 0 stored for the late one, so both keys exist after
    // a single choice.
    EXPECT_EQ(fx.prefs->value(u"record_pad_after_min"_s), std::optional<QJsonValue>(0));
    EXPECT_EQ(page.paddingLabel(), u"Starts 5 min early, ends 0 min late"_s);
    EXPECT_EQ(page.startEarlyText(), u"5 min before"_s);
    EXPECT_TRUE(page.hasCurrentChoice());
    for (const auto& row : page.choiceRows()) EXPECT_EQ(row.current, row.minutes == 5) << row.minutes;

    // A stored margin off the list shows in the texts and marks no choice.
    fx.container.read(state::recordPaddingProvider).set(std::nullopt, 45);
    page.choicesFor(false);
    EXPECT_FALSE(page.hasCurrentChoice());
    EXPECT_EQ(page.finishLateText(), u"45 min after"_s);
    // The summary says "Off" with both margins at 0, so each side is chosen in turn, with
    // choicesFor() switching between them.
    page.choose(0);
    page.choicesFor(true);
    page.choose(0);
    EXPECT_EQ(page.paddingLabel(), u"Off — recordings use the exact guide times"_s);
}

TEST(SettingsDisplay, AFreshStartSelectsNinetyPercentAndAChipStoresItsScale) {
    test::StateFixture fx;
    DisplayState page(&fx.container);
    // Nothing is stored yet, so the default scale of 0.9 applies, and that is chip 1 in the list
    // 80%, 90%, 100%, 110%, 120%.
    EXPECT_EQ(page.selectedIndex(), 1);
    EXPECT_EQ(page.scalePercent(), u"90%"_s);
    EXPECT_TRUE(page.channelLogos());
    EXPECT_TRUE(page.autoPreview());

    // Takes the index of the chip and stores the scale behind it: index 2 becomes 1.0 in the
    // preferences.
    page.chooseScale(2);
    EXPECT_EQ(page.scalePercent(), u"100%"_s);
    EXPECT_EQ(fx.prefs->value(u"ui_scale"_s), std::optional<QJsonValue>(1.0));
    EXPECT_TRUE(page.chipRows()[2].selected);
    EXPECT_EQ(page.chipRows()[2].label, u"Default"_s);

    // A scale set elsewhere that no chip offers marks none.
    fx.container.read(state::uiScaleProvider).set(0.95);
    EXPECT_EQ(page.selectedIndex(), -1);
    EXPECT_EQ(page.scalePercent(), u"95%"_s);
    EXPECT_TRUE(
        std::none_of(page.chipRows().begin(), page.chipRows().end(), [](const ScaleChipRow& r) { return r.selected; }));
}

TEST(SettingsDiscover, CardSwitchesHideAndShowCardsAndWaitWhileTheWholeRowIsHidden) {
    test::StateFixture fx;
    DiscoverSectionState page(&fx.container);
    const auto hidden = [&] { return fx.container.read(state::hiddenDiscoverProvider).state(); };
    // Reads the rows anew at each call, so it follows the page's current state. A missing radio
    // row counts as off, which is why the final check also proves that the row is there.
    const auto radioOn = [&] {
        for (const auto& r : page.cardRows())
            if (r.cardId == u"radio"_s) return r.on;
        return false;
    };
    page.setCardOn(u"radio"_s, false);
    EXPECT_EQ(hidden(), QStringList{u"radio"_s});
    EXPECT_FALSE(radioOn());

    // Hiding the whole row is kept in a setting of its own and leaves the list of hidden cards as
    // it was, so the separate choices survive until the row returns.
    page.setRowShown(false);
    EXPECT_TRUE(fx.container.read(state::discoverRowHiddenProvider).state());
    page.setCardOn(u"radio"_s, true);
    EXPECT_EQ(hidden(), QStringList{u"radio"_s}) << "the switches wait while the row is hidden";

    page.setRowShown(true);
    // The press made while the row was hidden was dropped and not queued, so radio is still off
    // here and has to be switched on again.
    page.setCardOn(u"radio"_s, true);
    EXPECT_TRUE(hidden().isEmpty());
    EXPECT_TRUE(radioOn());
}
