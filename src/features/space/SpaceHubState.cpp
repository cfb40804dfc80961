/*
 * Builds the rail from a list of sections and holds the panel state for the chosen index. select()
 * moves the index, makePanel() swaps the panel, and chosenChanged then makes QML read the panel
 * properties again. showSpaceHub() works out which sections are offered, registers the frame image
 * provider if needed, and pushes the page with a new hub.
 */
#include "features/space/SpaceHubState.h"

#include "core/DeviceFacts.h"
#include "core/YoutubeLinks.h"
#include "features/space/SpaceFrames.h"
#include "features/space/SpaceLiveSeam.h"
#include "widgets/navigation/PagePush.h"

#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace tarvo::features::space {

namespace {

SpaceEntryRow rowOf(SpaceSection section) {
    switch (section) {
    case SpaceSection::earth:
        return {u"earth"_s, u"earth_live_title"_s, QColor(u"#38BDF8"_s), u"public"_s, u"qrc:/assets/space/earth.jpg"_s};
    case SpaceSection::satellites:
        return {u"sats"_s, u"sats_title"_s, QColor(u"#34D399"_s), u"satellite_alt"_s,
                u"qrc:/assets/space/satellite.jpg"_s};
    case SpaceSection::watch:
        return {u"watch"_s, u"ww_title"_s, QColor(u"#F5334F"_s), u"public_off"_s, u"qrc:/assets/space/earth.jpg"_s};
    case SpaceSection::live:
        return {u"live"_s, u"space_nasa_live"_s, QColor(u"#F5334F"_s), u"live_tv"_s,
                u"qrc:/assets/space/astronaut.jpg"_s};
    case SpaceSection::apod:
        return {u"apod"_s, u"nasa_title"_s, QColor(u"#A855F7"_s), u"rocket_launch"_s, u"qrc:/assets/space/earth.jpg"_s};
    }
    // Reached only for a value outside the enum; the row then has an empty key.
    return {};
}

} // namespace

QList<SpaceSection> spaceSectionsFor(bool lowRam, bool inAppYoutube, bool livePanelBuilt) {
    QList<SpaceSection> sections{SpaceSection::earth, SpaceSection::satellites, SpaceSection::watch};
    // The live entry goes in before the last one, so the picture of the day sits at index 4 with
    // it and 3 without. An index is therefore a position in the offered list, not the enum's
    // value.
    if (!lowRam && inAppYoutube && livePanelBuilt) sections.append(SpaceSection::live);
    sections.append(SpaceSection::apod);
    return sections;
}

std::vector<state::RowRole<SpaceEntryRow>> SpaceEntryRow::roles() {
    return {{"entry", &SpaceEntryRow::entry},
            {"titleKey", &SpaceEntryRow::titleKey},
            {"colour", &SpaceEntryRow::colour},
            {"icon", &SpaceEntryRow::icon},
            {"picture", &SpaceEntryRow::picture}};
}

SpaceHubState::SpaceHubState(state::Container* container, QList<SpaceSection> sections, QObject* parent)
    : QObject(parent), m_container(container), m_sections(std::move(sections)) {
    // The list must not be empty: makePanel() and chosenEntry() read it at m_chosen, which starts
    // at 0.
    if (m_sections.isEmpty()) m_sections = {SpaceSection::earth};
    std::vector<SpaceEntryRow> rows;
    for (SpaceSection s : m_sections) rows.push_back(rowOf(s));
    m_entries.setRows(std::move(rows));
    makePanel();
}

QString SpaceHubState::chosenEntry() const { return rowOf(m_sections.at(m_chosen)).entry; }

void SpaceHubState::select(int index) {
    // An entry that is not offered becomes the first one.
    if (index < 0 || index >= m_sections.size()) index = 0;
    // Returning here keeps the running panel when the same tile is chosen again; going on would
    // restart it.
    if (index == m_chosen) return;
    m_chosen = index;
    makePanel();
    Q_EMIT chosenChanged();
}

// Replaces the panel for m_chosen without a signal, so a caller that changes the choice later must
// emit chosenChanged itself, after this returns.
void SpaceHubState::makePanel() {
    // The previous panel goes with its timers; the new one starts from its beginning.
    for (QObject* old : std::initializer_list<QObject*>{m_sats, m_nasa, m_earth, m_watch, m_live})
        if (old) old->deleteLater();
    // deleteLater() waits for the event loop, so the QPointers would still lead to the old panel
    // for a while. Clearing them now leaves just the new panel visible to QML.
    m_sats = nullptr;
    m_nasa = nullptr;
    m_earth = nullptr;
    m_watch = nullptr;
    m_live = nullptr;
    switch (m_sections.at(m_chosen)) {
    case SpaceSection::earth: m_earth = new EarthLiveState(m_container, this); break;
    case SpaceSection::satellites: m_sats = new SatellitesState(m_container, this); break;
    case SpaceSection::watch: m_watch = new WorldWatchState(this); break;
    case SpaceSection::apod: m_nasa = new NasaState(m_container, this); break;
    case SpaceSection::live:
        // Without a container, or with an empty maker, the live state stays null.
        if (m_container)
            if (const MakeSpaceLivePanel& make = m_container->read(spaceLivePanelProvider)) {
                // Passing the hub as parent means the state also goes when the hub does, not just
                // when another entry is chosen.
                const SpaceLivePanel panel = make(this);
                m_live = panel.state;
                m_liveUrl = panel.qml;
            }
        break;
    }
}

void SpaceHubState::setFullscreen(bool on) {
    // Emitting only on a real change keeps a two-way QML binding from going round in circles.
    if (m_fullscreen == on) return;
    m_fullscreen = on;
    Q_EMIT fullscreenChanged();
}

void SpaceHubState::setInStage(bool on) {
    if (m_inStage == on) return;
    m_inStage = on;
    Q_EMIT inStageChanged();
}

// The parameters are taken by value because the coroutine goes on after the caller's arguments may
// be gone; the QPointer also shows whether the container still exists.
QCoro::Task<> showSpaceHub(QPointer<state::Container> container, QString activity) {
    if (!container) co_return;
    if (activity.isEmpty()) activity = u"Earth & Satellites"_s;
    // The provider is added only if the engine has none under this scheme, so opening the page
    // again keeps the first one. The engine takes ownership of it.
    if (QQmlEngine* engine = ui::rootPageEngine();
        engine && !engine->imageProvider(QString::fromLatin1(kSpaceFrameScheme)))
        engine->addImageProvider(QString::fromLatin1(kSpaceFrameScheme), new SpaceFrameProvider);
    // The live views play in the embedded YouTube player, whose panel the app supplies.
    const bool livePanel = bool(container->read(spaceLivePanelProvider));
    auto* hub = new SpaceHubState(container, spaceSectionsFor(DeviceTier::isLowRam(), kInAppYoutube(), livePanel));
    auto showing = ui::showRootPage({u"TarvoTV.Space"_s,
                                     u"SpaceHubScreen"_s,
                                     u"qrc:/space/SpaceHubScreen.qml"_s,
                                     {{u"hub"_s, QVariant::fromValue(hub)}, {u"activity"_s, activity}}},
                                    u"SPACE"_s, hub);
    co_await std::move(showing);
}

} // namespace tarvo::features::space
