/*
 * Checks the reminder toggle of the live preview pane against a reminder table in memory. A case
 * seeds the table under the scoped id, the legacy id, both or neither, toggles once, and compares
 * the returned flag and the stored ids with what it expects. The ids used for seeding and checking
 * come from paneReminderIds with the channel's playlist, start time and stream id, so the toggle
 * has to arrive at the same ones.
 */
#include "features/live/LivePreviewPane.h"

#include "data/domain/Reminders.h"
#include "support/Async.h"

#include <gtest/gtest.h>

using tarvo::LiveChannel;
namespace db = tarvo::db;

namespace {

LiveChannel paneChannel(std::optional<QString> playlistId) {
    LiveChannel::Data d;
    d.streamId = QStringLiteral("7");
    d.name = QStringLiteral("News 24");
    d.playlistId = std::move(playlistId);
    return LiveChannel(d);
}

// Called once per case, so a reminder left by one case can't turn the next toggle into a removal.
std::shared_ptr<db::AppDatabase> paneDatabase() {
    db::AppDatabase::Options o;
    o.path = QStringLiteral(":memory:");
    return std::make_shared<db::AppDatabase>(std::move(o));
}

bool stored(const std::shared_ptr<db::AppDatabase>& database, const QString& id) {
    return tarvo::test::await(database->hasReminder(id));
}

TEST(LivePreviewPaneReminders, TheToggleSetsTheScopedIdAndRemovesEitherForm) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'760'003'600, Qt::UTC);
    const struct {
        std::optional<QString> playlist;
        bool scopedBefore;
        bool legacyBefore;
        // True only where neither form was stored before; one stored form, or both, makes the
        // toggle a removal that returns false.
        bool setsOne;
    } cases[] = {
        {QStringLiteral("p2"), false, false, true}, // a channel of a playlist that is not the active one
        {std::nullopt, false, false, true},         {QStringLiteral("p2"), true, false, false},
        {QStringLiteral("p2"), false, true, false}, {QStringLiteral("p2"), true, true, false},
    };
    for (const auto& c : cases) {
        auto database = paneDatabase();
        const auto ids = tarvo::ui::paneReminderIds(c.playlist, start, QStringLiteral("7"));
        // A channel without a playlist gets its scoped id from an empty playlist string.
        EXPECT_EQ(ids.scoped, tarvo::scopedReminderId(c.playlist.value_or(QString()), start, QStringLiteral("7")));
        for (const auto& [id, before] : {std::pair{ids.scoped, c.scopedBefore}, std::pair{ids.legacy, c.legacyBefore}})
            if (before)
                (void)tarvo::test::await(database->addReminder(
                    db::RemindersCompanion::insert(id, QStringLiteral("default"), QStringLiteral("7"),
                                                   start.toSecsSinceEpoch(), QStringLiteral("Late news"))));

        const bool set = tarvo::test::await(tarvo::ui::togglePaneReminder(
            database, paneChannel(c.playlist), start, QStringLiteral("Late news"), QStringLiteral("default")));
        EXPECT_EQ(set, c.setsOne);
        EXPECT_EQ(stored(database, ids.scoped), c.setsOne);
        // Removing only the scoped row would fail here in the two cases that start with a legacy
        // row.
        EXPECT_FALSE(stored(database, ids.legacy));
        if (c.setsOne) {
            const auto rows = tarvo::test::await(database->upcomingReminders(QStringLiteral("default"), 0));
            // Stops the test before rows[0] is read from an empty result.
            ASSERT_EQ(rows.size(), 1U);
            EXPECT_EQ(rows[0].channelId, QStringLiteral("7"));
            EXPECT_EQ(rows[0].startTime, 1'760'003'600);
        }
    }
}

} // namespace
