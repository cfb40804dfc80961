/*
 * Exercises the reminder cells behind the guide (the upcoming list, the due ids and the marked
 * slots) with rows written to an app database while a fake clock stands still. A test builds the
 * fixture, sets the playlists, adds reminders and then reads the cells, which follow the database,
 * the clock, the active playlist and the hidden sets. An id of the form `remp:p1:10:a` ties a
 * reminder to playlist p1, while `rem:10:a` names no playlist and counts under whichever is
 * active. Due ids and slots settle asynchronously, so they are polled until they match.
 */
#include "state/guide/ReminderCells.h"

#include "data/domain/Reminders.h"
#include "state/CatalogueTestUtil.h"
#include "state/notifications/NotificationBadge.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::state;
using namespace Qt::StringLiterals;
using tarvo::test::waitUntil;

namespace {

// The name is built from `d.streamId` because `id` has already been moved from.
LiveChannel channel(QString id, QString category) {
    LiveChannel::Data d;
    d.streamId = std::move(id);
    d.name = u"Channel "_s + d.streamId;
    d.categoryId = std::move(category);
    return LiveChannel(d);
}

// Keeps a reference to the caller's clock, so the clock has to be declared before the fixture and
// outlive it.
struct ReminderFixture : test::CatalogueFixture {
    test::ScopedFakeClock& clock;
    std::shared_ptr<db::AppDatabase> database;
    qint64 now{0};

    explicit ReminderFixture(test::ScopedFakeClock& c) : clock(c) {
        // The clock takes milliseconds while reminder starts are in seconds, so `now` becomes
        // 1'750'000'000. It is set before the database and the cells are first read.
        clock->setNowMs(1'750'000'000'000LL);
        now = clock->nowSeconds();
        setProfile(false);
        fx.container.overrideWith(dueReminderIdsProvider, buildDueReminderIds);
        database = fx.container.read(appDatabaseProvider);
        // The loaded list holds just channels 10 and 11. Ids such as 50 or 99 in the tests stand
        // for channels that the list does not know.
        repo->channels = {channel(u"10"_s, u"news"_s), channel(u"11"_s, u"films"_s)};
    }
    // One more round trip through the database worker, so a watch still being opened there ends
    // before the database does.
    ~ReminderFixture() { remove(u"(none)"_s); }
    // `start` is in epoch seconds. The database and the row are passed to the coroutine lambda as
    // parameters, not captures, so they live in the coroutine's own frame and do not depend on the
    // temporary lambda object.
    void add(const QString& id, const QString& channelId, qint64 start, const QString& profile = u"default"_s) {
        test::await([](std::shared_ptr<db::AppDatabase> d, db::RemindersCompanion row) -> QCoro::Task<> {
            (void)co_await d->addReminder(std::move(row));
        }(database, db::RemindersCompanion::insert(id, profile, channelId, start, u"Show "_s + id)));
    }
    // The destructor calls this with an id that no test adds, so removing an unknown id has to
    // stay harmless.
    void remove(const QString& id) {
        test::await([](std::shared_ptr<db::AppDatabase> d, QString rid) -> QCoro::Task<> {
            (void)co_await d->removeReminder(std::move(rid));
        }(database, id));
    }
    // Keeps the cell's order, so comparing the result also checks the sorting.
    QStringList upcomingIds() {
        QStringList ids;
        for (const auto& entry : settled(upcomingRemindersProvider)) ids << entry.reminder.id;
        return ids;
    }
    // The due ids once the cell has settled on a value matching `expected` (or times out).
    QStringList dueIdsWhen(const QStringList& expected) {
        // The outcome of the wait is dropped on purpose: after a timeout the last value is read
        // again and returned, so the caller's EXPECT prints the ids actually found.
        auto& c = fx.container;
        (void)waitUntil([&] {
            const auto& v = c.read(dueReminderIdsProvider);
            return v.value() && *v.value() == expected;
        });
        const auto* ids = c.read(dueReminderIdsProvider).value();
        // The marker keeps a cell without a value apart from a settled empty list, which several
        // tests expect.
        return ids ? *ids : QStringList{u"(not settled)"_s};
    }
    // Works like dueIdsWhen. A slot is the channel id and the start second joined by a colon, for
    // example "10:1750000600".
    QSet<QString> slotsWhen(const QSet<QString>& expected) {
        auto& c = fx.container;
        (void)waitUntil([&] {
            const auto& v = c.read(reminderSlotsProvider);
            return v.value() && *v.value() == expected;
        });
        const auto* keys = c.read(reminderSlotsProvider).value();
        return keys ? *keys : QSet<QString>{u"(not settled)"_s};
    }
};

} // namespace

