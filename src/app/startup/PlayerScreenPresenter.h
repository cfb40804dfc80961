#pragma once

// The app's way of showing the full-screen player: it pushes `PlayerScreen` (module
// TarvoTV.Player) onto the root navigator over the scaffold with a fresh player state, and
// completes when that screen closed, so Back returns to where the user came from. It also writes
// the player's watch history into the current profile's history.

#include "features/player/PlayerScreenState.h"
#include "state/playback/OpenPlayer.h"
#include "state/playback/PlayerServices.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <memory>

namespace tarvo::app {

class HistoryPlayerServices final : public state::PlayerServices {
public:
    explicit HistoryPlayerServices(state::Container& container) : m_container(container) {}
    QCoro::Task<bool> recordProgress(state::HistoryWrite write) override;
    // Kept in `nowWatchingProvider` for the rest of the program (the catalogue counts wait while
    // something plays).
    void setNowWatching(std::optional<state::NowWatching> presence) override {
        m_container.set(state::nowWatchingProvider, std::move(presence));
    }
    // The history upload to the account's other devices (at most one per 120 s unless forced).
    void pushHistory(bool force) override;
    // Remembered for the playlist, so recommendation belts leave the title out.
    void recordProviderStub(QString contentId, QString playlistId) override;
    // The stream and delivery probe of the sources.
    QCoro::Task<DeliveryVerdict> probeDelivery(QString address) override;
    // The line calls of the service gateway (failures read as a free line, none ordered).
    QCoro::Task<std::optional<state::LineBusy>> lineBusy(QString playlistId, bool recovering) override;
    QCoro::Task<> switchRequest() override;
    QCoro::Task<int> stopOtherRecordings() override;
    QCoro::Task<bool> waitForRecordersToStop(QString playlistId) override;
    // Remembered in the container's stream health.
    void recordHealthFailure(QString key, QString kind) override;
    void recordHealthSuccess(QString key) override;

private:
    state::Container& m_container;
};

class PlayerScreenPresenter final : public QObject, public state::PlayerPresenter {
    Q_OBJECT
public:
    // `engineFactory` empty: the libmpv engine.
    explicit PlayerScreenPresenter(state::Container& container,
                                   features::player::PlayerScreenState::EngineFactory engineFactory = {},
                                   QObject* parent = nullptr);
    ~PlayerScreenPresenter() override;

    QCoro::Task<std::optional<playback::Playable>> pushPlayer(state::PlayerRoute route) override;
    QCoro::Task<> closePlayer() override;
    // The question before a recording's line is taken, on the root navigator.
    QCoro::Task<bool> askRecordingInProgress(state::RecordingDialog dialog) override;

    // The state of the open player screen, if any (tests and the benchmark drive it).
    [[nodiscard]] features::player::PlayerScreenState* current() const { return m_state; }

Q_SIGNALS:
    void playerShown(tarvo::features::player::PlayerScreenState* state);

private:
    state::Container& m_container;
    features::player::PlayerScreenState::EngineFactory m_engineFactory;
    QPointer<features::player::PlayerScreenState> m_state;
    QPointer<QQuickItem> m_page;
};

} // namespace tarvo::app
