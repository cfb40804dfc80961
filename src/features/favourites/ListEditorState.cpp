/*
 * Keeps the rows on screen in step with three inputs: the stored rows in the session, the seen
 * list and the adult settings. A change in a followed cell leads to `readSeen` and then `refresh`,
 * which rebuilds the shown rows from the full list and checks readiness. A move changes the full
 * list, marks it dirty, rebuilds and queues a save; Done queues a last save and, behind it, the
 * step that asks the page to close. Rows are addressed by index from the page but by key inside,
 * since indexes change with every rebuild.
 */
#include "features/favourites/ListEditorState.h"

#include "core/i18n/LocaleController.h"
#include "data/domain/AdultContent.h"
#include "data/domain/Reorder.h"
#include "state/adult/AdultCells.h"
#include "state/app/AppCells.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::favourites {

std::vector<state::RowRole<EditShownRow>> EditShownRow::roles() {
    return {{"rowKey", &EditShownRow::rowKey}, {"number", &EditShownRow::number},
            {"title", &EditShownRow::title},   {"subtitle", &EditShownRow::subtitle},
            {"canUp", &EditShownRow::canUp},   {"canDown", &EditShownRow::canDown}};
}

ListEditorState::ListEditorState(state::Container* container, std::shared_ptr<ListEditSession> session, QObject* parent)
    : QObject(parent), m_container(container), m_session(std::move(session)) {
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &ListEditorState::titleChanged);
    QPointer<ListEditorState> self(this);
    m_session->onSaveFailed = [self] {
        if (self) self->setMessage(i18n::trKey(u"order_save_failed"_s));
    };
}

ListEditorState::~ListEditorState() {
    // Saves still queued run on; only this page stops hearing about them.
    m_session->onSaveFailed = nullptr;
}

void ListEditorState::followCells() {
    if (!m_container) return;
    const auto later = [this] { m_refreshLater.request(); };
    for (state::CellBase* cell : std::initializer_list<state::CellBase*>{
             &m_container->cell(state::seenListProvider, seenKey()), &m_container->cell(state::adultVisibilityProvider),
             &m_container->cell(state::adultCategoryIdsProvider), &m_container->cell(state::playlistsProvider)})
        connect(cell, &state::CellBase::changed, this, later);
}

void ListEditorState::readSeen() {
    if (!m_container) return;
    m_adultHidden = m_container->read(state::adultVisibilityProvider) != AdultVisibility::visible;
    // While the cell has no value, the ids read earlier stay in force.
    if (const auto* ids = m_container->read(state::adultCategoryIdsProvider).value()) m_adultIds = *ids;
    m_playlistNames.clear();
    if (const auto* playlists = m_container->read(state::playlistsProvider).value(); playlists && playlists->size() > 1)
        for (const auto& p : *playlists) m_playlistNames.insert(p.id, p.name);
    const std::optional<state::SeenMap> seen = m_container->read(state::seenListProvider, seenKey());
    if (!seen) return; // a rebuild without a list keeps the one before
    m_seen = *seen;
    QSet<QString> keys(m_seen->keyBegin(), m_seen->keyEnd());
    const bool first = !m_seenOnce;
    // Only the set of keys counts: a seen list with new titles but the same entries redraws the
    // rows without asking the subclass to reload.
    const bool changed = keys != m_seenKeys;
    m_seenOnce = true;
    m_seenKeys = std::move(keys);
    if (!first && changed && m_session->full) seenKeysChanged();
}

void ListEditorState::checkReady() {
    if (m_ready || !m_session->full || !m_seen) return;
    // Set before the signals, so `firstReady` and the slots already see a ready page; the check
    // above keeps this from happening twice.
    m_ready = true;
    Q_EMIT readyChanged();
    firstReady();
}

bool ListEditorState::isShown(const EditRow& row) const {
    if (!m_seen) return false;
    const auto it = m_seen->constFind(row.hubKey());
    if (it == m_seen->constEnd()) return false;
    if (!m_adultHidden) return true;
    // The adult check gets the seen list's title when the stored one is missing or empty.
    const std::optional<QString> title = row.title && !row.title->isEmpty() ? row.title : std::optional(it->title);
    return !isAdultRow(m_adultIds, row.categoryId, row.adult, title);
}

QString ListEditorState::shownTitle(const EditRow& row) const {
    QString title = row.title.value_or(QString());
    if (title.isEmpty() && m_seen) title = m_seen->value(row.hubKey()).title;
    if (title.isEmpty()) title = row.contentId;
    return state::favouriteTitle(m_session->kind, title);
}

