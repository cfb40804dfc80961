// The Daily Dose: the word of the day for fixed dates (the clocks changing included), the
// dictionary lookup and the fact against local stand-ins of their services, and the page's
// sections, stepping and reveals.
#include "features/dailydose/DailyDoseState.h"
#include "features/dailydose/DoseServices.h"

#include "fakes/FakeFeedService.h"
#include "state/adult/AdultCells.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <ctime>

using namespace tarvo;
using namespace tarvo::features::dailydose;
using tarvo::test::FakeFeedService;
using tarvo::test::FeedAnswer;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// Puts the process into a given time zone for as long as the object lives. The zone is shared by
// the whole process, so the destructor has to bring back the former state, or later tests would
// compute their dates in the wrong zone.
class DoseZone {
public:
    // The old value is read in the initialisers, before the body overwrites it. Whether the
    // variable existed is kept apart, because an unset and an empty TZ both read as empty bytes
    // and yet must be restored differently.
    explicit DoseZone(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone and has to be told to read the variable
        // again, here and after the restore.
        tzset();
    }
    ~DoseZone() {
        if (m_had) qputenv("TZ", m_old);
        else qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// The hour and minute are wall-clock time in the named zone, so summer time is already part of the
// moment: 00:30 on 10 April in London is 23:30 UTC on the day before.
QDateTime at(const char* zone, int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(zone));
}

class DoseServicesTest : public ::testing::Test {
protected:
    void SetUp() override { setDoseBaseUrlOverrides(feeds.baseUrl(), feeds.baseUrl()); }
    void TearDown() override { setDoseBaseUrlOverrides(QString(), QString()); }

    // The fact's outcome: its text, or the failure's message.
    QString fact() {
        QString out;
        bool done = false;
        // The coroutine uses the closure's captured references after it is suspended, so the
        // closure is a named local that stays alive, with the task, until the wait below ends.
        auto running = [&]() -> QCoro::Task<> {
            try {
                QCoro::Task<FunFact> fetching = service.fetchFact();
                out = (co_await std::move(fetching)).text;
            } catch (const std::exception& e) {
                // Caught inside the coroutine, so that a failure becomes a text to compare and
                // `done` is still set. Otherwise the wait would run until its time limit.
                out = u"error: "_s + QString::fromUtf8(e.what());
            }
            done = true;
        };
        auto task = running();
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return out;
    }
    // Has no catch, unlike fact(): a lookup that goes wrong is expected to return an empty result
    // and not to throw.
    WordLookup lookUp(const QString& word) { return test::await(service.lookUp(word)); }

    FakeFeedService feeds;
    FunService service;
};

// A switch owned by the test. The page test lets the real visibility provider watch it, so that
// setting this value changes the adult setting while the page is open.
const state::StateProvider<AdultVisibility> shownAdult{"shownAdult",
                                                       [](state::Ref&) { return AdultVisibility::hidden; }};

} // namespace

