// The trivia records and client against the local Open Trivia DB: character references, the
// stored history, the day streak across the clocks changing, the service's response codes and
// the rate-limit retry.
#include "features/trivia/data/TriviaApi.h"
#include "features/trivia/data/TriviaStatsStore.h"

#include "core/Preferences.h"
#include "fakes/FakeTriviaService.h"
#include "support/Async.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <ctime>

using namespace tarvo;
using namespace tarvo::features::trivia;
using tarvo::test::FakeResponse;
using tarvo::test::FakeTriviaService;
using tarvo::test::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// Runs a client call to its end and hands back its questions or its failure.
struct Outcome {
    QList<TriviaQuestion> questions;
    std::optional<TriviaApiException> apiError;
    bool otherError{false};
    // Set last on every path, so a caller that sees it may read the other fields.
    bool done{false};
};

// The coroutine keeps references to api and out, so the caller must hold both until done is set.
// The token is taken by value and lives in the coroutine itself.
QCoro::Task<> runFetch(TriviaApi& api, Outcome& out, std::optional<int> category, TriviaDifficulty difficulty,
                       QString token) {
    try {
        // The call is made inside the try as well as the await, so a failure is caught whether it
        // comes at the call or later.
        QCoro::Task<QList<TriviaQuestion>> asking = api.fetchQuestions(category, difficulty, token);
        out.questions = co_await std::move(asking);
    } catch (const TriviaApiException& e) {
        out.apiError = e;
    } catch (...) {
        out.otherError = true;
    }
    out.done = true;
}

class TriviaClient : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so the service already has an address to
    // give.
    void SetUp() override { setTriviaBaseUrlOverride(service.baseUrl()); }
    // The override is shared by the whole process, so it must not outlast the service it points
    // to.
    void TearDown() override { setTriviaBaseUrlOverride(QString()); }

    Outcome fetch(std::optional<int> category = std::nullopt, TriviaDifficulty d = TriviaDifficulty::any,
                  QString token = {}) {
        Outcome out;
        // The task is kept in a named local until the wait ends. The check below is an EXPECT
        // because an ASSERT can't be used in a function that returns a value.
        auto running = runFetch(api, out, category, d, std::move(token));
        EXPECT_TRUE(waitUntil([&] { return out.done; }));
        return out;
    }

    // Declared before the client, so it is destroyed after it.
    FakeTriviaService service;
    TriviaApi api;
};

// Local time in a zone of its own for one test (the streak counts local calendar days).
class LocalZone {
public:
    // Both members read the environment before the body changes it. m_had is needed because
    // qgetenv gives an empty result for an unset variable as well as for an empty one.
    explicit LocalZone(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; changing the variable alone need not affect local
        // times already set up.
        tzset();
    }
    ~LocalZone() {
        if (m_had) qputenv("TZ", m_old);
        else qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// The zone is named outright, so the instant doesn't depend on the machine's own zone. Noon on 2
// May 2026 is 11:00 UTC, because London is then on summer time.
qint64 londonMs(int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone("Europe/London")).toMSecsSinceEpoch();
}

} // namespace

