// The friends state: the inbox without adult shares and its cache, the kind lists and unseen
// counts, and the shared channels found among the active playlist's channels with their memory.

#include "state/friends/FriendsState.h"

#include "core/AsyncWait.h"

#include "state/search/SearchTestUtil.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace tarvo;
using namespace tarvo::state;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

tarvonet::SharedItem share(qint64 id, QString kind, QString title, bool seen = false, QJsonObject extra = {},
                           QString from = u"Ann"_s, qint64 ts = 0) {
    tarvonet::SharedItem s;
    s.id = id;
    s.kind = std::move(kind);
    s.title = std::move(title);
    s.seen = seen;
    // An empty object leaves extra unset, so a plain share carries no extra data at all instead of
    // an empty set of it.
    if (!extra.isEmpty()) s.extra = extra;
    s.fromName = std::move(from);
    s.ts = ts;
    return s;
}

// Answers as told; an empty inbox answer stands for a call that failed.
struct FakeFriends final : FriendsService {
    std::optional<tarvonet::ShareInbox> inbox;
    QList<tarvonet::SentShare> sent;
    int inboxCalls{0};
    QCoro::Task<tarvonet::FriendList> friendsList() override { co_return tarvonet::FriendList{}; }
    QCoro::Task<std::optional<tarvonet::ShareInbox>> shareInbox() override {
        // Counted before the answer is given, so a failed call counts too.
        ++inboxCalls;
        auto copy = inbox;
        co_return copy;
    }
    QCoro::Task<QList<tarvonet::SentShare>> sentShares() override {
        auto copy = sent;
        co_return copy;
    }
    QCoro::Task<std::optional<tarvonet::FriendProfile>> myFriendProfile() override { co_return std::nullopt; }
};

struct FriendsFixture : SearchFixture {
    FakeFriends service;
    FriendsFixture() {
        // The container gets a plain pointer to the fixture's own member, so a test can change the
        // answers between two loads and the next call sees them.
        fx.container.overrideValue(friendsServiceProvider, static_cast<FriendsService*>(&service));
        setProfile(false);
    }
    Container& c() { return fx.container; }
    // Invalidating first makes the provider ask the service again. Without it a second load could
    // settle on the value already held, and a changed answer would go unnoticed.
    ShareInbox loadInbox() {
        c().invalidate(shareInboxProvider);
        return settled(shareInboxProvider);
    }
    // Gives an empty text when nothing is stored, so callers can compare or parse the result
    // without checking for a missing entry.
    QString cacheText() {
        const auto v = fx.prefs->value(kShareInboxCacheKey);
        return v ? v->toString() : QString();
    }
};

QStringList titlesOf(const QList<SharedItem>& items) {
    QStringList out;
    for (const SharedItem& s : items) out.append(s.title);
    return out;
}

} // namespace

// Two shares must go for different reasons: "Night" for its isAdult flag, here the text "1", and
// "XXX - Party" for its title alone, as it carries no flag. Of the two kept, "News" is already
// seen, which leaves one unseen.
TEST(FriendsState, InboxLeavesOutAdultSharesAndRecountsUnseenOnlyThen) {
    FriendsFixture f;
    const QJsonObject flagged{{u"isAdult"_s, u"1"_s}};
    // The count of 9 is more than the shares listed, so a recounted 1 cannot be confused with the
    // service's own number.
    f.service.inbox = tarvonet::ShareInbox{
        {share(1, u"movie"_s, u"Up"_s), share(2, u"movie"_s, u"Night"_s, false, flagged),
         share(3, u"channel"_s, u"News"_s, true), share(4, u"movie"_s, u"XXX - Party"_s)},
        9};
    ShareInbox inbox = f.loadInbox();
    EXPECT_EQ(titlesOf(QList<SharedItem>(inbox.items.begin(), inbox.items.end())), (QStringList{u"Up"_s, u"News"_s}));
    EXPECT_EQ(inbox.unseen, 1) << "recounted from the shares kept";

    // One share with a count of 7: a recount would give 1, so the expected 7 shows that the
    // service's number passes through when nothing is dropped.
    f.service.inbox = tarvonet::ShareInbox{{share(1, u"movie"_s, u"Up"_s)}, 7};
    inbox = f.loadInbox();
    EXPECT_EQ(inbox.unseen, 7) << "nothing dropped: the service's count stands";
    // The cached text is parsed back and compared as an inbox, so the check does not depend on how
    // the JSON is laid out.
    EXPECT_EQ(tarvonet::ShareInbox::fromJson(QJsonDocument::fromJson(f.cacheText().toUtf8()).object()),
              *f.service.inbox);
}

