// The per-profile repositories: the progress rule, group ids and rename keys, favourite toggling
// with its queued deletion, PIN checks against the configured default, and history removal.
#include "data/repositories/FavouritesRepository.h"
#include "data/repositories/HistoryRemoval.h"
#include "data/repositories/HistoryRepository.h"
#include "data/repositories/MediaGroupsRepository.h"
#include "data/repositories/ProfileRepository.h"
#include "data/repositories/SettingsRepository.h"

#include "core/Preferences.h"
#include "data/database/DbTestUtil.h"
#include "data/database/PinHash.h"
#include "data/database/SyncSignal.h"
#include "data/repositories/RecordingServiceFakes.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::db;
using namespace Qt::Literals::StringLiterals;
using tarvo::test::await;

namespace {

// Runs the profile, history, favourites, group and settings repositories against a fresh in-memory
// database and a fake clock. Many tests act through a repository and then read the rows straight
// from the database, so that the stored state is checked and not only what the repository reports.
// Two side channels are watched as well: SyncSignal, whose marks the fixture counts and whose
// removed keys can be queried, and recording fakes, which keep the deletions and service calls
// handed to them.
class RepositoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SyncSignal::resetForTests();
        // The counter is hooked up before the database opens, so a mark raised while opening would
        // count too; the first progress test expects 0 in total.
        SyncSignal::setOnMark([this] { ++marks; });
        AppDatabase::Options o;
        o.path = u":memory:"_s;
        db = std::make_unique<AppDatabase>(std::move(o));
    }
    // The callback from SetUp captures this fixture, so the reset has to happen while the fixture
    // still exists.
    void TearDown() override { SyncSignal::resetForTests(); }

    // Looks only under profile default and playlist p; a row stored for another profile comes back
    // as nullopt.
    std::optional<WatchHistoryData> history(const QString& type, const QString& id) {
        return await(db->historyFor(u"default"_s, type, id, u"p"_s));
    }

    test::ScopedFakeClock clock;
    std::unique_ptr<AppDatabase> db;
    int marks{0};
};

} // namespace

TEST_F(RepositoriesTest, ProgressIsKeptOrSkippedAndCompletedByTheRule) {
    HistoryRepository repo(*db, settingsProfileFn(*db));
    struct Case {
        const char* type;
        const char* id;
        qint64 pos;
        std::optional<qint64> dur;
        bool written;
        bool completed;
        std::optional<bool> given{}; // the completed flag the caller passes
    };
    // Without a duration a film needs 30 seconds to be kept, while a channel is kept even at 0.
    // clip97 has just 3 seconds left and is still not completed, so the last-minute rule does not
    // reach such a short clip and only the ratio counts. A duration of 0 gives no usable ratio:
    // the row is kept but stays uncompleted.
    const Case cases[] = {
        {"movie", "m29", 29, std::nullopt, false, false},
        {"movie", "m30", 30, std::nullopt, true, false},
        {"movie", "m5341", 5341, 5400, true, true},  // within the last minute
        {"movie", "m5000", 5000, 5400, true, false}, // ratio 0.926
        {"movie", "m10", 10, 5400, true, false},     // a known duration keeps even an early stop
        {"movie", "clip98", 98, 100, true, true},    // ratio 0.98
        {"movie", "clip97", 97, 100, true, false},
        {"movie", "zero", 40, 0, true, false},
        {"channel", "ch", 0, std::nullopt, true, false},
        // Marked as watched: kept without a length or a position.
        {"episode", "marked", 0, std::nullopt, true, true, true},
        {"episode", "unmarked", 0, std::nullopt, false, false, false},
    };
    for (const auto& tc : cases) {
        ProgressDetails d;
        d.durationSeconds = tc.dur;
        // Left empty, the flag is worked out from position and duration. The two episode cases set
        // it, and the value matters: at position 0, true stores a row and false does not.
        d.completed = tc.given;
        await(repo.recordProgress(QString::fromLatin1(tc.id), QString::fromLatin1(tc.type), u"p"_s, tc.pos, d));
        const auto row = history(QString::fromLatin1(tc.type), QString::fromLatin1(tc.id));
        ASSERT_EQ(row.has_value(), tc.written) << tc.id;
        if (row) {
            EXPECT_EQ(row->completed, tc.completed) << tc.id;
            EXPECT_EQ(row->positionSeconds, tc.pos) << tc.id;
            EXPECT_EQ(row->watchedAt, clock->nowMs());
        }
    }
    EXPECT_EQ(marks, 0); // the history push reads the table itself
}

