/*
 * Keeps one list of categories or channels in step with the hidden sets and carries out the page's
 * changes to them. Setting the kind picks the providers; follow connects to them, and each signal
 * leads to reload, which reads the list and rebuilds the marks. Changes go to the hidden set or
 * the category order, and the rows follow from the signals that come back. The bulk actions are
 * coroutines that copy their ids first and check that the page still exists after each wait.
 */
#include "VisibilityStates.h"

#include "SettingsCells.h"
#include "core/DeviceFacts.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "state/app/UiContext.h"
#include "state/categories/CategoryRails.h"
#include "state/hidden/HiddenContent.h"
#include "state/live/LiveCells.h"
#include "state/sync/CrossDeviceSync.h"
#include "state/vod/CatalogueLists.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

// Filling the budget exactly is allowed: with 3990 rows in use, 10 more pass and 11 do not.
// Comparing with the remainder avoids adding two counts that could overflow.
bool budgetAllows(int n, int rowsInUse) { return n <= kSyncRowCeiling - rowsInUse; }

QString bulkHideBody(int n) {
    return QString::number(n) + u" "_s + i18n::trKey(u"selected_lower"_s) + u". "_s +
           i18n::LocaleController::instance().trDevice(u"bulk_hide_body"_s);
}

QString budgetRefusalBody(int n, int remaining) {
    return i18n::trKey(u"bulk_too_many_body"_s) + u"\n\n"_s + QString::number(n) + u" "_s +
           i18n::trKey(u"selected_lower"_s) + u" · "_s + QString::number(remaining) + u" "_s +
           i18n::trKey(u"bulk_budget"_s);
}

std::vector<state::RowRole<VisibilityRow>> VisibilityRow::roles() {
    return {{"rowId", &VisibilityRow::id},
            {"name", &VisibilityRow::name},
            {"shown", &VisibilityRow::visible},
            {"selected", &VisibilityRow::selected}};
}

namespace {
// Gives null for "channels", whose list depends on a category id and comes from a provider of its
// own. Callers must rule that kind out before they dereference the result.
const state::FutureProvider<QList<Category>>* categoriesOf(const QString& kind) {
    if (kind == u"live"_s) return &state::allLiveCategoriesProvider;
    if (kind == u"movie"_s) return &state::allMovieCategoriesProvider;
    if (kind == u"series"_s) return &state::allSeriesCategoriesProvider;
    return nullptr;
}
// Also decides which kinds the page accepts: setKind refuses a kind that has no set here, so a new
// kind must be added here as well.
const state::NotifierProvider<state::HiddenSetNotifier>* hiddenOf(const QString& kind) {
    if (kind == u"live"_s) return &state::hiddenLiveCategoriesProvider;
    if (kind == u"movie"_s) return &state::hiddenVodCategoriesProvider;
    if (kind == u"series"_s) return &state::hiddenSeriesCategoriesProvider;
    if (kind == u"channels"_s) return &state::hiddenChannelsProvider;
    return nullptr;
}
// Falls back to the live order for anything else, "channels" included, so the move methods check
// for channels before they call it.
state::CatOrderKind orderKindOf(const QString& kind) {
    if (kind == u"movie"_s) return state::CatOrderKind::Movie;
    if (kind == u"series"_s) return state::CatOrderKind::Series;
    return state::CatOrderKind::Live;
}
} // namespace

VisibilityPageState::VisibilityPageState(QObject* parent) : VisibilityPageState(ui::appContainer(), parent) {}

VisibilityPageState::VisibilityPageState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    // The marks are rebuilt before the signal goes out, so whoever reads the rows on changed finds
    // them in line with the selection.
    connect(&m_selection, &BulkSelection::changed, this, [this] {
        refreshMarks();
        Q_EMIT changed();
    });
    // canSelect depends on the beta flag, which can flip while the page is open; passing the
    // signal on makes the bindings read it again.
    connect(BetaFlag::listenable(), &BetaFlag::enabledChanged, this, &VisibilityPageState::changed);
}

VisibilityPageState::~VisibilityPageState() = default;

