/*
 * Feeds a search section from container cells: the query of the current scope, the UI scale and,
 * when the query is not blank, the results for it. refresh() copies them into members and list
 * models, follows each cell it read and ends with one changed(). Later cell changes queue another
 * refresh() through m_refreshLater. User choices go through storeQuery(), which writes the shared
 * query cell first and then reads everything back.
 */
#include "features/discover/SmartSearchSectionState.h"

#include "core/DeviceFacts.h"
#include "core/i18n/LocaleController.h"
#include "state/app/UiContext.h"
#include "state/prefs/PrefHolders.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace tarvo::features::discover {

std::vector<state::RowRole<MoodChipRow>> MoodChipRow::roles() {
    return {{"chipKey", &MoodChipRow::chipKey},
            {"emoji", &MoodChipRow::emoji},
            {"label", &MoodChipRow::label},
            {"query", &MoodChipRow::query},
            {"selected", &MoodChipRow::selected}};
}

std::vector<MoodChipRow> moodChipRows(const QString& query) {
    std::vector<MoodChipRow> rows;
    // The chip's query doubles as its row key. Selection is an exact match, so typed text marks a
    // chip only when it equals that chip's query.
    for (const MoodChip& chip : moodChips())
        rows.push_back({chip.query, chip.emoji, chip.label, chip.query, chip.query == query});
    return rows;
}

SmartSearchSectionState::SmartSearchSectionState(QObject* parent)
    : SmartSearchSectionState(ui::appContainer(), parent) {
    m_tv = DeviceTier::isTv();
}

SmartSearchSectionState::SmartSearchSectionState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container) {
    m_chips.setRows(moodChipRows(QString()));
}

SmartSearchSectionState::~SmartSearchSectionState() {
    // QObject's own destructor would cut these connections only after the members are gone,
    // m_refreshLater among them.
    for (auto& c : m_follows) disconnect(c);
}

void SmartSearchSectionState::setSeries(bool on) {
    // The scope picks both the query cell and the results key, so it is frozen once start() has
    // run.
    if (m_started || m_series == on) return;
    m_series = on;
    Q_EMIT changed();
}

void SmartSearchSectionState::setTvDevice(bool on) {
    if (m_tv == on) return;
    m_tv = on;
    Q_EMIT changed();
}

void SmartSearchSectionState::start() {
    if (m_started) return;
    m_started = true;
    refresh();
}

const state::StateProvider<QString>& SmartSearchSectionState::queryCell() const {
    return m_series ? seriesSmartSearchQueryProvider : moviesSmartSearchQueryProvider;
}

void SmartSearchSectionState::scheduleRefresh() { m_refreshLater.request(); }

void SmartSearchSectionState::refresh() {
    if (!m_container) return;
    // Another query means another results cell, so the connections are rebuilt on each pass. Kept
    // ones would let an earlier query's results ask for refreshes, and would double those to the
    // query and scale.
    for (auto& c : m_follows) disconnect(c);
    m_follows.clear();
    auto& c = *m_container;
    auto& query = c.cell(queryCell());
    m_follows.push_back(connect(&query, &state::CellBase::changed, this, &SmartSearchSectionState::scheduleRefresh));
    m_query = query.get();
    auto& scale = c.cell(state::uiScaleProvider);
    m_follows.push_back(connect(&scale, &state::CellBase::changed, this, &SmartSearchSectionState::scheduleRefresh));
    // A scale of 1.5 gives a cardWidth() of 270 and a beltHeight() of 1.5 * 270 + 50 = 455.
    m_scale = scale.get().state();

    m_results.clear();
    // Stays so for a blank query, and when there is neither a list to show nor a load running.
    m_body = Nothing;
    if (hasQuery()) {
        auto& results = c.cell(
            state::smartSearchResultsProvider,
            state::SmartSearchKey{m_query, m_series ? state::SmartScope::series : state::SmartScope::movies});
        m_follows.push_back(
            connect(&results, &state::CellBase::changed, this, &SmartSearchSectionState::scheduleRefresh));
        const auto& st = results.get();
        // A reload keeps the earlier results on screen; only a first load shows the loading line.
        const QList<state::CatalogueTitle>* shown = st.value() ? st.value()
                                                               : (st.isLoading() && st.data ? &*st.data : nullptr);
        if (shown) {
            m_results = *shown;
            m_body = m_results.isEmpty() ? NoMatches : Results;
        } else if (st.isLoading()) {
            m_body = Loading;
        }
    }
    m_chips.setRows(moodChipRows(m_query));
    m_cards.setRows(mixedCardRows(m_results));
    Q_EMIT changed();
}

void SmartSearchSectionState::storeQuery(const QString& text) {
    if (!m_container) return;
    m_container->set(queryCell(), text);
    refresh();
}

void SmartSearchSectionState::chooseChip(int index) {
    const auto& chips = moodChips();
    if (index < 0 || index >= chips.size()) return;
    // Choosing the chip whose query is already m_query stores an empty string, which acts as a
    // toggle.
    storeQuery(m_query == chips.at(index).query ? QString() : chips.at(index).query);
}

void SmartSearchSectionState::setQuery(const QString& text) { storeQuery(text.trimmed()); }

void SmartSearchSectionState::open(int index) {
    if (index < 0 || index >= m_results.size()) return;
    openMixedResult(m_container, m_results.at(index));
}

void SmartSearchSectionState::viewAll() {
    if (m_results.isEmpty()) return;
    openDiscoveryGrid(m_container, i18n::trKey(u"suggestions"_s), m_results);
}

} // namespace tarvo::features::discover
