/*
 * Shows the friend cells of the container as page rows and texts, and carries out the user's
 * changes as coroutines. A change follows one path: copy what the row holds, ask a question
 * through the page callbacks, call the repository, then invalidate the cells concerned, whose
 * change signals bring control back to rebuild. The row model and m_friends are filled together
 * there, so a row index from the page finds its friend. Because the page or the container may go
 * away while a task waits, tasks hold guarded pointers and test them after waiting.
 */
#include "features/friends/FriendsScreenState.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "data/repositories/TarvonetRepository.h"
#include "features/friends/FriendsRules.h"
#include "state/app/ServiceCells.h"
#include "state/friends/FriendsState.h"
#include "state/notifications/NotificationBadge.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace tarvo::features::friends {

namespace {
QString friendsTr(const QString& key) { return i18n::trKey(key); }
QString filled(const QString& key, const QString& value) { return i18n::fillPlaceholder(friendsTr(key), u"%s", value); }
// Turns an empty answer into "no value", so the friend requests carry a name only when one was
// entered.
std::optional<QString> nonEmpty(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}
} // namespace

// Works without a container as well: no cells are watched, the list stays empty, and the state
// getters answer with "offline" for the profile and "error" for the list.
FriendsScreenState::FriendsScreenState(state::Container* container, FriendsPages pages, QObject* parent)
    : QObject(parent), m_container(container), m_pages(std::move(pages)), m_toast(this), m_codeInput(this) {
    // Texts made here follow a change of language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &FriendsScreenState::rebuild);
    // A whole pasted code fits: only the characters after its prefix count.
    connect(&m_codeInput, &ui::TextController::textChanged, this, [this] {
        const QString text = m_codeInput.text();
        const int limit = friendCodeLimit(text);
        // Setting the text from its own change handler does not loop: the cut keeps the leading
        // blanks and prefix that set the limit, so the shortened text already fits. With the
        // prefix and 15 more characters, 24 in all, the limit is 21 and the last 3 are dropped.
        if (text.size() > limit) m_codeInput.setText(text.left(limit));
        Q_EMIT codeLimitChanged();
    });
    if (m_container) {
        // The casts give the three differently typed cells one pointer type to loop over. The
        // share inbox adds no rows, but its change must still emit changed() so that the unseen
        // count is read again. The queued connection lets a cell finish its update before the rows
        // are rebuilt from it.
        for (state::CellBase* cell : {static_cast<state::CellBase*>(&m_container->cell(state::friendsListProvider)),
                                      static_cast<state::CellBase*>(&m_container->cell(state::myFriendProfileProvider)),
                                      static_cast<state::CellBase*>(&m_container->cell(state::shareInboxProvider))})
            connect(cell, &state::CellBase::changed, this, &FriendsScreenState::rebuild, Qt::QueuedConnection);
    }
    rebuild();
}

// The invokable methods return at once, so their tasks are started here without being waited for.
void FriendsScreenState::run(QCoro::Task<> task) { runDetached(std::move(task), u"friends page"_s); }

QString FriendsScreenState::profileState() const {
    if (!m_container) return u"offline"_s;
    const auto& profile = m_container->read(state::myFriendProfileProvider);
    // There are two layers: a null pointer means the cell has no value yet, while a value that is
    // itself empty means there is no profile, shown as "offline". A value that is present wins
    // over an error.
    if (const auto* value = profile.value()) return *value ? u"ready"_s : u"offline"_s;
    return profile.hasError() ? u"error"_s : u"loading"_s;
}

QString FriendsScreenState::profileName() const {
    if (!m_container) return {};
    const auto* value = m_container->read(state::myFriendProfileProvider).value();
    if (!value || !*value) return {};
    const QString name = (*value)->name.trimmed();
    return name.isEmpty() ? friendsTr(u"your_name"_s) : name;
}

QString FriendsScreenState::shareCode() const {
    if (!m_container) return {};
    const auto* value = m_container->read(state::myFriendProfileProvider).value();
    return value && *value ? (*value)->code : QString();
}

QString FriendsScreenState::listState() const {
    if (!m_container) return u"error"_s;
    const auto& list = m_container->read(state::friendsListProvider);
    if (list.value()) return u"ready"_s;
    return list.hasError() ? u"error"_s : u"loading"_s;
}

int FriendsScreenState::unseenShares() const {
    return m_container ? m_container->read(state::unseenSharesProvider) : 0;
}

int FriendsScreenState::codeLimit() const { return friendCodeLimit(m_codeInput.text()); }