bool VisibilityPageState::channels() const { return m_kind == u"channels"_s; }

bool VisibilityPageState::canSelect() const { return (m_kind == u"live"_s || channels()) && BetaFlag::enabled(); }

void VisibilityPageState::setKind(const QString& kind) {
    // An unknown kind is ignored and the page keeps the list it has. This also means that follow
    // and reload run only with a kind that has a hidden set, which they dereference without a
    // check.
    if (kind == m_kind || !hiddenOf(kind)) return;
    m_kind = kind;
    follow();
    Q_EMIT changed();
}

void VisibilityPageState::setCategoryId(const QString& id) {
    if (id == m_categoryId) return;
    m_categoryId = id;
    // Only the channels list depends on the category. The page may set its two properties in
    // either order: an id that comes first is just stored until setKind follows it, and one that
    // comes second starts the list again here.
    if (channels()) follow();
    Q_EMIT changed();
}

// Looked up on each call instead of being stored, so it matches the current kind. Callers test for
// null and then do nothing.
state::HiddenSetNotifier* VisibilityPageState::hiddenSet() const {
    const auto* provider = hiddenOf(m_kind);
    if (!m_container || !provider) return nullptr;
    return &m_container->read(*provider);
}

int VisibilityPageState::hiddenChannelCount() const {
    if (!m_container || m_kind != u"live"_s) return 0;
    return int(m_container->read(state::hiddenChannelsProvider).state().size());
}

QStringList VisibilityPageState::ids() const {
    QStringList out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries) out.append(e.first);
    return out;
}

// Entries are emptied before the selection is cancelled, because a change signal from the
// selection runs refreshMarks, which must not bring back rows of the previous list.
void VisibilityPageState::resetList() {
    m_phase = u"loading"_s;
    m_entries.clear();
    m_rows.setRows({});
    m_selection.cancel();
}

void VisibilityPageState::follow() {
    resetList();
    if (!m_container) return;
    // Replacing the context object destroys the old one, and Qt drops the connections made with
    // it. Without this, cells of the previous kind or category would go on calling reload.
    m_follower = std::make_unique<QObject>();
    auto refresh = [this] { reload(); };
    if (channels()) {
        auto& cell = m_container->cell(state::allChannelsForCategoryProvider, m_categoryId);
        (void)m_container->read(state::allChannelsForCategoryProvider, m_categoryId);
        connect(&cell, &state::CellBase::changed, m_follower.get(), refresh);
    } else {
        followCells(m_follower.get(), *m_container, refresh, *categoriesOf(m_kind));
    }
    // The hidden set matters as much as the list: a toggle shows up in the rows only because this
    // signal leads to reload and so to refreshMarks.
    followCells(m_follower.get(), *m_container, refresh, *hiddenOf(m_kind));
    // Every store of a hidden set, this page's or another's (the channels tile counts them).
    followNotifier(m_follower.get(), *m_container, state::hiddenRevisionProvider, refresh);
    // The connections report later changes only, so the value that is there now is read once by
    // hand.
    reload();
}

// Reads the current value afresh, whichever cell signalled, so several signals in a row do no
// harm. Entries are gathered in a local list and replace the shown ones only once the value is
// neither loading nor a failure without entries.
void VisibilityPageState::reload() {
    if (!m_container) return;
    QList<QPair<QString, QString>> entries;
    bool loading = false;
    bool failed = false;
    QString error;
    if (channels()) {
        const auto& value = m_container->read(state::allChannelsForCategoryProvider, m_categoryId);
        loading = value.isLoading();
        failed = value.hasError();
        error = value.error;
        if (const auto* list = value.value()) {
            entries.reserve(list->size());
            for (const LiveChannel& c : *list) entries.append({c.streamId(), c.name()});
        }
    } else {
        const auto& value = m_container->read(*categoriesOf(m_kind));
        loading = value.isLoading();
        failed = value.hasError();
        error = value.error;
        if (const auto* list = value.value()) {
            entries.reserve(list->size());
            for (const Category& c : *list) entries.append({c.categoryId(), c.categoryName()});
        }
    }
    if (loading) {
        // A list already shown stays while it is fetched again (after a move, say), so its rows
        // and the focus on them are kept.
        if (m_phase != u"ready"_s) Q_EMIT changed();
        return;
    }
    // A failure that still carries entries counts as ready and shows them. An empty list without a
    // failure is ready too, with no rows.
    if (failed && entries.isEmpty()) return showError(error);
    m_phase = u"ready"_s;
    m_error.clear();
    m_entries = std::move(entries);
    refreshMarks();
    Q_EMIT changed();
}