TEST_F(RepositoriesTest, ProgressWithoutSnapshotFieldsKeepsTheStoredOnes) {
    HistoryRepository repo(*db, settingsProfileFn(*db));
    ProgressDetails first;
    first.title = u"Film"_s;
    first.durationSeconds = 6000;
    await(repo.recordProgress(u"m"_s, u"movie"_s, u"p"_s, 100, first));
    // The second write brings neither title nor duration, so both must survive from the first. 200
    // of 6000 seconds is far from the end, so the completed state can only come from the given
    // flag.
    ProgressDetails given;
    given.completed = true; // a given flag is used as it comes
    await(repo.recordProgress(u"m"_s, u"movie"_s, u"p"_s, 200, given));
    const auto row = history(u"movie"_s, u"m"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title, std::optional<QString>(u"Film"_s));
    EXPECT_EQ(row->durationSeconds, std::optional<qint64>(6000));
    EXPECT_EQ(row->positionSeconds, 200);
    EXPECT_TRUE(row->completed);
}

TEST_F(RepositoriesTest, HistoryRepositoryKeepsTheProfileItFirstRead) {
    int asked = 0;
    // Stands in for the profile lookup and counts its calls. Two writes may ask only once, because
    // the repository holds on to the first answer.
    HistoryRepository repo(*db, [&asked]() -> QCoro::Task<QString> {
        ++asked;
        co_return u"kid"_s;
    });
    await(repo.recordProgress(u"m"_s, u"movie"_s, u"p"_s, 100));
    await(repo.recordProgress(u"n"_s, u"movie"_s, u"p"_s, 100));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(await(repo.recent(10)).size(), 2u);
    // Reading the table directly under kid proves where the rows were stored; recent alone would
    // only show that the repository agrees with itself.
    EXPECT_EQ(await(db->recentHistory(u"kid"_s, 10)).size(), 2u);
}

TEST_F(RepositoriesTest, GroupIdsCountTheProfilesGroupsOfThatType) {
    MediaGroupsRepository repo(*db, settingsProfileFn(*db));
    const QString a = await(repo.createGroup(u"movie"_s, u" Action "_s));
    // Ids are built from the time and the number of groups of the same type. The series group is
    // the first of its type, as Action was, so the clock moves to give it a different id.
    clock->advance(5);
    await(repo.createGroup(u"series"_s, u"Other type"_s));
    await(repo.createGroup(u"movie"_s, u"Drama"_s));
    const qint64 now = clock->nowMs();
    const QString third = await(repo.createGroup(u"movie"_s, u"Kids"_s));
    // Action and Drama exist by now and the series group is not counted, so both the suffix and
    // the position are 2.
    EXPECT_EQ(third, u"grp_%1_2"_s.arg(now));
    const auto group = await(db->mediaGroupById(third));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->position, 2);
    EXPECT_EQ(await(db->mediaGroupById(a))->name, u"Action"_s);
    // Four groups were created with two marks apiece, which makes 8.
    EXPECT_EQ(marks, 8); // each: the write's own mark and the user edit's
}

