/*
 * Turns feed answers and clock ticks into the values the panels show, and emits change signals so
 * bindings read them again. Satellites, picture of the day and Earth live read cells of a shared
 * container: a cell change runs refresh(), which copies the answer, sets the status and signals.
 * World watch instead awaits one answer in a coroutine started by its constructor. The satellite
 * tick recalculates positions, while the Earth live and world watch ticks only move an index.
 * Earth live also downloads its pictures into a store shared by the process, under an owner and
 * generation key that keeps loops apart.
 */
#include "features/space/SpacePanels.h"

#include "core/i18n/LocaleController.h"
#include "core/utils/Detached.h"
#include "features/space/SpaceFrames.h"
#include "widgets/navigation/PagePush.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvo::features::space {

namespace {

// Zoom factors by zoom index; zoomBy() clamps to the array's size, so a step added here is
// reachable without other changes.
constexpr double kSatZooms[] = {1.0, 1.8, 3.0, 5.0, 8.0};
constexpr double kWatchZooms[] = {1.0, 1.8, 3.0, 5.0};

// Takes an index from zero and shows it from one: index 0 of 5 gives "1 / 5".
QString countOf(int index, int count) { return QString::number(index + 1) + u" / "_s + QString::number(count); }

} // namespace

// The pending call is cancelled first, so a second start() replaces the running chain instead of
// adding another beside it.
void ClockTicker::start(qint64 periodMs) {
    stop();
    m_periodMs = periodMs;
    arm();
}

void ClockTicker::stop() {
    if (m_id) Clock::instance().cancel(*m_id);
    m_id.reset();
}

// Each call fires once and books the next. The spent id is cleared and the next call booked before
// m_onTick runs, so a callback that calls stop() cancels that next call and the chain ends there.
void ClockTicker::arm() {
    m_id = Clock::instance().callLater(m_periodMs, m_owner, [this] {
        m_id.reset();
        arm();
        m_onTick();
    });
}

// ---- satellites ----

SatellitesState::SatellitesState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container), m_timeMs(Clock::instance().nowMs()), m_tick(this, [this] {
          m_timeMs = Clock::instance().nowMs();
          recompute();
      }) {
    // Without a container the status stays "loading" and the set stays empty, though the ticker
    // still runs.
    if (m_container) {
        // A kept answer that was empty, or is past the satellites' lifetime, is asked for again.
        if (const auto* kept = m_container->read(satellitesProvider).value())
            if (fetchedIsStale(kept->atMs, kept->value.sats.isEmpty(), kSatsTtlS, m_timeMs))
                m_container->invalidate(satellitesProvider);
        // Connected after the invalidation above, so a change signalled during it does not run
        // refresh(); the call below reads the cell in either case.
        connect(&m_container->cell(satellitesProvider), &state::CellBase::changed, this, [this] { refresh(); });
    }
    refresh();
    m_tick.start(kTickMs);
}

// A value replaces the set and an error without a value clears it. With neither, the earlier set
// stays. Positions are worked out for the time of the last tick, not for the moment the answer
// came.
void SatellitesState::refresh() {
    if (!m_container) return;
    const auto& cell = m_container->read(satellitesProvider);
    if (const auto* fetched = cell.value()) m_set = fetched->value;
    else if (cell.hasError()) m_set = {};
    // Loading counts only while the cell has no data, so fetching again over an existing answer
    // does not put the panel back to "loading".
    m_status = cell.isLoading() && !cell.data ? u"loading"_s : (m_set.sats.isEmpty() ? u"empty"_s : u"ready"_s);
    recompute();
}

// Works out every position for the same m_timeMs, so the chosen point, the dots and the track
// agree. The old results are cleared first, which leaves nothing behind from a larger or now empty
// set.
void SatellitesState::recompute() {
    m_points.clear();
    m_track.clear();
    m_chosenPoint.reset();
    if (!m_set.sats.isEmpty()) {
        const TrackedSat& sat = m_set.sats.at(chosen());
        m_chosenPoint = sat.at(m_timeMs);
        // The map follows the chosen satellite; without a point it keeps its last centre.
        if (m_chosenPoint) {
            // Degrees become fractions of the map, from the left and top edges: longitude 90 gives
            // (90 + 180) / 360 = 0.75, and latitude 45 gives (90 - 45) / 180 = 0.25.
            m_centreX = (m_chosenPoint->longitude + 180.0) / 360.0;
            m_centreY = (90.0 - m_chosenPoint->latitude) / 180.0;
        }
        // A failed position is appended too, as an empty optional, so m_points keeps the same
        // indexes as m_set.sats.
        for (const TrackedSat& s : m_set.sats) m_points.append(s.at(m_timeMs));
        m_track = sat.track(m_timeMs);
    }
    Q_EMIT changed();
}