void VisibilityPageState::showError(const QString& text) {
    m_phase = u"error"_s;
    m_error = i18n::trKey(u"error"_s) + u": "_s + text;
    m_entries.clear();
    m_rows.setRows({});
    Q_EMIT changed();
}

void VisibilityPageState::refreshMarks() {
    const state::HiddenSetNotifier* hidden = hiddenSet();
    // The conditional yields a temporary list, and binding it to a const reference keeps it alive
    // to the end of the method, so both iterators below belong to the same list. From the next
    // line on, the local set hides the method of the same name.
    const QStringList& hiddenIds = hidden ? hidden->state() : QStringList();
    // A set makes each lookup cheap; searching the string list for each entry would slow down long
    // channel lists with many hidden ids.
    const QSet<QString> hiddenSet(hiddenIds.begin(), hiddenIds.end());
    std::vector<VisibilityRow> rows;
    rows.reserve(m_entries.size());
    for (const auto& [id, name] : m_entries)
        rows.push_back({id, name, !hiddenSet.contains(id), m_selection.active() && m_selection.isSelected(id)});
    m_rows.setRows(std::move(rows));
}

void VisibilityPageState::toggle(const QString& id) {
    // The present state is asked of the hidden set and not of the row, so the flip is right even
    // if the row has not been rebuilt yet.
    if (auto* hidden = hiddenSet()) hidden->setHidden(id, !hidden->contains(id));
}

void VisibilityPageState::moveUp(const QString& id) {
    // The complete shown order goes along with the id, since the neighbours of an entry are known
    // only from the list on screen.
    if (m_container && !channels())
        m_container->read(state::categoryOrderProvider).moveUp(orderKindOf(m_kind), ids(), id);
}

void VisibilityPageState::moveDown(const QString& id) {
    if (m_container && !channels())
        m_container->read(state::categoryOrderProvider).moveDown(orderKindOf(m_kind), ids(), id);
}

void VisibilityPageState::hideAll() { runDetached(hideAllTask(), u"settingsHideAll"_s); }
void VisibilityPageState::showAll() { runDetached(showAllTask(), u"settingsShowAll"_s); }

QCoro::Task<> VisibilityPageState::hideAllTask() {
    // Copied before the question is put: entries that arrive while it is open are not hidden by an
    // answer given for the earlier list.
    const QStringList all = ids();
    // The page can be destroyed while the question is open. The guarded pointer turns null then,
    // and no member may be used after the wait until it has been checked.
    QPointer<VisibilityPageState> self(this);
    auto asking = m_ask(Question::confirm(i18n::trKey(u"hide_all_confirm_title"_s),
                                          i18n::trKey(u"hide_all_confirm_body"_s), i18n::trKey(u"confirm"_s), true));
    const std::optional<QString> answer = co_await std::move(asking);
    // A question closed without an answer gives an empty optional, which is unequal to "yes" and
    // so counts as a refusal.
    if (!self || answer != u"yes"_s) co_return;
    if (auto* hidden = hiddenSet()) hidden->hideAll(all);
}

QCoro::Task<> VisibilityPageState::showAllTask() {
    QPointer<VisibilityPageState> self(this);
    auto asking = m_ask(Question::confirm(i18n::trKey(u"show_all_confirm_title"_s),
                                          i18n::trKey(u"show_all_confirm_body"_s), i18n::trKey(u"confirm"_s), true));
    const std::optional<QString> answer = co_await std::move(asking);
    if (!self || answer != u"yes"_s) co_return;
    // Clears the set instead of passing the listed ids, so hidden ids that are not in the list are
    // covered too.
    if (auto* hidden = hiddenSet()) hidden->clear();
}