TEST_F(RepositoriesTest, RenameRetiresTheOldSyncKeyOnlyForARealRename) {
    MediaGroupsRepository repo(*db, settingsProfileFn(*db));
    // Inserted directly because createGroup trims names, and the trailing blank is needed here.
    await(db->upsertMediaGroup(MediaGroupsCompanion::insert(u"g"_s, u"default"_s, u"movie"_s, u"Action "_s, 1)));
    const QString oldKey = SyncSignal::groupKey(u"default"_s, u"movie"_s, u"Action "_s);

    // Only the case and the trailing blank change. The new spelling is stored, but the old key
    // must not be retired, since it still stands for this group.
    await(repo.rename(u"g"_s, u"action"_s));
    EXPECT_EQ(await(db->mediaGroupById(u"g"_s))->name, u"action"_s);
    EXPECT_FALSE(SyncSignal::isUserRemoved(oldKey));

    await(repo.rename(u"g"_s, u" Drama "_s));
    EXPECT_EQ(await(db->mediaGroupById(u"g"_s))->name, u"Drama"_s);
    // The name replaced just now was "action", yet the key built from "Action " is the one
    // retired: both spellings lead to the same key.
    EXPECT_TRUE(SyncSignal::isUserRemoved(oldKey));
}

TEST_F(RepositoriesTest, RemovingAMemberQueuesItUnderTheGroupsName) {
    // Declared before the repository, which is given a pointer to it, so the queue outlives its
    // user.
    test::RecordingDeletionQueue queue;
    MediaGroupsRepository repo(*db, settingsProfileFn(*db), &queue);
    await(db->upsertMediaGroup(MediaGroupsCompanion::insert(u"g"_s, u"default"_s, u"series"_s, u"Kids"_s, 1)));
    GroupMemberItem item;
    item.groupId = u"g"_s;
    item.contentId = u"7"_s;
    item.playlistId = u"p"_s;
    await(repo.addMember(item));
    ASSERT_EQ(await(repo.orderedMembers(u"g"_s)).size(), 1u);
    await(repo.removeMember(u"g"_s, u"7"_s, u"p"_s));
    EXPECT_TRUE(await(repo.orderedMembers(u"g"_s)).empty());
    EXPECT_TRUE(SyncSignal::isUserRemoved(SyncSignal::memberKey(u"g"_s, u"7"_s, u"p"_s)));
    ASSERT_EQ(queue.entries.size(), 1u);
    // removeMember receives only ids. The type series and the name Kids are taken from the group's
    // row, whereas the sync key above is built on the group's id.
    EXPECT_EQ(queue.entries[0],
              (test::RecordingDeletionQueue::Entry{u"7"_s, u"series"_s, u"group_member"_s, u"p"_s, u"Kids"_s}));
    // A member of a group that no longer exists is removed without a queued deletion.
    await(repo.removeMember(u"gone"_s, u"7"_s, u"p"_s));
    EXPECT_EQ(queue.entries.size(), 1u);
}

TEST_F(RepositoriesTest, ToggleRemovesWithOneQueuedDeletionThenAddsBack) {
    test::RecordingDeletionQueue queue;
    FavouritesRepository repo(*db, settingsProfileFn(*db), &queue);
    FavouriteItem item;
    item.contentType = u"movie"_s;
    item.contentId = u"9"_s;
    item.playlistId = u"p"_s;
    item.title = u"Film"_s;
    await(repo.add(item));
    const qint64 firstAdded = await(repo.ordered(u"movie"_s)).at(0).addedAt;

    // toggle returns the state it leaves behind: false after removing, true after adding.
    EXPECT_FALSE(await(repo.toggle(item)));
    EXPECT_FALSE(await(repo.isFavourite(u"9"_s, u"movie"_s, u"p"_s)));
    ASSERT_EQ(queue.entries.size(), 1u);
    EXPECT_EQ(queue.entries[0], (test::RecordingDeletionQueue::Entry{u"9"_s, u"movie"_s, u"favourite"_s, u"p"_s, {}}));
    EXPECT_TRUE(SyncSignal::isUserRemoved(SyncSignal::favouriteKey(u"default"_s, u"movie"_s, u"9"_s, u"p"_s)));

    // Moving the clock tells a fresh stamp from the old one. Adding back stamps the present time,
    // firstAdded + 1000, instead of restoring the earlier row.
    clock->advance(1000);
    EXPECT_TRUE(await(repo.toggle(item)));
    const auto rows = await(repo.ordered(u"movie"_s));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].addedAt, firstAdded + 1000);
    EXPECT_EQ(rows[0].title, std::optional<QString>(u"Film"_s));
    // Adding back queues nothing and leaves the earlier entry in place.
    EXPECT_EQ(queue.entries.size(), 1u);
}

