/*
 * Turns the game controller's state into what the trivia pages show, and their clicks into
 * controller calls and page changes. launchTriviaEntry pushes the home page, or starts a round and
 * pushes the play page over the loading. The home and result pages instead wait for startRound and
 * open the play page once the round plays. The play page redraws on each controller change and
 * gives way to a result page when the round finishes. Container and pages are held in QPointers
 * and tested again after a wait, since either can vanish while a round loads.
 */
#include "features/trivia/presentation/TriviaScreens.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"

#include <QMetaObject>

using namespace Qt::StringLiterals;

namespace tarvo::features::trivia {

namespace {

// backToHome compares this with a page's objectName, so the home page's QML must carry the same
// name for the popping to stop there.
const QString kHomeName = u"triviaHomeScreen"_s;
const QString kPagesTag = u"TRIVIA"_s;

// The container owns the controller. Callers fetch the pointer again after a wait instead of
// keeping it.
TriviaGameController* controllerOf(state::Container* container) {
    return container ? &container->read(triviaGameControllerProvider) : nullptr;
}

// Takes over pageState: it goes to the page as an initial property and then becomes the page's
// child, so it dies with the page. If no page could be made, it is deleted here, and callers must
// not use it when the result is null.
QPointer<QQuickItem> pushTriviaPage(const QString& type, const QString& property, QObject* pageState) {
    QPointer<QQuickItem> page = ui::pushRootPage(
        {u"TarvoTV.Trivia"_s, type, u"qrc:/trivia/"_s + type + u".qml"_s, {{property, QVariant::fromValue(pageState)}}},
        kPagesTag);
    if (!page) {
        pageState->deleteLater();
        return {};
    }
    pageState->setParent(page);
    return page;
}

// The page does not exist yet when its state is built, so it is set afterwards; refresh needs it
// later to know which page the result replaces.
QPointer<QQuickItem> pushPlayPage(state::Container* container) {
    auto* play = new TriviaPlayState(container);
    QPointer<QQuickItem> page = pushTriviaPage(u"TriviaPlayScreen"_s, u"play"_s, play);
    if (page) play->setPage(page);
    return page;
}

// Puts the page made by `push` where `old` stood (pushed first, so the stack never shows what
// lay beneath).
template <typename Push>
void replacePage(QPointer<QQuickItem> old, Push push) {
    // If the push fails, the old page stays, so the user is not left without one.
    QPointer<QQuickItem> made = push();
    if (made && old)
        if (auto* navigator = ui::RootNavigator::root()) navigator->remove(old);
}

// Translated at the time of the call, so a text built from it keeps its language until the next
// refresh.
QString difficultyText(TriviaDifficulty d) { return i18n::trKey(difficultyKey(d)); }

} // namespace

const TriviaRailEntry& triviaEntry() {
    // Built on the first call and shared by reference from then on. The category is empty because
    // this entry opens the home page, where it is chosen.
    static const TriviaRailEntry entry{
        u"Trivia"_s,  u"trivia"_s,           u"quiz"_s, QColor(0x00, 0x64, 0xD2), QColor(0x00, 0x3B, 0x7A),
        std::nullopt, TriviaDifficulty::any, true};
    return entry;
}

// Both parameters are taken by value, since the coroutine outlives the call that started it.
QCoro::Task<> launchTriviaEntry(QPointer<state::Container> container, TriviaRailEntry entry) {
    if (!container) co_return;
    QPointer<QQuickItem> page;
    if (entry.opensHome) {
        // The streak is worked out again for today.
        container->invalidate(triviaStreakProvider);
        page = pushTriviaPage(u"TriviaHomeScreen"_s, u"trivia"_s, new TriviaHomeState(container));
    } else {
        TriviaGameController* game = controllerOf(container);
        // An entry without a category keeps the one the controller already has.
        if (entry.category) game->setCategory(*entry.category);
        game->setDifficulty(TriviaDifficulty::any);
        // Detached, so the play page opens while the questions still load. The task runs up to its
        // first wait at once, so the phase is already loading when the page's state is built and
        // an earlier finished round is not mistaken for this one.
        runDetached(game->startRound(), u"trivia quick start"_s);
        page = pushPlayPage(container);
    }
    if (!page) co_return;
    auto waiting = ui::pageGone(page, ui::RootNavigator::root());
    co_await std::move(waiting);
}

// The strings are the names the QML delegates read and the member pointers say which field fills
// them. The colour goes out as chipColor here but as tint in TriviaHistoryRow, so a renamed role
// needs its delegate changed too.
std::vector<state::RowRole<TriviaChipRow>> TriviaChipRow::roles() {
    return {
        {"name", &TriviaChipRow::name}, {"selected", &TriviaChipRow::selected}, {"chipColor", &TriviaChipRow::color}};
}

std::vector<state::RowRole<TriviaHistoryRow>> TriviaHistoryRow::roles() {
    return {{"rowKey", &TriviaHistoryRow::rowKey},
            {"category", &TriviaHistoryRow::category},
            {"line", &TriviaHistoryRow::line},
            {"percent", &TriviaHistoryRow::percent},
            {"tint", &TriviaHistoryRow::color}};
}

std::vector<state::RowRole<TriviaAnswerRow>> TriviaAnswerRow::roles() {
    return {{"tileKey", &TriviaAnswerRow::tileKey}, {"text", &TriviaAnswerRow::text}, {"look", &TriviaAnswerRow::look}};
}

// ---- home ---------------------------------------------------------------------------------------

TriviaHomeState::TriviaHomeState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (m_container) {
        // Changes go through m_refreshLater instead of calling refresh directly. One finished
        // round alone touches all four cells: the controller by its new phase, the statistics by
        // being invalidated.
        const std::initializer_list<state::CellBase*> cells{
            &m_container->cell(triviaTotalXpProvider), &m_container->cell(triviaStreakProvider),
            &m_container->cell(triviaHistoryProvider), &m_container->cell(triviaGameControllerProvider)};
        for (state::CellBase* cell : cells)
            connect(cell, &state::CellBase::changed, this, [this] { m_refreshLater.request(); });
    }
    // The history lines contain translated difficulty names, so a language change has to rebuild
    // the rows.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            [this] { m_refreshLater.request(); });
    refresh();
}

