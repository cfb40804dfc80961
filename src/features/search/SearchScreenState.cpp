/*
 * Keeps the search screen's state in step with shared cells. Typed text passes through a debouncer
 * into the query cell, and refresh() then reads the cells and rebuilds chips, rows, hits and panel
 * in one pass before it emits changed(). Cell and language changes ask for that pass through
 * scheduleRefresh(), while a new query or tab runs it directly. Rows and hits share their indexes,
 * which is how open() finds what a row stands for. Tasks that wait on something hold guarded
 * pointers, because the screen may be gone when they resume.
 */
#include "features/search/SearchScreenState.h"

#include "core/DeviceFacts.h"
#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "core/utils/Log.h"
#include "data/search/SearchText.h"
#include "state/adult/AdultGate.h"
#include "state/app/UiContext.h"
#include "state/playback/ContentActions.h"
#include "state/playback/OpenPlayer.h"
#include "state/search/RecentSearches.h"
#include "state/vod/ViewAllSeams.h"

#include <QTimer>

#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace tarvo::ui {

const QStringList& SearchScreenState::genreLabels() {
    static const QStringList keys{u"search_genre_action"_s,
                                  u"search_genre_comedy"_s,
                                  u"search_genre_drama"_s,
                                  u"search_genre_documentary"_s,
                                  u"search_genre_kids"_s,
                                  u"sports"_s,
                                  u"news"_s,
                                  u"search_genre_thriller"_s};
    return keys;
}

SearchScreenState::SearchScreenState(QObject* parent) : SearchScreenState(appContainer(), DeviceTier::isTv(), parent) {}

SearchScreenState::SearchScreenState(state::Container* container, bool tv, QObject* parent)
    : QObject(parent), m_container(container), m_tv(tv) {
    m_chips.setRows(searchTabChips(nullptr, false, m_tab));
}

SearchScreenState::~SearchScreenState() {
    *m_alive = false;
    m_debounce.dispose();
    // Disconnected before the cells are invalidated, so a change signal from them can't ask this
    // dying object for another refresh.
    for (auto& c : m_follows) disconnect(c);
    // Leaving the screen drops the results and their corpora, which cancels the category scans
    // still running; coming back computes them again.
    if (m_container) {
        // The query cell is left as it is, so the next screen's start() finds the last text and
        // searches for it again.
        m_container->cell(state::searchResultsProvider).invalidate();
        m_container->cell(state::searchLiveProvider).invalidate();
        m_container->cell(state::searchMoviesProvider).invalidate();
        m_container->cell(state::searchSeriesProvider).invalidate();
    }
}

void SearchScreenState::componentComplete() { start(); }

void SearchScreenState::start() {
    // A second call would connect the language signal twice.
    if (m_started) return;
    m_started = true;
    // Chips and rows store translated text, so a new language needs a rebuild. This connection is
    // not in m_follows and so outlasts each refresh.
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &SearchScreenState::scheduleRefresh);
    if (!m_container) return;
    // Set before refresh() so that the restored text does not count as a change of query.
    m_lastQuery = m_container->read(state::searchQueryProvider);
    m_field.setText(m_lastQuery);
    refresh();
}

void SearchScreenState::setTvDevice(bool on) {
    if (m_tv == on) return;
    m_tv = on;
    Q_EMIT tvDeviceChanged();
}

// The text of the last refresh, not the cell's current value, so it matches the rows on show even
// when the cell has already moved on.
QString SearchScreenState::query() const { return m_lastQuery; }

void SearchScreenState::follow(state::CellBase& cell) {
    m_follows.push_back(connect(&cell, &state::CellBase::changed, this, &SearchScreenState::scheduleRefresh));
}

// The rebuild is not run inside the signal that asks for it, because refresh() drops and remakes
// the connections that deliver that signal.
void SearchScreenState::scheduleRefresh() { m_refreshLater.request(); }

void SearchScreenState::refresh() {
    if (!m_container) return;
    // Connections are remade on each pass, since the cells needed depend on the query: the results
    // cell is read and followed only while there is text. Without the clearing, every refresh
    // would add one more connection per cell.
    for (auto& c : m_follows) disconnect(c);
    m_follows.clear();
    auto& c = *m_container;

    auto& queryCell = c.cell(state::searchQueryProvider);
    follow(queryCell);
    const QString q = queryCell.get();
    // Any change of the query goes back to the first tab, whoever set the cell. Going from "abc"
    // to "abcd" on the films tab shows all kinds again.
    if (q != m_lastQuery) {
        m_lastQuery = q;
        m_tab = All;
    }

    auto& recentCell = c.cell(state::recentSearchesProvider);
    follow(recentCell);
    const auto& recent = recentCell.get();
    // A list that has no value yet, or failed to load, shows as empty.
    m_recent = recent.value() ? *recent.value() : QStringList();

    std::vector<SearchRow> rows;
    // Emptied first, so that no earlier hit can be opened while the body is idle, loading or a
    // panel.
    m_hits.clear();
    m_panel = {};
    if (q.isEmpty()) {
        m_body = Idle;
        m_chips.setRows(searchTabChips(nullptr, false, m_tab));
    } else {
        auto& resultsCell = c.cell(state::searchResultsProvider);
        follow(resultsCell);
        const auto& results = resultsCell.get();
        // Taken whether or not the cell is loading or in error, so the chips can show counts from
        // data it still holds while the body shows something else.
        const state::SearchResults* latest = results.data ? &*results.data : nullptr;
        m_chips.setRows(searchTabChips(latest, results.hasError(), m_tab));
        // Tested before the error, so a new attempt after a failure shows as loading and not as
        // the old failure.
        if (results.isLoading()) {
            m_body = Loading;
        } else if (results.hasError() || !results.value()) {
            m_body = Panel;
            m_panel = searchFailedPanel();
        } else {
            SearchBody shown = searchBodyOf(*results.value(), q, m_tab);
            rows = std::move(shown.rows);
            m_hits = std::move(shown.hits);
            if (shown.panel) {
                m_body = Panel;
                m_panel = *shown.panel;
            } else {
                m_body = Rows;
            }
        }
    }
    m_rows.setRows(std::move(rows));
    // Emitted last: body, panel, tab and row count all notify through this one signal and must
    // already agree with each other.
    Q_EMIT changed();
}

