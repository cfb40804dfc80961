// The profile editor's behaviour over the database: what the form starts from, the avatar token
// it stores, the kid flag and the PIN rules.
#include "features/onboarding/CreateProfileController.h"

#include "data/database/PinHash.h"
#include "features/onboarding/OnboardingFixture.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace tarvo;
using namespace tarvo::test;
using tarvo::ui::CreateProfileController;
using namespace Qt::StringLiterals;

namespace {

// The controller is driven without any QML: a test opens it on a profile, changes the form as a
// user would, saves, and reads the row back from the database instead of trusting the controller.
// Opening a second controller on the same row shows how stored values turn back into form values.
// The tests work on the seeded "default" profile, which is also what an empty id opens.
class CreateProfileControllerTest : public ::testing::Test {
protected:
    // Does by hand what the QML engine does for a declared object: properties first, then
    // componentComplete. The profile loads asynchronously, so the form may be used only once ready
    // is true.
    std::unique_ptr<CreateProfileController> open(const QString& id = {}) {
        auto c = std::make_unique<CreateProfileController>();
        c->setProfileId(id);
        c->componentComplete();
        EXPECT_TRUE(waitUntil([&] { return c->ready(); })) << "profile not loaded";
        return c;
    }
    // save returns true once the form is accepted, while the write is still running; the outcome
    // is known when saving drops. The spy comes first so that the signal cannot be missed.
    void saveAndWait(CreateProfileController& c) {
        QSignalSpy saved(&c, &CreateProfileController::saved);
        ASSERT_TRUE(c.save()) << c.errorText().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !c.saving(); }));
        EXPECT_EQ(c.errorText(), QString());
        EXPECT_EQ(saved.size(), 1);
    }
    db::Profile row(const QString& id) const {
        const auto p = await(fx.database().profileById(id));
        return p ? *p : db::Profile{};
    }
    // Exactly one changed row proves that the profile exists, so a test cannot go on with a patch
    // that hit nothing.
    void setStored(const QString& id, db::ProfilesCompanion patch) const {
        ASSERT_EQ(await(fx.database().patchProfile(id, patch)), 1);
    }

    OnboardingFixture fx;
};

TEST_F(CreateProfileControllerTest, SeededProfileStartsNamelessAndStoresTheTypedName) {
    auto c = open();
    EXPECT_EQ(c->profileId(), u"default"_s);
    EXPECT_EQ(c->name()->text(), QString());
    EXPECT_EQ(c->avatarToken(), u"letter:?:0"_s);
    QSignalSpy token(c.get(), &CreateProfileController::avatarTokenChanged);
    // The spaces and the small letter are deliberate input: the name is stored trimmed, and the
    // avatar takes its first letter in upper case.
    c->name()->setText(u"  \u00e9va"_s);
    EXPECT_GE(token.size(), 1) << "a letter preview follows the name";
    // Index 13 ends up as 1 in the token, while a small one such as 4 in the next test is kept as
    // it is.
    c->setColour(13);
    EXPECT_EQ(c->avatarToken(), u"letter:\u00c9:1"_s);
    saveAndWait(*c);
    const db::Profile p = row(u"default"_s);
    EXPECT_EQ(p.name, u"\u00e9va"_s);
    EXPECT_EQ(p.avatar, u"letter:\u00c9:1"_s);
    EXPECT_FALSE(p.isKid);
    EXPECT_TRUE(p.adultContentVisible);
}

TEST_F(CreateProfileControllerTest, KidProfileHidesAdultContentAndIconAvatarsAreStored) {
    auto c = open();
    c->name()->setText(u"Sam"_s);
    c->setUseIcon(true);
    c->setIcon(u"rocket"_s);
    c->setColour(4);
    c->setIsKid(true);
    saveAndWait(*c);
    db::Profile p = row(u"default"_s);
    EXPECT_EQ(p.avatar, u"icon:rocket:4"_s);
    EXPECT_TRUE(p.isKid);
    // Nothing sets this flag directly: it follows the kid flag on saving, off here and on again
    // after the second save below.
    EXPECT_FALSE(p.adultContentVisible);

    auto again = open();
    EXPECT_TRUE(again->useIcon());
    EXPECT_EQ(again->icon(), u"rocket"_s);
    EXPECT_EQ(again->colour(), 4);
    EXPECT_TRUE(again->isKid());
    again->setIsKid(false);
    saveAndWait(*again);
    EXPECT_TRUE(row(u"default"_s).adultContentVisible);
}