void VisibilityPageState::unhideAllChannels() {
    if (m_container && m_kind == u"live"_s) m_container->read(state::hiddenChannelsProvider).clear();
}

void VisibilityPageState::beginSelect() {
    if (canSelect()) m_selection.begin(ids());
}
void VisibilityPageState::selectToggle(const QString& id) { m_selection.toggle(id); }
void VisibilityPageState::selectAll() { m_selection.selectAll(ids()); }
void VisibilityPageState::selectNone() { m_selection.selectNone(); }
void VisibilityPageState::cancelSelect() { m_selection.cancel(); }
void VisibilityPageState::hideSelected() { runDetached(hideSelectedTask(), u"settingsBulkHide"_s); }
void VisibilityPageState::showSelected() { runDetached(showSelectedTask(), u"settingsBulkShow"_s); }

QCoro::Task<> VisibilityPageState::hideSelectedTask() {
    // Copied before anything is awaited: later ticks do not change a running flow.
    const QStringList chosen = m_selection.ids();
    if (chosen.isEmpty()) co_return;
    QPointer<VisibilityPageState> self(this);
    // Categories cost one synced row each and are never refused.
    if (channels()) {
        // The budget comes before the confirmation, so nobody is asked to confirm something that
        // is then refused.
        QCoro::Task<bool> budget = budgetAllowsHiding(int(chosen.size()));
        const bool allowed = co_await std::move(budget);
        if (!self || !allowed) co_return;
    }
    auto asking = m_ask(Question::confirm(i18n::trKey(u"bulk_hide_title"_s), bulkHideBody(int(chosen.size())),
                                          i18n::trKey(u"confirm"_s), true));
    const std::optional<QString> answer = co_await std::move(asking);
    if (!self || answer != u"yes"_s) co_return;
    if (auto* hidden = hiddenSet()) hidden->hideAll(chosen);
    // Reached only after a confirmed hide. A refusal or a "no" returns earlier and leaves the
    // selection as it was, so it can be trimmed and tried again.
    m_selection.cancel();
}

// Needs neither a question nor the budget check. The ids are copied first because each call
// changes the hidden set, whose signals rebuild the page while the loop is still running.
QCoro::Task<> VisibilityPageState::showSelectedTask() {
    const QStringList chosen = m_selection.ids();
    // One id after another, so the other devices hear of each in the order chosen.
    if (auto* hidden = hiddenSet())
        for (const QString& id : chosen) hidden->show(id);
    m_selection.cancel();
    co_return;
}

QCoro::Task<bool> VisibilityPageState::budgetAllowsHiding(int n) {
    QPointer<VisibilityPageState> self(this);
    // Starts at the ceiling so that a count that cannot be made refuses: the remainder is then 0,
    // and even one channel does not fit.
    int inUse = kSyncRowCeiling;
    if (m_rowsInUse) {
        auto counting = m_rowsInUse();
        inUse = co_await std::move(counting);
    } else if (m_container) {
        // Without the sync the rows cannot be counted: the count is the ceiling, so nothing passes.
        if (auto sync = m_container->read(state::crossDeviceSyncProvider)) {
            auto counting = sync->rowsInUse();
            inUse = co_await std::move(counting);
        }
    }
    if (!self) co_return false;
    if (budgetAllows(n, inUse)) co_return true;
    Question q;
    q.title = i18n::trKey(u"bulk_too_many_title"_s);
    // With 3990 rows in use and 25 channels chosen, the text names 25 selected and 10 rows left,
    // which tells the user how far to trim.
    q.body = budgetRefusalBody(n, kSyncRowCeiling - inUse);
    q.choices = {{u"ok"_s, i18n::trKey(u"ok"_s), u"filled"_s}};
    q.focusValue = u"ok"_s;
    auto asking = m_ask(std::move(q));
    // The notice has a single button, so its answer is ignored; the wait only holds the result
    // back until the notice is closed.
    co_await std::move(asking);
    co_return false;
}

} // namespace tarvo::features::settings
