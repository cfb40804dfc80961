/*
 * Shows the friends pages, prompts and share dialogs over the root page, and opens shares. A
 * page's state is built, handed to pushWith, which ties its life to the page, and the coroutine
 * then usually waits until the page is gone; prompts copy their answer out before that. Opening a
 * share runs through openResolved: a spinner, a lookup with a time limit, a question if several
 * titles fit, then the title's page or a notice. The callbacks given to pages hold the presenter
 * weakly, so they may be called after it is gone.
 */
#include "features/friends/FriendsPresenter.h"

#include "core/AsyncWait.h"
#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/domain/TitleMatch.h"
#include "data/repositories/TarvonetRepository.h"
#include "data/search/SearchIndexReadiness.h"
#include "features/friends/FriendsDialogs.h"
#include "features/friends/FriendsScreenState.h"
#include "features/friends/NewSharesPopupState.h"
#include "features/friends/ShareListsState.h"
#include "features/friends/ShareSheetState.h"
#include "features/friends/SharedChannelState.h"
#include "state/app/AppCells.h"
#include "state/app/ServiceCells.h"
#include "state/friends/FriendsState.h"
#include "state/friends/ShareResolver.h"
#include "state/notifications/NotificationBadge.h"
#include "state/vod/ViewAllSeams.h"
#include "widgets/manage/ManageKit.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::friends {