// Read from the controller, so it is also true for a round that was started somewhere else.
bool TriviaHomeState::starting() const {
    const auto* game = m_container ? controllerOf(m_container) : nullptr;
    return game && game->state().phase == TriviaPhase::loading;
}

// The position in the same table categoryItems numbers. A category that is not in the table gives
// -1; without a controller the result is 0.
int TriviaHomeState::categoryIndex() const {
    const auto* game = controllerOf(m_container);
    const auto& table = triviaCategories();
    return game ? int(table.indexOf(game->state().category)) : 0;
}

QVariantList TriviaHomeState::categoryItems() const {
    QVariantList items;
    const auto& table = triviaCategories();
    for (int i = 0; i < table.size(); ++i) items.append(QVariantMap{{u"value"_s, i}, {u"label"_s, table.at(i).name}});
    return items;
}

void TriviaHomeState::refresh() {
    if (!m_container) return;
    const auto& xp = m_container->read(triviaTotalXpProvider);
    const auto& streak = m_container->read(triviaStreakProvider);
    const auto& history = m_container->read(triviaHistoryProvider);
    // A statistic that has no value yet shows as 0.
    m_totalXp = xp.value() ? *xp.value() : 0;
    m_streak = streak.value() ? *streak.value() : 0;
    const TriviaGameState& game = controllerOf(m_container)->state();

    std::vector<TriviaChipRow> categories;
    for (const auto& c : triviaCategories())
        categories.push_back({c.name, c == game.category, QColor(Qt::transparent)});
    m_categories.setRows(std::move(categories));
    std::vector<TriviaChipRow> difficulties;
    for (const auto d : triviaDifficulties())
        difficulties.push_back(
            {difficultyChipLabel(d), d == game.difficulty, difficultyColor(d, QColor(Qt::transparent))});
    m_difficulties.setRows(std::move(difficulties));

    std::vector<TriviaHistoryRow> rows;
    if (const auto* list = history.value()) {
        // Takes the first rows of the list, so the newest rounds have to come first in it. 3
        // rounds give 3 rows, 25 give those at positions 0 to 9.
        for (int i = 0; i < std::min(int(list->size()), kHistoryShown); ++i) {
            const TriviaRoundResult& r = list->at(i);
            // The position keeps rounds with the same time apart: two rounds completed at 5000 in
            // the first two places become 5000-0 and 5000-1.
            rows.push_back({QString::number(r.completedAt) + u'-' + QString::number(i), r.categoryName,
                            difficultyText(r.difficulty) + u" · "_s + QString::number(r.correct) + u'/' +
                                QString::number(r.total) + u" · +"_s + QString::number(r.xpEarned) + u" XP"_s,
                            QString::number(r.percent()) + u'%',
                            difficultyColor(r.difficulty, QColor(Qt::transparent))});
        }
    }
    m_history.setRows(std::move(rows));
    // Sent last, when the fields and all three lists are up to date.
    Q_EMIT changed();
}