QString SatellitesState::name() const { return m_set.sats.isEmpty() ? QString() : m_set.sats.at(chosen()).name; }

QString SatellitesState::blurb() const { return m_set.sats.isEmpty() ? QString() : m_set.sats.at(chosen()).blurb; }

// Empty when the model gives no point for the chosen satellite, even though its name and blurb are
// still shown.
QString SatellitesState::figures() const {
    if (m_set.sats.isEmpty() || !m_chosenPoint) return {};
    return QString::number(qint64(std::lround(m_chosenPoint->heightKm))) + u" km · "_s +
           satSpeedKmh(m_set.sats.at(chosen()), m_timeMs) + u" km/h"_s;
}

QString SatellitesState::position() const {
    return m_set.sats.isEmpty() ? QString() : countOf(chosen(), int(m_set.sats.size()));
}

double SatellitesState::zoom() const { return kSatZooms[m_zoomIndex]; }

void SatellitesState::next() {
    if (m_set.sats.isEmpty()) return;
    // Counts on from chosen(), not from the raw m_chosen, which may lie past the end after the set
    // shrank. With three satellites, index 2 goes to (2 + 1) % 3 = 0.
    m_chosen = (chosen() + 1) % int(m_set.sats.size());
    recompute();
}

void SatellitesState::zoomBy(int delta) {
    // The index stays within 0 to 4. At either end the clamp gives back the same index, and the
    // return below then sends no signal.
    const int zoomIndex = std::clamp(m_zoomIndex + delta, 0, int(std::size(kSatZooms)) - 1);
    if (zoomIndex == m_zoomIndex) return;
    m_zoomIndex = zoomIndex;
    // At the first step the centre goes to the middle of the map; the next recompute() that finds
    // a point sets it from the satellite again.
    if (m_zoomIndex == 0) {
        m_centreX = 0.5;
        m_centreY = 0.5;
    }
    Q_EMIT changed();
}

// Kinds are matched exactly, case included; an unknown kind gets the blue of the last line.
QColor SatellitesState::kindColour(const QString& kind) {
    if (kind == u"station"_s) return QColor(0x22, 0xD3, 0xEE);
    if (kind == u"science"_s) return QColor(0xA8, 0x55, 0xF7);
    if (kind == u"weather"_s) return QColor(0xFF, 0xB6, 0x27);
    return QColor(0x3B, 0x82, 0xF6);
}

// ---- picture of the day ----

std::vector<state::RowRole<ApodRow>> ApodRow::roles() {
    return {{"index", &ApodRow::index},
            {"title", &ApodRow::title},
            {"date", &ApodRow::date},
            {"thumb", &ApodRow::thumb},
            {"video", &ApodRow::video}};
}

NasaState::NasaState(state::Container* container, QObject* parent) : QObject(parent), m_container(container) {
    if (m_container) connect(&m_container->cell(apodProvider), &state::CellBase::changed, this, [this] { refresh(); });
    refresh();
}

// The hero properties read m_items directly while the cards come from m_grid, so both are rebuilt
// here before one signal announces them.
void NasaState::refresh() {
    if (!m_container) return;
    const auto& cell = m_container->read(apodProvider);
    if (const auto* items = cell.value()) m_items = *items;
    else if (cell.hasError()) m_items = {};
    m_status = cell.isLoading() && !cell.data ? u"loading"_s : (m_items.isEmpty() ? u"empty"_s : u"ready"_s);
    std::vector<ApodRow> rows;
    // Entry 0 is the hero card, so the grid starts at 1. A row keeps its index in m_items, which
    // is what entry() and openDetail() expect: five items give rows 1 to 4.
    for (int i = 1; i < m_items.size(); ++i) {
        const ApodItem& item = m_items.at(i);
        rows.push_back({i, item.title, item.date, item.thumbUrl(), item.isVideo()});
    }
    // The rows are set before the signal because gridCount() counts them when bindings read it
    // again.
    m_grid.setRows(std::move(rows));
    Q_EMIT changed();
}

