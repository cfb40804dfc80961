/*
 * Follows two cells, the slot's nudge number and the row computed for that nudge, and derives all
 * that the belt shows from them in refresh(). Each change of either cell schedules another
 * refresh, which reads both again and reconnects. Asking for another seed only raises the nudge,
 * and the new row arrives through the same path. The slot's flags and skip must be set before
 * start().
 */
#include "features/discover/BecauseYouWatchedBeltState.h"

#include "state/app/UiContext.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarvo::features::discover {

namespace {
constexpr int kAutomaticRetries = 3;

BecauseYouWatchedBeltState::RowCell& recommendedRow(state::Container& c, const state::BecauseKey& key) {
    return c.cell(state::becauseYouWatchedAtProvider, key);
}

// False at any of three levels: no value yet, a value without a row, or a row with no items.
bool hasItems(const std::optional<state::BecauseRow>* row) { return row && *row && !(*row)->items.isEmpty(); }
} // namespace

BecauseYouWatchedBeltState::BecauseYouWatchedBeltState(QObject* parent)
    : BecauseYouWatchedBeltState(ui::appContainer(), recommendedRow, parent) {}

BecauseYouWatchedBeltState::BecauseYouWatchedBeltState(state::Container* container, RowCellFor rows, QObject* parent)
    : QObject(parent), m_container(container), m_rows(std::move(rows)) {}

BecauseYouWatchedBeltState::~BecauseYouWatchedBeltState() {
    *m_alive = false;
    for (auto& c : m_follows) disconnect(c);
}

// Ignored once started, because the flag is part of the slot key and of the row key.
void BecauseYouWatchedBeltState::setMoviesOnly(bool on) {
    if (m_started || m_moviesOnly == on) return;
    m_moviesOnly = on;
    Q_EMIT changed();
}

void BecauseYouWatchedBeltState::setSeriesOnly(bool on) {
    if (m_started || m_seriesOnly == on) return;
    m_seriesOnly = on;
    Q_EMIT changed();
}

void BecauseYouWatchedBeltState::setSkip(int skip) {
    if (m_started || m_skip == skip) return;
    m_skip = skip;
    Q_EMIT changed();
}

// Unlike the slot's settings this may change while running, since it only filters what is shown.
void BecauseYouWatchedBeltState::setSuppressedSeeds(const QStringList& seeds) {
    if (m_suppressed == seeds) return;
    m_suppressed = seeds;
    if (m_started) scheduleRefresh();
    Q_EMIT changed();
}

void BecauseYouWatchedBeltState::start() {
    if (m_started) return;
    m_started = true;
    refresh();
}

QString BecauseYouWatchedBeltState::slotKey() const {
    return state::becauseSlotKey(m_moviesOnly, m_seriesOnly, m_skip);
}

QString BecauseYouWatchedBeltState::heading() const { return m_shown ? becauseHeading(m_shown->seedTitle) : QString(); }

void BecauseYouWatchedBeltState::scheduleRefresh() { m_refreshLater.request(); }

void BecauseYouWatchedBeltState::refresh() {
    if (!m_container) return;
    // The nudge may now lead to another row cell, so the old connections go first; otherwise the
    // former seed's row would still trigger refreshes and repeated ones would pile up.
    for (auto& c : m_follows) disconnect(c);
    m_follows.clear();
    auto& c = *m_container;

    auto& nudgeCell = c.cell(state::becauseSeedNudgeProvider, slotKey());
    m_follows.push_back(
        connect(&nudgeCell, &state::CellBase::changed, this, &BecauseYouWatchedBeltState::scheduleRefresh));
    m_nudge = nudgeCell.get();

    // The nudge is part of the key, so each nudge reads a row cell of its own.
    RowCell& rowCell = m_rows(c, state::BecauseKey{m_moviesOnly, m_nudge, m_seriesOnly, m_skip});
    if (&rowCell != m_rowCell) {
        // Another seed's row: what the previous one did no longer counts as this one's change.
        m_rowCell = &rowCell;
        m_rowChanged = false;
        m_rowHadValue = false;
    }
    m_follows.push_back(connect(&rowCell, &state::CellBase::changed, this, [this] {
        m_rowChanged = true;
        scheduleRefresh();
    }));
    const auto& st = rowCell.get();
    const auto* value = st.value();
    const bool withItems = hasItems(value);
    const bool settledWithout = st.hasData() && !withItems;

    // The same row computed again and now empty (its slot lost its seed or candidates): gone.
    if (m_rowChanged && settledWithout && m_rowHadValue) m_kept.reset();
    m_rowChanged = false;
    m_rowHadValue = st.data.has_value();

    if (withItems) {
        m_kept = **value;
        m_retries = 0;
    }

    // A nudged seed without a row moves on by itself, a few times at most.
    if (m_nudge > 0 && settledWithout && m_retries < kAutomaticRetries && !m_retryQueued) {
        m_retryQueued = true;
        QTimer::singleShot(0, this, [this, nudge = m_nudge] {
            m_retryQueued = false;
            ++m_retries;
            setNudge(nudge + 1);
        });
    }

    std::optional<state::BecauseRow> shownRow = m_kept;
    if (withItems) shownRow = **value;
    // Only the shown copy is dropped; the kept row stays, so it can return when its seed is no
    // longer suppressed.
    if (shownRow && m_suppressed.contains(shownRow->seedTitle)) shownRow.reset();
    m_shown = std::move(shownRow);
    m_busy = st.isLoading();
    m_cards.setRows(m_shown ? mixedCardRows(m_shown->items) : std::vector<MixedCardRow>{});
    Q_EMIT changed();
}

void BecauseYouWatchedBeltState::setNudge(int value) {
    if (!m_container) return;
    m_container->cell(state::becauseSeedNudgeProvider, slotKey()).set(value);
}

void BecauseYouWatchedBeltState::suggestSomethingElse() {
    if (m_busy) return;
    // Each request by hand gets the full number of automatic retries again.
    m_retries = 0;
    setNudge(m_nudge + 1);
}

void BecauseYouWatchedBeltState::open(int index) {
    if (!m_shown || index < 0 || index >= m_shown->items.size()) return;
    openMixedResult(m_container, m_shown->items.at(index));
}

void BecauseYouWatchedBeltState::viewAll() {
    if (!m_shown) return;
    openDiscoveryGrid(m_container, heading(), m_shown->items);
}

} // namespace tarvo::features::discover
