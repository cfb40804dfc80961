/*
 * Makes the rows of the received and the sent shares and carries out what the user does with them.
 * Both states work alike: rebuild() copies the cell's value into m_items, turns it into ShareRow
 * values and emits changed(), upon which the view reads view() and the model again. An action
 * looks its share up by row before its first await, calls the repository and then invalidates the
 * cells concerned, so that the change comes back through the cell and another rebuild(). The row
 * builders and sharesToAccept() are free functions that take their data, and the time where they
 * need it, as arguments.
 */
#include "features/friends/ShareListsState.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Clock.h"
#include "core/utils/Detached.h"
#include "data/repositories/TarvonetRepository.h"
#include "features/friends/FriendsRules.h"
#include "state/app/ServiceCells.h"
#include "state/cells/SettledValue.h"
#include "state/friends/FriendsState.h"
#include "state/notifications/NotificationBadge.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::friends {

namespace {
// A note of blanks gives an empty string instead of a pair of empty quotes; "  hi " becomes “hi”.
QString quoted(const QString& note) {
    const QString trimmed = note.trimmed();
    return trimmed.isEmpty() ? QString() : u"“"_s + trimmed + u"”"_s;
}
QDateTime listsNow() { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs(), Qt::UTC); }
} // namespace

// rowKey has no role: it is reached through key(). A field added to ShareRow stays out of the
// view's reach until it is listed here.
std::vector<state::RowRole<ShareRow>> ShareRow::roles() {
    return {{"kind", &ShareRow::kind}, {"refId", &ShareRow::refId},   {"logo", &ShareRow::logo},
            {"chip", &ShareRow::chip}, {"title", &ShareRow::title},   {"line", &ShareRow::line},
            {"note", &ShareRow::note}, {"unseen", &ShareRow::unseen}, {"receipt", &ShareRow::receipt},
            {"age", &ShareRow::age},   {"busy", &ShareRow::busy}};
}

// The values are matched to the fields of ShareRow by position, so a field moved or inserted there
// must be moved or inserted here too. busy is left out at the end and keeps its default, false.
ShareRow receivedShareRow(const state::SharedItem& share, const QDateTime& now) {
    // A share stamped later than now, say by 5 seconds through differing clocks, would give -5 and
    // is shown with age 0. An invalid time is shown as age 0 as well.
    const qint64 age = share.time.isValid() ? std::max<qint64>(0, share.time.secsTo(now)) : 0;
    return {QString::number(share.id),
            share.kind,
            share.referenceId,
            share.logo,
            i18n::trKey(shareKindChipKey(share.kind)),
            shownShareTitleOf(share.kind, share.title),
            i18n::fillPlaceholder(i18n::trKey(u"shared_by"_s), u"%s", share.fromName),
            quoted(share.note),
            !share.seen,
            QString(),
            shareAgeText(age)};
}

// Same positional order as receivedShareRow(). Sent shares leave note and age empty and fill
// receipt instead; unseen here means that the recipient has not seen the share.
ShareRow sentShareRow(const state::SentShare& share, const QDateTime& now) {
    return {QString::number(share.id),
            share.kind,
            share.referenceId,
            share.logo,
            i18n::trKey(shareKindChipKey(share.kind)),
            shownShareTitleOf(share.kind, share.title),
            i18n::fillPlaceholder(i18n::trKey(u"shared_to"_s), u"%s", share.toName),
            QString(),
            !share.seen,
            shareReceiptLine(share.time, share.seen, share.seenAt, now),
            QString()};
}

// With unseen shares 4 and 7 of the same name, title and kind, and a share 9 that differs in kind,
// accepting 4 gives {4, 7}. Names are compared as text, exactly as they came.
QList<qint64> sharesToAccept(const state::SharedItem& share, const state::ShareInbox* inbox) {
    QList<qint64> ids;
    if (inbox)
        for (const state::SharedItem& other : inbox->items)
            if (!other.seen && other.fromName == share.fromName && other.title == share.title &&
                other.kind == share.kind)
                ids.append(other.id);
    // Reached without an inbox, or when the share was already seen and no unseen twin exists. The
    // result therefore holds at least one id.
    if (ids.isEmpty()) ids.append(share.id);
    return ids;
}

