#pragma once

// The "Earth & Satellites" page: a rail of picture tiles and, beside it, the stage that shows the
// chosen entry's panel live while focus moves along the rail. Choosing another entry makes its
// panel afresh and lets the previous one go; selecting a tile shows the panel full screen.

#include "features/space/SpacePanels.h"
#include "state/lists/RowListModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::space {

enum class SpaceSection { earth, satellites, watch, live, apod };

// The entries offered: all five in order, without the live views on a low-memory device, where
// YouTube cannot play inside the program, or while the app has supplied no live panel.
[[nodiscard]] QList<SpaceSection> spaceSectionsFor(bool lowRam, bool inAppYoutube, bool livePanelBuilt);

// A rail tile. Roles: "entry" (the panel's key), "titleKey", "colour", "icon", "picture".
struct SpaceEntryRow {
    QString entry;
    QString titleKey;
    QColor colour;
    QString icon;
    QString picture;
    bool operator==(const SpaceEntryRow&) const = default;
    [[nodiscard]] QString key() const { return entry; }
    static std::vector<state::RowRole<SpaceEntryRow>> roles();
};

class SpaceHubState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the space hub's presenter")
    Q_PROPERTY(QAbstractListModel* entries READ entries CONSTANT)
    Q_PROPERTY(int entryCount READ entryCount CONSTANT)
    Q_PROPERTY(int chosen READ chosen NOTIFY chosenChanged)
    Q_PROPERTY(QString chosenEntry READ chosenEntry NOTIFY chosenChanged)
    Q_PROPERTY(bool fullscreen READ fullscreen WRITE setFullscreen NOTIFY fullscreenChanged)
    Q_PROPERTY(bool inStage READ inStage WRITE setInStage NOTIFY inStageChanged)
    // The chosen entry's panel state (the others are null).
    Q_PROPERTY(tarvo::features::space::SatellitesState* satellites READ satellites NOTIFY chosenChanged)
    Q_PROPERTY(tarvo::features::space::NasaState* nasa READ nasa NOTIFY chosenChanged)
    Q_PROPERTY(tarvo::features::space::EarthLiveState* earth READ earth NOTIFY chosenChanged)
    Q_PROPERTY(tarvo::features::space::WorldWatchState* watch READ watch NOTIFY chosenChanged)
    // The live panel's state (the app's type) and the QML file that lays it out.
    Q_PROPERTY(QObject* live READ live NOTIFY chosenChanged)
    Q_PROPERTY(QUrl liveUrl READ liveUrl NOTIFY chosenChanged)
    Q_PROPERTY(QString mapUrl READ mapUrl CONSTANT)
public:
    explicit SpaceHubState(state::Container* container, QList<SpaceSection> sections, QObject* parent = nullptr);

    [[nodiscard]] QAbstractListModel* entries() { return &m_entries; }
    [[nodiscard]] int entryCount() const { return int(m_sections.size()); }
    [[nodiscard]] int chosen() const { return m_chosen; }
    [[nodiscard]] QString chosenEntry() const;
    [[nodiscard]] bool fullscreen() const { return m_fullscreen; }
    [[nodiscard]] bool inStage() const { return m_inStage; }
    [[nodiscard]] SatellitesState* satellites() const { return m_sats; }
    [[nodiscard]] NasaState* nasa() const { return m_nasa; }
    [[nodiscard]] EarthLiveState* earth() const { return m_earth; }
    [[nodiscard]] WorldWatchState* watch() const { return m_watch; }
    [[nodiscard]] QObject* live() const { return m_live; }
    [[nodiscard]] QUrl liveUrl() const { return m_liveUrl; }
    [[nodiscard]] QString mapUrl() const { return worldMapUrl(); }

    Q_INVOKABLE void select(int index);
    void setFullscreen(bool on);
    void setInStage(bool on);

Q_SIGNALS:
    void chosenChanged();
    void fullscreenChanged();
    void inStageChanged();

private:
    void makePanel();
    QPointer<state::Container> m_container;
    QList<SpaceSection> m_sections;
    state::RowListModel<SpaceEntryRow> m_entries;
    int m_chosen{0};
    bool m_fullscreen{false};
    bool m_inStage{false};
    QPointer<SatellitesState> m_sats;
    QPointer<NasaState> m_nasa;
    QPointer<EarthLiveState> m_earth;
    QPointer<WorldWatchState> m_watch;
    QPointer<QObject> m_live;
    QUrl m_liveUrl;
};

// Pushes the page (under `activity` when the caller has one); completes when it has left.
QCoro::Task<> showSpaceHub(QPointer<state::Container> container, QString activity = {});

} // namespace tarvo::features::space