// An index outside the table, such as -1 for no selection, is ignored. The chips are not touched
// here: the controller's change comes back through the cell and refresh marks the new one.
void TriviaHomeState::chooseCategory(int index) {
    const auto& table = triviaCategories();
    if (auto* game = controllerOf(m_container); game && index >= 0 && index < table.size())
        game->setCategory(table.at(index));
}

void TriviaHomeState::chooseDifficulty(int index) {
    const auto& all = triviaDifficulties();
    if (auto* game = controllerOf(m_container); game && index >= 0 && index < all.size())
        game->setDifficulty(all.at(index));
}

void TriviaHomeState::start() {
    // A second start would raise the generation and make the load already under way stale.
    if (starting()) return;
    runDetached(startRound(), u"trivia start"_s);
}

QCoro::Task<> TriviaHomeState::startRound() {
    QPointer<TriviaHomeState> self(this);
    TriviaGameController* game = controllerOf(m_container);
    if (!game) co_return;
    QCoro::Task<> starting = game->startRound();
    co_await std::move(starting);
    // The page may have been closed or the container destroyed during the load. The task is
    // detached, so nothing stops it from resuming then.
    if (!self || !m_container) co_return;
    const TriviaGameState& now = controllerOf(m_container)->state();
    // The phase decides, not the end of the wait: a load that was overtaken also completes, and if
    // the phase is then loading or idle, neither branch applies.
    if (now.phase == TriviaPhase::playing) pushPlayPage(m_container);
    else if (now.phase == TriviaPhase::error)
        Q_EMIT message(now.errorMessage.value_or(i18n::trKey(u"trivia_start_failed"_s)));
}

// ---- play ---------------------------------------------------------------------------------------

TriviaPlayState::TriviaPlayState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    if (m_container)
        connect(&m_container->cell(triviaGameControllerProvider), &state::CellBase::changed, this,
                &TriviaPlayState::refresh);
    // Seeds the flag with the present phase, so a page built while an earlier round is still
    // finished does not jump straight to a result.
    if (auto* game = controllerOf(m_container)) m_wasFinished = game->state().phase == TriviaPhase::finished;
    refresh();
}

void TriviaPlayState::refresh() {
    auto* game = controllerOf(m_container);
    if (!game) return;
    const TriviaGameState& s = game->state();
    const bool finished = s.phase == TriviaPhase::finished;
    // Reacts to the step into finished, not to the phase itself, so further changes while the
    // round stays finished do not push a second result page.
    if (finished && !m_wasFinished) {
        // The result page takes this page's place once the event that finished the round is over.
        m_wasFinished = true;
        // The queued call runs later, when this object may be gone and the controller may hold
        // another round, so it gets its own copies and does not capture this.
        QPointer<QQuickItem> page = m_page;
        QPointer<state::Container> container = m_container;
        TriviaGameState done = s;
        // Qt drops a queued call when its receiver is destroyed. With the navigator as receiver
        // the call does not depend on this object living on.
        QMetaObject::invokeMethod(
            ui::RootNavigator::root() ? static_cast<QObject*>(ui::RootNavigator::root()) : this,
            [page, container, done] {
                replacePage(page, [&] {
                    auto* result = new TriviaResultState(container, done);
                    QPointer<QQuickItem> made = pushTriviaPage(u"TriviaResultScreen"_s, u"result"_s, result);
                    if (made) result->setPage(made);
                    return made;
                });
            },
            Qt::QueuedConnection);
        // Leaves without updating the fields or emitting, so the last question stays on screen
        // until the result page replaces it.
        return;
    }
    m_wasFinished = finished;
    const TriviaQuestion* q = s.currentQuestion();
    // Outside loading, a missing question shows as an error. That covers the idle state after
    // reset, which has no message of its own and gets the fallback text below.
    if (s.phase == TriviaPhase::loading) m_phase = u"loading"_s;
    else if (s.phase == TriviaPhase::error || !q) m_phase = u"error"_s;
    else m_phase = u"playing"_s;
    m_errorText = s.errorMessage.value_or(u"No questions to show."_s);

    std::vector<TriviaAnswerRow> rows;
    // In the other phases the question fields keep their last values, while the answer rows are
    // emptied.
    if (q && m_phase == u"playing"_s) {
        const int total = int(s.questions.size());
        m_title = i18n::trKey(u"question"_s) + u' ' + QString::number(s.currentIndex + 1) + u' ' +
                  i18n::trKey(u"of"_s) + u' ' + QString::number(total);
        // Counts the current question as done: index 2 of 10 gives 0.3 and the last one 1.0. The
        // total is at least 1 here because q is not null.
        m_progress = double(s.currentIndex + 1) / double(total);
        // Shows the question's own difficulty, which can differ from the chosen one that sets the
        // XP.
        m_pill = q->category + u" · "_s + difficultyText(q->difficulty);
        m_pillColor = difficultyColor(q->difficulty, QColor(Qt::transparent));
        m_question = q->question;
        m_questionIndex = s.currentIndex;
        m_answered = s.hasAnsweredCurrent();
        m_last = s.isLastQuestion();
        const QString chosen = s.answers.value(s.currentIndex);
        for (int i = 0; i < q->choices.size(); ++i) {
            const QString& text = q->choices.at(i);
            QString look = u"idle"_s;
            // Until the question is answered all tiles stay idle. With choices A, B, C, D, the
            // correct one C and A chosen, the looks are wrong, idle, correct, idle; with C chosen
            // there is no wrong tile.
            if (m_answered && text == q->correctAnswer) look = u"correct"_s;
            else if (m_answered && text == chosen) look = u"wrong"_s;
            rows.push_back({u"ans-"_s + QString::number(s.currentIndex) + u'-' + QString::number(i), text, look});
        }
    }
    m_answers.setRows(std::move(rows));
    Q_EMIT changed();
}

