/*
 * Shows the PIN sheet as a page on the root navigator and turns its outcome into an awaitable yes
 * or no. Both public calls go through show(), which builds the prompt, hands it to the page and
 * waits for the page to leave. seam() wraps the same calls as plain callables for code that knows
 * only the state layer.
 */
#include "features/parental/PinPrompts.h"

#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::parental {

PinPrompts::PinPrompts(state::Container& container, QObject* parent) : QObject(parent), m_container(container) {}

QCoro::Task<bool> PinPrompts::verify(QString profileId, QString titleKey) {
    return show(PinPromptState::Mode::verify, std::move(profileId), std::move(titleKey));
}

QCoro::Task<bool> PinPrompts::choose(QString profileId, QString titleKey) {
    return show(PinPromptState::Mode::choose, std::move(profileId), std::move(titleKey));
}

QCoro::Task<bool> PinPrompts::show(PinPromptState::Mode mode, QString profileId, QString titleKey) {
    // With no engine to build the page there is nobody to ask, which counts as a refusal.
    if (!ui::rootPageEngine()) co_return false;
    // The state goes with the page (its last bindings may outlive the wait); the answer is copied out.
    auto* prompt = new PinPromptState(&m_container, mode, std::move(profileId), std::move(titleKey));
    // Shared between this coroutine and the handler below, because the prompt may be deleted with
    // its page before the wait resumes. It starts as false, so a page that leaves without
    // finished() also counts as a refusal.
    auto answer = std::make_shared<bool>(false);
    connect(prompt, &PinPromptState::finished, prompt, [prompt, answer] { *answer = prompt->answer(); });
    const ui::PageRequest request{u"TarvoTV.Parental"_s,
                                  u"PinPromptSheet"_s,
                                  u"qrc:/parental/PinPromptSheetRoute.qml"_s,
                                  {{u"prompt"_s, QVariant::fromValue(static_cast<QObject*>(prompt))}},
                                  true};
    QPointer<QQuickItem> page = ui::pushRootPage(request, u"PIN"_s);
    if (!page) {
        // No page took the prompt over, so it has no parent that would delete it.
        prompt->deleteLater();
        co_return false;
    }
    // From here the page owns the prompt and both go together.
    prompt->setParent(page);
    Q_EMIT sheetShown(prompt, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    co_return *answer;
}

namespace {

// A coroutine of its own, with its arguments in its frame: the seam's lambdas hold nothing the
// wait depends on.
QCoro::Task<bool> askThrough(QPointer<PinPrompts> prompts, PinPromptState::Mode mode, QString profileId,
                             QString titleKey) {
    // The callables may outlive this object; a call made after it is gone answers false.
    if (!prompts) co_return false;
    auto asking = mode == PinPromptState::Mode::verify ? prompts->verify(std::move(profileId), std::move(titleKey))
                                                       : prompts->choose(std::move(profileId), std::move(titleKey));
    co_return co_await std::move(asking);
}

} // namespace

state::PinPrompts PinPrompts::seam() {
    QPointer<PinPrompts> self(this);
    const auto ask = [self](PinPromptState::Mode mode) {
        // Only a plain forwarding lambda: it returns the task at once, and what the task needs is
        // passed on by value.
        return [self, mode](QString profileId, QString titleKey) {
            return askThrough(self, mode, std::move(profileId), std::move(titleKey));
        };
    };
    return {ask(PinPromptState::Mode::verify), ask(PinPromptState::Mode::choose)};
}

} // namespace tarvo::features::parental