QString recallQuestion(const state::SentShare& share) {
    return fillTwo(i18n::trKey(u"recall_share_confirm"_s), u"%s", shownShareTitleOf(share.kind, share.title), u"%t",
                   share.toName);
}

// ---- shared with me ----

SharedWithMeState::SharedWithMeState(state::Container* container, FriendsPages pages, QObject* parent)
    : QObject(parent), m_container(container), m_pages(std::move(pages)) {
    // Texts made here follow a change of language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &SharedWithMeState::rebuild);
    // Two cells feed this list: the fetched inbox and the cached one that stands in until the
    // first has a value. Both are queued, so a rebuild does not run inside a cell's change signal.
    if (m_container) {
        connect(&m_container->cell(state::shareInboxProvider), &state::CellBase::changed, this,
                &SharedWithMeState::rebuild, Qt::QueuedConnection);
        connect(&m_container->cell(state::cachedShareInboxProvider), &state::CellBase::changed, this,
                &SharedWithMeState::rebuild, Qt::QueuedConnection);
    }
    rebuild();
}

void SharedWithMeState::run(QCoro::Task<> task) { runDetached(std::move(task), u"shared with me"_s); }

// The fetched inbox wins over the cached one. The cached cell can hold a value that is itself
// empty, hence the two checks before the double dereference. The pointer leads into the cell's
// value, so use it at once and do not keep it across an await.
const state::ShareInbox* SharedWithMeState::shownInbox() const {
    if (!m_container) return nullptr;
    if (const auto* inbox = m_container->read(state::shareInboxProvider).value()) return inbox;
    const auto* cached = m_container->read(state::cachedShareInboxProvider).value();
    return cached && *cached ? &**cached : nullptr;
}

// A cached inbox is enough for "list", even while the fetch runs or after it failed. With no inbox
// at all, an error shows as "empty" and anything else as "loading".
QString SharedWithMeState::view() const {
    if (!m_container) return u"empty"_s;
    if (shownInbox()) return m_items.empty() ? u"empty"_s : u"list"_s;
    return m_container->read(state::shareInboxProvider).hasError() ? u"empty"_s : u"loading"_s;
}

// Keeps m_items and m_rows in the same order, because open(), acceptTask() and dismissTask() use
// the view's row as an index into m_items.
void SharedWithMeState::rebuild() {
    m_items.clear();
    if (const state::ShareInbox* inbox = shownInbox()) m_items = inbox->items;
    std::vector<ShareRow> rows;
    const QDateTime now = listsNow();
    for (const state::SharedItem& item : m_items) {
        rows.push_back(receivedShareRow(item, now));
        rows.back().logo = m_posters.artwork(m_container, item.kind, item.referenceId, item.title, item.logo);
    }
    m_rows.setRows(std::move(rows));
    Q_EMIT changed();
}

void SharedWithMeState::refresh() {
    if (m_container) m_container->invalidate(state::shareInboxProvider);
}

void SharedWithMeState::open(int row) {
    // openShared is a callback that may be unset; opening then does nothing.
    if (row < 0 || row >= static_cast<int>(m_items.size()) || !m_pages.openShared) return;
    run(m_pages.openShared(m_items[static_cast<size_t>(row)]));
}

QCoro::Task<> SharedWithMeState::acceptTask(int row) {
    if (row < 0 || row >= static_cast<int>(m_items.size()) || !m_container) co_return;
    QPointer<SharedWithMeState> self(this);
    QPointer<state::Container> container = m_container;
    // Worked out before the await, while the row still fits m_items. It reads the fetched inbox
    // and not shownInbox(): as long as only the cached one exists the pointer is null, and just
    // the share's own id is marked.
    const QList<qint64> ids = sharesToAccept(m_items[static_cast<size_t>(row)],
                                             m_container->read(state::shareInboxProvider).value());
    const auto repository = m_container->read(state::tarvonetRepositoryProvider);
    if (repository) {
        auto marking = repository->markSharesSeen(ids);
        co_await std::move(marking);
    }
    // Also runs without a repository, in which case the inbox is simply read again.
    if (self && container) container->invalidate(state::shareInboxProvider);
}