// Turns the tile's position into its text, since the controller stores the text and correctCount
// compares it with the correct answer.
void TriviaPlayState::answer(int choice) {
    auto* game = controllerOf(m_container);
    if (!game || m_phase != u"playing"_s || m_answered) return;
    const TriviaQuestion* q = game->state().currentQuestion();
    if (!q || choice < 0 || choice >= q->choices.size()) return;
    game->answerCurrent(q->choices.at(choice));
}

// The controller's next does not ask for an answer; the test of m_answered here is what keeps the
// page from skipping a question.
void TriviaPlayState::next() {
    if (auto* game = controllerOf(m_container); game && m_answered) runDetached(game->next(), u"trivia next"_s);
}

// ---- result -------------------------------------------------------------------------------------

TriviaResultState::TriviaResultState(state::Container* container, TriviaGameState finished, QObject* parent)
    : QObject(parent), m_container(container), m_finished(std::move(finished)) {
    // Serves the starting property. The score texts come from m_finished, a copy that later rounds
    // do not change, so they need no signal.
    if (m_container)
        connect(&m_container->cell(triviaGameControllerProvider), &state::CellBase::changed, this,
                &TriviaResultState::changed);
}

QString TriviaResultState::percent() const {
    return QString::number(triviaPercent(m_finished.correctCount(), int(m_finished.questions.size()))) + u'%';
}

QString TriviaResultState::countLine() const {
    return QString::number(m_finished.correctCount()) + u" of "_s + QString::number(m_finished.questions.size()) +
           u" correct"_s;
}

QString TriviaResultState::xpLine() const { return u"+"_s + QString::number(m_finished.xpEarned()) + u" XP"_s; }

bool TriviaResultState::starting() const {
    const auto* game = controllerOf(m_container);
    return game && game->state().phase == TriviaPhase::loading;
}

void TriviaResultState::playAgain() {
    if (starting()) return;
    runDetached(again(), u"trivia again"_s);
}

// The result page stays up during the load and keeps its score, although startRound has already
// cleared the controller's questions and answers.
QCoro::Task<> TriviaResultState::again() {
    QPointer<TriviaResultState> self(this);
    TriviaGameController* game = controllerOf(m_container);
    if (!game) co_return;
    QCoro::Task<> starting = game->startRound();
    co_await std::move(starting);
    if (!self || !m_container) co_return;
    if (controllerOf(m_container)->state().phase == TriviaPhase::playing) {
        QPointer<state::Container> container = m_container;
        // The push gets its own container pointer, and the play page goes up before this one is
        // removed.
        replacePage(m_page, [container] { return pushPlayPage(container); });
    } else {
        // Shown for each phase other than playing, with a fixed text instead of the controller's
        // own error message.
        Q_EMIT message(i18n::trKey(u"couldnt_start_round"_s));
    }
}

void TriviaResultState::backToHome() {
    // Reset comes before the popping, so a load started by playAgain is stale and cannot bring the
    // game back into play.
    if (auto* game = controllerOf(m_container)) game->reset();
    auto* navigator = ui::RootNavigator::root();
    if (!navigator) return;
    // Pops until the home page is on top. If there is none in the stack, as after a quick start,
    // it stops when the navigator has nothing more to pop.
    while (navigator->canPop()) {
        QQuickItem* top = navigator->currentPage();
        if (top && top->objectName() == kHomeName) break;
        navigator->pop();
    }
}

} // namespace tarvo::features::trivia