// Builds the list afresh from the cell in a fixed order: received requests, sent requests,
// friends. The first two headings appear only when they have rows, while the friends heading comes
// with each loaded list, followed by a hint when there are no friends.
void FriendsScreenState::rebuild() {
    std::vector<FriendRow> rows;
    m_friends.clear();
    // Rows must be added through this helper only: it appends to both lists at once, with no
    // friend for headings and hints. An entry missing from one of them would make later row
    // actions hit the wrong friend.
    const auto add = [&](FriendRow row, std::optional<state::Friend> f) {
        rows.push_back(std::move(row));
        m_friends.push_back(std::move(f));
    };
    const auto heading = [&](const QString& key) { add({u"h:"_s + key, u"heading"_s, friendsTr(key)}, std::nullopt); };
    if (m_container) {
        if (const state::FriendList* list = m_container->read(state::friendsListProvider).value()) {
            if (!list->incoming.empty()) heading(u"friend_requests"_s);
            // The letter before the code tells the sections apart, so the same code in two of them
            // still gives two different row ids.
            for (const state::Friend& f : list->incoming)
                add({u"i:"_s + f.code, u"incoming"_s, f.name, f.code, friendInitial(f.name), f.code}, f);
            if (!list->outgoing.empty()) heading(u"pending_sent"_s);
            for (const state::Friend& f : list->outgoing)
                add({u"o:"_s + f.code, u"pending"_s, f.name, f.code, friendInitial(f.name), f.code}, f);
            heading(u"your_friends"_s);
            if (list->friends.empty()) add({u"hint"_s, u"hint"_s, friendsTr(u"no_friends_hint"_s)}, std::nullopt);
            // The second line shows the name this friend sees for the user, or the friend's code
            // when no alias is set.
            for (const state::Friend& f : list->friends)
                add({u"f:"_s + f.code, u"friend"_s, f.name, filled(u"they_see_you_as"_s, f.alias.value_or(f.code)),
                     friendInitial(f.name), f.code},
                    f);
        }
    }
    m_rows.setRows(std::move(rows));
    Q_EMIT changed();
}

// Returns a copy, because a rebuild may replace m_friends while a task is still waiting for an
// answer. Headings, hints and indexes out of range give nothing, which ends the row tasks early.
std::optional<state::Friend> FriendsScreenState::friendAt(int row) const {
    if (row < 0 || row >= static_cast<int>(m_friends.size())) return std::nullopt;
    return m_friends[static_cast<size_t>(row)];
}

void FriendsScreenState::refresh() {
    if (!m_container) return;
    m_container->invalidate(state::myFriendProfileProvider);
    m_container->invalidate(state::friendsListProvider);
    m_container->invalidate(state::shareInboxProvider);
}

void FriendsScreenState::copyCode() {
    const QString code = shareCode();
    if (code.isEmpty()) return;
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(code);
    m_toast.say(friendsTr(u"code_copied"_s));
}

void FriendsScreenState::openSharedByMe() {
    if (m_pages.openSharedByMe) run(m_pages.openSharedByMe());
}

void FriendsScreenState::openSharedWithMe() {
    if (m_pages.openSharedWithMe) run(m_pages.openSharedWithMe());
}

// Looks the code up, asks for the two names, then sends the request. After m_adding is set, each
// ending that still has a page must go through stop, or the page would stay busy and refuse the
// next code.
QCoro::Task<> FriendsScreenState::addByCodeTask() {
    const QString code = friendShareCode(m_codeInput.text());
    if (code.isEmpty() || m_adding || !m_container) co_return;
    QPointer<FriendsScreenState> self(this);
    QPointer<state::Container> container = m_container;
    const auto repository = m_container->read(state::tarvonetRepositoryProvider);
    // Set before the first wait, so a second press during the lookup returns at the check above.
    m_adding = true;
    Q_EMIT changed();
    std::optional<tarvonet::FriendLookup> found;
    if (repository) {
        auto looking = repository->lookupFriend(code);
        found = co_await std::move(looking);
    }
    // The page may have closed during the wait; from here on members are touched, also by stop, so
    // this test has to come first.
    if (!self) co_return;
    const auto stop = [&](const QString& text) {
        m_adding = false;
        Q_EMIT changed();
        if (!text.isEmpty()) m_toast.say(text);
    };
    if (!found || !found->found) {
        stop(friendsTr(u"friend_not_found"_s));
        co_return;
    }
    if (found->status == u"friends") {
        stop(filled(u"already_friends"_s, found->name));
        co_return;
    }
    std::optional<FriendNames> names;
    if (m_pages.promptNames) {
        auto asking = m_pages.promptNames(found->name, QString(), QString());
        names = co_await std::move(asking);
    }
    if (!self) co_return;
    // A cancelled question ends quietly: the empty text resets the busy state without a toast, and
    // the typed code stays in the field.
    if (!names) {
        stop({});
        co_return;
    }
    std::optional<QString> status;
    if (repository) {
        auto requesting = repository->requestFriend(code, nonEmpty(names->alias), nonEmpty(names->nick));
        status = co_await std::move(requesting);
    }
    if (!self) co_return;
    m_codeInput.clear();
    if (container) container->invalidate(state::friendsListProvider);
    // The answer can be a friendship at once or a request still waiting for the other side. A
    // missing status equals neither text and so ends in the failure message.
    if (status == u"friends") stop(filled(u"now_friends"_s, found->name));
    else if (status == u"pending_out") stop(filled(u"request_sent"_s, found->name));
    else stop(friendsTr(u"friend_request_failed"_s));
}

