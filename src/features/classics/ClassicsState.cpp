/*
 * Turns the classics feed into the shelf rail and film grid of one page. A change of the feed's
 * cell requests a queued refresh, which copies the set, bounds the selection, rebuilds both row
 * lists and then signals QML. Selecting a shelf runs the same refresh, so the rows always match
 * the selection.
 */
#include "features/classics/ClassicsState.h"

#include "core/utils/Detached.h"
#include "state/playback/OpenPlayer.h"
#include "widgets/navigation/PagePush.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvo::features::classics {

QCoro::Task<> showClassics(QPointer<state::Container> container) {
    if (!container) co_return;
    auto* page = new ClassicsState(container);
    auto showing = ui::showRootPage({u"TarvoTV.Classics"_s,
                                     u"ClassicsScreen"_s,
                                     u"qrc:/classics/ClassicsScreen.qml"_s,
                                     {{u"classics"_s, QVariant::fromValue(page)}}},
                                    u"CLASSICS"_s, page);
    co_await std::move(showing);
}

std::vector<state::RowRole<ClassicShelfRow>> ClassicShelfRow::roles() {
    return {{"shelfId", &ClassicShelfRow::id},
            {"name", &ClassicShelfRow::name},
            {"countText", &ClassicShelfRow::countText},
            {"selected", &ClassicShelfRow::selected}};
}

std::vector<state::RowRole<ClassicFilmRow>> ClassicFilmRow::roles() {
    return {{"filmKey", &ClassicFilmRow::key_},
            {"title", &ClassicFilmRow::title},
            {"year", &ClassicFilmRow::year},
            {"thumb", &ClassicFilmRow::thumb}};
}

ClassicsState::ClassicsState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    if (m_container)
        connect(&m_container->cell(classicsProvider), &state::CellBase::changed, this,
                [this] { m_refreshLater.request(); });
    refresh();
}

QString ClassicsState::shelfId() const {
    return m_selected < m_set.groups.size() ? m_set.groups.at(m_selected).id : QString();
}

void ClassicsState::refresh() {
    if (!m_container) return;
    const auto& cell = m_container->read(classicsProvider);
    // When the cell gives neither a value nor an error, the last set stays on the page.
    if (const auto* set = cell.value()) m_set = *set;
    else if (cell.hasError()) m_set = {};
    // Only a load without data counts as loading; a reload over existing data keeps "ready" or
    // "empty".
    m_status = cell.isLoading() && !cell.data ? u"loading"_s : (m_set.isEmpty() ? u"empty"_s : u"ready"_s);
    // If four shelves shrink to two, selection 3 becomes 1. With no shelves the inner max turns -1
    // into 0, since clamp needs an upper bound that is not below the lower one.
    m_selected = std::clamp(m_selected, 0, std::max(0, int(m_set.groups.size()) - 1));
    std::vector<ClassicShelfRow> shelves;
    for (int i = 0; i < m_set.groups.size(); ++i) {
        const ClassicGroup& g = m_set.groups.at(i);
        shelves.push_back({g.id, g.name, QString::number(g.films.size()) + u" films"_s, i == m_selected});
    }
    m_shelves.setRows(std::move(shelves));
    std::vector<ClassicFilmRow> films;
    if (m_selected < m_set.groups.size()) {
        const ClassicGroup& g = m_set.groups.at(m_selected);
        for (int i = 0; i < g.films.size(); ++i) {
            const ClassicFilm& f = g.films.at(i);
            // The index keeps keys apart when a shelf lists one film id twice: "a/0/x" and
            // "a/1/x".
            films.push_back({g.id + u'/' + QString::number(i) + u'/' + f.id, f.title, f.year, f.thumb});
        }
    }
    m_films.setRows(std::move(films));
    Q_EMIT changed();
}

void ClassicsState::selectShelf(int index) {
    if (index < 0 || index >= m_set.groups.size() || index == m_selected) return;
    m_selected = index;
    refresh();
}

void ClassicsState::play(int film) {
    if (!m_container || m_selected >= m_set.groups.size()) return;
    const ClassicGroup& g = m_set.groups.at(m_selected);
    // The index comes from QML, and QList::at needs one in range.
    if (film < 0 || film >= g.films.size()) return;
    runDetached(state::openPlayer(this, *m_container, classicPlayable(g.films.at(film))), u"classics play"_s);
}

} // namespace tarvo::features::classics
