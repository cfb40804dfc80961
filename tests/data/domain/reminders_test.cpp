#include "data/domain/Reminders.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

db::Reminder row(QString id, QString profile, QString channel, qint64 start) {
    db::Reminder r;
    r.id = std::move(id);
    r.profileId = std::move(profile);
    r.channelId = std::move(channel);
    r.startTime = start;
    r.title = u"Show"_s;
    return r;
}

} // namespace

TEST(ReminderIds, IdCarriesMillisecondsAndSlotKeySeconds) {
    // A start that is not on a whole second: the id keeps the milliseconds, the key drops them.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'789LL);
    EXPECT_EQ(scopedReminderId(u"p1"_s, start, u"42"_s), u"remp:p1:42:1700000000789"_s);
    EXPECT_EQ(legacyReminderId(u"42"_s, start), u"rem:42:1700000000789"_s);
    EXPECT_EQ(reminderSlotKey(u"42"_s, start), u"42:1700000000"_s);
    EXPECT_EQ(reminderIdFor(std::nullopt, start, u"42"_s), u"rem:42:1700000000789"_s);
    EXPECT_EQ(reminderIdFor(u"p1"_s, start, u"42"_s), u"remp:p1:42:1700000000789"_s);
    // On a whole second the stored start and the programme give the same key.
    const QDateTime whole = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    const db::Reminder stored = row(scopedReminderId(u"p1"_s, whole, u"42"_s), u"default"_s, u"42"_s,
                                    reminderStartSeconds(whole));
    EXPECT_EQ(stored.id, u"remp:p1:42:1700000000000"_s);
    EXPECT_EQ(reminderSlotKeys({stored}, u"p1"_s, u"default"_s), QSet<QString>{reminderSlotKey(u"42"_s, whole)});
}

TEST(ReminderIds, MembershipRule) {
    struct Case {
        QString id;
        std::optional<QString> playlist;
        bool counts;
    };
    const Case cases[] = {
        {u"rem:42:1000"_s, u"p1"_s, true},       // legacy: every playlist
        {u"rem:42:1000"_s, u"p2"_s, true},       //
        {u"remp:p1:42:1000"_s, u"p1"_s, true},   // scoped: its own playlist
        {u"remp:p1:42:1000"_s, u"p2"_s, false},  // never another's
        {u"remp:p1:42:1000"_s, u"p"_s, false},   // a playlist id that is a prefix of another
        {u"remp:p10:42:1000"_s, u"p1"_s, false}, //
        {u"rem:42:1000"_s, std::nullopt, false}, // no active playlist: nothing counts
        {u"remp:p1:42:1000"_s, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reminderCountsFor(c.id, c.playlist), c.counts)
            << c.id.toStdString() << " for " << c.playlist.value_or(u"(none)"_s).toStdString();
}

TEST(ReminderIds, TheListingPlaylistIsTheScopedIdsOwnElseTheActiveOne) {
    struct Case {
        QString id;
        QString channel;
        std::optional<QString> active;
        std::optional<QString> listedUnder;
    };
    const QSet<QString> known{u"p1"_s, u"p2"_s, u"p:x:2"_s};
    const Case cases[] = {
        {u"remp:p2:42:1000"_s, u"42"_s, u"p1"_s, u"p2"_s},       // another playlist's channel
        {u"remp:p2:42:1000"_s, u"42"_s, std::nullopt, u"p2"_s},  // no active playlist
        {u"remp:p:x:2:42:1000"_s, u"42"_s, u"p1"_s, u"p:x:2"_s}, // colons in the playlist id
        {u"remp:p2:a:b:1000"_s, u"a:b"_s, u"p1"_s, u"p2"_s},     // and in the channel id
        {u"remp::42:1000"_s, u"42"_s, u"p1"_s, u"p1"_s},         // written without a playlist
        {u"rem:42:1000"_s, u"42"_s, u"p1"_s, u"p1"_s},           // legacy: the active one
        {u"rem:42:1000"_s, u"42"_s, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reminderPlaylistOf(row(c.id, u"default"_s, c.channel, 1), c.active, known), c.listedUnder)
            << c.id.toStdString();
}

TEST(ReminderIds, SlotKeysKeepTheProfileAndPlaylistAndIgnoreTime) {
    const std::vector<db::Reminder> rows = {
        row(u"remp:p1:1:1000000"_s, u"default"_s, u"1"_s, 1000), // long due: still marks its slot
        row(u"rem:2:2000000"_s, u"default"_s, u"2"_s, 2000), row(u"remp:p2:3:3000000"_s, u"default"_s, u"3"_s, 3000),
        row(u"remp:p1:4:4000000"_s, u"Default"_s, u"4"_s, 4000), // another profile (exact comparison)
    };
    EXPECT_EQ(reminderSlotKeys(rows, u"p1"_s, u"default"_s), (QSet<QString>{u"1:1000"_s, u"2:2000"_s}));
    EXPECT_TRUE(reminderSlotKeys(rows, std::nullopt, u"default"_s).isEmpty());
}

TEST(ReminderIds, MissingProfileIsDefault) {
    EXPECT_EQ(reminderProfile(std::nullopt), u"default"_s);
    EXPECT_EQ(reminderProfile(u""_s), u"default"_s);
    EXPECT_EQ(reminderProfile(u"kid"_s), u"kid"_s);
}

// The one "is this reminder set?" rule: the profile's own rows for the channel and start that count
// for the playlist, agreeing with where reminderPlaylistOf lists them. A scoped id written without a
// playlist ("remp::") is listed under the active one, so it counts for it too.
TEST(ReminderIds, TheSetTestTakesTheProfilesRowsThatCountForThePlaylist) {
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'789LL);
    const qint64 seconds = reminderStartSeconds(start);
    const struct {
        const char* what;
        db::Reminder stored;
        std::optional<QString> playlist;
        bool set;
    } cases[] = {
        {"its scoped id", row(scopedReminderId(u"p1"_s, start, u"42"_s), u"default"_s, u"42"_s, seconds), u"p1"_s,
         true},
        {"a legacy id", row(legacyReminderId(u"42"_s, start), u"default"_s, u"42"_s, seconds), u"p1"_s, true},
        {"written without a playlist", row(scopedReminderId({}, start, u"42"_s), u"default"_s, u"42"_s, seconds),
         u"p1"_s, true},
        {"another playlist's", row(scopedReminderId(u"p2"_s, start, u"42"_s), u"default"_s, u"42"_s, seconds), u"p1"_s,
         false},
        {"another profile's", row(scopedReminderId(u"p1"_s, start, u"42"_s), u"kid"_s, u"42"_s, seconds), u"p1"_s,
         false},
        {"another channel's", row(scopedReminderId(u"p1"_s, start, u"43"_s), u"default"_s, u"43"_s, seconds), u"p1"_s,
         false},
        {"a second later", row(scopedReminderId(u"p1"_s, start, u"42"_s), u"default"_s, u"42"_s, seconds + 1), u"p1"_s,
         false},
        {"no playlist at all", row(legacyReminderId(u"42"_s, start), u"default"_s, u"42"_s, seconds), std::nullopt,
         false},
    };
    for (const auto& c : cases) {
        const QStringList ids = reminderIdsFor({c.stored}, u"default"_s, u"42"_s, start, c.playlist);
        EXPECT_EQ(!ids.isEmpty(), c.set) << c.what;
        EXPECT_EQ(reminderSlotKeys({c.stored}, c.playlist, u"default"_s).contains(reminderSlotKey(u"42"_s, start)),
                  c.set)
            << c.what << ": the guides' marks agree";
    }
}
