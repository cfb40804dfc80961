// Resume start positions and the throttle of history writes.
#include "state/resume/ResumeState.h"

#include "data/repositories/ProfileSource.h"
#include "support/Async.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace tarvo;
using namespace Qt::Literals::StringLiterals;
using tarvo::test::await;

TEST(HistoryThrottle, SkipsSmallForwardStepsAndSavesBackwardsAndForced) {
    struct Step {
        qint64 pos;
        bool force;
        bool saved;
    };
    // Distance is measured from the last saved position, not the last one seen: after 100, 105 is
    // skipped and 110 saved. From 96, 105 is 9 ahead and skipped, 106 is 10 ahead and saved. Force
    // lifts the distance rule alone; a negative position or a repeat of the saved one is still
    // refused.
    const Step steps[] = {
        {100, false, true}, {105, false, false}, {110, false, true}, {95, false, true},   {-1, false, false},
        {-1, true, false},  {95, true, false},   {96, true, true},   {105, false, false}, {106, false, true},
    };
    HistoryThrottle t;
    for (const auto& s : steps) EXPECT_EQ(t.shouldSave(s.pos, s.force), s.saved) << s.pos << (s.force ? " forced" : "");
    t.reset();
    // -1 stands for nothing saved yet, so even position 0 goes through after a reset.
    EXPECT_EQ(t.lastSaved(), -1);
    EXPECT_TRUE(t.shouldSave(0));
    EXPECT_FALSE(t.shouldSave(0, true));
}

TEST(ResumeKey, SameFilmAndPlaylistIsOneKey) {
    const ResumeKey a{u"12"_s, u"p"_s}, b{u"12"_s, u"p"_s}, c{u"12"_s, u"q"_s};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(QSet<ResumeKey>({a, b, c}).size(), 2);
}

TEST(ResumeStart, StartsAtAnUnfinishedPositionOnly) {
    db::AppDatabase::Options o;
    o.path = u":memory:"_s;
    db::AppDatabase database(std::move(o));
    HistoryRepository history(database, settingsProfileFn(database));
    ProgressDetails done;
    done.completed = true;
    ProgressDetails open;
    open.completed = false;
    await(history.recordProgress(u"half"_s, u"movie"_s, u"p"_s, 1200, open));
    await(history.recordProgress(u"seen"_s, u"movie"_s, u"p"_s, 5300, done));
    await(history.recordProgress(u"ep"_s, u"episode"_s, u"p"_s, 300, open));
    // A record that is not marked completed but stands at 0, so there is nothing to resume.
    await(history.recordProgress(u"zero"_s, u"movie"_s, u"p"_s, 0, [] {
        ProgressDetails d;
        d.durationSeconds = 100;
        return d;
    }()));

    using K = ResumeRequest::Kind;
    struct Case {
        K kind;
        const char* id;
        const char* playlist;
        qint64 start;
    };
    // The start is found by kind, id and playlist together. The episode's id asked for as a film
    // gives 0, as do live playback, an empty playlist and a playlist that has no record of the id.
    const Case cases[] = {
        {K::Vod, "half", "p", 1200}, {K::Vod, "seen", "p", 0},     {K::Episode, "ep", "p", 300},
        {K::Vod, "ep", "p", 0},      {K::Vod, "zero", "p", 0},     {K::Live, "half", "p", 0},
        {K::Vod, "half", "", 0},     {K::Vod, "half", "other", 0},
    };
    for (const auto& tc : cases) {
        const ResumeRequest r{tc.kind, QString::fromLatin1(tc.id), QString::fromLatin1(tc.playlist)};
        EXPECT_EQ(await(resolveResumeStart(history, r)), tc.start) << tc.id << " " << tc.playlist;
    }
}