QCoro::Task<> SharedWithMeState::dismissTask(int row) {
    if (row < 0 || row >= static_cast<int>(m_items.size()) || !m_container) co_return;
    QPointer<SharedWithMeState> self(this);
    QPointer<state::Container> container = m_container;
    // Only the id is kept, as a rebuild during the await may shift the rows or drop this one.
    const qint64 id = m_items[static_cast<size_t>(row)].id;
    const auto repository = m_container->read(state::tarvonetRepositoryProvider);
    if (repository) {
        auto deleting = repository->deleteShare(id);
        co_await std::move(deleting);
    }
    if (!self || !container) co_return;
    container->invalidate(state::shareInboxProvider);
    container->invalidate(state::sentSharesProvider);
}

// ---- shared by me ----

SharedByMeState::SharedByMeState(state::Container* container, FriendsPages pages, QObject* parent)
    : QObject(parent), m_container(container), m_pages(std::move(pages)), m_toast(this) {
    // Texts made here follow a change of language.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &SharedByMeState::rebuild);
    if (m_container)
        connect(&m_container->cell(state::sentSharesProvider), &state::CellBase::changed, this,
                &SharedByMeState::rebuild, Qt::QueuedConnection);
    rebuild();
}

void SharedByMeState::run(QCoro::Task<> task) { runDetached(std::move(task), u"shared by me"_s); }

// There is no cached copy to fall back on here, so the first fetch shows "loading" until it brings
// a value or an error.
QString SharedByMeState::view() const {
    if (!m_container) return u"empty"_s;
    const auto& sent = m_container->read(state::sentSharesProvider);
    if (sent.value()) return m_items.empty() ? u"empty"_s : u"list"_s;
    return sent.hasError() ? u"empty"_s : u"loading"_s;
}

// Without a container or a value the list is emptied, not left at its previous content.
void SharedByMeState::rebuild() {
    m_items.clear();
    if (m_container)
        if (const auto* sent = m_container->read(state::sentSharesProvider).value())
            m_items.assign(sent->begin(), sent->end());
    std::vector<ShareRow> rows;
    const QDateTime now = listsNow();
    for (const state::SentShare& share : m_items) {
        rows.push_back(sentShareRow(share, now));
        rows.back().logo = m_posters.artwork(m_container, share.kind, share.referenceId, share.title, share.logo);
    }
    m_rows.setRows(std::move(rows));
    Q_EMIT changed();
}

void SharedByMeState::refresh() {
    if (m_container) m_container->invalidate(state::sentSharesProvider);
}

// Asks first, deletes, then reads the sent list again to learn whether the share is gone. The
// steps depend on the container; this object itself is needed only for the final toast, so a
// confirmed recall goes on when the list is closed meanwhile.
QCoro::Task<> SharedByMeState::recallTask(int row) {
    // Without a confirm callback nothing is recalled, since the user could not be asked.
    if (row < 0 || row >= static_cast<int>(m_items.size()) || !m_container || !m_pages.confirm) co_return;
    QPointer<SharedByMeState> self(this);
    QPointer<state::Container> container = m_container;
    // A copy, because the list can be rebuilt while the question is open and the row may then
    // belong to another share.
    const state::SentShare share = m_items[static_cast<size_t>(row)];
    auto asking = m_pages.confirm(i18n::trKey(u"recall"_s), recallQuestion(share), i18n::trKey(u"recall"_s));
    if (!co_await std::move(asking) || !container) co_return;
    const auto repository = container->read(state::tarvonetRepositoryProvider);
    const bool recalled = repository != nullptr;
    if (repository) {
        auto deleting = repository->deleteShare(share.id);
        co_await std::move(deleting);
    }
    if (!container) co_return;
    // Must come before the reading below, which would otherwise be able to settle on the list from
    // before the deletion.
    container->invalidate(state::sentSharesProvider);
    // The service swallows its failures, so whether the share really went shows in the list
    // read again: "Recalled" stands only when that list no longer holds it.
    if (!recalled) co_return;
    auto rereading = state::settledValue(container, state::SettleBound{20'000}, state::sentSharesProvider);
    const auto after = co_await std::move(rereading);
    // No list within the bound means the outcome is unknown, so nothing is said.
    if (!self || !after) co_return;
    // After recalling share 12, a list of 9 and 15 brings the toast; a list that still has 12
    // brings none, and the row stays visible.
    const bool stillThere = std::any_of(after->begin(), after->end(),
                                        [&](const state::SentShare& s) { return s.id == share.id; });
    if (!stillThere) m_toast.say(i18n::trKey(u"recalled"_s));
}

} // namespace tarvo::features::friends