void ListEditorState::refresh() {
    std::vector<EditShownRow> rows;
    if (m_session->full) {
        for (const EditRow& row : *m_session->full) {
            if (!isShown(row)) continue;
            EditShownRow shown;
            shown.rowKey = m_session->keyOf(row);
            // Numbers count shown rows only: with A, B, C stored and B hidden, A is 1 and C is 2.
            shown.number = int(rows.size()) + 1;
            shown.title = shownTitle(row);
            shown.subtitle = m_playlistNames.value(row.playlistId);
            rows.push_back(std::move(shown));
        }
    }
    // A second pass, because the last shown row is known only after the hidden ones have been
    // skipped.
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].canUp = i > 0;
        rows[i].canDown = i + 1 < rows.size();
    }
    const bool countChanged = rows.size() != m_rows.rows().size();
    m_rows.setRows(std::move(rows));
    if (countChanged) Q_EMIT shownChanged();
    checkReady();
}

// Leaves the dirty mark alone: rows that come from a reload need no save, and `move` sets the mark
// itself.
void ListEditorState::setFull(QList<EditRow> rows) {
    m_session->full = std::move(rows);
    refresh();
}

std::optional<int> ListEditorState::shownIndexOf(const QString& key) const {
    const auto& rows = m_rows.rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].rowKey == key) return int(i);
    return std::nullopt;
}

// The pointer leads into the session's list and is good only until the next `setFull`; copy the
// row before waiting on anything.
const EditRow* ListEditorState::fullRow(const QString& key) const {
    if (!m_session->full) return nullptr;
    for (const EditRow& row : *m_session->full)
        if (m_session->keyOf(row) == key) return &row;
    return nullptr;
}

void ListEditorState::move(int shown, int delta) {
    if (!m_session->full || m_closing) return;
    const int n = shownCount();
    if (shown < 0 || shown >= n) return;
    const int target = shown + delta;
    if (target < 0 || target >= n) return; // first row up, last row down
    // Taken now, because `setFull` below rebuilds the shown rows and the index then means another
    // row.
    const QString key = m_rows.rows()[size_t(shown)].rowKey;
    const QList<EditRow>& full = *m_session->full;
    QList<EditRow> next;
    if (movesAmongShown()) {
        next = moveWithinVisible(
            full, [this](const EditRow& r) { return isShown(r); }, shown, target);
        if (sameList(next, full)) return;
    } else {
        const QString targetKey = m_rows.rows()[size_t(target)].rowKey;
        qsizetype from = -1;
        qsizetype to = -1;
        for (qsizetype i = 0; i < full.size(); ++i) {
            const QString k = m_session->keyOf(full[i]);
            if (k == key) from = i;
            if (k == targetKey) to = i;
        }
        if (from < 0 || to < 0) return;
        next = full;
        // With A, a hidden H, and B stored, moving A down goes from 0 to 2 and gives H, B, A; the
        // branch above would leave H in the middle.
        next.move(from, to);
    }
    // The mark and the new list must both be in place when the queued save runs: it does nothing
    // on a clean mark and takes its keys from the list.
    m_session->dirty = true;
    setFull(std::move(next));
    queueSave(m_session);
    const std::optional<int> now = shownIndexOf(key);
    m_focusedKey = key;
    m_focusedUp = delta < 0;
    Q_EMIT focusedChanged();
    if (now) Q_EMIT focusRequested(*now, delta < 0 ? u"up"_s : u"down"_s, true);
}

void ListEditorState::rowFocused(const QString& key, bool up) {
    if (m_focusedKey == key && m_focusedUp == up) return;
    m_focusedKey = key;
    m_focusedUp = up;
    Q_EMIT focusedChanged();
}

void ListEditorState::rowLeft(const QString& key) {
    // When focus passes from one row to another, the old row may report its loss last; that must
    // not clear the new row's key.
    if (m_focusedKey != key) return;
    m_focusedKey.clear();
    Q_EMIT focusedChanged();
}

void ListEditorState::done() {
    if (m_closing) return;
    m_closing = true;
    // The save goes in ahead of the closing step, so the page is not asked to close before the
    // last order has had its turn.
    queueSave(m_session);
    QPointer<ListEditorState> self(this);
    m_session->chain->append([self] { return announceClose(self); });
}

// Static, with the pointer as a parameter, so the coroutine holds its own copy and can find the
// page already destroyed.
QCoro::Task<> ListEditorState::announceClose(QPointer<ListEditorState> self) {
    if (self) Q_EMIT self->closeReady();
    co_return;
}

// Cannot be part of the base constructor, because `followCells` and `readSeen` call `seenKey`,
// which is pure virtual until the subclass is under construction.
void ListEditorState::start() {
    followCells();
    readSeen();
    refresh();
}

void ListEditorState::leftByBack() { queueSave(m_session); }

void ListEditorState::keepOpen() { m_closing = false; }

void ListEditorState::setMessage(const QString& text) {
    if (m_message == text) return;
    m_message = text;
    Q_EMIT messageChanged();
}

void ListEditorState::clearMessage() { setMessage(QString()); }

} // namespace tarvo::features::favourites