namespace {

QString presenterTr(const QString& key) { return i18n::trKey(key); }

// One name serves twice: type "ShareSheet" loads qrc:/friends/ShareSheetRoute.qml. The state
// travels as the value of `property`, so that name has to match a property of the route.
ui::PageRequest friendsPage(const QString& type, const QString& property, QObject* state, bool dialog) {
    return {u"TarvoTV.Friends"_s,
            type,
            u"qrc:/friends/"_s + type + u"Route.qml"_s,
            {{property, QVariant::fromValue(state)}},
            dialog};
}

// Pushes the page with its state; the page owns the state once shown. Null when it could not be
// shown (the state is gone then too).
QPointer<QQuickItem> pushWith(QObject* state, const QString& type, const QString& property, bool dialog) {
    QPointer<QQuickItem> page = ui::pushRootPage(friendsPage(type, property, state, dialog), u"FRIENDS"_s);
    if (!page) {
        // Nothing owns the state yet, so it is freed here. Callers must not touch their own
        // pointer to it after a null result.
        delete state;
        return nullptr;
    }
    // From here the state dies with the page, so whatever is needed after closing has to be copied
    // out earlier.
    state->setParent(page);
    return page;
}

// The value of `task`, or none once `limitMs` passed first; the task runs on either way.
template <typename T>
struct LimitedRace {
    // Set by whichever comes first, the end of the task or the timer.
    OneShot done;
    std::optional<T> value;
};

template <typename T>
QCoro::Task<> limitedInto(std::shared_ptr<LimitedRace<T>> race, QCoro::Task<T> task) {
    try {
        T value = co_await std::move(task);
        // A result that comes after the limit is dropped, since the waiter has already been
        // released without one.
        if (!race->done.isSet()) race->value = std::move(value);
    } catch (...) {
        // A failed lookup leaves the value empty, so the waiter sees the same as after a timeout.
        log::caught(u"shareLookup");
    }
    // Reached after a failure too; without it the waiter would sit out the whole limit.
    race->done.set();
}

template <typename T>
QCoro::Task<std::optional<T>> withinLimit(QCoro::Task<T> task, qint64 limitMs) {
    // Shared by the timer, the task and this coroutine, because a slow task goes on using it after
    // this coroutine has returned.
    auto race = std::make_shared<LimitedRace<T>>();
    const Clock::TimerId timer = Clock::instance().callLater(limitMs, nullptr, [race] { race->done.set(); });
    runDetached(limitedInto<T>(race, std::move(task)), u"share lookup"_s);
    co_await race->done;
    // When the task won, the timer has nothing left to do.
    Clock::instance().cancel(timer);
    std::optional<T> out = race->value;
    co_return out;
}

// Coroutines of their own, so nothing they use lives in a lambda's captures.
QCoro::Task<std::optional<FriendNames>> namesVia(QPointer<FriendsPresenter> self, QString name, QString alias,
                                                 QString nick) {
    if (!self) co_return std::nullopt;
    auto asking = self->promptNames(std::move(name), std::move(alias), std::move(nick));
    co_return co_await std::move(asking);
}
QCoro::Task<std::optional<QString>> ownNameVia(QPointer<FriendsPresenter> self, QString current) {
    if (!self) co_return std::nullopt;
    auto asking = self->promptOwnName(std::move(current));
    co_return co_await std::move(asking);
}
QCoro::Task<bool> confirmVia(QString title, QString body, QString confirmText) {
    auto asking = ui::askManageConfirm(std::move(title), std::move(body), std::move(confirmText), false);
    co_return co_await std::move(asking);
}
QCoro::Task<> pageVia(QPointer<FriendsPresenter> self, int which) {
    if (!self) co_return;
    // 0 is the friends page, 1 the shares received, and other values the shares sent.
    auto showing = which == 0 ? self->showFriends() : which == 1 ? self->showSharedWithMe() : self->showSharedByMe();
    co_await std::move(showing);
}
QCoro::Task<> sharedVia(QPointer<FriendsPresenter> self, state::SharedItem share) {
    if (!self) co_return;
    auto opening = self->openSharedItem(std::move(share));
    co_await std::move(opening);
}
QCoro::Task<> sentVia(QPointer<FriendsPresenter> self, state::SentShare share) {
    if (!self) co_return;
    auto opening = self->openSentShare(std::move(share));
    co_await std::move(opening);
}

// Only an empty text becomes none; spaces would pass, so names are expected trimmed, as the prompt
// delivers them.
std::optional<QString> nonBlank(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

} // namespace

FriendsPresenter::FriendsPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

// Bundles the presenter's pages as plain functions for the states it creates. Each one that needs
// the presenter captures a QPointer and passes it to a coroutine that checks it first: a gone
// presenter gives no answer or returns at once. The confirm question needs no presenter and
// captures nothing.
FriendsPages FriendsPresenter::pages() {
    QPointer<FriendsPresenter> self(this);
    FriendsPages pages;
    pages.promptNames = [self](QString name, QString alias, QString nick) {
        return namesVia(self, std::move(name), std::move(alias), std::move(nick));
    };
    pages.promptOwnName = [self](QString current) { return ownNameVia(self, std::move(current)); };
    pages.confirm = [](QString title, QString body, QString confirmText) {
        return confirmVia(std::move(title), std::move(body), std::move(confirmText));
    };
    pages.openFriends = [self] { return pageVia(self, 0); };
    pages.openSharedWithMe = [self] { return pageVia(self, 1); };
    pages.openSharedByMe = [self] { return pageVia(self, 2); };
    pages.openShared = [self](state::SharedItem share) { return sharedVia(self, std::move(share)); };
    pages.openSent = [self](state::SentShare share) { return sentVia(self, std::move(share)); };
    return pages;
}

QCoro::Task<> FriendsPresenter::showFriends() {
    // Checked before the state is made, so without a root page nothing is allocated and the call
    // completes at once.
    if (!ui::rootPageEngine()) co_return;
    auto* state = new FriendsScreenState(&m_container, pages());
    QPointer<QQuickItem> page = pushWith(state, u"FriendsScreen"_s, u"friends"_s, false);
    // pushWith has already deleted the state here.
    if (!page) co_return;
    Q_EMIT friendsShown(state, page);
    // Keeps the task open until the page closes, which is what callers of
    // FriendsPages::openFriends wait for.
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

QCoro::Task<> FriendsPresenter::showSharedWithMe() {
    if (!ui::rootPageEngine()) co_return;
    auto* state = new SharedWithMeState(&m_container, pages());
    QPointer<QQuickItem> page = pushWith(state, u"SharedWithMeScreen"_s, u"shared"_s, false);
    if (!page) co_return;
    Q_EMIT sharedWithMeShown(state, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

QCoro::Task<> FriendsPresenter::showSharedByMe() {
    if (!ui::rootPageEngine()) co_return;
    auto* state = new SharedByMeState(&m_container, pages());
    QPointer<QQuickItem> page = pushWith(state, u"SharedByMeScreen"_s, u"sent"_s, false);
    if (!page) co_return;
    Q_EMIT sharedByMeShown(state, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

QCoro::Task<> FriendsPresenter::showNewShares(QString kind) {
    if (!ui::rootPageEngine()) co_return;
    // With no new shares of this kind there is nothing to show, so no popup opens. It has to be
    // read before `kind` is moved into the state below.
    if (m_container.read(state::newSharesOfKindListProvider, kind).isEmpty()) co_return;
    auto* state = new NewSharesPopupState(&m_container, std::move(kind));
    QPointer<QQuickItem> page = pushWith(state, u"NewSharesPopup"_s, u"popup"_s, true);
    if (!page) co_return;
    Q_EMIT popupShown(state, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
}

// Unlike the pages above, this does not wait for the sheet to close: it returns as soon as the
// sheet is pushed.
void FriendsPresenter::showSheet(state::ShareableContent content, state::ShareSay say) {
    if (!ui::rootPageEngine()) return;
    auto* state = new ShareSheetState(&m_container, std::move(content), std::move(say), pages());
    QPointer<QQuickItem> page = pushWith(state, u"ShareSheet"_s, u"sheet"_s, true);
    if (page) Q_EMIT sheetShown(state, page);
}

QCoro::Task<std::optional<FriendNames>> FriendsPresenter::promptNames(QString friendName, QString alias, QString nick) {
    if (!ui::rootPageEngine()) co_return std::nullopt;
    auto* prompt = new FriendNamesPromptState(std::move(friendName), std::move(alias), std::move(nick));
    // Lives apart from the prompt, which goes away with its page, so the answer can still be read
    // after the wait.
    auto answer = std::make_shared<std::optional<FriendNames>>();
    // Copies the answer while the prompt still exists. If the page closes without finished, the
    // copy stays empty and the caller sees a cancel.
    connect(prompt, &FriendNamesPromptState::finished, prompt, [prompt, answer] { *answer = prompt->answer(); });
    QPointer<QQuickItem> page = pushWith(prompt, u"FriendNamesPrompt"_s, u"prompt"_s, true);
    if (!page) co_return std::nullopt;
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    co_return *answer;
}

// Works as promptNames does. A saved empty text comes back as an empty string and differs from
// none, which means cancelled or not shown.
QCoro::Task<std::optional<QString>> FriendsPresenter::promptOwnName(QString current) {
    if (!ui::rootPageEngine()) co_return std::nullopt;
    auto* prompt = new OwnNamePromptState(std::move(current));
    auto answer = std::make_shared<std::optional<QString>>();
    connect(prompt, &OwnNamePromptState::finished, prompt, [prompt, answer] { *answer = prompt->answer(); });
    QPointer<QQuickItem> page = pushWith(prompt, u"OwnNamePrompt"_s, u"prompt"_s, true);
    if (!page) co_return std::nullopt;
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    co_return *answer;
}

// Gives the index of the picked row, or none after the button, after closing, or when the dialog
// could not be shown. With empty rows it serves as a notice, because ShareQuestionState::choose
// then accepts no row.
QCoro::Task<std::optional<int>> FriendsPresenter::ask(QString title, QString body, QStringList rows, QString button) {
    if (!ui::rootPageEngine()) co_return std::nullopt;
    auto* question = new ShareQuestionState(std::move(title), std::move(body), std::move(rows), std::move(button));
    auto answer = std::make_shared<std::optional<int>>();
    connect(question, &ShareQuestionState::finished, question, [question, answer] { *answer = question->answer(); });
    QPointer<QQuickItem> page = pushWith(question, u"ShareQuestionDialog"_s, u"question"_s, true);
    if (!page) co_return std::nullopt;
    Q_EMIT questionShown(question, page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    co_return *answer;
}

// Asks for both names first, starting from empty fields, and sends the acceptance only after Save.
// False therefore also covers a cancelled prompt and a missing repository, besides a false from
// the repository itself.
QCoro::Task<bool> FriendsPresenter::acceptRequest(QString code, QString displayName) {
    auto asking = promptNames(std::move(displayName), QString(), QString());
    const std::optional<FriendNames> names = co_await std::move(asking);
    if (!names) co_return false;
    const auto repository = m_container.read(state::tarvonetRepositoryProvider);
    if (!repository) co_return false;
    // A name left empty goes out as none rather than as an empty string.
    auto answering = repository->respondFriend(std::move(code), true, nonBlank(names->alias), nonBlank(names->nick));
    co_return co_await std::move(answering);
}

QCoro::Task<bool> FriendsPresenter::declineRequest(QString code) {
    const auto repository = m_container.read(state::tarvonetRepositoryProvider);
    if (!repository) co_return false;
    auto answering = repository->respondFriend(std::move(code), false);
    co_return co_await std::move(answering);
}

// Withdraws a request through removeFriend; respondFriend is used only for answering one.
QCoro::Task<bool> FriendsPresenter::revokeRequest(QString code) {
    const auto repository = m_container.read(state::tarvonetRepositoryProvider);
    if (!repository) co_return false;
    auto removing = repository->removeFriend(std::move(code));
    co_return co_await std::move(removing);
}

// ---- opening a share ----

QCoro::Task<> FriendsPresenter::openSharedItem(state::SharedItem share) {
    // The report never holds up the opening.
    if (const auto repository = m_container.read(state::tarvonetRepositoryProvider))
        runDetached(repository->reportShareOpened(share.id), u"share opened"_s);
    auto opening = openResolved(share.extras, share.kind, share.referenceId, share.fromName, share.title);
    co_await std::move(opening);
}

QCoro::Task<> FriendsPresenter::openSentShare(state::SentShare share) {
    // No sender is passed on, because the user sent this share, and its opening is not reported.
    auto opening = openResolved(share.extras, share.kind, share.referenceId, std::nullopt, share.title);
    co_await std::move(opening);
}

// Tells whether a failed lookup may be due to the search index not being ready. An index that is
// absent counts as loading just like one being built. Without a playlist or database, or after an
// error, the answer is false, so the notice then says that the title is unavailable.
QCoro::Task<bool> FriendsPresenter::shareIndexLoading() {
    try {
        const auto playlistId = state::activePlaylistId(m_container.read(state::activePlaylistProvider));
        if (!playlistId) co_return false;
        const auto database = m_container.read(state::appDatabaseProvider);
        if (!database) co_return false;
        auto checking = search::catalogueIndexState(*database, *playlistId);
        const search::CatalogueIndexState index = co_await std::move(checking);
        co_return index == search::CatalogueIndexState::building || index == search::CatalogueIndexState::absent;
    } catch (...) {
        log::caught(u"shareIndexState");
        co_return false;
    }
}

// Finds the shared title in the user's own catalogue and opens it. Each kind has its branch, which
// looks up, closes the spinner and returns once it has opened something or the user backed out of
// the question. Falling out of the branches means nothing was found, the limit passed or an error
// was caught, and all three end in the notice at the bottom.
QCoro::Task<> FriendsPresenter::openResolved(QVariantMap extra, QString kind, QString referenceId,
                                             std::optional<QString> sender, QString title) {
    title = title.trimmed();
    // A blank title gives nothing to look up, so not even the spinner appears.
    if (title.isEmpty()) co_return;
    // The presenter and the container can both go away during the waits below, so they are held
    // weakly and `self` is checked after waits before members are used.
    QPointer<FriendsPresenter> self(this);
    QPointer<state::Container> container(&m_container);
    const state::ShareLookup lookup{title, referenceId, state::shareCategoryIdOf(extra), state::shareTmdbOf(extra),
                                    state::shareEpgIdOf(extra)};
    const QString senderName = sender.value_or(QString());

    // The spinner: Back closes it, and then it is not closed again.
    QPointer<ShareSpinnerState> spinner;
    if (ui::rootPageEngine()) {
        auto* made = new ShareSpinnerState;
        // Remembered only once shown, since pushWith deletes it on failure.
        if (pushWith(made, u"ShareSpinner"_s, u"spinner"_s, true)) spinner = made;
    }
    const auto closeSpinner = [&spinner] {
        // The spinner belongs to its page, so once Back has removed that page the pointer is null
        // and nothing is sent.
        if (spinner) spinner->close();
    };

    try {
        if (kind == u"movie") {
            auto finding = withinLimit(state::shareMovieCandidates(container, lookup), kShareOpenLimitMs);
            const std::optional<QList<Movie>> found = co_await std::move(finding);
            // A timeout, a failed lookup and an answer without matches all become an empty list
            // and lead to the same notice.
            const QList<Movie> films = found.value_or(QList<Movie>{});
            if (!self) co_return;
            closeSpinner();
            if (!films.isEmpty()) {
                Movie chosen = films.first();
                // Several matches alone do not bring up the question; the first is opened unless
                // its name also needs confirming against the shared title. One match opens without
                // asking.
                if (films.size() > 1 && state::shareNeedsConfirming(title, chosen.name())) {
                    QStringList names;
                    // Built in the order of `films`, because the picked row is used as an index
                    // into that list.
                    for (const Movie& m : films) names << displayTitle(m.name());
                    auto asking = ask(
                        presenterTr(u"share_pick_title_title"_s),
                        i18n::fillPlaceholder(presenterTr(u"share_pick_title_body"_s), u"%s", displayTitle(title)),
                        names, presenterTr(u"cancel"_s));
                    const std::optional<int> picked = co_await std::move(asking);
                    // No pick means the user backed out, so it ends here without the notice.
                    if (!self || !picked) co_return;
                    // In range, since the question accepts only rows it was given.
                    chosen = films.at(*picked);
                }
                // A page opener set on the presenter goes first and also receives the sender's
                // name; the container's opener gets just the film.
                if (m_titlePages.openMovie) {
                    auto opening = m_titlePages.openMovie(std::move(chosen), senderName);
                    co_await std::move(opening);
                } else if (container) {
                    auto opening = container->read(state::openMovieDetailProvider)(std::move(chosen));
                    co_await std::move(opening);
                }
                co_return;
            }
        } else if (kind == u"series") {
            auto finding = withinLimit(state::resolveSharedSeries(container, lookup), kShareOpenLimitMs);
            const std::optional<std::optional<Series>> found = co_await std::move(finding);
            // The outer optional is empty after the limit or a failure, the inner one when no
            // series matched; both are folded into one here.
            const std::optional<Series> series = found.value_or(std::nullopt);
            if (!self) co_return;
            closeSpinner();
            if (series) {
                if (m_titlePages.openSeries) {
                    auto opening = m_titlePages.openSeries(*series, senderName);
                    co_await std::move(opening);
                } else if (container) {
                    auto opening = container->read(state::openSeriesDetailProvider)(*series);
                    co_await std::move(opening);
                }
                co_return;
            }
        } else {
            // Takes each kind other than "movie" and "series".
            auto finding = withinLimit(state::shareChannelCandidates(container, lookup), kShareOpenLimitMs);
            const std::optional<QList<LiveChannel>> found = co_await std::move(finding);
            const QList<LiveChannel> channels = found.value_or(QList<LiveChannel>{});
            if (!self) co_return;
            closeSpinner();
            if (!channels.isEmpty()) {
                LiveChannel chosen = channels.first();
                // Unlike films, more than one match always leads to the question.
                if (channels.size() > 1) {
                    QStringList names;
                    for (const LiveChannel& c : channels) names << c.name();
                    auto asking = ask(presenterTr(u"share_pick_channel_title"_s),
                                      i18n::fillPlaceholder(presenterTr(u"share_pick_channel_body"_s), u"%s", title),
                                      names, presenterTr(u"cancel"_s));
                    const std::optional<int> picked = co_await std::move(asking);
                    if (!self || !picked) co_return;
                    chosen = channels.at(*picked);
                }
                // The root page may have gone while the question was open, so this is checked
                // again before a state is created.
                if (!ui::rootPageEngine()) co_return;
                // The page gets the chosen channel, the sender if there is one, and the programme
                // read from the share's extra data.
                auto* page = new SharedChannelState(
                    &m_container, std::move(chosen), nonBlank(senderName),
                    state::SharedProgramme::fromExtra(QJsonObject::fromVariantMap(extra)));
                QPointer<QQuickItem> shown = pushWith(page, u"SharedChannelScreen"_s, u"channel"_s, false);
                if (!shown) co_return;
                Q_EMIT channelShown(page, shown);
                auto waiting = ui::pageGone(shown, this);
                co_await std::move(waiting);
                co_return;
            }
        }
    } catch (...) {
        // Errors from the lookup, the question or the opening itself are logged, and the flow goes
        // on to the notice.
        log::caught(u"shareOpen");
        closeSpinner();
    }
    if (!self) co_return;
    closeSpinner();
    // Asked only after nothing could be opened, to choose between "still loading" and "not
    // available".
    auto checking = shareIndexLoading();
    const bool loading = co_await std::move(checking);
    if (!self) co_return;
    QString body;
    // Loading goes before the other texts, because a missing match says little while the index is
    // incomplete.
    if (loading) body = presenterTr(u"share_catalogue_loading"_s);
    else if (kind == u"channel") body = i18n::fillPlaceholder(presenterTr(u"share_channel_no_match"_s), u"%s", title);
    else body = i18n::fillPlaceholder(presenterTr(u"share_not_in_playlist"_s), u"%s", displayTitle(title));
    // Empty rows make this a notice with one button; its answer carries nothing and is dropped.
    auto telling = ask(presenterTr(loading ? u"share_catalogue_loading_title"_s : u"share_unavailable_title"_s), body,
                       {}, presenterTr(u"dismiss"_s));
    (void)co_await std::move(telling);
}

// ---- ShareActions ----

QCoro::Task<> FriendsPresenter::open(state::SharedItem item) {
    auto opening = openSharedItem(std::move(item));
    co_await std::move(opening);
}

QCoro::Task<std::optional<state::LocalShareMatch>> FriendsPresenter::resolveLocally(state::SharedItem item) {
    // The lookup gets a weak pointer to the container, as it may still be running when the
    // container goes away.
    auto resolving = state::resolveSharedItemLocally(QPointer<state::Container>(&m_container), std::move(item));
    co_return co_await std::move(resolving);
}

QCoro::Task<> FriendsPresenter::deleteShare(qint64 id) {
    const auto repository = m_container.read(state::tarvonetRepositoryProvider);
    // Without a repository the call completes quietly and nothing is deleted.
    if (!repository) co_return;
    auto deleting = repository->deleteShare(id);
    co_await std::move(deleting);
}

} // namespace tarvo::features::friends
