#pragma once

// Two live channels side by side, each in its own engine, with the sound on exactly one pane.
// The full-screen player hands over its playing channel and zap list; the left pane plays the
// channel at once, the right pane's channel comes from a two-step picker (playlist, then channel).
// Nothing here writes history, takes the provider line or stamps what is watched.

#include "MultiViewCatalogue.h"

#include "data/playback/Playable.h"
#include "player/MediaKitEngine.h"
#include "player/PlayerEngine.h"
#include "player/RecoveryPolicy.h"
#include "state/cells/Cell.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::features::multiview {

struct PlaylistChoice {
    QString id;
    QString name;
    bool current{false}; // the left channel's playlist ("same_playlist")
};

struct ChannelListRequest {
    QList<LiveChannel> channels;
    QString playlistName;
    QList<ChannelGroup> groups;
};

// The picker's sheets and messages. Each question completes with none when its sheet is closed
// without a choice.
class MultiViewPickerUi {
public:
    virtual ~MultiViewPickerUi() = default;
    // The rows start with the current playlist; the answer is a row index.
    virtual QCoro::Task<std::optional<int>> choosePlaylist(QList<PlaylistChoice> rows) = 0;
    virtual QCoro::Task<std::optional<LiveChannel>> pickChannel(ChannelListRequest request) = 0;
    // The loading dialog for `label` (the playlist's name); none closes it.
    virtual void setLoading(std::optional<QString> label) = 0;
    virtual void snack(QString key) = 0;
};

class MultiViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player when it hands over to Multi-View")
    Q_PROPERTY(QObject* leftEngine READ leftEngineObject CONSTANT)
    Q_PROPERTY(QObject* rightEngine READ rightEngineObject NOTIFY changed)
    Q_PROPERTY(int active READ active NOTIFY changed)
    Q_PROPERTY(bool leftFailed READ leftFailed NOTIFY changed)
    Q_PROPERTY(bool rightFailed READ rightFailed NOTIFY changed)
    Q_PROPERTY(QString leftTitle READ leftTitle CONSTANT)
    Q_PROPERTY(QString rightTitle READ rightTitle NOTIFY changed)
    Q_PROPERTY(bool hasRight READ hasRight NOTIFY changed)

public:
    using PlayerEngine = tarvo::player::PlayerEngine;
    using EngineFactory = std::function<std::unique_ptr<PlayerEngine>(const tarvo::player::MediaKitFlags&)>;

    // Starts the left pane at once. `ui` must outlive the state; without one the picker yields
    // nothing. Without a factory the panes get libmpv engines.
    MultiViewState(state::Container& container, playback::Playable playable, QList<playback::Playable> zapList,
                   MultiViewPickerUi* ui = nullptr, EngineFactory engineFactory = {}, QObject* parent = nullptr);
    ~MultiViewState() override;

    [[nodiscard]] PlayerEngine* leftEngine() const { return m_a.get(); }
    [[nodiscard]] PlayerEngine* rightEngine() const { return m_b.get(); }
    [[nodiscard]] QObject* leftEngineObject() const { return m_a.get(); }
    [[nodiscard]] QObject* rightEngineObject() const { return m_b.get(); }
    [[nodiscard]] int active() const { return m_active; }
    [[nodiscard]] bool leftFailed() const { return m_aError.has_value(); }
    [[nodiscard]] bool rightFailed() const { return m_bError.has_value(); }
    [[nodiscard]] const std::optional<tarvo::player::PlayerError>& leftError() const { return m_aError; }
    [[nodiscard]] const std::optional<tarvo::player::PlayerError>& rightError() const { return m_bError; }
    [[nodiscard]] QString leftTitle() const { return m_aPlayable.title(); }
    [[nodiscard]] QString rightTitle() const { return m_bPlayable ? m_bPlayable->title() : QString(); }
    [[nodiscard]] bool hasRight() const { return m_b != nullptr; }
    [[nodiscard]] const std::optional<playback::Playable>& rightPlayable() const { return m_bPlayable; }
    [[nodiscard]] bool closed() const { return m_closed; }

    void setUi(MultiViewPickerUi* ui) { m_ui = ui; }

    // Gives the pane (0 left, 1 right) the sound and mutes the other.
    Q_INVOKABLE void setActive(int pane);
    // Opens the pane's channel again after an error.
    Q_INVOKABLE void retry(int pane);
    // Runs the picker and plays its channel in the right pane.
    Q_INVOKABLE void addOrChangeRight();
    // The exit button: asks whoever showed the page to close it.
    Q_INVOKABLE void requestLeave() { Q_EMIT leaveRequested(); }
    // Ends both panes; nothing runs afterwards. Called again by the destructor.
    Q_INVOKABLE void close();

    QCoro::Task<> addOrChangeB();
    QCoro::Task<> retryPane(int pane);
    QCoro::Task<std::optional<playback::Playable>> pickSecondChannel();

Q_SIGNALS:
    void changed();
    void leaveRequested();

private:
    std::unique_ptr<PlayerEngine> makeEngine();
    void watchErrors(PlayerEngine* engine, bool left);
    // Opens the pane's channel in its engine; the volume follows the pane with the sound.
    QCoro::Task<> openPane(int pane);
    QCoro::Task<std::optional<ChannelListRequest>> ownPlaylistList(QString name);
    QCoro::Task<std::optional<ChannelListRequest>> otherPlaylistList(db::Playlist playlist);
    QCoro::Task<std::optional<playback::Playable>> playableFor(db::Playlist playlist, bool samePlaylist,
                                                               LiveChannel channel);

    QPointer<state::Container> m_container;
    MultiViewPickerUi* m_ui{nullptr};
    EngineFactory m_factory;
    QList<playback::Playable> m_zap;
    std::unique_ptr<PlayerEngine> m_a;
    playback::Playable m_aPlayable;
    std::unique_ptr<PlayerEngine> m_b;
    std::optional<playback::Playable> m_bPlayable;
    int m_active{0};
    std::optional<tarvo::player::PlayerError> m_aError;
    std::optional<tarvo::player::PlayerError> m_bError;
    // Each pane's recovery (`RecoveryPolicy::multiView`: its card and retry, no rung of its own).
    tarvo::player::RecoveryLadder m_aRecovery{this, tarvo::player::RecoveryPolicy::multiView()};
    tarvo::player::RecoveryLadder m_bRecovery{this, tarvo::player::RecoveryPolicy::multiView()};
    bool m_closed{false};
    bool m_picking{false};
};

} // namespace tarvo::features::multiview