// An index outside the list gives an empty map; a valid one gives a filled map even if its texts
// are empty. openDetail() relies on that difference.
QVariantMap NasaState::entry(int index) const {
    if (index < 0 || index >= m_items.size()) return {};
    const ApodItem& item = m_items.at(index);
    return {{u"index"_s, index},           {u"title"_s, item.title},
            {u"date"_s, item.date},        {u"explanation"_s, item.explanation},
            {u"credit"_s, item.credit},    {u"thumb"_s, item.thumbUrl()},
            {u"image"_s, item.imageUrl()}, {u"video"_s, item.isVideo()},
            {u"url"_s, item.url}};
}

// The page is handed the entry's values rather than its index, so a later refresh that reorders
// m_items cannot turn it into another entry.
void NasaState::openDetail(int index) {
    const QVariantMap item = entry(index);
    if (item.isEmpty()) return;
    ui::pushRootPage(
        {u"TarvoTV.Space"_s, u"NasaDetailScreen"_s, u"qrc:/space/NasaDetailScreen.qml"_s, {{u"entry"_s, item}}},
        u"APOD"_s);
}

// Only marks the answer as outdated; the new one arrives through the cell's change signal and
// refresh().
void NasaState::retry() {
    if (m_container) m_container->invalidate(apodProvider);
}

// ---- Earth live ----

EarthLiveState::EarthLiveState(state::Container* container, QObject* parent)
    : QObject(parent), m_container(container), m_tick(this, [this] {
          // The timer keeps beating while paused, and only the index stands still. The test for
          // zero also guards the modulo below.
          if (m_paused || m_loopCount == 0) return;
          m_index = (m_index + 1) % m_loopCount;
          Q_EMIT frameChanged();
      }) {
    // The object's address sets the keys of two live panels apart in the shared store.
    m_owner = u"earth"_s + QString::number(quintptr(this), 16);
    m_network = new QNetworkAccessManager(this);
    // Comes last because setView() can reach fetchFrames(), which needs both the owner key and the
    // network manager.
    setView(pacific);
}

// The store outlives the panel, so the pictures have to be dropped by hand.
EarthLiveState::~EarthLiveState() { SpaceFrameStore::instance().dropOwner(m_owner); }

int EarthLiveState::framesHeld() const { return int(m_held.size()); }

// Empty until the picture has arrived. The generation is part of the address, so frame 0 of a new
// loop has another address than frame 0 of the old one, and an image cached by address is not
// shown in its place.
QString EarthLiveState::frameAddress(int index) const {
    if (!m_held.contains(index)) return {};
    return u"image://spaceframes/"_s + m_owner + u'/' + QString::number(m_generation) + u'/' + QString::number(index);
}

void EarthLiveState::fetchFrames() {
    // refresh() comes here on each cell change; an unchanged list keeps the pictures and the
    // requests already under way.
    if (m_urls == m_fetchedUrls) return;
    // A new loop: the old one's pictures go, and answers still coming for it are dropped.
    SpaceFrameStore::instance().dropOwner(m_owner);
    m_held.clear();
    m_fetchedUrls = m_urls;
    // Each request remembers the generation it was made for, and the finished handler compares it
    // with the current one.
    const int generation = ++m_generation;
    // 12 shifted left by 20 bits is 12,582,912 bytes, or 12 MiB for one picture.
    constexpr qint64 kFrameLimit = qint64(12) << 20;
    for (int i = 0; i < m_urls.size(); ++i) {
        QNetworkRequest request{QUrl(m_urls.at(i))};
        request.setTransferTimeout(20'000);
        QNetworkReply* reply = m_network->get(request);
        // abort() makes the reply finish with an error, so the handler below discards the
        // oversized picture and frees the reply.
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kFrameLimit) reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, generation, i] {
            // Scheduled before the checks, so late and failed replies are freed as well.
            reply->deleteLater();
            if (generation != m_generation || reply->error() != QNetworkReply::NoError) return;
            SpaceFrameStore::instance().put(m_owner + u'/' + QString::number(generation) + u'/' + QString::number(i),
                                            reply->readAll());
            m_held.insert(i);
            // Only the shown frame and the one after it have bound addresses, so other arrivals
            // need no signal. With frame 15 of 16 shown, the next is 16 % 16 = 0. The max() keeps
            // the divisor from being zero.
            if (i == shownFrame() || i == (shownFrame() + 1) % std::max(1, frameCount())) Q_EMIT frameChanged();
        });
    }
}

