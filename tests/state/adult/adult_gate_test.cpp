/*
 * Drives passAdultGate against a container whose PIN sheets are replaced by coroutines with a
 * prepared answer, and checks when the caller gets through, which sheet is asked and what stays
 * unlocked. The table test makes one pass per container; the other two change the current profile
 * between passes or while a sheet is open. Asked is shared with the installed prompts, so a test
 * can still change the answer or read the recorded calls after installation. The current profile
 * comes from test::testProfile, and an unlock has to follow that value.
 */
#include "state/adult/AdultGate.h"

#include "state/CatalogueTestUtil.h"
#include "state/adult/AdultCells.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;
using tarvo::test::await;
using tarvo::test::waitUntil;

namespace {

// What the sheet was asked, and what it answers.
struct Asked {
    // Each entry reads "profileId:titleKey", so a comparison shows whose PIN was asked and under
    // which title; an empty list means that this sheet never opened.
    QStringList verify, choose;
    bool answer{false};
};

// The first prompt checks an existing PIN, the second has a new one chosen. Both lambdas hold
// their own shared pointer to asked, because they are called long after installSheet has returned.
void installSheet(Container& c, const std::shared_ptr<Asked>& asked) {
    c.overrideValue(pinPromptsProvider, PinPrompts{[asked](QString profileId, QString titleKey) -> QCoro::Task<bool> {
                                                       asked->verify.append(profileId + u':' + titleKey);
                                                       co_return asked->answer;
                                                   },
                                                   [asked](QString profileId, QString titleKey) -> QCoro::Task<bool> {
                                                       asked->choose.append(profileId + u':' + titleKey);
                                                       co_return asked->answer;
                                                   }});
}

// The PIN text only has to be present: the replaced sheet answers without comparing it, so withPin
// just decides between the asking and the choosing path.
db::Profile grownUp(const QString& id, bool withPin) {
    db::Profile p = test::profileRow(false);
    p.id = id;
    if (withPin) p.parentalPin = u"pbkdf2$stored"_s;
    return p;
}

} // namespace

TEST(AdultGate, OpensAtOnceAsksThePinOrHasOneChosenAndNeverOpensForAKid) {
    struct Case {
        const char* name;
        bool adult;
        std::optional<db::Profile> profile;
        bool unlocked, answer;
        bool passes;
        QStringList verify, choose;
    } const cases[] = {
        {"not adult", false, std::nullopt, false, true, true, {}, {}},
        {"no profile", true, std::nullopt, false, true, false, {}, {}},
        {"kid, even with its PIN", true, test::profileRow(true), false, true, false, {}, {}},
        {"visible already", true, grownUp(u"grown"_s, true), true, false, true, {}, {}},
        {"right PIN", true, grownUp(u"grown"_s, true), false, true, true, {u"grown:enter_pin_adult"_s}, {}},
        {"wrong or cancelled", true, grownUp(u"grown"_s, true), false, false, false, {u"grown:enter_pin_adult"_s}, {}},
        {"no PIN yet: one is chosen",
         true,
         grownUp(u"grown"_s, false),
         false,
         true,
         true,
         {},
         {u"grown:set_pin_adult"_s}},
        {"no PIN, none chosen", true, grownUp(u"grown"_s, false), false, false, false, {}, {u"grown:set_pin_adult"_s}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        test::CatalogueFixture f;
        auto& c = f.fx.container;
        c.set(test::testProfile, test::ProfileValue::ofData(tc.profile));
        // Marked after the profile is set, because an unlock belongs to the profile that is
        // current at that moment.
        if (tc.unlocked) markAdultUnlocked(c);
        auto asked = std::make_shared<Asked>();
        asked->answer = tc.answer;
        installSheet(c, asked);
        EXPECT_EQ(await(passAdultGate(c, tc.adult)), tc.passes);
        EXPECT_EQ(asked->verify, tc.verify);
        EXPECT_EQ(asked->choose, tc.choose);
        // For a grown-up, passing must also leave adult content visible: "right PIN" ends visible,
        // "wrong or cancelled" does not.
        if (tc.profile && !tc.profile->isKid) {
            EXPECT_EQ(c.read(adultVisibilityProvider) == AdultVisibility::visible, tc.passes && tc.adult);
        }
    }
}

TEST(AdultGate, AnUnlockIsTheProfilesAloneAndEndsWhenAnotherProfileIsCurrent) {
    test::CatalogueFixture f;
    auto& c = f.fx.container;
    AdultUnlockScope scope(c);
    auto asked = std::make_shared<Asked>();
    asked->answer = true;
    installSheet(c, asked);
    const auto visible = [&] { return c.read(adultVisibilityProvider) == AdultVisibility::visible; };

    c.set(test::testProfile, test::ProfileValue::ofData(grownUp(u"a"_s, true)));
    ASSERT_TRUE(await(passAdultGate(c, true)));
    EXPECT_TRUE(visible());

    // Another grown-up profile: locked at once, and its own PIN is asked.
    c.set(test::testProfile, test::ProfileValue::ofData(grownUp(u"b"_s, true)));
    EXPECT_FALSE(visible());
    // The visibility falls at once, but the stored time may be cleared later. The wait makes sure
    // it is gone before a comes back, or the next check would not show that the unlock had ended.
    EXPECT_TRUE(waitUntil([&] { return !c.read(adultUnlockedAtProvider).has_value(); }));
    // Back to the first: the unlock ended with the change, so the PIN is asked again.
    c.set(test::testProfile, test::ProfileValue::ofData(grownUp(u"a"_s, true)));
    EXPECT_FALSE(visible());
    // The list still holds a's first request; without clearing it the comparison below would find
    // two entries.
    asked->verify.clear();
    asked->answer = false;
    EXPECT_FALSE(await(passAdultGate(c, true)));
    EXPECT_EQ(asked->verify, QStringList{u"a:enter_pin_adult"_s});

    // A kid profile cannot be unlocked by marking either.
    c.set(test::testProfile, test::ProfileValue::ofData(test::profileRow(true)));
    markAdultUnlocked(c);
    EXPECT_FALSE(c.read(adultUnlockedAtProvider).has_value());
    EXPECT_FALSE(visible());
}

TEST(AdultGate, APinEnteredForOneProfileDoesNotUnlockTheProfileThatTookOverMeanwhile) {
    test::CatalogueFixture f;
    auto& c = f.fx.container;
    c.set(test::testProfile, test::ProfileValue::ofData(grownUp(u"a"_s, true)));
    c.overrideValue(pinPromptsProvider, PinPrompts{[&c](QString, QString) -> QCoro::Task<bool> {
                                                       // While the sheet is up, profile b becomes current.
                                                       c.set(test::testProfile,
                                                             test::ProfileValue::ofData(grownUp(u"b"_s, true)));
                                                       co_return true;
                                                   },
                                                   {}});
    // The sheet answered true, but for a. The gate refuses and leaves no unlock time that b could
    // profit from.
    EXPECT_FALSE(await(passAdultGate(c, true)));
    EXPECT_FALSE(c.read(adultUnlockedAtProvider).has_value());
}
