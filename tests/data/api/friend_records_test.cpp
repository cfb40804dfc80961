/*
 * Checks how friend and share records are read from loosely typed JSON and what is derived from
 * them. Reading replaces unusable values by fallbacks instead of failing, and the list records
 * drop entries that are no objects. An inbox must survive being written and read again, and a
 * programme is built from a share's extra object and measured against a time passed in by the
 * caller. The tests share no state; they work on literal JSON.
 */
#include "data/api/TarvonetFriendRecords.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace tarvo::tarvonet;
using namespace Qt::StringLiterals;

namespace {

// Text that does not parse gives an empty object, so a slip in a literal shows up as missing
// fields and not as a parse error.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Takes epoch seconds, the unit of progStart and progEnd, so the expected times below are plain
// subtraction.
QDateTime utc(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

} // namespace

TEST(FriendRecords, SharedItemReadsOddlyTypedFields) {
    struct Case {
        const char* answer;
        qint64 id;
        bool seen;
        std::optional<QString> refId;
        std::optional<QString> logo;
        std::optional<QString> note;
        QString fromName;
    };
    // An empty ref_id or logo counts as absent, but a note of two spaces is kept. The number 42 as
    // ref_id becomes the text "42".
    const Case cases[] = {
        {R"({"id":"17","seen":true,"ref_id":"55","logo":"http://l/a.png","note":"hi","from_name":"Ann"})", 17, true,
         u"55"_s, u"http://l/a.png"_s, u"hi"_s, u"Ann"_s},
        // A real id and a fractional text id read 0; "seen": 1 is not seen for a received share.
        {R"({"id":12.5,"seen":1})", 0, false, {}, {}, {}, u"A friend"_s},
        {R"({"id":"17.0","seen":"true","from_name":""})", 0, false, {}, {}, {}, u"A friend"_s},
        {R"({"id":true,"ref_id":"","logo":"","note":"  "})", 0, false, {}, {}, u"  "_s, u"A friend"_s},
        {R"({"id":null,"ref_id":42,"from_name":null})", 0, false, u"42"_s, {}, {}, u"A friend"_s},
    };
    for (const Case& c : cases) {
        const SharedItem item = SharedItem::fromJson(json(c.answer));
        EXPECT_EQ(item.id, c.id) << c.answer;
        EXPECT_EQ(item.seen, c.seen) << c.answer;
        EXPECT_EQ(item.refId, c.refId) << c.answer;
        EXPECT_EQ(item.logo, c.logo) << c.answer;
        EXPECT_EQ(item.note, c.note) << c.answer;
        EXPECT_EQ(item.fromName, c.fromName) << c.answer;
    }
}

TEST(FriendRecords, SentShareCountsTheNumberOneAsSeenAndReadsItsTimes) {
    // A time sent as text is read as a number, null stays absent, and text that is no number
    // becomes 0, so "no time" and "unreadable time" remain different results.
    const SentShare a = SentShare::fromJson(json(R"({"id":3,"seen":1,"seen_ts":"1700000000","logo":""})"));
    EXPECT_TRUE(a.seen);
    EXPECT_EQ(a.seenTs, 1700000000);
    EXPECT_EQ(a.logo, std::nullopt);
    EXPECT_EQ(a.toName, u"A friend"_s);
    const SentShare b = SentShare::fromJson(json(R"({"seen":"1","seen_ts":null,"to_name":"Bo"})"));
    EXPECT_FALSE(b.seen);
    EXPECT_EQ(b.seenTs, std::nullopt);
    EXPECT_EQ(b.toName, u"Bo"_s);
    EXPECT_EQ(SentShare::fromJson(json(R"({"seen_ts":"soon"})")).seenTs, 0) << "a present value reads as a number";
}

TEST(FriendRecords, ListsKeepOnlyObjectsAndFriendsNameThemselves) {
    // Of the three entries just the object survives. A text in place of a list and a missing list
    // both read as empty.
    const FriendList list = FriendList::fromJson(
        json(R"({"friends":[{"name":"  ","code":"tarvo-tv-a","mine":" ","nick":" Bob "},"x",7],"incoming":"none"})"));
    ASSERT_EQ(list.friends.size(), 1);
    EXPECT_TRUE(list.incoming.isEmpty());
    EXPECT_TRUE(list.outgoing.isEmpty());
    // Trimming is done by the accessors, not by the reader: mine keeps its single space, and
    // myAlias turns that into no alias.
    const Friend& f = list.friends.first();
    EXPECT_EQ(f.displayName(), u"TarvoTV user"_s);
    EXPECT_EQ(f.mine, std::optional<QString>(u" "_s)) << "kept as sent";
    EXPECT_EQ(f.myAlias(), std::nullopt) << "a blank alias is none";
    EXPECT_EQ(f.myNickname(), std::optional<QString>(u"Bob"_s));

    EXPECT_TRUE(ShareInbox::fromJson(json(R"({"shares":{"id":1}})")).shares.isEmpty());
    // The unseen count comes from its own field, so it may differ from the number of shares kept.
    const ShareInbox inbox = ShareInbox::fromJson(json(R"({"shares":[null,{"id":1},[2]],"unseen":"3"})"));
    EXPECT_EQ(inbox.shares.size(), 1);
    EXPECT_EQ(inbox.unseen, 3);

    EXPECT_EQ(FriendLookup::fromJson(json(R"({"found":1,"status":""})")), (FriendLookup{false, {}, u"none"_s}));
    EXPECT_EQ(FriendLookup::fromJson(json(R"({"found":true,"name":"Ann","status":"friends"})")),
              (FriendLookup{true, u"Ann"_s, u"friends"_s}));
}

TEST(FriendRecords, InboxRoundTripKeepsOptionalKeysAbsent) {
    const ShareInbox inbox = ShareInbox::fromJson(json(R"j({"unseen":1,"shares":[
        {"id":9,"kind":"channel","ref_id":"101","title":"News 24","logo":"http://l/n.png",
         "extra":{"isAdult":false,"progTitle":"Late","progStart":1700000000,"progEnd":1700003600},
         "note":"look","seen":false,"ts":1700000100,"from_name":"Ann","from_code":"tarvo-tv-ann"},
        {"id":10,"kind":"movie","title":"Dune (2021)","seen":true,"ts":5}]})j"));
    ASSERT_EQ(inbox.shares.size(), 2);
    EXPECT_EQ(ShareInbox::fromJson(inbox.toJson()), inbox);
    const QJsonObject bare = inbox.shares.at(1).toJson();
    // Checked key by key, because a null written for a missing value could read back the same and
    // slip through the round trip.
    for (const char* key : {"ref_id", "logo", "extra", "note"}) EXPECT_FALSE(bare.contains(QLatin1String(key))) << key;
    EXPECT_EQ(bare.value(u"seen"_s), QJsonValue(true));
    EXPECT_EQ(SharedItem::fromJson(bare), inbox.shares.at(1));
}