// Starts the view afresh: first frame, not paused, timer stopped. The old connections go first, so
// a cell of the view just left can no longer run refresh().
void EarthLiveState::setView(int view) {
    m_view = view;
    m_index = 0;
    m_paused = false;
    m_tick.stop();
    m_loopCount = 0;
    for (const auto& c : m_watching) disconnect(c);
    m_watching.clear();
    if (m_container) {
        const qint64 now = Clock::instance().nowMs();
        if (m_view == deepSpace) {
            if (const auto* kept = m_container->read(epicFramesProvider).value())
                if (fetchedIsStale(kept->atMs, kept->value.frames.isEmpty(), kEpicTtlS, now))
                    m_container->invalidate(epicFramesProvider);
            m_watching.append(connect(&m_container->cell(epicFramesProvider), &state::CellBase::changed, this,
                                      [this] { refresh(); }));
        } else {
            // The view number is the provider's argument, so pacific and americas each have their
            // own cell.
            auto& cell = m_container->cell(goesLoopProvider, m_view);
            if (const auto* kept = cell.get().value())
                if (fetchedIsStale(kept->atMs, kept->value.frames.isEmpty(), kGoesTtlS, now)) cell.invalidate();
            m_watching.append(connect(&cell, &state::CellBase::changed, this, [this] { refresh(); }));
        }
    }
    refresh();
}

void EarthLiveState::refresh() {
    if (!m_container) return;
    m_urls.clear();
    // m_urls and m_times are filled in step, so one index serves both.
    m_times.clear();
    bool loading = false;
    if (m_view == deepSpace) {
        const auto& cell = m_container->read(epicFramesProvider);
        loading = cell.isLoading() && !cell.data;
        EpicSet set;
        if (const auto* fetched = cell.value()) set = fetched->value;
        // Only the newest 16 pictures make the loop.
        const int from = std::max(0, int(set.frames.size()) - kEpicFrames);
        // With 20 frames the loop takes indexes 4 to 19; with 10 it starts at 0 and takes them
        // all.
        for (int i = from; i < set.frames.size(); ++i) {
            m_urls.append(set.frames.at(i).imageUrl);
            m_times.append(set.frames.at(i).prettyTime());
        }
        m_credit = set.credit;
    } else {
        const auto& cell = m_container->read(goesLoopProvider, m_view);
        loading = cell.isLoading() && !cell.data;
        GoesSet set;
        if (const auto* fetched = cell.value()) set = fetched->value;
        for (const GoesFrame& f : set.frames) {
            m_urls.append(f.url);
            m_times.append(f.prettyTime());
        }
        m_credit = set.credit;
        // Set only for these two views; subtitle() does not read it for deep space.
        m_minutes = set.minutes;
    }
    m_status = loading ? u"loading"_s : (m_urls.isEmpty() ? u"empty"_s : u"ready"_s);
    // Has to run before the signals below, since frame addresses depend on the generation and on
    // the pictures held.
    fetchFrames();
    // The loop runs with the frame count it started with; one picture stands still.
    const int n = int(m_urls.size());
    // While the timer runs and the count is the same, it is left alone, so a refresh does not
    // upset the rhythm. The index is kept too; shownFrame() wraps it if the list got shorter.
    if (n != m_loopCount || !m_tick.running()) {
        m_tick.stop();
        m_loopCount = n;
        if (n > 1) m_tick.start(m_view == deepSpace ? kDeepSpaceMs : kGoesMs);
    }
    Q_EMIT changed();
    Q_EMIT frameChanged();
}

QString EarthLiveState::titleKey() const {
    switch (m_view) {
    case pacific: return u"earth_view_pacific"_s;
    case americas: return u"earth_view_americas"_s;
    default: return u"earth_view_deep_space"_s;
    }
}

QString EarthLiveState::subtitle() const {
    if (m_view == deepSpace) return i18n::trKey(u"earth_live_l1"_s);
    return i18n::trKey(u"earth_live_window"_s).replace(u"%s"_s, QString::number(goesLoopHours(m_minutes)));
}

// Safe to index with shownFrame(), because refresh() gives every address a time.
QString EarthLiveState::timeLabel() const { return m_times.isEmpty() ? QString() : m_times.at(shownFrame()); }

QString EarthLiveState::position() const { return m_urls.isEmpty() ? QString() : countOf(shownFrame(), frameCount()); }

QString EarthLiveState::frameUrl() const { return m_urls.isEmpty() ? QString() : frameAddress(shownFrame()); }

// With a single picture this is the same address as frameUrl().
QString EarthLiveState::nextUrl() const {
    return m_urls.isEmpty() ? QString() : frameAddress((shownFrame() + 1) % frameCount());
}

// Adding 2 steps back without going negative: view 0 gives 2 % 3 = 2.
void EarthLiveState::previousView() { setView((m_view + 2) % 3); }

