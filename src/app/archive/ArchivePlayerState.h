#pragma once

// The clip page: one YouTube clip in the embedded player beside a rail of related clips, a
// transport row (30 s and 10 s back and forward, play and pause, captions, full width), and the
// player made again when the window returns after it was hidden, at the place it had reached.
// The page only lays out what this object says.

#include "app/archive/ClipVideo.h"
#include "state/hub/HubFeed.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

// One card of the rail. Roles: "source" (its place), "clipId", "title", "subtitle", "thumb",
// "current" (it is the clip playing).
struct ClipRailRow {
    int source{0};
    QString clipId;
    QString title;
    QString subtitle;
    QString thumb;
    bool current{false};
    bool operator==(const ClipRailRow&) const = default;
    [[nodiscard]] QString key() const { return QString::number(source) + u':' + clipId; }
    static std::vector<state::RowRole<ClipRailRow>> roles();
};

class ArchivePlayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the clip player's presenter")
    Q_PROPERTY(QString title READ title NOTIFY clipChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY clipChanged)
    Q_PROPERTY(QString still READ still NOTIFY clipChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool started READ started NOTIFY changed)
    Q_PROPERTY(bool captions READ captions NOTIFY changed)
    Q_PROPERTY(bool full READ full NOTIFY changed)
    // The player view's controller (a YoutubePlayerController; none for a stand-in). A new one
    // after the window came back, so the view is made again.
    Q_PROPERTY(QObject* controller READ controllerObject NOTIFY controllerChanged)
    Q_PROPERTY(QAbstractListModel* rail READ rail CONSTANT)

public:
    ArchivePlayerState(state::Container* container, state::ArchiveClip clip, QList<state::ArchiveClip> related,
                       ClipVideoFactory videoFactory, QObject* parent = nullptr);
    ~ArchivePlayerState() override;

    [[nodiscard]] QString title() const { return m_current.title; }
    [[nodiscard]] QString subtitle() const { return m_current.subtitle; }
    [[nodiscard]] QString still() const { return m_current.thumb(); }
    [[nodiscard]] bool playing() const { return m_playing; }
    [[nodiscard]] bool started() const { return m_started; }
    [[nodiscard]] bool captions() const { return m_captions; }
    [[nodiscard]] bool full() const { return m_full; }
    [[nodiscard]] QObject* controllerObject() const;
    [[nodiscard]] QAbstractListModel* rail() { return &m_rail; }
    [[nodiscard]] const state::ArchiveClip& current() const { return m_current; }
    [[nodiscard]] const QList<state::ArchiveClip>& related() const { return m_related; }
    [[nodiscard]] qint64 positionMs() const { return m_positionMs; }
    [[nodiscard]] ClipVideo* video() const { return m_video.get(); }

    // Plays the rail's clip at `source` from its start (nothing for the clip playing).
    Q_INVOKABLE void choose(int source);
    // Seeks `deltaSeconds` from where the player is (never before 0).
    Q_INVOKABLE void skip(int deltaSeconds);
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void toggleCaptions();
    Q_INVOKABLE void toggleFull();
    // Space and the media play key on the page: true when used.
    Q_INVOKABLE bool handleKey(int key);
    // The window was hidden or minimised; it came back.
    void windowHidden();
    void windowShown();
    // Releases the player (the page is leaving); nothing reacts afterwards.
    Q_INVOKABLE void leave();

    // A state or position the player reported.
    void playerStateChanged(youtube::PlayerState state);
    void positionChanged(qint64 positionMs);

Q_SIGNALS:
    void clipChanged();
    void changed();
    void controllerChanged();

private:
    void startVideo(std::optional<double> start);
    void refreshRail();
    QCoro::Task<> skipBy(int deltaSeconds);

    QPointer<state::Container> m_container;
    state::ArchiveClip m_first;
    QList<state::ArchiveClip> m_given;
    QList<state::ArchiveClip> m_related;
    state::ArchiveClip m_current;
    ClipVideoFactory m_makeVideo;
    std::unique_ptr<ClipVideo> m_video;
    qint64 m_positionMs{0};
    bool m_wasHidden{false};
    bool m_playing{true};
    bool m_full{false};
    bool m_started{false};
    bool m_captions{false};
    bool m_left{false};
    state::RowListModel<ClipRailRow> m_rail;
};

} // namespace tarvo::app