TEST(ReminderCells, ScopedRemindersCountUnderTheirOwnPlaylistLegacyOnesUnderTheActiveAndStartEqualToNowIsDue) {
    test::ScopedFakeClock clock;
    ReminderFixture f(clock);
    f.fx.setPlaylists({test::playlistRow(u"p1"_s, true), test::playlistRow(u"p2"_s)});
    f.add(u"rem:10:a"_s, u"10"_s, f.now + 600);
    f.add(u"remp:p1:11:b"_s, u"11"_s, f.now + 300);
    f.add(u"remp:p2:10:c"_s, u"10"_s, f.now + 100);          // another playlist's channel: listed too
    f.add(u"remp:p1:10:d"_s, u"10"_s, f.now);                // this very second: due
    f.add(u"remp:p1:10:e"_s, u"10"_s, f.now + 50, u"kid"_s); // another profile
    f.add(u"remp:p1:99:f"_s, u"99"_s, f.now + 900);          // channel not in the list, not hidden

    // Sorted by start: +100, +300, +600, +900. Reminder d is missing because it is already due,
    // and e because it belongs to the profile "kid".
    const QStringList all{u"remp:p2:10:c"_s, u"remp:p1:11:b"_s, u"rem:10:a"_s, u"remp:p1:99:f"_s};
    EXPECT_EQ(f.upcomingIds(), all);
    const auto entries = f.settled(upcomingRemindersProvider);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_FALSE(entries[0].channel.has_value()); // the active list's channel 10 is another playlist's
    ASSERT_TRUE(entries[1].channel.has_value());
    EXPECT_EQ(entries[1].channel->name(), u"Channel 11"_s);
    EXPECT_FALSE(entries[3].channel.has_value());
    EXPECT_EQ(f.dueIdsWhen({u"remp:p1:10:d"_s}), QStringList{u"remp:p1:10:d"_s});
    // The guide marks only what counts for the playlist it shows.
    const QSet<QString> p1Slots{u"10:"_s + QString::number(f.now + 600), u"11:"_s + QString::number(f.now + 300),
                                u"10:"_s + QString::number(f.now), u"99:"_s + QString::number(f.now + 900)};
    // Four slots: a, b, d and f. The due reminder d keeps its mark, while c (playlist p2) and e
    // (profile "kid") get none.
    EXPECT_EQ(f.slotsWhen(p1Slots), p1Slots);

    // Switching to p2 keeps every reminder listed and p1's due one due.
    f.fx.setPlaylists({test::playlistRow(u"p1"_s), test::playlistRow(u"p2"_s, true)});
    // `rem:10:a` stays listed because it now counts under p2, the new active playlist.
    EXPECT_EQ(f.upcomingIds(), all);
    EXPECT_EQ(f.dueIdsWhen({u"remp:p1:10:d"_s}), QStringList{u"remp:p1:10:d"_s});
}

TEST(ReminderCells, NothingCountsWithoutAnActivePlaylist) {
    test::ScopedFakeClock clock;
    ReminderFixture f(clock);
    f.fx.setPlaylists({});
    // One future and one past start, so both the upcoming and the due cell would have something to
    // show if a playlist were active.
    f.add(u"rem:10:a"_s, u"10"_s, f.now + 600);
    f.add(u"rem:10:b"_s, u"10"_s, f.now - 10);
    EXPECT_TRUE(f.upcomingIds().isEmpty());
    EXPECT_EQ(f.dueIdsWhen({}), QStringList{});
    EXPECT_EQ(f.slotsWhen({}), QSet<QString>{});
}

