#pragma once

// Diagnostic autoplay: started with TARVOTV_DIAG_PLAY_URL set to an http(s) address, the app
// opens its home as usual, waits a few seconds after the home's first frame, plays that address
// in the normal player for a fixed time (with diagnostics on, nothing uploaded) and quits through
// the exit coordinator. The element sits inside the main scaffold and shows nothing.

#include "player/diag/PlaybackDiag.h"

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::app {

struct DiagAutoPlayConfig {
    QString url; // trimmed
    int playForSeconds{60};
    int delaySeconds{5};
    friend bool operator==(const DiagAutoPlayConfig&, const DiagAutoPlayConfig&) = default;
};

inline const QString kEnvDiagPlaySeconds = QStringLiteral("TARVOTV_DIAG_PLAY_SECONDS");
inline const QString kEnvDiagPlayDelay = QStringLiteral("TARVOTV_DIAG_PLAY_DELAY");
inline const QString kDiagAutoPlayTitle = QStringLiteral("Playback diagnostics");

// None unless the address begins with "http://" or "https://" as written. Unreadable numbers
// give 60 s and 5 s; others are clamped to 5..3,600 s and 0..600 s.
[[nodiscard]] std::optional<DiagAutoPlayConfig> diagAutoPlayFromEnv(const player::DiagEnv& env, bool desktop);
// The process's configuration, read once on first use.
[[nodiscard]] const std::optional<DiagAutoPlayConfig>& diagAutoPlayEnvConfig();

class DiagAutoPlay : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // There is an autoplay to run in this process.
    Q_PROPERTY(bool armed READ armed CONSTANT)

public:
    explicit DiagAutoPlay(QQuickItem* parent = nullptr);
    ~DiagAutoPlay() override;

    [[nodiscard]] bool armed() const { return m_config.has_value(); }
    // The delay after the first frame is running.
    [[nodiscard]] bool delaying() const { return m_delayTimer != 0; }
    // One autoplay per process, however often the element is made.
    [[nodiscard]] static bool started();

    // Tests: the configuration new elements take instead of the environment's, and a fresh
    // process (started flag cleared).
    static void overrideConfig(std::optional<DiagAutoPlayConfig> config);
    static void resetForTests();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void armOnFirstFrame();
    void go();

    std::optional<DiagAutoPlayConfig> m_config;
    bool m_waitingForFrame{false};
    quint64 m_delayTimer{0};
};

} // namespace tarvo::app
