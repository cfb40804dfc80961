// Group writes on a database file: each works on its group's id alone, so two groups of one name
// keep their own members, an id that names no group reports that nothing happened, and the name
// the other devices should forget is given only when no group keeps it.
#include "data/repositories/MediaGroupsRepository.h"

#include "data/database/SyncSignal.h"
#include "data/repositories/RecordingServiceFakes.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::db;
using namespace Qt::Literals::StringLiterals;
using tarvo::test::await;

namespace {

class MediaGroupsWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        SyncSignal::resetForTests();
        SyncSignal::setOnMark([this] { ++marks; });
        ASSERT_TRUE(dir.isValid());
        AppDatabase::Options o;
        o.path = dir.filePath(u"tarvotv.sqlite"_s);
        db = std::make_unique<AppDatabase>(std::move(o));
        repo = std::make_unique<MediaGroupsRepository>(*db, settingsProfileFn(*db), &queue);
    }
    void TearDown() override { SyncSignal::resetForTests(); }

    void addMember(const QString& groupId, const QString& contentId) {
        await(repo->addMember({.groupId = groupId, .contentId = contentId, .playlistId = u"p"_s, .title = contentId}));
    }
    QStringList members(const QString& groupId) {
        QStringList ids;
        for (const auto& m : await(repo->orderedMembers(groupId))) ids << m.contentId;
        return ids;
    }
    static QString sportKey() { return SyncSignal::groupKey(u"default"_s, u"channel"_s, u"Sport"_s); }

    test::ScopedFakeClock clock;
    QTemporaryDir dir;
    test::RecordingDeletionQueue queue;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<MediaGroupsRepository> repo;
    int marks{0};
};

} // namespace

TEST_F(MediaGroupsWriteTest, NamesakesKeepTheirMembersThroughRenameAndDelete) {
    const QString a = await(repo->createGroup(u"channel"_s, u"Sport"_s));
    clock->advance(1);
    const QString b = await(repo->createGroup(u"channel"_s, u"Sport"_s));
    ASSERT_NE(a, b);
    addMember(a, u"1"_s);
    addMember(b, u"2"_s);

    // The other "Sport" keeps the name, so nothing is retired for the household.
    const GroupEdit renamed = await(repo->rename(a, u"Football"_s));
    EXPECT_TRUE(renamed.found);
    EXPECT_EQ(renamed.retiredName, std::nullopt);
    EXPECT_FALSE(SyncSignal::isUserRemoved(sportKey()));
    EXPECT_EQ(await(db->mediaGroupById(a))->name, u"Football"_s);
    EXPECT_EQ(await(db->mediaGroupById(b))->name, u"Sport"_s);
    EXPECT_EQ(members(a), QStringList{u"1"_s});
    EXPECT_EQ(members(b), QStringList{u"2"_s});

    // Back to one name, then one of the two goes: the other keeps its members and the name.
    await(repo->rename(a, u"sport"_s));
    const GroupEdit deleted = await(repo->deleteGroup(b));
    EXPECT_TRUE(deleted.found);
    EXPECT_EQ(deleted.retiredName, std::nullopt);
    EXPECT_FALSE(await(db->mediaGroupById(b)));
    EXPECT_TRUE(members(b).isEmpty());
    EXPECT_EQ(members(a), QStringList{u"1"_s});

    // The last one of the name retires it.
    const GroupEdit last = await(repo->deleteGroup(a));
    EXPECT_EQ(last.retiredName, std::optional<QString>(u"sport"_s));
    EXPECT_EQ(last.contentType, u"channel"_s);
    EXPECT_TRUE(SyncSignal::isUserRemoved(SyncSignal::groupKey(u"default"_s, u"channel"_s, u"sport"_s)));
    EXPECT_TRUE(members(a).isEmpty());
}

// Made in the same millisecond, the two first groups of two kinds would share an id.
TEST_F(MediaGroupsWriteTest, ANamesakeOfAnotherKindDoesNotKeepTheName) {
    const QString live = await(repo->createGroup(u"channel"_s, u"Sport"_s));
    const QString film = await(repo->createGroup(u"movie"_s, u"Sport"_s));
    ASSERT_NE(live, film);
    EXPECT_EQ(await(db->mediaGroupById(live))->contentType, u"channel"_s);
    EXPECT_EQ(await(db->mediaGroupById(film))->contentType, u"movie"_s);
    const GroupEdit edit = await(repo->rename(live, u"Rugby"_s));
    EXPECT_EQ(edit.retiredName, std::optional<QString>(u"Sport"_s));
    EXPECT_TRUE(SyncSignal::isUserRemoved(sportKey()));
}

TEST_F(MediaGroupsWriteTest, RenameRetiresTheOldNameOnlyWhenItReallyChanges) {
    struct Case {
        const char* from;
        const char* to;
        const char* stored;
        std::optional<QString> retired;
    };
    const Case cases[] = {
        {"Sport", "sport", "sport", std::nullopt},
        {"Sport", " Football ", "Football", u"Sport"_s},
        {"Sport ", "SPORT", "SPORT", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const QString id = await(repo->createGroup(u"series"_s, QString::fromUtf8(c.from)));
        const GroupEdit edit = await(repo->rename(id, QString::fromUtf8(c.to)));
        EXPECT_TRUE(edit.found);
        EXPECT_EQ(edit.contentType, u"series"_s);
        EXPECT_EQ(edit.retiredName, c.retired);
        EXPECT_EQ(await(db->mediaGroupById(id))->name, QString::fromUtf8(c.stored));
        await(repo->deleteGroup(id));
    }
}

TEST_F(MediaGroupsWriteTest, AMissingGroupReportsFailureAndTouchesNothing) {
    const QString kept = await(repo->createGroup(u"movie"_s, u"Late"_s));
    addMember(kept, u"9"_s);
    const int before = marks;

    const GroupEdit renamed = await(repo->rename(u"grp_0_9"_s, u"Late"_s));
    const GroupEdit deleted = await(repo->deleteGroup(u"grp_0_9"_s));
    EXPECT_FALSE(renamed.found);
    EXPECT_FALSE(deleted.found);
    EXPECT_EQ(renamed.retiredName, std::nullopt);
    EXPECT_EQ(deleted.retiredName, std::nullopt);
    EXPECT_EQ(marks, before);
    EXPECT_EQ(await(db->mediaGroupById(kept))->name, u"Late"_s);
    EXPECT_EQ(members(kept), QStringList{u"9"_s});
    EXPECT_TRUE(queue.entries.empty());
}