// A favourite and a group member keep the snapshot they were saved with, nulls as nulls; a
// favourite added for a named profile is stored under it, not under the current one.
TEST_F(RepositoriesTest, SavedTitlesKeepTheirSnapshot) {
    // A generic lambda, because favourites and group members are different row types that share
    // these fields. Both are held to the same expected tuple.
    auto snapshot = [](const auto& row) {
        return std::make_tuple(row.isAdult, row.title, row.imageUrl, row.year, row.containerExt, row.categoryId);
    };
    const auto expected = std::make_tuple(true, std::optional<QString>(u"Film"_s), std::optional<QString>(),
                                          std::optional<QString>(u"1999"_s), std::optional<QString>(u"mkv"_s),
                                          std::optional<QString>());

    FavouritesRepository favourites(*db, settingsProfileFn(*db));
    // The values are matched to the fields by position, so the order in FavouriteItem matters. The
    // nullopt is the image address; the category id is not given and stays null.
    FavouriteItem favourite{u"movie"_s, u"9"_s, u"p"_s, true, u"Film"_s, std::nullopt, u"1999"_s, u"mkv"_s};
    await(favourites.add(favourite, u"kid"_s));
    EXPECT_TRUE(await(db->favouritesFor(u"default"_s, u"movie"_s)).empty());
    const auto favouriteRows = await(db->favouritesFor(u"kid"_s, u"movie"_s));
    ASSERT_EQ(favouriteRows.size(), 1u);
    EXPECT_EQ(snapshot(favouriteRows[0]), expected);

    MediaGroupsRepository groups(*db, settingsProfileFn(*db));
    const QString group = await(groups.createGroup(u"movie"_s, u"Late"_s));
    await(groups.addMember(
        GroupMemberItem{group, u"9"_s, u"p"_s, true, u"Film"_s, std::nullopt, u"1999"_s, u"mkv"_s, std::nullopt}));
    const auto memberRows = await(groups.orderedMembers(group));
    ASSERT_EQ(memberRows.size(), 1u);
    EXPECT_EQ(snapshot(memberRows[0]), expected);
}

TEST_F(RepositoriesTest, SavingAnOrderRestampsWithoutASyncMark) {
    FavouritesRepository repo(*db, settingsProfileFn(*db));
    for (const qint64 at : {100, 200, 300}) {
        // Gives the favourites the stamps 100, 200 and 300, which is also the order in which
        // ordered returns them.
        clock->setNowMs(at);
        FavouriteItem item{u"movie"_s, QString::number(at), u"p"_s};
        await(repo.add(item));
    }
    // Adding the favourites may already have raised marks, so only the change from here on is
    // compared.
    const int before = marks;
    auto rows = await(repo.ordered(u"movie"_s));
    await(repo.saveOrder({rows[2], rows[0], rows[1]}));
    EXPECT_EQ(marks, before);
    QStringList ids;
    for (const auto& f : await(repo.ordered(u"movie"_s))) ids << f.contentId + u"@"_s + QString::number(f.addedAt);
    // The order is stored in addedAt itself. The new stamps start at the smallest old one, 100,
    // and rise by one per row; the clock, standing at 300, plays no part.
    EXPECT_EQ(ids, (QStringList{u"300@100"_s, u"100@101"_s, u"200@102"_s}));
}