TEST(ReminderCells, HiddenChannelIsNeitherListedNorDueButKeepsItsSlot) {
    test::ScopedFakeClock clock;
    ReminderFixture f(clock);
    f.fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
    f.add(u"remp:p1:10:a"_s, u"10"_s, f.now + 600);
    f.add(u"remp:p1:10:b"_s, u"10"_s, f.now - 10);
    f.add(u"remp:p1:11:c"_s, u"11"_s, f.now - 20);
    // Hiding channel 10 takes a out of the upcoming list and b out of the due ids. Reminder c on
    // channel 11 stays due.
    f.fx.container.read(hiddenChannelsProvider).hide(u"10"_s);

    EXPECT_TRUE(f.upcomingIds().isEmpty());
    EXPECT_EQ(f.dueIdsWhen({u"remp:p1:11:c"_s}), QStringList{u"remp:p1:11:c"_s});
    const QSet<QString> all{u"10:"_s + QString::number(f.now + 600), u"10:"_s + QString::number(f.now - 10),
                            u"11:"_s + QString::number(f.now - 20)};
    EXPECT_EQ(f.slotsWhen(all), all);
    // Shown again: it counts again, nothing was deleted.
    f.fx.container.read(hiddenChannelsProvider).show(u"10"_s);
    EXPECT_EQ(f.upcomingIds(), QStringList{u"remp:p1:10:a"_s});
    // Due ids are also ordered by start, so c (20 seconds ago) comes before b (10 seconds ago).
    EXPECT_EQ(f.dueIdsWhen({u"remp:p1:11:c"_s, u"remp:p1:10:b"_s}),
              (QStringList{u"remp:p1:11:c"_s, u"remp:p1:10:b"_s}));
}

TEST(ReminderCells, HiddenCategoryDropsAnUnlistedChannelOnlyWhenTheSearchIndexKnowsIt) {
    test::ScopedFakeClock clock;
    ReminderFixture f(clock);
    f.fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
    f.add(u"remp:p1:50:a"_s, u"50"_s, f.now + 100); // indexed in the hidden category
    f.add(u"remp:p1:51:b"_s, u"51"_s, f.now + 200); // not indexed
    f.add(u"remp:p1:52:c"_s, u"52"_s, f.now + 300); // indexed with a broken summary
    // Channels 50 to 52 are not in the loaded list, so their category can come only from the JSON
    // summary in the search index.
    test::await([](std::shared_ptr<db::AppDatabase> d) -> QCoro::Task<> {
        std::vector<db::SearchIndexRow> rows(2);
        rows[0] = {u"p1"_s, 0, u"50"_s, u"Fifty"_s, QStringLiteral(R"({"stream_id":"50","category_id":"adult"})")};
        rows[1] = {u"p1"_s, 0, u"52"_s, u"Fifty-two"_s, u"{not json"_s};
        co_await d->searchIndexInsert(std::move(rows));
    }(f.database));
    f.fx.container.read(hiddenLiveCategoriesProvider).hide(u"adult"_s);
    // Only channel 50 is known to be in "adult". With no index row (51) or an unreadable summary
    // (52) the category stays unknown and the reminder is kept.
    EXPECT_EQ(f.upcomingIds(), (QStringList{u"remp:p1:51:b"_s, u"remp:p1:52:c"_s}));
}

TEST(ReminderCells, DueIdsFollowTimeAndWritesWithoutInvalidation) {
    test::ScopedFakeClock clock;
    ReminderFixture f(clock);
    f.fx.setPlaylists({test::playlistRow(u"p1"_s, true)});
    f.add(u"remp:p1:10:a"_s, u"10"_s, f.now + 60);
    EXPECT_EQ(f.dueIdsWhen({}), QStringList{});
    // The start comes: the count grows on its own.
    clock->advance(60'000);
    // 60'000 ms brings the clock exactly to the start at +60 s, and a start equal to now is due.
    EXPECT_EQ(f.dueIdsWhen({u"remp:p1:10:a"_s}), QStringList{u"remp:p1:10:a"_s});
    // A reminder set in the past and one consumed change it at once.
    f.add(u"rem:11:b"_s, u"11"_s, f.now - 5);
    // `f.now` does not move with the clock, so b starts 65 seconds before a and sorts first.
    EXPECT_EQ(f.dueIdsWhen({u"rem:11:b"_s, u"remp:p1:10:a"_s}), (QStringList{u"rem:11:b"_s, u"remp:p1:10:a"_s}));
    f.remove(u"remp:p1:10:a"_s);
    EXPECT_EQ(f.dueIdsWhen({u"rem:11:b"_s}), QStringList{u"rem:11:b"_s});
}