void EarthLiveState::nextView() { setView((m_view + 1) % 3); }

// Works while paused too, and leaves the timer's beat as it is.
void EarthLiveState::nextFrame() {
    if (m_urls.isEmpty()) return;
    m_index = (shownFrame() + 1) % frameCount();
    Q_EMIT frameChanged();
}

void EarthLiveState::togglePause() {
    m_paused = !m_paused;
    Q_EMIT changed();
}

// ---- world watch ----

WorldWatchState::WorldWatchState(QObject* parent)
    : QObject(parent), m_tick(this, [this] {
          // Ticks before the answer, or after an empty one, do nothing; this also keeps the modulo
          // from dividing by zero.
          if (m_set.events.isEmpty()) return;
          m_counter = (m_counter + 1) % int(m_set.events.size());
          Q_EMIT changed();
      }) {
    m_tick.start(kHighlightMs);
    runDetached(load(), u"world watch"_s);
}

// The panel may be destroyed during the wait, so the guarded pointer is made before it and no
// member is touched afterwards without checking it.
QCoro::Task<> WorldWatchState::load() {
    QPointer<WorldWatchState> self(this);
    QCoro::Task<std::optional<WatchSet>> fetching = fetchWorldWatch();
    const std::optional<WatchSet> set = co_await std::move(fetching);
    if (self) self->apply(set);
}

// A failed request becomes an empty set, so it shows as "empty" just like an answer without
// events. The highlight returns to the first event, but the zoom stays.
void WorldWatchState::apply(const std::optional<WatchSet>& set) {
    m_set = set.value_or(WatchSet{});
    m_counter = 0;
    m_status = m_set.events.isEmpty() ? u"empty"_s : u"ready"_s;
    Q_EMIT changed();
}

QString WorldWatchState::kp() const {
    if (!m_set.space) return {};
    return i18n::trKey(u"ww_kp"_s).replace(u"%s"_s, m_set.space->value(u"kp"_s).toString());
}

// Only a real boolean counts: the text "true" or the number 1 in the answer gives false.
bool WorldWatchState::storm() const {
    if (!m_set.space) return false;
    const QVariant v = m_set.space->value(u"storm"_s);
    return v.typeId() == QMetaType::Bool && v.toBool();
}

QString WorldWatchState::footer() const {
    if (m_set.notice.isEmpty()) return m_set.credit;
    return m_set.credit + u"  ·  "_s + m_set.notice;
}

QString WorldWatchState::position() const {
    return m_set.events.isEmpty() ? QString() : countOf(highlighted(), int(m_set.events.size()));
}

double WorldWatchState::zoom() const { return kWatchZooms[m_zoomIndex]; }

// Centres on the highlighted event, so the map moves with each tick. Longitude -90 and latitude 30
// give 0.25 across and about 0.33 down. Without an event the zoom is ignored and the whole map is
// shown.
MapWindow WorldWatchState::window() const {
    const WatchEvent* e = current();
    if (!e) return mapWindow(1.0, 0.5, 0.5);
    return mapWindow(zoom(), (e->lon + 180.0) / 360.0, (90.0 - e->lat) / 180.0);
}

// Makes the same move as the tick but does not restart the timer, so the next automatic step may
// follow soon after.
void WorldWatchState::step() {
    if (m_set.events.isEmpty()) return;
    m_counter = (m_counter + 1) % int(m_set.events.size());
    Q_EMIT changed();
}

// The index stays within 0 to 3, and a press at either end sends no signal.
void WorldWatchState::zoomBy(int delta) {
    const int zoomIndex = std::clamp(m_zoomIndex + delta, 0, int(std::size(kWatchZooms)) - 1);
    if (zoomIndex == m_zoomIndex) return;
    m_zoomIndex = zoomIndex;
    Q_EMIT changed();
}

// An unknown kind gets the grey of the last line.
QColor WorldWatchState::kindColour(const QString& kind) {
    if (kind == u"quake"_s) return QColor(0xF5, 0x33, 0x4F);
    if (kind == u"cyclone"_s) return QColor(0x38, 0xBD, 0xF8);
    if (kind == u"wildfire"_s) return QColor(0xFF, 0xB6, 0x27);
    if (kind == u"flood"_s) return QColor(0x3B, 0x82, 0xF6);
    if (kind == u"volcano"_s) return QColor(0xF9, 0x73, 0x16);
    if (kind == u"drought"_s) return QColor(0xA8, 0x55, 0xF7);
    return QColor(0x94, 0xA3, 0xB8);
}

} // namespace tarvo::features::space