// The word is picked by whole 24-hour periods since 1 January, wrapping after 60 words. Day 59
// gives the last word and day 60 the first again; day 364 gives 364 - 6 * 60 = 4, the fifth. On 10
// April at 00:30 summer time, 99 days less half an hour have passed, which is 98 whole periods and
// index 38. An hour later it is 99 periods and index 39.
TEST(WordOfTheDay, FollowsElapsedDaysSinceTheFirstOfJanuary) {
    DoseZone zone("Europe/London");
    struct Case {
        QDateTime when;
        const char* word;
    };
    const std::vector<Case> cases{
        {at("Europe/London", 2026, 1, 1, 0, 0), "serendipity"},
        {at("Europe/London", 2026, 1, 1, 23, 59), "serendipity"},
        {at("Europe/London", 2026, 3, 1, 12, 0), "yonder"},           // day 59 of a common year
        {at("Europe/London", 2024, 2, 29, 12, 0), "yonder"},          // day 59 of a leap year
        {at("Europe/London", 2026, 3, 2, 12, 0), "serendipity"},      // day 60
        {at("Europe/London", 2026, 12, 31, 12, 0), "quintessential"}, // day 364
        // After the clocks went forward, the first hour of a day still counts as the day before.
        {at("Europe/London", 2026, 4, 10, 0, 30), "brisk"}, // 98 periods: day 99 less the hour
        {at("Europe/London", 2026, 4, 10, 1, 30), "cascade"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wordForDay(c.when), QString::fromLatin1(c.word)) << c.when.toString().toStdString();
    // The day numbers above hold only for a list of 60. Each word must also have a built-in entry,
    // so that the page has something to show without the dictionary.
    EXPECT_EQ(doseWords().size(), 60);
    for (const auto& word : doseWords()) EXPECT_TRUE(wordFact(word).has_value()) << word.toStdString();
}

TEST_F(DoseServicesTest, TheDictionaryAddsThePhoneticSpellingAndNeverFails) {
    feeds.serve("/api/v2/entries/en/serendipity",
                FeedAnswer::json(R"([{"word":"serendipity","phonetic":"/ˌsɛɹ.ənˈdɪp.ɪ.ti/",
        "meanings":[{"definitions":[{"definition":"x","example":"  an example  "}]}]}])"));
    feeds.serve("/api/v2/entries/en/petrichor", FeedAnswer::failing(404));
    // An object where a list of entries is expected, as opposed to the plain 404 above. Both have
    // to end in the same empty result.
    feeds.serve("/api/v2/entries/en/yonder", FeedAnswer::json(R"({"title":"No Definitions Found"})"));
    // A valid entry that offers nothing: no phonetic spelling, and an example made of spaces,
    // which counts as none.
    feeds.serve("/api/v2/entries/en/nimble",
                FeedAnswer::json(R"([{"meanings":[{"definitions":[{"example":"   "}]}]}])"));

    const WordLookup found = lookUp(u"serendipity"_s);
    EXPECT_EQ(found.phonetic, u"/ˌsɛɹ.ənˈdɪp.ɪ.ti/"_s);
    EXPECT_EQ(found.example, u"  an example  "_s) << "used untrimmed";
    // Joins the built-in entry with the lookup. The part of speech is the built-in one, and the
    // dictionary's example is used only when there is no built-in example.
    const WordEntry entry = wordEntryFor(u"serendipity"_s, found);
    EXPECT_EQ(entry.partOfSpeech, u"noun"_s);
    EXPECT_EQ(entry.example, u"Finding that album in a charity shop was pure serendipity."_s)
        << "the built-in example wins";

    for (const auto& word : {u"petrichor"_s, u"yonder"_s, u"nimble"_s}) {
        const WordLookup none = lookUp(word);
        EXPECT_TRUE(none.phonetic.isEmpty()) << word.toStdString();
        EXPECT_TRUE(none.example.isEmpty()) << word.toStdString();
    }
    // A word without a built-in entry: the meaning falls back to a general sentence, the lookup's
    // example is used now, and the part of speech stays empty.
    const WordEntry unknown = wordEntryFor(u"zzz"_s, WordLookup{u"/z/"_s, u"Zzz."_s});
    EXPECT_EQ(unknown.meaning, u"A good word to know."_s);
    EXPECT_EQ(unknown.example, u"Zzz."_s);
    EXPECT_TRUE(unknown.partOfSpeech.isEmpty());
    const auto asked = feeds.recorded();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().header("user-agent").find("TarvoTV"), std::string::npos)
        << "asked without a header of ours";
}

