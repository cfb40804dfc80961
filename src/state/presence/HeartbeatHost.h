#pragma once

// Tells the maker's service, at a steady pace and on every change, what this device does: what
// it plays, which screen it shows, which provider line it uses, what it records, how the active
// line is doing and how fast the connection was measured. Every 25 s while something is watched,
// else every 60 s, and at once when the watched title, the screen label or a recording starts or
// ends; a report asked for while one is out is dropped, not queued. The service's answer may ask
// for a speed test (one measurement and a second report) or for the app to close.

#include "data/repositories/TarvonetRepository.h"
#include "state/cells/Cell.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tarvo::state {

class HeartbeatHost : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kWatchingPeriodMs = 25'000;
    static constexpr qint64 kIdlePeriodMs = 60'000;
    // A stamp older than this counts as nothing watched in the report (not for the period).
    static constexpr qint64 kFreshMs = 100'000;
    // No key pressed for longer than this, nothing watched and on Home: "Idle".
    static constexpr qint64 kIdleAfterMs = 120'000;

    explicit HeartbeatHost(Container& container, QObject* parent = nullptr);
    ~HeartbeatHost() override;

    // Listens to the cells and starts the timer; the first report goes at the first tick or change.
    void start();
    // The app goes away: the timer stops and, when something was watched, one last report says
    // nothing is (not awaited).
    void detach();

    [[nodiscard]] bool pinging() const { return m_pinging; }
    [[nodiscard]] qint64 periodMs() const { return m_periodMs; }

    // The report's screen label from what is known now (pure, for its table of cases).
    [[nodiscard]] static QString screenLabel(const QString& recordingTitle, const std::optional<QString>& activity,
                                             bool freshlyWatching, qint64 idleForMs);
    // The host of a playlist's server address ("10.0.0.5:8080" reads as http).
    [[nodiscard]] static QString hostOf(const std::optional<QString>& serverUrl);

Q_SIGNALS:
    // One report was answered (or failed); for tests and diagnostics.
    void reported();

private:
    struct Line;
    void startTimer();
    void tick();
    void onNowWatching();
    void onActivity();
    void onRecordings();
    void onRemoteClose();
    void ping();
    QCoro::Task<> report();
    QCoro::Task<Line> linePlaylist(std::optional<QString> watchedPlaylistId);
    [[nodiscard]] std::optional<QString> freshTitle() const;
    [[nodiscard]] QString currentScreen() const;
    [[nodiscard]] QString recordingTitle() const;

    Container& m_container;
    bool m_started{false};
    bool m_pinging{false};
    qint64 m_periodMs{0};
    quint64 m_timer{0};
    std::optional<QString> m_lastTitle;
    bool m_hadRecord{false};
    std::optional<QString> m_lastActivity;
    bool m_hadRecording{false};
    std::function<void()> m_removeCloseStep;
    QList<QMetaObject::Connection> m_links;
};

} // namespace tarvo::state