TEST(FriendsState, AFailedInboxCallKeepsTheCachedInbox) {
    FriendsFixture f;
    f.service.inbox = tarvonet::ShareInbox{{share(1, u"movie"_s, u"Up"_s), share(2, u"series"_s, u"Dark"_s)}, 2};
    ASSERT_EQ(f.loadInbox().items.size(), 2u);
    const QString cached = f.cacheText();
    // From here the fake answers with nullopt, which means a failed call. An inbox without items
    // would be a valid answer and a different case.
    f.service.inbox.reset();
    const ShareInbox afterFailure = f.loadInbox();
    EXPECT_EQ(afterFailure.items.size(), 2u) << "the shares stay shown";
    EXPECT_EQ(f.cacheText(), cached) << "never overwritten with an empty inbox";
    EXPECT_EQ(titlesOf(f.settled(sharedSeriesProvider)), QStringList{u"Dark"_s});
    // One call for each load. The second load did reach the service and fail, so the two shares
    // came from the fallback and not from an answer still held.
    EXPECT_EQ(f.service.inboxCalls, 2);
}

// The cache is written by hand and the inbox call is made to hang, so whatever the lists show can
// only come from the cache.
TEST(FriendsState, KindListsReadTheCacheUntilTheFirstAnswer) {
    FriendsFixture f;
    const tarvonet::ShareInbox cached{
        {share(1, u"movie"_s, u"Up"_s), share(2, u"channel"_s, u"News"_s, false, {}, u"Bo"_s, 50),
         share(3, u"channel"_s, u"Sport"_s, false, {}, u"Bo"_s, 90), share(4, u"channel"_s, u"Film4"_s, true)},
        3};
    f.fx.prefs->setValue(kShareInboxCacheKey, QString::fromUtf8(QJsonDocument(cached.toJson()).toJson()));
    // Nothing fires this OneShot, so the provider stays loading for the whole test. The co_return
    // after it only completes the function's form and is not reached.
    f.c().overrideWith(shareInboxProvider, [](std::shared_ptr<Ref>) -> QCoro::Task<ShareInbox> {
        OneShot never;
        co_await never;
        co_return ShareInbox{};
    });
    // The cache itself loads asynchronously. The kind lists below are read without waiting, so
    // they must not be read before the cached inbox has a value.
    ASSERT_TRUE(waitUntil([&] { return f.c().read(cachedShareInboxProvider).value(); }));
    EXPECT_EQ(titlesOf(f.c().read(sharedChannelsProvider)), (QStringList{u"News"_s, u"Sport"_s, u"Film4"_s}));
    // "News" and "Sport" are unseen and "Film4" is seen, so the count is 2 while the full channel
    // list keeps all three in cache order.
    EXPECT_EQ(f.c().read(unseenSharedChannelsProvider), 2);
    // The timestamps decide the order: "Sport" with 90 comes before "News" with 50, the reverse of
    // their order in the cache.
    EXPECT_EQ(titlesOf(f.c().read(newSharedChannelsProvider)), (QStringList{u"Sport"_s, u"News"_s})) << "newest first";
    EXPECT_EQ(titlesOf(f.c().read(newSharesOfKindProvider)(u"movie"_s)), QStringList{u"Up"_s});
    EXPECT_EQ(f.c().read(unseenSharedMoviesProvider), 1);

    FriendsFixture bare;
    bare.c().overrideWith(shareInboxProvider, [](std::shared_ptr<Ref>) -> QCoro::Task<ShareInbox> {
        OneShot never;
        co_await never;
        co_return ShareInbox{};
    });
    // This waits for loading to end and not for a value, since an empty store need not produce
    // one.
    ASSERT_TRUE(waitUntil([&] { return !bare.c().read(cachedShareInboxProvider).isLoading(); }));
    EXPECT_TRUE(bare.c().read(sharedChannelsProvider).isEmpty()) << "no cache: empty";
}

