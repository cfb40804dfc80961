/*
 * Runs a page of camera groups, the cameras of one group and a single open camera. A change of the
 * cities cell calls refreshGroups(), which settles the shown group and ends in refreshGrid(),
 * which reads that group's set and watches its cell. openCam() sends a live stream to the clip
 * player, but keeps a still camera in m_open and starts a repeating timer that renews the
 * picture's address. changed() reports groups and grid, camChanged() the open camera.
 */
#include "features/citycams/CityCamsState.h"

#include "core/utils/Detached.h"
#include "state/hub/HubFeed.h"
#include "widgets/navigation/PagePush.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::citycams {

// QML delegates read rows by these names, so renaming one here means renaming it there too.
std::vector<state::RowRole<CamGroupRow>> CamGroupRow::roles() {
    return {{"groupId", &CamGroupRow::groupId},
            {"name", &CamGroupRow::name},
            {"country", &CamGroupRow::country},
            {"artwork", &CamGroupRow::artwork},
            {"selected", &CamGroupRow::selected}};
}

std::vector<state::RowRole<CamRow>> CamRow::roles() {
    return {{"index", &CamRow::index}, {"label", &CamRow::label}, {"image", &CamRow::image}, {"live", &CamRow::live}};
}

CityCamsState::CityCamsState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    if (m_container)
        connect(&m_container->cell(state::camCitiesProvider), &state::CellBase::changed, this,
                [this] { refreshGroups(); });
    // Fills the page from what the cell holds now, without waiting for its next change.
    refreshGroups();
}

CityCamsState::~CityCamsState() {
    // The pending callback works on this object, so it must not outlast it.
    if (m_timer) Clock::instance().cancel(*m_timer);
}

void CityCamsState::refreshGroups() {
    if (!m_container) return;
    const auto& cell = m_container->read(state::camCitiesProvider);
    // A value replaces the cities and an error clears them. With neither, as during a first load,
    // the list stays as it was.
    if (const auto* cities = cell.value()) m_cities = *cities;
    else if (cell.hasError()) m_cities = {};
    // "loading" shows only while there is no data, so a reload over existing data keeps "ready" or
    // "empty".
    m_status = cell.isLoading() && !cell.data ? u"loading"_s : (m_cities.isEmpty() ? u"empty"_s : u"ready"_s);
    std::vector<CamGroupRow> rows;
    // Must come after m_cities is updated, since without a choice the shown group is the first
    // city.
    const QString shown = shownGroupId();
    for (const state::CityCamCity& c : m_cities)
        rows.push_back({c.id, c.name, c.country, state::camGroupArtwork(c.id), c.id == shown});
    m_groups.setRows(std::move(rows));
    refreshGrid();
}

QString CityCamsState::shownGroupId() const {
    // The choice is kept as an id, not a position, so it survives a reordered list.
    if (!m_chosenId.isEmpty()) return m_chosenId;
    return m_cities.isEmpty() ? QString() : m_cities.first().id;
}

int CityCamsState::chosenGroup() const {
    const QString shown = shownGroupId();
    for (int i = 0; i < m_cities.size(); ++i)
        if (m_cities.at(i).id == shown) return i;
    return 0;
}

