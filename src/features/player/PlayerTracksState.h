#pragma once

// The player's audio and subtitle tracks: the stored subtitle choice applied once per item, as
// soon as the engine lists a subtitle track, and the sheet that lists the tracks and switches the
// engine to the one chosen. A subtitle chosen in the sheet is remembered for the show and is not
// overridden by the stored choice for the rest of the item; audio choices are not remembered.

#include "features/player/SubtitlePrefs.h"
#include "player/PlayerEngine.h"
#include "state/cells/Cell.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace tarvo::features::player {

class PlayerControlsState;

// Reads the settings row's subtitles switch: none when the row cannot be read.
using SubtitlesSwitchReader = std::function<QCoro::Task<std::optional<bool>>()>;
// The app installs the settings database's reader; without one the switch reads as off.
extern const state::Provider<SubtitlesSwitchReader> subtitlesSwitchProvider;

// The key of the row that takes the focus when the sheet opens: the selected audio track (the
// first one when none is), else the selected subtitle track or "off", else none (empty).
[[nodiscard]] QString firstFocusKey(const QList<tarvo::player::AudioTrackInfo>& audio,
                                    const QList<tarvo::player::SubtitleTrackInfo>& subtitles);

// The sheet's rows, top to bottom. Each: {type: "header" | "info" | "option" | "divider",
// label, and for options key ("a:" + id, "s:" + id or "off"), icon, selected, focusFirst}.
[[nodiscard]] QVariantList sheetRows(const QList<tarvo::player::AudioTrackInfo>& audio,
                                     const QList<tarvo::player::SubtitleTrackInfo>& subtitles);

class PlayerTracksState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player screen")
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    struct Host {
        std::function<tarvo::player::PlayerEngine*()> engine;
        std::function<bool()> live;
        // The playing item's show key.
        std::function<QString()> showKey;
        // The screen is shown and not leaving.
        std::function<bool()> active;
    };

    PlayerTracksState(Host host, PlayerControlsState& controls, std::shared_ptr<SubtitlePrefs> prefs,
                      QObject* parent = nullptr);
    ~PlayerTracksState() override;

    [[nodiscard]] bool sheetOpen() const { return m_sheetOpen; }
    [[nodiscard]] const QVariantList& rows() const { return m_rows; }
    [[nodiscard]] bool subtitlePrefApplied() const { return m_subtitlePrefApplied; }

    // The player starts: the stored choices are loaded and `alwaysOn` follows the settings'
    // subtitles switch (off when it cannot be read).
    QCoro::Task<> start(SubtitlesSwitchReader readSwitch);
    // A new item opens: its stored choice is applied again.
    void resetForItem() { m_subtitlePrefApplied = false; }
    // The engine's state changed: the first time it lists a subtitle track, the stored choice is applied.
    void onEngineTick();
    // Opens the sheet over the player with the tracks as they are now, counted as a modal over
    // the controls until it closes.
    void openSettings();
    // A row of the open sheet was chosen.
    Q_INVOKABLE void choose(const QString& key);
    // Back or a tap outside the sheet.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    void applySubtitlePref();
    void chooseSubtitle(std::optional<tarvo::player::SubtitleTrackInfo> track);
    void close();

    Host m_host;
    PlayerControlsState& m_controls;
    std::shared_ptr<SubtitlePrefs> m_prefs;
    bool m_subtitlePrefApplied{false};
    bool m_sheetOpen{false};
    QList<tarvo::player::AudioTrackInfo> m_audio;
    QList<tarvo::player::SubtitleTrackInfo> m_subtitles;
    QVariantList m_rows;
};

} // namespace tarvo::features::player