TEST(FriendsState, SentSharesLeaveOutAdultOnesAndSplitByKind) {
    FriendsFixture f;
    const auto sent = [](qint64 id, QString kind, QString title, QJsonObject extra = {}) {
        tarvonet::SentShare s;
        s.id = id;
        s.kind = std::move(kind);
        s.title = std::move(title);
        if (!extra.isEmpty()) s.extra = extra;
        return s;
    };
    // The flag comes as the boolean true on "Late" and as the number 1 on "Dark"; both must count
    // as adult. "Up" and "News" remain, and as "Dark" was the one series, the series list ends up
    // empty.
    f.service.sent = {sent(1, u"movie"_s, u"Up"_s), sent(2, u"movie"_s, u"Late"_s, {{u"isAdult"_s, true}}),
                      sent(3, u"channel"_s, u"News"_s), sent(4, u"series"_s, u"Dark"_s, {{u"isAdult"_s, 1}})};
    EXPECT_EQ(f.settled(sentSharesProvider).size(), 2);
    EXPECT_EQ(f.settled(sentMoviesProvider).size(), 1);
    EXPECT_TRUE(f.settled(sentSeriesProvider).isEmpty());
    EXPECT_EQ(f.c().read(sentChannelsProvider).size(), 1);
}

TEST(FriendsState, PlaceholderIdsAreRecognisedOnlyAtTheStart) {
    const LiveChannel placeholder = unresolvedShareChannel(u"BBC One"_s);
    EXPECT_EQ(placeholder.streamId(), u"unresolved:BBC One"_s);
    EXPECT_EQ(placeholder.name(), u"BBC One"_s);
    EXPECT_FALSE(placeholder.isAdult() || placeholder.tvArchive() || placeholder.categoryId());
    EXPECT_TRUE(isUnresolvedShareId(placeholder.streamId()));
    // The prefix sits inside this id but not at its start, so a real stream id that merely
    // contains the text is not taken for a placeholder.
    EXPECT_FALSE(isUnresolvedShareId(u"x-unresolved:BBC One"_s));
    EXPECT_TRUE(sharedItemIsAdult(u"Late"_s, QJsonObject{{u"isAdult"_s, u"true"_s}}));
    // A text other than the accepted ones does not flag a share, and neither does a missing extra
    // object. The title "Late" is harmless by itself, so the flag alone decides in these three
    // checks.
    EXPECT_FALSE(sharedItemIsAdult(u"Late"_s, QJsonObject{{u"isAdult"_s, u"yes"_s}}));
    EXPECT_FALSE(sharedItemIsAdult(u"Late"_s, std::nullopt));
}

// The memory of looked-up channels, with a look-up that counts its calls and how many ran at once.
struct MemoryFixture {
    // Time moves only when a test advances this clock, which makes both the age of an entry and
    // the length of a look-up exact.
    ScopedFakeClock clock;
    std::unique_ptr<Preferences> prefs = Preferences::inMemory();
    QStringList looked;
    int running{0};
    int mostAtOnce{0};
    // The lambda holds a pointer to this fixture, so the fixture must stay where it was built. It
    // is not a coroutine itself: it hands over to find, whose own frame keeps the title alive
    // while suspended.
    ShareChannelLookup lookup = [this](QString title, QString) -> QCoro::Task<std::optional<LiveChannel>> {
        return find(std::move(title));
    };
    QCoro::Task<std::optional<LiveChannel>> find(QString title) {
        looked.append(title);
        // The counter rises before the suspension and falls after it, so look-ups that overlap are
        // seen together and the peak is kept.
        mostAtOnce = std::max(mostAtOnce, ++running);
        // The pause keeps this look-up in flight while others of its batch start. Without it each
        // would finish at once and the peak would stay at 1.
        co_await sleepFor(10);
        --running;
        // The title picks the outcome: a blank one gives nothing, one starting with "No " gives a
        // placeholder, and any other is found, so "News" becomes the channel "id-News".
        if (title.trimmed().isEmpty()) co_return std::nullopt;
        if (title.startsWith(u"No "_s)) co_return unresolvedShareChannel(title.trimmed());
        co_return LiveChannel(u"id-"_s + title, title);
    }
    QList<ResolvedShareChannel> run(const QString& playlistId, QList<WantedShareChannel> wanted) {
        // Cleared on each run, so looked tells about the latest run only, while mostAtOnce keeps
        // its peak over all runs.
        looked.clear();
        auto task = resolveShareChannels(prefs.get(), playlistId, std::move(wanted), lookup, kShareLookupBatch);
        QList<ResolvedShareChannel> out;
        bool done = false;
        // The coroutine reaches its captures through this lambda object and writes to locals of
        // run. Both must outlive it, which holds because the loop below returns only once done is
        // set.
        auto runner = [&]() -> QCoro::Task<> {
            out = co_await std::move(task);
            done = true;
        };
        auto r = runner();
        // Each turn moves the clock by the 10 ms one look-up sleeps and then lets the event loop
        // resume what is due, so batches that follow one another get their turns as well.
        while (!done) {
            clock->advance(10);
            QCoreApplication::processEvents();
        }
        return out;
    }
    // Adds one entry for playlist p1 beside those already stored, dated ageMs before the fake now.
    // A null channel stands for a remembered miss.
    void store(const QString& key, const QJsonValue& ch, qint64 ageMs) {
        QJsonObject cache;
        if (const auto v = prefs->value(shareResolveCacheKey(u"p1"_s)))
            cache = QJsonDocument::fromJson(v->toString().toUtf8()).object();
        cache.insert(key, QJsonObject{{u"ch"_s, ch}, {u"at"_s, clock->nowMs() - ageMs}});
        prefs->setValue(shareResolveCacheKey(u"p1"_s), QString::fromUtf8(QJsonDocument(cache).toJson()));
    }
};

