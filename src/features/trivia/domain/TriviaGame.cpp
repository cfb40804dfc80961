/*
 * Runs a trivia round as a state machine around one TriviaGameState value: each change copies it,
 * edits the copy and hands it to setState, which tells the listeners. startRound loads the
 * questions through fetch, gives retryAfter one more attempt for response codes 3 and 4, and ends
 * in applyQuestions or fail. A generation counter, raised by startRound and reset, tells a load
 * that resumes late that it was overtaken. From there answerCurrent and next walk through the
 * questions, and finish records the round before it invalidates the three statistics providers,
 * whose builders read the same store.
 */
#include "features/trivia/domain/TriviaGame.h"

#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::trivia {

namespace {

// A token for the rounds to come, asked for a while after a round was served without one (so the
// two requests do not meet the service's rate limit). Holds the store and, weakly, the client,
// never the controller: once the game's container is gone nothing is asked any more.
QCoro::Task<> primeTriviaToken(std::weak_ptr<TriviaApi> client, std::shared_ptr<TriviaStatsStore> store) {
    auto held = store->sessionToken();
    if (held && !held->isEmpty()) co_return;
    auto pause = sleepFor(TriviaGameController::kTokenPrimeDelayMs);
    co_await pause;
    // Read again after the pause: another round may have stored a token meanwhile, and then no
    // second one is asked for.
    held = store->sessionToken();
    // Locked after the pause, so the wait itself does not keep the client alive; from here the
    // strong pointer holds it through the request.
    const std::shared_ptr<TriviaApi> api = client.lock();
    if ((held && !held->isEmpty()) || !api) co_return;
    QCoro::Task<QString> asking = api->requestToken();
    const QString token = co_await std::move(asking);
    store->setSessionToken(token);
}

// Reads the store without waiting for anything. The value is a snapshot, so a newly recorded round
// shows up here once finish has invalidated the provider.
QCoro::Task<int> buildTriviaTotalXp(std::shared_ptr<state::Ref> ref) {
    const std::shared_ptr<TriviaStatsStore> store = ref->watch(triviaStatsStoreProvider);
    co_return store->totalXp();
}

QCoro::Task<int> buildTriviaStreak(std::shared_ptr<state::Ref> ref) {
    const std::shared_ptr<TriviaStatsStore> store = ref->watch(triviaStatsStoreProvider);
    co_return store->streakDays();
}

QCoro::Task<QList<TriviaRoundResult>> buildTriviaHistory(std::shared_ptr<state::Ref> ref) {
    const std::shared_ptr<TriviaStatsStore> store = ref->watch(triviaStatsStoreProvider);
    QList<TriviaRoundResult> list = store->history();
    co_return list;
}

} // namespace

// Null when the index lies outside the list, which includes an empty list. The pointer leads into
// this state's own list, so it must not outlive the state or a change to the list.
const TriviaQuestion* TriviaGameState::currentQuestion() const {
    if (currentIndex < 0 || currentIndex >= questions.size()) return nullptr;
    return &questions.at(currentIndex);
}

// Walks the questions and looks up each answer by question index, comparing the exact text. With
// ten questions and answers at 0 (right), 1 (wrong) and 2 (right) the result is 2.
int TriviaGameState::correctCount() const {
    int count = 0;
    for (int i = 0; i < questions.size(); ++i) {
        const auto it = answers.constFind(i);
        if (it != answers.constEnd() && *it == questions.at(i).correctAnswer) ++count;
    }
    return count;
}

TriviaGameController::TriviaGameController(state::Container& container, std::shared_ptr<TriviaApi> api,
                                           std::shared_ptr<TriviaStatsStore> store)
    : m_container(&container), m_api(std::move(api)), m_store(std::move(store)) {}