TEST_F(RepositoriesTest, PinChecksUseTheStoredHashAndAProfileWithoutOneAcceptsNothing) {
    ProfileRepository repo(*db);
    await(db->run([](Connection& c) {
        c.insert<ProfilesTable>(ProfilesCompanion::insert(u"kid"_s, u"Kid"_s, u"letter:K:1"_s, 2));
    }));
    ASSERT_EQ(await(repo.setPin(u"kid"_s, u"1234"_s)), 1);
    struct Case {
        const char* profile;
        const char* pin;
        bool ok;
    };
    // default has no PIN, so nothing opens it, not even the 1234 that belongs to kid, and an
    // unknown profile is refused in the same way. Blanks around the right PIN are ignored.
    const Case cases[] = {
        {"default", "8529", false}, {"default", "", false},  {"default", "1234", false}, {"missing", "8529", false},
        {"kid", "1234", true},      {"kid", " 1234 ", true}, {"kid", "8529", false},     {"kid", "", false},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(await(repo.verifyPin(QString::fromLatin1(tc.profile), QString::fromLatin1(tc.pin))), tc.ok)
            << tc.profile << " '" << tc.pin << "'";
}

TEST_F(RepositoriesTest, DefaultPinComesFromTheSettingAndClearingUsesTheSameValue) {
    auto prefs = Preferences::inMemory();
    // The global instance is a raw pointer into prefs, so it is set back to nullptr below, before
    // prefs is destroyed.
    Preferences::setInstance(prefs.get());
    prefs->setValue(kDefaultPinPreference, u"4444"_s);
    ProfileRepository repo(*db);
    EXPECT_FALSE(await(repo.verifyPin(u"default"_s, u"4444"_s))) << "the old default opens nothing";

    await(db->run([](Connection& c) {
        auto seeded = ProfilesCompanion::insert(u"a"_s, u"A"_s, u"x"_s, 2);
        seeded.parentalPin = PinHash::hash(u"4444"_s);
        c.insert<ProfilesTable>(seeded);
        auto chosen = ProfilesCompanion::insert(u"b"_s, u"B"_s, u"x"_s, 3);
        chosen.parentalPin = PinHash::hash(u"1111"_s);
        c.insert<ProfilesTable>(chosen);
    }));
    // Clearing goes by the configured value: a holds the hash of 4444 and loses its PIN, b holds
    // 1111 and keeps it.
    await(repo.clearAutoSeededDefaultPins());
    EXPECT_FALSE(await(db->profileById(u"a"_s))->parentalPin.has_value());
    EXPECT_TRUE(await(db->profileById(u"b"_s))->parentalPin.has_value());
    Preferences::setInstance(nullptr);
    EXPECT_EQ(configuredDefaultPin(), kDefaultPinFallback);
}

TEST_F(RepositoriesTest, CurrentProfileAndSettingsWrites) {
    ProfileRepository profiles(*db);
    SettingsRepository settings(*db);
    // A fresh database already contains the profile default and has it selected.
    EXPECT_EQ(await(profiles.current())->id, u"default"_s);
    // The id is stored as given, even though no such profile exists; current then finds no row and
    // returns nullopt.
    await(profiles.setCurrent(u"nobody"_s));
    EXPECT_FALSE(await(profiles.current()).has_value());
    EXPECT_EQ(await(profiles.update(u"default"_s, u"Me"_s, u"letter:M:2"_s, true, false)), 1);
    const auto me = await(db->profileById(u"default"_s));
    EXPECT_EQ(me->name, u"Me"_s);
    EXPECT_TRUE(me->isKid);
    EXPECT_FALSE(me->adultContentVisible);

    // Remembered first, so the test does not depend on the default. A write to one setting must
    // leave the others alone, including the profile id that the other repository stored.
    const bool subtitlesBefore = await(settings.get()).subtitlesEnabled;
    await(settings.setShowStreamStats(true));
    const AppSetting s = await(settings.get());
    EXPECT_TRUE(s.showStreamStats);
    EXPECT_EQ(s.subtitlesEnabled, subtitlesBefore);
    EXPECT_EQ(s.currentProfileId, std::optional<QString>(u"nobody"_s));
}

TEST(HistoryRemovalWire, SeriesIdOnlyWhenPresent) {
    const HistoryRemoval film{u"movie"_s, u"5"_s, u"p"_s, std::nullopt};
    const HistoryRemoval episode{u"episode"_s, u"77"_s, u"p"_s, u"12"_s};
    const HistoryRemoval blank{u"episode"_s, u"78"_s, u"p"_s, u""_s};
    EXPECT_FALSE(film.toWire().contains(u"series_id"_s));
    EXPECT_FALSE(blank.toWire().contains(u"series_id"_s));
    // Comparing the whole object also catches a surplus key, which checking single fields would
    // miss.
    EXPECT_EQ(episode.toWire(), (QJsonObject{{u"content_type"_s, u"episode"_s},
                                             {u"content_id"_s, u"77"_s},
                                             {u"playlist_id"_s, u"p"_s},
                                             {u"series_id"_s, u"12"_s}}));
}

TEST_F(RepositoriesTest, HistoryRemovalDeletesSendsOnceAndInvalidates) {
    test::RecordingSyncRemover service;
    int invalidated = 0;
    // An empty list ends without effect: the result is 0, the service is not called and nothing is
    // invalidated.
    EXPECT_EQ(await(removeHistoryRows(*db, &service, {}, [&] { ++invalidated; })), 0);
    EXPECT_TRUE(service.calls.empty());
    EXPECT_EQ(invalidated, 0);

    HistoryRepository repo(*db, settingsProfileFn(*db));
    // Four episodes share series 12; with the two films below, six rows are stored.
    for (int i = 0; i < 4; ++i) {
        ProgressDetails d;
        d.seriesId = u"12"_s;
        await(repo.recordProgress(u"e"_s + QString::number(i), u"episode"_s, u"p"_s, 100, d));
    }
    await(repo.recordProgress(u"m"_s, u"movie"_s, u"p"_s, 100));
    await(repo.recordProgress(u"keep"_s, u"movie"_s, u"p"_s, 100));

    const std::vector<HistoryRemoval> rows{{u"episode"_s, u"e0"_s, u"p"_s, u"12"_s}, {u"movie"_s, u"m"_s, u"p"_s, {}}};
    // The removal of e0 names series 12 and so takes e0 to e3 with it. Together with m, five rows
    // go and only keep remains, while the result, 2, matches the number of removals passed in.
    EXPECT_EQ(await(removeHistoryRows(*db, &service, rows, [&] { ++invalidated; })), 2);
    const auto left = await(repo.recent(10));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].contentId, u"keep"_s);
    // Both removals travel in one call, in the order given, and the invalidation also runs once
    // for the whole batch.
    ASSERT_EQ(service.calls.size(), 1u);
    EXPECT_EQ(service.calls[0].kind, u"history"_s);
    EXPECT_EQ(service.calls[0].items, (QJsonArray{rows[0].toWire(), rows[1].toWire()}));
    EXPECT_EQ(invalidated, 1);
}

TEST_F(RepositoriesTest, HistoryRemovalFailureSendsNothing) {
    test::RecordingSyncRemover service;
    int invalidated = 0;
    // A closed database makes the deletion fail. Sending and invalidating must come after a
    // successful deletion; otherwise the service would be told to remove rows that are still
    // stored here.
    await(db->close());
    const std::string error = test::failureOf(
        removeHistoryRows(*db, &service, {{u"movie"_s, u"m"_s, u"p"_s, {}}}, [&] { ++invalidated; }));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(service.calls.empty());
    EXPECT_EQ(invalidated, 0);
}