void CityCamsState::refreshGrid() {
    // Dropped before each new watch, so at most one set's cell can trigger this method.
    disconnect(m_gridWatch);
    const QString id = shownGroupId();
    if (!m_container || id.isEmpty()) {
        m_set = {};
        // No group to show means "loading" while the cities still load, and "empty" after that.
        m_gridStatus = m_status == u"loading"_s ? u"loading"_s : u"empty"_s;
        m_cams.setRows({});
        Q_EMIT changed();
        return;
    }
    // An empty set is asked for again each time its group is shown; a full one is kept for the
    // cameras' lifetime.
    auto* cell = &m_container->cell(state::camsForCityProvider, id);
    if (id != m_shownSince) {
        // Stored before the renewal, so the next run for the same group skips this branch.
        m_shownSince = id;
        cell = &state::freshCamSetCell(*m_container, id);
    }
    m_gridWatch = connect(cell, &state::CellBase::changed, this, [this] { refreshGrid(); });
    const auto& value = cell->get();
    if (const auto* set = value.value()) m_set = *set;
    else m_set = {};
    m_gridStatus = value.isLoading() && !value.data ? u"loading"_s : (m_set.isEmpty() ? u"empty"_s : u"ready"_s);
    std::vector<CamRow> rows;
    for (int i = 0; i < m_set.cams.size(); ++i) {
        const state::CityCam& cam = m_set.cams.at(i);
        // The row's index is the position in m_set.cams, which openCam() takes back. Name
        // "Harbour" with view "North" is labelled "Harbour · North".
        rows.push_back(
            {i, cam.view.isEmpty() ? cam.name : cam.name + u" · "_s + cam.view, cam.image, cam.isLiveStream()});
    }
    m_cams.setRows(std::move(rows));
    Q_EMIT changed();
}

void CityCamsState::chooseGroup(int index) {
    if (index < 0 || index >= m_cities.size()) return;
    m_chosenId = m_cities.at(index).id;
    // Choosing a group shows it again, even the one already shown.
    m_shownSince.clear();
    refreshGroups();
}

QString CityCamsState::camStill() const {
    if (!m_open || m_open->isLiveStream()) return {};
    // The address depends on m_counter, so raising it and emitting camChanged makes QML load a new
    // picture.
    return state::bustedStill(m_open->image, m_counter);
}

void CityCamsState::armRefresh() {
    // Each call schedules one step and the step schedules the next: the counter rises by one after
    // 30 s, again after 60 s, until the timer is cancelled. The id is reset first because it has
    // already fired.
    m_timer = Clock::instance().callLater(kRefreshMs, this, [this] {
        m_timer.reset();
        ++m_counter;
        Q_EMIT camChanged();
        armRefresh();
    });
}

void CityCamsState::openCam(int index) {
    if (index < 0 || index >= m_set.cams.size()) return;
    const state::CityCam cam = m_set.cams.at(index);
    if (cam.isLiveStream()) {
        // Live streams play in the clip player (which goes to the browser where the embedded
        // player cannot run), with the group's other live cameras to step through.
        if (!m_container) return;
        QList<state::ArchiveClip> queue;
        // The queue also holds the chosen camera itself and leaves out stills: three live cameras
        // among five give three clips.
        for (const state::CityCam& c : m_set.cams)
            if (c.isLiveStream()) queue.append({c.id, c.name, u"Live Cams"_s, c.view, std::nullopt, std::nullopt});
        const state::ArchiveClip clip{cam.id, cam.name, u"Live Cams"_s, cam.view, std::nullopt, std::nullopt};
        runDetached(m_container->read(state::openArchivePlayerProvider)(clip, queue), u"city camera"_s);
        return;
    }
    // Without this, opening a second still would leave two timer chains raising the counter.
    if (m_timer) Clock::instance().cancel(*m_timer);
    m_timer.reset();
    // A copy, so the open camera stays valid when refreshGrid() replaces m_set.
    m_open = cam;
    armRefresh();
    Q_EMIT camChanged();
}

void CityCamsState::closeCam() {
    if (m_timer) Clock::instance().cancel(*m_timer);
    m_timer.reset();
    m_open.reset();
    Q_EMIT camChanged();
}

QCoro::Task<> showCityCams(QPointer<state::Container> container, QString activity) {
    if (!container) co_return;
    if (activity.isEmpty()) activity = u"City Cams"_s;
    auto* page = new CityCamsState(container);
    auto showing = ui::showRootPage({u"TarvoTV.Citycams"_s,
                                     u"CityCamsScreen"_s,
                                     u"qrc:/citycams/CityCamsScreen.qml"_s,
                                     {{u"cams"_s, QVariant::fromValue(page)}, {u"activity"_s, activity}}},
                                    u"CAMS"_s, page);
    co_await std::move(showing);
}

} // namespace tarvo::features::citycams