// m_state is replaced before the signal goes out, so a listener that reads state() sees the
// complete new value.
void TriviaGameController::setState(TriviaGameState state) {
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

// A load remembers the number it started with. If it started as 1 and reset has since raised the
// counter to 2, it is stale.
bool TriviaGameController::stale(std::uint64_t generation) const { return generation != m_generation; }

// Changes the choice that the next fetch will send; the phase and the questions already loaded
// stay as they are.
void TriviaGameController::setCategory(const TriviaCategory& category) {
    TriviaGameState s = m_state;
    s.category = category;
    s.errorMessage.reset();
    setState(std::move(s));
}

void TriviaGameController::setDifficulty(TriviaDifficulty difficulty) {
    TriviaGameState s = m_state;
    s.difficulty = difficulty;
    s.errorMessage.reset();
    setState(std::move(s));
}

// With freshToken the stored token is dropped and the request goes out without one; otherwise the
// stored token is used, and a missing one is treated like an empty one.
QCoro::Task<QList<TriviaQuestion>> TriviaGameController::fetch(bool freshToken) {
    // Everything is taken before the wait: the controller may be gone when the answer comes.
    const std::optional<int> categoryId = m_state.category.id;
    const TriviaDifficulty difficulty = m_state.difficulty;
    std::shared_ptr<TriviaApi> api = m_api;
    QString token;
    if (!freshToken) token = m_store->sessionToken().value_or(QString());
    if (token.isEmpty()) {
        // Cleared before the priming task starts, because that task returns at once while the
        // store still holds a token.
        if (freshToken) m_store->clearSessionToken();
        // Detached, so the round does not wait for the token. The task sleeps first, which lets
        // the question request below go out ahead of it.
        runDetached(primeTriviaToken(std::weak_ptr<TriviaApi>(m_api), m_store), u"trivia token"_s);
    }
    QCoro::Task<QList<TriviaQuestion>> asking = api->fetchQuestions(categoryId, difficulty, token);
    QList<TriviaQuestion> list = co_await std::move(asking);
    co_return list;
}

// Moves to loading at once, then waits for the questions. Failures are kept in locals and dealt
// with after the try block, because co_await is not allowed inside a catch handler.
QCoro::Task<> TriviaGameController::startRound() {
    QPointer<TriviaGameController> self(this);
    // Raised before anything else, so an older load still in flight is stale from this moment.
    const std::uint64_t generation = ++m_generation;
    TriviaGameState loading = m_state;
    loading.phase = TriviaPhase::loading;
    loading.questions.clear();
    loading.currentIndex = 0;
    loading.answers.clear();
    loading.errorMessage.reset();
    setState(std::move(loading));

    QList<TriviaQuestion> list;
    std::optional<QString> failure;
    // Stays empty for failures that are not a TriviaApiException.
    std::optional<int> code;
    try {
        QCoro::Task<QList<TriviaQuestion>> fetching = fetch(false);
        list = co_await std::move(fetching);
    } catch (const TriviaApiException& e) {
        failure = e.message();
        code = e.responseCode();
    } catch (...) {
        log::caught(u"trivia round"_s);
        failure = kTriviaLoadFailed;
    }
    // self is tested first because stale reads a member. An overtaken load leaves without touching
    // the state, which by now belongs to a newer start or a reset.
    if (!self || stale(generation)) co_return;
    if (!failure) {
        applyQuestions(std::move(list));
        co_return;
    }
    // An empty code differs from both numbers, so a failure without a response code also ends here
    // instead of being retried.
    if (code != 3 && code != 4) {
        fail(*failure);
        co_return;
    }
    QCoro::Task<> retrying = retryAfter(generation, *code);
    co_await std::move(retrying);
}

// Runs under the generation of the startRound that called it, so both attempts count as one load.
// It does not call itself: a second failure goes to fail, whatever its code.
QCoro::Task<> TriviaGameController::retryAfter(std::uint64_t generation, int code) {
    QPointer<TriviaGameController> self(this);
    QList<TriviaQuestion> list;
    std::optional<QString> failure;
    try {
        if (code == 4) {
            // Every question of the token was seen: the service starts it over, and the same token
            // asks again.
            const std::optional<QString> token = m_store->sessionToken();
            if (token && !token->isEmpty()) {
                QCoro::Task<> resetting = m_api->resetToken(*token);
                co_await std::move(resetting);
            }
            // Tested between the two waits as well, since fetch reads members and an overtaken
            // round needs no further request.
            if (!self || stale(generation)) co_return;
            QCoro::Task<QList<TriviaQuestion>> fetching = fetch(false);
            list = co_await std::move(fetching);
        } else {
            // The service no longer knows the token: this round goes without one.
            QCoro::Task<QList<TriviaQuestion>> fetching = fetch(true);
            list = co_await std::move(fetching);
        }
    } catch (const TriviaApiException& e) {
        failure = e.message();
    } catch (...) {
        log::caught(u"trivia round again"_s);
        failure = kTriviaLoadFailed;
    }
    if (!self || stale(generation)) co_return;
    if (failure) fail(*failure);
    else applyQuestions(std::move(list));
}

// An empty list counts as a failure, so a round that starts playing has at least one question and
// can reach its last one.
void TriviaGameController::applyQuestions(QList<TriviaQuestion> list) {
    if (list.isEmpty()) {
        fail(kTriviaNoQuestions);
        return;
    }
    TriviaGameState s = m_state;
    s.phase = TriviaPhase::playing;
    s.questions = std::move(list);
    s.currentIndex = 0;
    s.answers.clear();
    s.errorMessage.reset();
    setState(std::move(s));
}

// The questions were already cleared when loading began, so the error phase has no current
// question.
void TriviaGameController::fail(const QString& message) {
    TriviaGameState s = m_state;
    s.phase = TriviaPhase::error;
    s.errorMessage = message;
    setState(std::move(s));
}

// The guard keeps the first answer, since inserting under the same index would replace it. The
// phase is not tested here; TriviaPlayState::answer does that before calling.
void TriviaGameController::answerCurrent(const QString& answer) {
    if (m_state.hasAnsweredCurrent()) return;
    TriviaGameState s = m_state;
    s.answers.insert(s.currentIndex, answer);
    setState(std::move(s));
}

// With ten questions, index 9 is the last one (10 == 9 + 1) and leads to finish; a lower index
// moves up by one.
QCoro::Task<> TriviaGameController::next() {
    if (m_state.phase != TriviaPhase::playing) co_return;
    if (m_state.isLastQuestion()) {
        QCoro::Task<> finishing = finish();
        co_await std::move(finishing);
        co_return;
    }
    TriviaGameState s = m_state;
    ++s.currentIndex;
    setState(std::move(s));
}

QCoro::Task<> TriviaGameController::finish() {
    // The whole result is taken from m_state before setState below, so listeners reacting to the
    // new phase cannot alter what is recorded.
    TriviaRoundResult result;
    result.completedAt = Clock::instance().nowMs();
    result.total = int(m_state.questions.size());
    result.correct = m_state.correctCount();
    result.categoryId = m_state.category.id;
    result.categoryName = m_state.category.name;
    result.difficulty = m_state.difficulty;
    result.xpEarned = m_state.xpEarned();
    // Finished before anything is written: a second "next" meanwhile finds the round over.
    TriviaGameState s = m_state;
    s.phase = TriviaPhase::finished;
    setState(std::move(s));
    try {
        m_store->recordRound(result);
    } catch (...) {
        log::caught(u"trivia record"_s);
        // The round stays finished for the player, and the statistics are left as they were.
        co_return;
    }
    if (!m_container) co_return;
    // Must follow recordRound: invalidated earlier, the builders could read the store without the
    // new round.
    m_container->invalidate(triviaTotalXpProvider);
    m_container->invalidate(triviaStreakProvider);
    m_container->invalidate(triviaHistoryProvider);
}

void TriviaGameController::reset() {
    // Without this a load still in flight would pass its stale check and turn the idle game back
    // into a playing one.
    ++m_generation;
    TriviaGameState s = m_state;
    s.phase = TriviaPhase::idle;
    s.questions.clear();
    s.currentIndex = 0;
    s.answers.clear();
    s.errorMessage.reset();
    setState(std::move(s));
}

const state::Provider<std::shared_ptr<TriviaApi>> triviaApiProvider{
    "triviaApiProvider", [](state::Ref&) { return std::make_shared<TriviaApi>(); }};

// The controller and the three statistics builders take their store from this one provider, so a
// change here affects both the writing and the reading side.
const state::Provider<std::shared_ptr<TriviaStatsStore>> triviaStatsStoreProvider{
    "triviaStatsStoreProvider", [](state::Ref&) { return std::make_shared<TriviaStatsStore>(); }};

const state::NotifierProvider<TriviaGameController> triviaGameControllerProvider{
    "triviaGameControllerProvider", [](state::Ref& ref) {
        return std::make_unique<TriviaGameController>(ref.container(), ref.read(triviaApiProvider),
                                                      ref.read(triviaStatsStoreProvider));
    }};

const state::FutureProvider<int> triviaTotalXpProvider{"triviaTotalXpProvider", buildTriviaTotalXp};
const state::FutureProvider<int> triviaStreakProvider{"triviaStreakProvider", buildTriviaStreak};
const state::FutureProvider<QList<TriviaRoundResult>> triviaHistoryProvider{"triviaHistoryProvider",
                                                                            buildTriviaHistory};

} // namespace tarvo::features::trivia