TEST(FriendRecords, ProgrammeNeedsATitleAndASpanAndTellsWhereItStands) {
    struct Case {
        const char* extra;
        bool programme;
    };
    // A start of 0 counts as missing, and an end equal to the start leaves no span. Times sent as
    // text pass if they hold numbers.
    const Case cases[] = {
        {R"({"progTitle":" Late ","progStart":1000,"progEnd":4600})", true},
        {R"({"progTitle":"Late","progStart":"1000","progEnd":"4600"})", true},
        {R"({"progTitle":"Late","progStart":1000,"progEnd":1000})", false},
        {R"({"progTitle":"  ","progStart":1000,"progEnd":4600})", false},
        {R"({"progTitle":"Late","progStart":0,"progEnd":4600})", false},
        {R"({"progTitle":"Late","progStart":"soon","progEnd":4600})", false},
        {R"({"progTitle":"Late","progEnd":4600})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SharedProgramme::fromExtra(json(c.extra)).has_value(), c.programme) << c.extra;
    EXPECT_EQ(SharedProgramme::fromExtra(std::nullopt), std::nullopt);

    // The extra is the one from the first row, which must give a programme, since the optional is
    // dereferenced without a check.
    const SharedProgramme p = *SharedProgramme::fromExtra(
        json(R"({"progTitle":" Late ","progStart":1000,"progEnd":4600})"));
    EXPECT_EQ(p.title, u"Late"_s);
    EXPECT_EQ(p.timeLeft(utc(500)), 3600) << "before the start: the whole length";
    EXPECT_EQ(p.progress(utc(500)), std::nullopt);
    // At 1900 there are 4600 - 1900 = 2700 seconds left, and 900 of the 3600 have run, which is
    // 0.25.
    EXPECT_EQ(p.timeLeft(utc(1900)), 2700);
    EXPECT_DOUBLE_EQ(*p.progress(utc(1900)), 0.25);
    EXPECT_EQ(p.timeLeft(utc(4601)), std::nullopt);
    // After the end no time is left to report, yet progress stays at 1.0 although 3601 of 3600
    // seconds have passed.
    EXPECT_DOUBLE_EQ(*p.progress(utc(4601)), 1.0);
}
