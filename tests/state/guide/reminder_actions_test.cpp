// The one reminder road of every screen over the in-memory database: whether a programme's
// reminder is set (the current profile's rows that count for the target's playlist), and the
// toggle that removes every stored form of it or writes it.
#include "state/guide/ReminderActions.h"

#include "data/domain/Reminders.h"
#include "state/CatalogueTestUtil.h"
#include "state/app/AppCells.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;
using tarvo::test::await;

namespace {

struct Stored {
    QString id;
    QString profile;
};

// All stored rows as "id|profile", sorted.
QStringList rowsOf(db::AppDatabase& database) {
    QStringList out;
    for (const char* profile : {"default", "kid"})
        for (const auto& r : await(database.upcomingReminders(QString::fromLatin1(profile), 0)))
            out << r.id + u'|' + r.profileId;
    out.sort();
    return out;
}

} // namespace

TEST(ReminderActions, TheToggleSwitchesOffWhatCountsAsSetAndWritesOtherwise) {
    test::ScopedFakeClock clock;
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(clock->nowMs() + 3'600'000 + 250, Qt::UTC);
    const QString scoped = scopedReminderId(u"p1"_s, start, u"5"_s);
    const QString legacy = legacyReminderId(u"5"_s, start);
    const QString unscoped = scopedReminderId(QString(), start,
                                              u"5"_s); // the preview pane's, for a channel without a playlist
    const QString other = scopedReminderId(u"p2"_s, start, u"5"_s);
    const struct {
        const char* what;
        std::vector<Stored> before;
        bool setBefore;
        QStringList after;
    } cases[] = {
        {"nothing stored", {}, false, {scoped + u"|default"_s}},
        {"its scoped id", {{scoped, u"default"_s}}, true, {}},
        {"the scoped and the legacy id", {{scoped, u"default"_s}, {legacy, u"default"_s}}, true, {}},
        {"an id written without a playlist", {{unscoped, u"default"_s}}, true, {}},
        // The id names no profile: the row goes to the profile that writes it last.
        {"another profile's", {{scoped, u"kid"_s}}, false, {scoped + u"|default"_s}},
        {"another playlist's", {{other, u"default"_s}}, false, {scoped + u"|default"_s, other + u"|default"_s}},
    };
    for (const auto& c : cases) {
        test::CatalogueFixture f;
        f.setProfile(false);
        auto database = f.fx.container.read(appDatabaseProvider);
        for (const Stored& s : c.before)
            (void)await(database->addReminder(
                db::RemindersCompanion::insert(s.id, s.profile, u"5"_s, reminderStartSeconds(start), u"Film"_s)));
        const ReminderTarget target{u"5"_s, u"p1"_s, start, u"Film"_s};

        EXPECT_EQ(await(reminderIsSet(&f.fx.container, target)), c.setBefore) << c.what;
        const std::optional<bool> set = await(toggleReminder(&f.fx.container, target));
        ASSERT_TRUE(set.has_value()) << c.what;
        EXPECT_EQ(*set, !c.setBefore) << c.what;
        EXPECT_EQ(await(reminderIsSet(&f.fx.container, target)), !c.setBefore) << c.what;
        EXPECT_EQ(rowsOf(*database), c.after) << c.what;
    }
}

TEST(ReminderActions, SettingTwiceLeavesOneRowAndNoPlaylistWritesTheLegacyId) {
    test::ScopedFakeClock clock;
    test::CatalogueFixture f;
    f.setProfile(false);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(clock->nowMs() + 3'600'000, Qt::UTC);
    auto database = f.fx.container.read(appDatabaseProvider);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(await(setReminder(&f.fx.container, {u"5"_s, std::nullopt, start, u"Film"_s})));
    EXPECT_EQ(rowsOf(*database), QStringList{legacyReminderId(u"5"_s, start) + u"|default"_s});
    // Without a playlist nothing counts as set: the toggle writes again.
    EXPECT_FALSE(await(reminderIsSet(&f.fx.container, {u"5"_s, std::nullopt, start, u"Film"_s})));
}