// Both limits are exclusive: an entry aged exactly 7 days or exactly 2 hours has expired. The
// stream id tells the source apart, as "77" exists only in the memory and "id-News" only comes
// from a look-up.
TEST(FriendsState, ChannelMemoryKeepsHitsAWeekAndMissesTwoHours) {
    constexpr qint64 hour = 3600LL * 1000;
    const QJsonObject cachedChannel{{u"stream_id"_s, u"77"_s}, {u"name"_s, u"News HD"_s}, {u"num"_s, u"4"_s}};
    struct Case {
        const char* what;
        QJsonValue ch;
        qint64 ageMs;
        bool looksUp;
        QString streamId;
    };
    const Case cases[] = {
        {"a hit 6 days old", cachedChannel, 6 * 24 * hour, false, u"77"_s},
        {"a hit 7 days old", cachedChannel, 7 * 24 * hour, true, u"id-News"_s},
        {"a miss an hour old", QJsonValue(), hour, false, u"unresolved:News"_s},
        {"a miss 2 hours old", QJsonValue(), 2 * hour, true, u"id-News"_s},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that what one case writes to the memory cannot answer
        // the next.
        MemoryFixture m;
        m.store(u"Ann|News"_s, c.ch, c.ageMs);
        const auto out = m.run(u"p1"_s, {{u"News"_s, {}, u"Ann"_s}});
        ASSERT_EQ(out.size(), 1) << c.what;
        EXPECT_EQ(m.looked.size(), c.looksUp ? 1 : 0) << c.what;
        EXPECT_EQ(out.first().channel.streamId(), c.streamId) << c.what;
        EXPECT_EQ(out.first().name, u"Ann"_s);
    }
}

