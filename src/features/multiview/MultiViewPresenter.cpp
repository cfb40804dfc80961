/*
 * Puts the connection warning and the Multi-View page on the root navigator and suspends until
 * each is finished. Both calls turn Qt signals into a shared completion, which the signal handlers
 * and the waiting coroutine hold together. The page gets bare pointers to a view and a picker
 * owned by the coroutine of show(), so that coroutine has to wait for the page's destruction
 * before it ends. Since pages and the presenter can go away during a wait, they are held through
 * QPointer where they are used afterwards.
 */
#include "MultiViewPresenter.h"

#include "MultiViewPicker.h"

#include "core/utils/Log.h"
#include "data/sources/Completion.h"
#include "state/cells/SettledValue.h"
#include "state/health/PlaylistHealth.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace tarvo::features::multiview {

CompletionRelay::CompletionRelay(std::shared_ptr<Completion<bool>> answer, QObject* parent)
    : QObject(parent), m_answer(std::move(answer)) {}

void CompletionRelay::answered(bool result) { m_answer->resolve(result); }

MultiViewPresenter::MultiViewPresenter(state::Container& container, MultiViewState::EngineFactory engineFactory,
                                       QObject* parent)
    : QObject(parent), m_container(container), m_engineFactory(std::move(engineFactory)) {}

// True means go on. Two or more reported connections pass without a dialog; 1, 0 or an unknown
// number asks the user.
QCoro::Task<bool> MultiViewPresenter::confirmConnections() {
    QPointer<MultiViewPresenter> self(this);
    // The account may still be loading: wait for it a short while, as the warning shows without one.
    auto settling = state::settledValue(QPointer<state::Container>(&m_container), {2'000},
                                        state::activePlaylistAccountProvider);
    // No settled value and a settled value without an account both become "no account", which
    // counts as one connection.
    const std::optional<XtreamAccount> account = (co_await std::move(settling)).value_or(std::nullopt);
    if (!self) co_return false;
    if (reportedConnections(account) >= 2) co_return true;
    QPointer<ui::RootNavigator> navigator = ui::RootNavigator::root();
    QPointer<QQuickItem> dialog = ui::pushRootPage({u"TarvoTV.Multiview"_s,
                                                    u"MultiViewConnectionDialog"_s,
                                                    u"qrc:/multiview/MultiViewConnectionDialog.qml"_s,
                                                    {},
                                                    true},
                                                   u"PLAYBACK"_s);
    if (!dialog) co_return false;
    // Answered by a button, or false when the dialog goes away otherwise (Back).
    auto answer = std::make_shared<Completion<bool>>();
    // `answered` is declared in QML, so there is no C++ member to point at and the connection goes
    // by name, which needs a receiver with a matching slot. The dialog is the relay's parent and
    // takes it along when destroyed.
    connect(dialog, SIGNAL(answered(bool)), new CompletionRelay(answer, dialog), SLOT(answered(bool)));
    connect(dialog, &QObject::destroyed, this, [answer] { answer->resolve(false); });
    auto waiting = answer->wait();
    const bool yes = co_await std::move(waiting);
    // Pops just when the dialog is still on top, as after Back the pop would remove another page.
    // `yes` is already read, so the false sent by the dialog's destruction cannot change it.
    if (dialog && navigator && navigator->currentPage() == dialog) navigator->pop();
    co_return yes&& self;
}

QCoro::Task<> MultiViewPresenter::show(playback::Playable playable, QList<playback::Playable> zapList) {
    QPointer<ui::RootNavigator> navigator = ui::RootNavigator::root();
    if (!ui::rootPageEngine()) co_return;
    // The title is read before `playable` is moved into the view. The picker is also declared
    // first so that it is destroyed last, as the view holds a pointer to it.
    auto picker = std::make_unique<MultiViewPicker>(playable.title());
    auto view = std::make_unique<MultiViewState>(m_container, std::move(playable), std::move(zapList), picker.get(),
                                                 m_engineFactory);
    QPointer<QQuickItem> page = ui::pushRootPage(
        {u"TarvoTV.Multiview"_s,
         u"MultiViewScreen"_s,
         u"qrc:/multiview/MultiViewRoute.qml"_s,
         {{u"view"_s, QVariant::fromValue(view.get())}, {u"picker"_s, QVariant::fromValue(picker.get())}}},
        u"PLAYBACK"_s);
    if (!page) co_return;
    connect(view.get(), &MultiViewState::leaveRequested, page, [navigator, page] {
        if (navigator && page && navigator->currentPage() == page) navigator->pop();
    });
    // Awaiting the page's own `destroyed` through qCoro never resumes: qCoro delivers the signal
    // queued to the page itself, which is gone by then. A connection held by the presenter hears it.
    auto closed = std::make_shared<Completion<bool>>();
    // Connected before shown() is emitted, so a page closed from a handler of that signal is still
    // noticed.
    connect(page, &QObject::destroyed, this, [closed] { closed->resolve(true); });
    Q_EMIT shown(view.get(), page);
    auto gone = closed->wait();
    co_await std::move(gone);
    // With the page gone, the view is closed and lets go of the picker while both still exist.
    view->close();
    view->setUi(nullptr);
}

} // namespace tarvo::features::multiview