// Expects text already run through search::queryText(), or an empty string, which leads to the
// idle view.
void SearchScreenState::setQuery(const QString& trimmed) {
    if (!m_container) return;
    m_container->set(state::searchQueryProvider, trimmed);
    // Applied now rather than on the next turn, so the tab goes back to all with the new text.
    refresh();
}

// ---- text flow ---------------------------------------------------------------------------------

void SearchScreenState::textEdited(const QString& text) {
    m_field.setText(text);
    // The debouncer dies with the screen, so a text typed just before leaving is dropped.
    m_debounce.run([this, text] { setQuery(search::queryText(text)); });
}

void SearchScreenState::submit(const QString& text) {
    // A typed text still waiting in the debouncer would otherwise fire later and replace the
    // submitted one.
    m_debounce.cancel();
    m_field.setText(text);
    const QString trimmed = search::queryText(text);
    setQuery(trimmed);
    // Recording runs on its own, so the search does not wait for it. Blank text still clears the
    // query but is not remembered.
    if (!trimmed.isEmpty()) runDetached(recordRecent(trimmed), u"search recent add"_s);
    if (!m_tv) Q_EMIT blurRequested();
}

void SearchScreenState::pick(const QString& text) {
    submit(text);
    if (!m_tv) return;
    // Waits for the event loop, so the view can take in the new rows before focus moves. With
    // `this` as context, the timer is dropped if the screen goes first.
    QTimer::singleShot(0, this, [this] { Q_EMIT focusResultsRequested(); });
}

void SearchScreenState::clearField() {
    m_debounce.cancel();
    m_field.setText(QString());
    setQuery(QString());
}

void SearchScreenState::chooseTab(int tab) {
    // Keeps m_tab within 0 to 3, which searchBodyOf() relies on when it turns a tab into an array
    // index.
    if (tab < All || tab > Series || tab == m_tab) return;
    m_tab = tab;
    refresh();
}

QCoro::Task<> SearchScreenState::recordRecent(QString text) {
    // No member is touched after the wait, so the text is still recorded when the screen closes
    // meanwhile. The revision is bumped only once the write is done, and not at all if it throws.
    QPointer<state::Container> container = m_container;
    if (!container) co_return;
    auto repository = container->read(state::recentSearchRepositoryProvider);
    auto adding = repository->add(text);
    co_await std::move(adding);
    if (container) container->bump(state::recentSearchRevisionProvider);
}

void SearchScreenState::clearRecent() { runDetached(clearRecentTask(), u"search recent clear"_s); }

QCoro::Task<> SearchScreenState::clearRecentTask() {
    QPointer<state::Container> container = m_container;
    if (!container) co_return;
    auto repository = container->read(state::recentSearchRepositoryProvider);
    auto clearing = repository->clear();
    co_await std::move(clearing);
    if (container) container->bump(state::recentSearchRevisionProvider);
}

// ---- opening a hit -----------------------------------------------------------------------------

void SearchScreenState::open(int row) { runDetached(openRow(row), u"search open hit"_s); }

QCoro::Task<> SearchScreenState::openRow(int row) {
    // A header row has an empty entry and stops here. With rows on show, row 0 is a header and row
    // 1 the first hit.
    if (!m_container || row < 0 || row >= int(m_hits.size()) || !m_hits[std::size_t(row)]) co_return;
    // Copied, because a refresh during the adult gate can replace m_hits.
    const state::SearchResult hit = *m_hits[std::size_t(row)];
    QPointer<SearchScreenState> self(this);
    QPointer<state::Container> container = m_container;
    auto gating = state::passAdultGate(*container, hit.adult);
    const bool passed = co_await std::move(gating);
    if (!passed || !self || !container) co_return;
    if (const auto* series = std::get_if<tarvo::Series>(&hit.source)) {
        // Detail pages are started and left to run, so this task ends at once; for a channel it
        // waits on the player call.
        runDetached(container->read(state::openSeriesDetailProvider)(*series), u"search series detail"_s);
        co_return;
    }
    if (const auto* film = std::get_if<tarvo::Movie>(&hit.source)) {
        runDetached(container->read(state::openMovieDetailProvider)(*film), u"search film detail"_s);
        co_return;
    }
    const auto& channel = std::get<tarvo::LiveChannel>(hit.source);
    std::optional<playback::Playable> playable;
    try {
        auto building = state::buildLivePlayable(*container, channel);
        playable = co_await std::move(building);
    } catch (...) {
        // An exception leaves playable empty, so it ends in the same message as a channel that
        // yields nothing to play.
        log::caught(u"search play channel"_s);
    }
    // Checked again, since the screen or the container may have gone during the second wait.
    if (!self || !container) co_return;
    if (!playable) {
        Q_EMIT snackRequested(i18n::LocaleController::instance().tr(u"unable_to_play"_s));
        co_return;
    }
    auto opening = state::openPlayer(this, *container, *playable);
    co_await std::move(opening);
}

} // namespace tarvo::ui
