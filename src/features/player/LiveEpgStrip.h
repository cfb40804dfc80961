#pragma once

// The programme strip in a live channel's control row: the playing channel's programmes one at a
// time, browsed with left and right, with OK to schedule a recording, set a reminder or share the
// channel. Unfocused, it follows the programme on now. QML draws it from these properties and
// hands it its keys and its focus.

#include "data/models/EpgProgramme.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tarvo::features::player {

// The first programme on now, else the first still to come, else 0.
[[nodiscard]] int liveStripNowIndex(const QList<EpgProgramme>& programmes, const QDateTime& now);

// When `start` begins, from `now`, both taken in local time: its clock time today, "Tomorrow"
// and the clock time, or the abbreviated weekday and the clock time further on.
[[nodiscard]] QString liveStripRelativeStart(const QDateTime& start, const QDateTime& now);

class LiveEpgStrip : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player screen")
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY changed)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int selected READ selected NOTIFY changed)
    Q_PROPERTY(bool onNow READ onNow NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "21:00 – 22:30" in local clock time.
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    // -1: no bar.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString infoText READ infoText NOTIFY changed)
    // The info line carries a key hint (drawn in the accent colour).
    Q_PROPERTY(bool infoHint READ infoHint NOTIFY changed)
    // A future programme that can be recorded but not reminded of: a red dot before the line.
    Q_PROPERTY(bool recDot READ recDot NOTIFY changed)
    Q_PROPERTY(bool atFirst READ atFirst NOTIFY changed)
    Q_PROPERTY(bool atLast READ atLast NOTIFY changed)
    // The action dialog: its title and content; the share button only with a share action.
    Q_PROPERTY(QString dialogTitle READ title NOTIFY changed)
    Q_PROPERTY(QString dialogContent READ relativeStart NOTIFY changed)
    Q_PROPERTY(bool canShare READ canShare NOTIFY changed)

public:
    struct Actions {
        std::function<void(const EpgProgramme&)> record;
        std::function<void(const EpgProgramme&)> remind; // optional
        std::function<void()> share;                     // optional
        std::function<void()> activity;                  // keeps the controls up
    };

    explicit LiveEpgStrip(QObject* parent = nullptr);

    void setActions(Actions actions);
    void setRecordingPossible(bool possible);
    // Another list (not a copy of the one shown) moves an unfocused strip to the programme on now.
    void setProgrammes(QList<EpgProgramme> programmes);
    [[nodiscard]] const QList<EpgProgramme>& programmes() const { return m_programmes; }

    [[nodiscard]] bool focused() const { return m_focused; }
    void setFocused(bool focused);
    [[nodiscard]] bool dialogOpen() const { return m_dialogOpen; }
    [[nodiscard]] int count() const { return int(m_programmes.size()); }
    [[nodiscard]] int selected() const { return m_selected; }
    [[nodiscard]] bool onNow() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString timeText() const;
    [[nodiscard]] double progress() const;
    [[nodiscard]] QString infoText() const;
    [[nodiscard]] bool infoHint() const;
    [[nodiscard]] bool recDot() const;
    [[nodiscard]] bool atFirst() const { return m_selected <= 0; }
    [[nodiscard]] bool atLast() const { return m_selected >= count() - 1; }
    [[nodiscard]] QString relativeStart() const;
    [[nodiscard]] bool canShare() const { return bool(m_actions.share); }

    // A key-down or key-repeat: true when the strip used it.
    Q_INVOKABLE bool handleKey(int key);
    // A dialog button ("record", "remind", "share" or "cancel"), or the dialog closed without one ("").
    Q_INVOKABLE void dialogChosen(const QString& id);
    // Rebuilds the strip (the clock moved on).
    Q_INVOKABLE void rebuild();

Q_SIGNALS:
    void changed();
    // The action dialog is to be shown.
    void dialogRequested();

private:
    [[nodiscard]] const EpgProgramme* current() const;
    [[nodiscard]] bool future() const;
    [[nodiscard]] bool recordable() const;
    [[nodiscard]] bool remindable() const { return bool(m_actions.remind); }
    void activity();

    Actions m_actions;
    bool m_recordingPossible{false};
    QList<EpgProgramme> m_programmes;
    bool m_focused{false};
    bool m_dialogOpen{false};
    int m_selected{0};
};

} // namespace tarvo::features::player