QCoro::Task<> FriendsScreenState::editNameTask() {
    if (!m_pages.promptOwnName || !m_container) co_return;
    QPointer<state::Container> container = m_container;
    const auto* value = m_container->read(state::myFriendProfileProvider).value();
    const QString current = value && *value ? (*value)->name : QString();
    auto asking = m_pages.promptOwnName(current);
    const std::optional<QString> name = co_await std::move(asking);
    // An empty name counts as a cancel, so nothing is sent. Only the guarded container is used
    // after this wait, not the page.
    if (!name || name->isEmpty() || !container) co_return;
    const auto repository = container->read(state::tarvonetRepositoryProvider);
    if (repository) {
        auto setting = repository->setFriendName(*name);
        (void)co_await std::move(setting);
    }
    if (container) container->invalidate(state::myFriendProfileProvider);
}

QCoro::Task<> FriendsScreenState::editNamesTask(int row) {
    const auto f = friendAt(row);
    if (!f || !m_pages.promptNames || !m_container) co_return;
    QPointer<state::Container> container = m_container;
    auto asking = m_pages.promptNames(f->name, f->alias.value_or(QString()), f->nickname.value_or(QString()));
    const std::optional<FriendNames> names = co_await std::move(asking);
    if (!names || !container) co_return;
    const auto repository = container->read(state::tarvonetRepositoryProvider);
    if (repository) {
        // The names go out as entered, so a cleared field is sent as an empty text here, unlike in
        // a new request, where it is left out.
        auto setting = repository->setFriendNames(f->code, names->alias, names->nick);
        (void)co_await std::move(setting);
    }
    if (container) container->invalidate(state::friendsListProvider);
}

QCoro::Task<> FriendsScreenState::removeTask(int row) {
    const auto f = friendAt(row);
    if (!f || !m_pages.confirm || !m_container) co_return;
    QPointer<state::Container> container = m_container;
    auto asking = m_pages.confirm(friendsTr(u"remove_friend"_s), filled(u"remove_friend_confirm"_s, f->name),
                                  friendsTr(u"remove"_s));
    // The answer is awaited before the container is tested, since the container may disappear
    // while the dialog is open.
    if (!co_await std::move(asking) || !container) co_return;
    const auto repository = container->read(state::tarvonetRepositoryProvider);
    if (repository) {
        auto removing = repository->removeFriend(f->code);
        (void)co_await std::move(removing);
    }
    if (!container) co_return;
    // Shares to and from that friend may have gone with the friendship.
    container->invalidate(state::friendsListProvider);
    container->invalidate(state::shareInboxProvider);
    container->invalidate(state::sentSharesProvider);
}

QCoro::Task<> FriendsScreenState::respondTask(int row, bool accept) {
    const auto f = friendAt(row);
    if (!f || !m_container) co_return;
    QPointer<state::Container> container = m_container;
    // Declining skips the question and leaves both names empty, so they are sent as no value;
    // accepting needs the names, and cancelling that question sends no answer at all.
    FriendNames names;
    if (accept) {
        if (!m_pages.promptNames) co_return;
        auto asking = m_pages.promptNames(f->name, QString(), QString());
        const std::optional<FriendNames> given = co_await std::move(asking);
        if (!given || !container) co_return;
        names = *given;
    }
    const auto repository = container->read(state::tarvonetRepositoryProvider);
    if (repository) {
        auto answering = repository->respondFriend(f->code, accept, nonEmpty(names.alias), nonEmpty(names.nick));
        (void)co_await std::move(answering);
    }
    if (container) container->invalidate(state::friendsListProvider);
}

} // namespace tarvo::features::friends