TEST(TriviaText, DecodesTheServiceReferencesAndKeepsTextValid) {
    // Were "&amp;" undone first, "&amp;lt;" would become "&lt;" and then "<", decoding the text
    // twice. Number 128512 lies beyond 16 bits and needs a surrogate pair. A name the decoder
    // doesn't know, such as "&copy;", is left alone.
    const std::vector<std::pair<QString, QString>> cases{
        {u"Tom &amp; Jerry&#039;s &quot;show&quot;"_s, u"Tom & Jerry's \"show\""_s},
        {u"&amp;lt;b&amp;gt;"_s, u"&lt;b&gt;"_s}, // "&amp;" is undone last
        {u"&amp;quot;"_s, u"&quot;"_s},
        {u"caf&eacute; &ldquo;x&rdquo; &hellip; &mdash;"_s, u"café \u201Cx\u201D \u2026 \u2014"_s},
        {u"&#65;&#8364;&#128512;"_s, u"A€😀"_s},
        {u"&#55357; and &#1114112;"_s, u"\uFFFD and \uFFFD"_s},             // a lone surrogate, past U+10FFFF
        {u"&#99999999999999999999999;"_s, u"&#99999999999999999999999;"_s}, // not a number: left
        {u"&copy; stays"_s, u"&copy; stays"_s},
        {u"no references"_s, u"no references"_s},
        {QString(), QString()},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(decodeTriviaEntities(in), out) << in.toStdString();
}

TEST(TriviaText, AQuestionKeepsEveryAnswerOnceInAShuffledOrder) {
    const auto q = TriviaQuestion::fromJson(QJsonDocument::fromJson(R"({"category":"Art &amp; Craft",
        "difficulty":"hard","question":"Q&#039;s?","correct_answer":"R&eacute;","incorrect_answers":["a","b","c"]})")
                                                .object());
    EXPECT_EQ(q.category, u"Art & Craft"_s);
    EXPECT_EQ(q.difficulty, TriviaDifficulty::hard);
    EXPECT_EQ(q.question, u"Q's?"_s);
    EXPECT_EQ(q.correctAnswer, u"Ré"_s);
    // The order of the choices is random, so a sorted copy is compared. Capitals sort before small
    // letters, which puts "Ré" first.
    QStringList sorted = q.choices;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{u"Ré"_s, u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(difficultyFromText(u"Hard"_s), TriviaDifficulty::any) << "read by exact comparison";
}

TEST(TriviaHistory, RoundTripsAndAnyBadElementEmptiesTheList) {
    const TriviaRoundResult a{1'700'000'000'123, 10, 7, 23, u"History"_s, TriviaDifficulty::medium, 140};
    const TriviaRoundResult b{1'700'000'100'000, 7, 7, std::nullopt, u"Any"_s, TriviaDifficulty::any, 105};
    const QString text = TriviaRoundResult::encodeList({a, b});
    // Fixes the order of the keys and the form of the time, which must be written out in full and
    // not with an exponent.
    EXPECT_TRUE(text.startsWith(uR"([{"completedAt":1700000000123,"total":10,"correct":7,"categoryId":23,)"_s))
        << text.toStdString();
    EXPECT_EQ(TriviaRoundResult::decodeList(text), (QList<TriviaRoundResult>{a, b}));

    // A wrongly typed field inside an object empties the list, but an element that isn't an object
    // is only passed over. In the last row 5 and "x" are skipped, and the object whose total is
    // null still counts, which leaves two.
    const std::vector<std::pair<QString, int>> cases{
        {QString(), 0},
        {u"not json"_s, 0},
        {uR"({"total":1})"_s, 0},
        {uR"([{"total":"10"}])"_s, 0}, // a text where a number belongs spoils the whole history
        {uR"([{"total":3,"correct":1}, 5, "x", {"total":null}])"_s, 2},
    };
    for (const auto& [stored, size] : cases)
        EXPECT_EQ(TriviaRoundResult::decodeList(stored).size(), size) << stored.toStdString();
    EXPECT_EQ(triviaPercent(7, 10), 70);
    EXPECT_EQ(triviaPercent(1, 8), 13) << "12.5 rounds away from zero";
    // No questions gives 0 instead of a division by zero.
    EXPECT_EQ(triviaPercent(0, 0), 0);
}

TEST(TriviaStreak, CountsCalendarDaysEvenWhenTheClocksChange) {
    // The zone decides the day: 00:30 on 30 March in London is 23:30 on the 29th in UTC, and would
    // there count as the same day.
    LocalZone zone("Europe/London");
    struct Case {
        const char* what;
        // The time of the last round, or nullopt before the first. stored is the streak saved with
        // it, and at is the time of the new round.
        std::optional<qint64> last;
        int stored;
        qint64 at;
        int expected;
    };
    // The same day keeps the streak but never below 1, the next day adds one, and a longer gap
    // starts again at 1. An earlier day, after the clock was set back, keeps it. The October row
    // spans 47.5 hours and is still only one calendar day on.
    const std::vector<Case> cases{
        {"first round ever", std::nullopt, 0, londonMs(2026, 3, 10, 12, 0), 1},
        {"same day", londonMs(2026, 3, 10, 9, 0), 4, londonMs(2026, 3, 10, 22, 0), 4},
        {"same day, nothing stored", londonMs(2026, 3, 10, 9, 0), 0, londonMs(2026, 3, 10, 22, 0), 1},
        {"next day, under 24 h", londonMs(2026, 3, 10, 23, 30), 4, londonMs(2026, 3, 11, 0, 15), 5},
        {"two days later", londonMs(2026, 3, 10, 12, 0), 4, londonMs(2026, 3, 12, 12, 0), 1},
        // 29 March 2026 has 23 hours in London: midnight to midnight is not a whole 24 h.
        {"day the clocks go forward, then the next", londonMs(2026, 3, 29, 12, 0), 2, londonMs(2026, 3, 30, 0, 30), 3},
        {"day the clocks go back, then the next", londonMs(2026, 10, 25, 0, 30), 2, londonMs(2026, 10, 26, 23, 0), 3},
        {"clock set back", londonMs(2026, 3, 12, 12, 0), 4, londonMs(2026, 3, 11, 12, 0), 4},
    };
    for (const auto& c : cases) EXPECT_EQ(nextTriviaStreak(c.last, c.stored, c.at), c.expected) << c.what;

    // Here the current time comes before the stored streak, the other way round from
    // nextTriviaStreak. The streak lasts until the end of the day after the last round, and
    // without a last round the stored value is returned as it is.
    const qint64 played = londonMs(2026, 3, 28, 20, 0);
    EXPECT_EQ(currentTriviaStreak(played, londonMs(2026, 3, 29, 23, 59), 6), 6);
    EXPECT_EQ(currentTriviaStreak(played, londonMs(2026, 3, 30, 0, 1), 6), 0) << "a whole day without a round";
    EXPECT_EQ(currentTriviaStreak(std::nullopt, played, 3), 3);
}

TEST(TriviaStore, RecordsHistoryXpStreakAndKeepsTheLastPlayedTimeFromGoingBack) {
    auto prefs = Preferences::inMemory();
    // The store is given neither preferences nor clock, so both instances must be set before it is
    // used.
    Preferences::setInstance(prefs.get());
    test::FakeClock clock(londonMs(2026, 5, 2, 12, 0));
    Clock::setInstance(&clock);
    TriviaStatsStore store;
    EXPECT_EQ(store.streakDays(), 0);
    prefs->setValue(QString::fromLatin1(kTriviaHistoryKey), u"[{\"total\":\"x\"}]"_s);
    // The 51 rounds are a millisecond apart on 1 May, the day before the clock's time. Each brings
    // 10 XP, so the total is 510 although only 50 rounds are kept, and as they share one day the
    // streak stays at 1.
    for (int i = 0; i < 51; ++i)
        store.recordRound(
            {londonMs(2026, 5, 1, 12, 0) + i, 10, i % 10, std::nullopt, u"Any"_s, TriviaDifficulty::easy, 10});
    const auto history = store.history();
    ASSERT_EQ(history.size(), 50) << "the unreadable history was replaced, then capped";
    EXPECT_EQ(history.first().completedAt, londonMs(2026, 5, 1, 12, 0) + 50) << "newest first";
    EXPECT_EQ(store.totalXp(), 510) << "the dropped round still counts";
    EXPECT_EQ(store.streakDays(), 1);

    // A round dated a month earlier is recorded last. The last played time stays at the newest of
    // the 51 rounds, which is why the day of the streak can't move back.
    store.recordRound({londonMs(2026, 4, 1, 12, 0), 1, 1, 9, u"General Knowledge"_s, TriviaDifficulty::hard, 35});
    // Milliseconds of this size are far below 2^53, so a double holds them exactly.
    EXPECT_EQ(prefs->value(QString::fromLatin1(kTriviaLastPlayedKey))->toDouble(),
              double(londonMs(2026, 5, 1, 12, 0) + 50));

    // The last round was on 1 May, so 2 May went by without one. Reading the streak only works out
    // what to show and doesn't write the 0 back.
    clock.setNowMs(londonMs(2026, 5, 3, 12, 0));
    EXPECT_EQ(store.streakDays(), 0) << "two days later the streak shows 0";
    EXPECT_EQ(prefs->value(QString::fromLatin1(kTriviaStreakKey))->toInt(), 1) << "while the stored one stays";

    store.setSessionToken(u"abc"_s);
    EXPECT_EQ(store.sessionToken(), u"abc"_s);
    store.clearSessionToken();
    EXPECT_EQ(store.sessionToken(), std::nullopt);
    // Both instances point at locals of this test and must be cleared before those go out of
    // scope.
    Clock::setInstance(nullptr);
    Preferences::setInstance(nullptr);
}

TEST_F(TriviaClient, SendsTheFiltersAndReadsTheQuestions) {
    const Outcome plain = fetch();
    ASSERT_EQ(plain.questions.size(), 10);
    EXPECT_EQ(plain.questions.first().question, u"Question 1 \"quoted\"?"_s);
    EXPECT_EQ(plain.questions.first().category, u"Science & Nature"_s);
    auto asked = service.recorded().back();
    // The whole map is compared, so an empty category, difficulty or token sent along would fail
    // here.
    EXPECT_EQ(asked.params, (std::map<std::string, std::string>{{"amount", "10"}, {"type", "multiple"}}));
    EXPECT_EQ(asked.header("user-agent").find("TarvoTV"), std::string::npos) << "no user agent of our own";

    const Outcome filtered = fetch(23, TriviaDifficulty::hard, u"token-9"_s);
    asked = service.recorded().back();
    EXPECT_EQ(asked.param("category"), "23");
    EXPECT_EQ(asked.param("difficulty"), "hard");
    EXPECT_EQ(asked.param("token"), "token-9");
}

TEST_F(TriviaClient, ResponseCodesBecomeThePlayersMessages) {
    struct Case {
        FakeResponse answer;
        // Holds the service's own code, or nullopt when the failure came from the shape of the
        // body or from HTTP.
        std::optional<int> code;
        QString message;
    };
    // A body without response_code counts as -1, while one that isn't an object has no code at
    // all. Code 5 inside a normal reply fails at once: a second request would get the ordinary ten
    // questions, and no error would be seen.
    const std::vector<Case> cases{
        {FakeResponse::json(R"({"response_code":1})"), 1,
         u"Not enough questions for those filters — try a broader category or \"Mixed\" difficulty."_s},
        {FakeResponse::json(R"({"response_code":2})"), 2, u"Invalid request to the trivia service."_s},
        {FakeResponse::json(R"({"response_code":3})"), 3, u"Your trivia session expired — starting a fresh one."_s},
        {FakeResponse::json(R"({"response_code":4})"), 4, u"You've seen every question in this set — resetting it."_s},
        {FakeResponse::json(R"({"response_code":5})"), 5, u"Too many requests — wait a few seconds and try again."_s},
        {FakeResponse::json(R"({"results":[]})"), -1, u"The trivia service returned an unexpected error (-1)."_s},
        {FakeResponse::json(R"([1,2])"), std::nullopt, u"Unexpected response from the trivia service."_s},
        {FakeResponse::json("{}", 500), std::nullopt,
         u"Couldn't reach the trivia service. Check your connection. (badResponse)"_s},
    };
    for (const auto& c : cases) {
        // Each queued answer serves one request, so no case leaves anything behind for the next.
        service.queueQuestions(c.answer);
        const Outcome out = fetch();
        ASSERT_TRUE(out.apiError) << c.message.toStdString();
        EXPECT_EQ(out.apiError->responseCode(), c.code);
        EXPECT_EQ(out.apiError->message(), c.message);
    }
    service.queueQuestions(FakeResponse::json(R"({"response_code":0})"));
    const Outcome empty = fetch();
    EXPECT_FALSE(empty.apiError);
    EXPECT_TRUE(empty.questions.isEmpty()) << "code 0 without results is an empty round";

    service.queueQuestions(FakeResponse::json("not json"));
    EXPECT_TRUE(fetch().otherError) << "an unreadable body is not a service message";
    EXPECT_EQ(TriviaApiException(u"m"_s, 5).toString(), u"TriviaApiException(5): m"_s);
    EXPECT_EQ(TriviaApiException(u"m"_s).toString(), u"TriviaApiException(null): m"_s);
}

TEST_F(TriviaClient, ARateLimitIsAskedOnceMoreAfterTheWaitAndTwiceFails) {
    // Must be installed before the fetch starts, so that its wait is set on fake time and the test
    // need not sit through it.
    test::FakeClock clock;
    Clock::setInstance(&clock);
    for (const bool twice : {false, true}) {
        // The service counts requests over both passes of the loop, so each pass measures from its
        // own start.
        const int before = service.questionRequests();
        // With one 429 queued, the repeated request gets the ordinary ten questions. With two, the
        // repeat is refused as well.
        service.queueQuestions(FakeResponse::json("{}", 429));
        if (twice) service.queueQuestions(FakeResponse::json("{}", 429));
        Outcome out;
        auto running = runFetch(api, out, std::nullopt, TriviaDifficulty::any, {});
        // Waits until the refusal has arrived and the pause is set. Moving the clock sooner would
        // use up the time before the pause began. Something due later than the pause doesn't
        // count.
        ASSERT_TRUE(waitUntil([&] {
            const qint64 due = clock.nextDueInMs();
            return due > 0 && due <= TriviaApi::kRateLimitWaitMs;
        }));
        // Stops one millisecond short, and events are then processed so that a request sent too
        // early would show in the count. The last millisecond releases the repeat.
        clock.advance(TriviaApi::kRateLimitWaitMs - 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(service.questionRequests(), before + 1) << "nothing is sent before the wait is over";
        clock.advance(1);
        ASSERT_TRUE(waitUntil([&] { return out.done; }));
        // Two requests in both passes: a second refusal doesn't lead to a third.
        EXPECT_EQ(service.questionRequests(), before + 2);
        if (twice) {
            ASSERT_TRUE(out.apiError);
            // A repeated HTTP 429 is reported with the same code and message as the service's own
            // code 5.
            EXPECT_EQ(out.apiError->responseCode(), 5);
            EXPECT_EQ(out.apiError->message(), u"Too many requests — wait a few seconds and try again."_s);
        } else {
            EXPECT_EQ(out.questions.size(), 10);
        }
    }
    Clock::setInstance(nullptr);
}

TEST_F(TriviaClient, AnUnreachableServiceNamesTheKindOfFailure) {
    // SetUp has already pointed the client at this service, so the address stays set but nothing
    // answers there.
    service.stop();
    const Outcome out = fetch();
    ASSERT_TRUE(out.apiError);
    EXPECT_EQ(out.apiError->responseCode(), std::nullopt);
    // Only the start is compared, which leaves open the kind of failure named in the brackets.
    EXPECT_TRUE(out.apiError->message().startsWith(u"Couldn't reach the trivia service. Check your connection. ("_s))
        << out.apiError->message().toStdString();
}