TEST(FriendsState, ChannelMemoryIsWrittenOnlyAfterALookUpAndKeepsOnlyWantedShares) {
    MemoryFixture m;
    const QList<WantedShareChannel> wanted{
        {u"News"_s, {}, u"Ann"_s},    {u"News"_s, {}, u"Bo"_s},   {u"News"_s, {}, u"Ann"_s}, {u"  "_s, {}, u"Ann"_s},
        {u"No Such "_s, {}, u"Cy"_s}, {u"Sport"_s, {}, u"Ann"_s}, {u"Kids"_s, {}, u"Ann"_s}};
    // The entry is brand new, so if it disappears the reason is that no share wants it, not its
    // age.
    m.store(u"Old|Gone"_s, QJsonValue(), 0);
    const auto out = m.run(u"p1"_s, wanted);
    QStringList listed;
    for (const auto& pair : out) listed.append(pair.name + u":"_s + pair.channel.streamId());
    EXPECT_EQ(listed, (QStringList{u"Ann:id-News"_s, u"Bo:id-News"_s, u"Cy:unresolved:No Such"_s, u"Ann:id-Sport"_s,
                                   u"Ann:id-Kids"_s}))
        << "one channel per friend; a blank title gives nothing";
    // Equality checks both sides: the batch limit is not exceeded, and look-ups really run side by
    // side instead of one after another.
    EXPECT_EQ(m.mostAtOnce, kShareLookupBatch);

    const QJsonObject cache =
        QJsonDocument::fromJson(m.prefs->value(shareResolveCacheKey(u"p1"_s))->toString().toUtf8()).object();
    const QStringList keys = cache.keys();
    // The key holds the title as it was shared, so "No Such " keeps its trailing blank here
    // although the placeholder's id is trimmed.
    EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()),
              (QSet<QString>{u"Ann|News"_s, u"Bo|News"_s, u"Cy|No Such "_s, u"Ann|Sport"_s, u"Ann|Kids"_s}))
        << "entries of shares no longer wanted go; a blank title is never written";
    // A placeholder is stored as null and not as a channel, which is what lets it expire as a miss
    // after the shorter time.
    EXPECT_TRUE(cache.value(u"Cy|No Such "_s).toObject().value(u"ch"_s).isNull());
    EXPECT_EQ(cache.value(u"Ann|News"_s).toObject().value(u"ch"_s).toObject().value(u"stream_id"_s),
              QJsonValue(u"id-News"_s));

    // Every share remembered: nothing is looked up and the memory is left as it is.
    m.store(u"Old|Gone"_s, QJsonValue(), 0);
    // "Old|Gone" is back and unwanted again, yet it must survive this run: entries are pruned only
    // as part of the write that follows a look-up.
    const QString before = m.prefs->value(shareResolveCacheKey(u"p1"_s))->toString();
    (void)m.run(u"p1"_s, {{u"News"_s, {}, u"Ann"_s}});
    EXPECT_TRUE(m.looked.isEmpty());
    EXPECT_EQ(m.prefs->value(shareResolveCacheKey(u"p1"_s))->toString(), before);

    // Without an active playlist nothing is remembered and every share is looked up each time.
    MemoryFixture none;
    (void)none.run({}, {{u"News"_s, {}, u"Ann"_s}});
    (void)none.run({}, {{u"News"_s, {}, u"Ann"_s}});
    // Since run clears the list, this 1 belongs to the second run, which had to look up the same
    // share again.
    EXPECT_EQ(none.looked.size(), 1);
    EXPECT_FALSE(none.prefs->value(shareResolveCacheKey({})).has_value());
}

TEST(FriendsState, SeenChannelSharesAreFoundInTheActivePlaylistAndNamedBySender) {
    FriendsFixture f;
    f.index(u"p1"_s, QList<LiveChannel>{channelIn(u"10"_s, u"UK: BBC One HD"_s, u"1"_s),
                                        channelIn(u"11"_s, u"Sky Sports Main Event"_s, u"2"_s)});
    // Shares 1 and 3 are seen and share 2 is not. "Sky Sports Main Event" would match channel 11
    // exactly, so its absence from the resolved list is due to its seen flag alone.
    f.service.inbox = tarvonet::ShareInbox{{share(1, u"channel"_s, u"BBC One"_s, true, {}, u"Ann"_s),
                                            share(2, u"channel"_s, u"Sky Sports Main Event"_s, false),
                                            share(3, u"channel"_s, u"Nowhere TV"_s, true, {}, u"Bo"_s)},
                                           1};
    f.loadInbox();
    ASSERT_TRUE(waitUntil([&] {
        const auto v = f.c().read(resolvedSharedChannelsProvider);
        return v.value() != nullptr;
    }));
    QStringList ids;
    for (const LiveChannel& c : *f.c().read(resolvedSharedChannelsProvider).value()) ids.append(c.streamId());
    EXPECT_EQ(ids, (QStringList{u"10"_s, u"unresolved:Nowhere TV"_s})) << "the unseen share waits in the new shares";
    // The senders are keyed by the stream id found in the playlist, here "10", and not by the id
    // of the share.
    EXPECT_EQ(f.c().read(sharedChannelSendersProvider).value(u"10"_s), u"Ann"_s);
    EXPECT_EQ(titlesOf(f.c().read(newSharedChannelsProvider)), QStringList{u"Sky Sports Main Event"_s});
}