TEST_F(CreateProfileControllerTest, UnknownIconTokenOpensInLetterModeWithItsColour) {
    db::ProfilesCompanion patch;
    // Only the icon name is unknown; the colour part of the token is still read, so 3 survives the
    // fall back to letter mode.
    patch.avatar = u"icon:unicorn:3"_s;
    setStored(u"default"_s, patch);
    auto c = open();
    EXPECT_FALSE(c->useIcon());
    EXPECT_EQ(c->colour(), 3);
}

TEST_F(CreateProfileControllerTest, ValidationKeepsTheFormAndStoresNothing) {
    auto c = open();
    EXPECT_FALSE(c->save());
    EXPECT_EQ(c->errorText(), u"Please enter a name."_s);
    c->name()->setText(u"Jo"_s);
    c->setPinLock(true);
    // Empty, too short, not all digits, too long. The empty PIN is refused because this profile
    // has none stored to keep.
    for (const QString& pin : {u""_s, u"123"_s, u"12a4"_s, u"12345"_s}) {
        c->pin()->setText(pin);
        EXPECT_FALSE(c->save()) << pin.toStdString();
        EXPECT_EQ(c->errorText(), u"PIN must be exactly 4 digits."_s);
    }
    EXPECT_EQ(c->name()->text(), u"Jo"_s);
    EXPECT_EQ(row(u"default"_s).name, u"Default"_s);
}

TEST_F(CreateProfileControllerTest, PinLockRules) {
    struct Case {
        const char* what;
        bool storedPin; // the profile starts with PIN "1111"
        bool lock;
        QString typed;
        std::optional<QString> verifies; // the PIN that opens the profile afterwards; none: no PIN
    };
    const Case cases[] = {
        {"new PIN", false, true, u"4321"_s, u"4321"_s},
        {"lock kept, field empty", true, true, QString(), u"1111"_s},
        {"lock kept, new PIN", true, true, u"2468"_s, u"2468"_s},
        {"lock turned off", true, false, QString(), std::nullopt},
        {"no lock, none before", false, false, QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::ProfilesCompanion patch;
        // The cases share one profile, so each writes this column, with an explicit null to clear
        // it. Otherwise a PIN left by the case before would decide the result.
        patch.parentalPin = c.storedPin ? db::Field<QString>(PinHash::hash(u"1111"_s)) : db::Field<QString>::null();
        setStored(u"default"_s, patch);
        const std::optional<QString> before = row(u"default"_s).parentalPin;
        auto ctl = open();
        EXPECT_EQ(ctl->pinLock(), c.storedPin);
        // The seeded profile opens with an empty name, which save would refuse before it got to
        // the PIN.
        ctl->name()->setText(u"Jo"_s);
        ctl->setPinLock(c.lock);
        ctl->pin()->setText(c.typed);
        saveAndWait(*ctl);
        const std::optional<QString> after = row(u"default"_s).parentalPin;
        if (!c.verifies) {
            EXPECT_TRUE(!after || after->isEmpty());
        } else {
            // The column holds a hash, so the PIN is verified against it and not compared as text.
            EXPECT_TRUE(PinHash::verify(after, *c.verifies));
            if (c.typed.isEmpty()) {
                EXPECT_EQ(after, before) << "the stored hash is left alone";
            }
        }
    }
}

TEST_F(CreateProfileControllerTest, AStorageFailureShowsItsReasonAndKeepsTheValues) {
    auto c = open();
    c->name()->setText(u"Jo"_s);
    // The table goes only after the profile has loaded, so the form is valid and save returns
    // true. The failure comes from the write and shows up once saving has ended.
    ASSERT_EQ(await(fx.database().run([](db::Connection& conn) {
                  conn.exec(u"DROP TABLE profiles"_s);
                  return 0;
              })),
              0);
    ASSERT_TRUE(c->save());
    ASSERT_TRUE(waitUntil([&] { return !c->saving(); }));
    EXPECT_TRUE(c->errorText().startsWith(u"Could not save profile: "_s)) << c->errorText().toStdString();
    EXPECT_EQ(c->name()->text(), u"Jo"_s);
}

} // namespace