TEST_F(DoseServicesTest, TheDictionaryGivesUpAfterEightSeconds) {
    test::FakeClock clock;
    // Set before the lookup starts, so that its time limit is measured on the fake clock and the
    // test need not wait eight real seconds.
    Clock::setInstance(&clock);
    feeds.serve("/api/v2/entries/en/lucid", FeedAnswer{.body = "[]", .hang = true});
    bool done = false;
    // Starts with a text no lookup would give, so that the empty phonetic at the end proves that a
    // result was really assigned.
    WordLookup result{u"unset"_s, {}};
    auto running = [&]() -> QCoro::Task<> {
        QCoro::Task<WordLookup> looking = service.lookUp(u"lucid"_s);
        result = co_await std::move(looking);
        done = true;
    };
    auto task = running();
    // The clock may move only once the request has reached the service. If it moved earlier, the
    // time limit might not be running yet and the steps below would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return feeds.requests("/api/v2/entries/en/lucid") == 1; }));
    // One millisecond short of the limit. The event loop then gets a turn, so that a limit that
    // fires too early would show as `done` before the last millisecond is added.
    clock.advance(7'999);
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(result.phonetic.isEmpty());
    // The clock is a local of this test, so the global pointer to it has to be cleared before the
    // test returns.
    Clock::setInstance(nullptr);
    feeds.stop();
}

TEST_F(DoseServicesTest, FactFailuresNameTheirCause) {
    // The first case is the success, whose text is trimmed. An array in place of an object is a
    // bad body, while a blank or numeric text in a proper object counts as empty.
    const std::vector<std::pair<FeedAnswer, QString>> cases{
        {FeedAnswer::json(R"({"id":"1","text":"  Honey never spoils.  "})"), u"Honey never spoils."_s},
        {FeedAnswer::failing(503), u"error: Fact HTTP 503"_s},
        {FeedAnswer::json(R"(["a fact"])"), u"error: Fact bad body"_s},
        {FeedAnswer::json(R"({"text":"   "})"), u"error: Fact empty"_s},
        {FeedAnswer::json(R"({"text":7})"), u"error: Fact empty"_s},
    };
    for (const auto& [answer, expected] : cases) {
        // Serves the same path anew each time, so every round replaces the answer of the one
        // before.
        feeds.serve("/api/v2/facts/random", answer);
        EXPECT_EQ(fact(), expected);
    }
    const auto asked = feeds.recorded().back();
    EXPECT_EQ(asked.param("language"), "en");
    EXPECT_EQ(asked.header("user-agent"), "TarvoTVPro/1.0");
}

TEST(DailyDosePage, SectionsFollowTheAdultSettingAndKeepTheirPlace) {
    state::Container container;
    // Ties the page's adult setting to the test's own switch. Because the override watches it, a
    // later set() reaches the page without a new container.
    container.overrideWith(state::adultVisibilityProvider, [](state::Ref& ref) { return ref.watch(shownAdult); });
    // The panes that reach services stay off the network here.
    container.overrideWith(wordOfDayProvider, [](std::shared_ptr<state::Ref>) -> QCoro::Task<WordEntry> {
        co_return WordEntry{u"serendipity"_s, {}, u"noun"_s, u"m"_s, std::nullopt};
    });
    DailyDoseState page(&container);
    // Reads the model afresh at each call, since the number of sections changes during the test.
    const auto titles = [&] {
        QStringList out;
        for (int i = 0; i < page.sections()->rowCount(); ++i)
            out << page.sections()
                       ->data(page.sections()->index(i), page.sections()->roleNames().key("title"))
                       .toString();
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{u"Kids Jokes"_s, u"Classic Jokes"_s, u"Drinking Games"_s, u"Word of the Day"_s,
                                     u"Did You Know"_s}));

    // Next on the last kids' joke comes back to the first, hidden again.
    EXPECT_EQ(page.counter(), u"1 / 24"_s);
    EXPECT_EQ(page.setup(), u"Why did the scarecrow win an award?"_s);
    // From the first joke, 23 steps lead to the 24th and last, so the next step is the one that
    // wraps.
    for (int i = 0; i < 23; ++i) page.next();
    EXPECT_EQ(page.counter(), u"24 / 24"_s);
    page.reveal();
    EXPECT_TRUE(page.revealed());
    page.next();
    EXPECT_EQ(page.counter(), u"1 / 24"_s);
    EXPECT_FALSE(page.revealed());

    // A revealed joke stays revealed across a visit to another section.
    page.reveal();
    page.select(1);
    // The second section starts hidden although the first was just revealed: each section
    // remembers its own state.
    EXPECT_EQ(page.setup(), u"I told my wife she was drawing her eyebrows too high."_s);
    EXPECT_FALSE(page.revealed());
    page.select(0);
    EXPECT_TRUE(page.revealed());

    // Games wrap after ten.
    page.select(2);
    EXPECT_EQ(page.pane(), u"game"_s);
    EXPECT_EQ(page.gameName(), u"Ring of Fire"_s);
    EXPECT_TRUE(page.gameRules().contains(u"Ace — Waterfall:"_s));
    // Ten steps through ten games end on the first one again.
    for (int i = 0; i < 10; ++i) page.next();
    EXPECT_EQ(page.counter(), u"1 / 10"_s);

    // Adult content shown: six sections with "Drinking Games" at 3; hidden again while it is
    // selected, position 3 now shows the word of the day.
    container.set(shownAdult, AdultVisibility::visible);
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 6; }));
    EXPECT_EQ(titles().at(2), u"Adult Jokes"_s);
    page.select(3);
    EXPECT_EQ(page.pane(), u"game"_s);
    container.set(shownAdult, AdultVisibility::hidden);
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 5; }));
    // The page keeps the position, not the section. With the adult jokes gone the games move up to
    // 2, so position 3 now holds the word of the day.
    EXPECT_EQ(page.selected(), 3);
    EXPECT_EQ(page.pane(), u"word"_s);
    // The word is loaded asynchronously, even from the override, so its status has to settle
    // before the text is read.
    ASSERT_TRUE(waitUntil([&] { return page.wordStatus() == u"data"_s; }));
    EXPECT_EQ(page.word(), u"serendipity"_s);
}
