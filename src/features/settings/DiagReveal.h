#pragma once

// The hidden playback-diagnostics switch: five taps on the version row within three seconds
// reveal it for the rest of the run (the container's life), and the switch's own texts and value
// follow the diagnostics preference, the environment override and the last report sent.

#include "state/cells/Cell.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::settings {

class DiagRevealNotifier : public state::Notifier {
    Q_OBJECT
public:
    static constexpr int kTapsToReveal = 5;
    static constexpr qint64 kWindowMs = 3'000;

    [[nodiscard]] bool revealed() const { return m_revealed; }
    // One tap at `nowMs` (the clock's wall time); true when this tap revealed the switch. A tap
    // exactly three seconds before the last still counts.
    bool noteTap(qint64 nowMs);

private:
    QList<qint64> m_taps;
    bool m_revealed{false};
};

extern const state::NotifierProvider<DiagRevealNotifier> diagRevealProvider;

// What the switch row shows. Pure, so the texts are a table in the test.
struct DiagTileLook {
    bool visible{false};
    bool value{false};
    bool enabled{true};
    QString subtitle;
    bool operator==(const DiagTileLook&) const = default;
};
[[nodiscard]] DiagTileLook diagTileLook(bool revealed, bool pref, bool forcedByEnv, const QString& lastReport);

class PlaybackDiagTileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(bool value READ value NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    explicit PlaybackDiagTileState(QObject* parent = nullptr);
    explicit PlaybackDiagTileState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] bool visible() const { return look().visible; }
    [[nodiscard]] bool value() const { return look().value; }
    [[nodiscard]] bool enabled() const { return look().enabled; }
    [[nodiscard]] QString subtitle() const { return look().subtitle; }
    [[nodiscard]] static QString title();

    // A tap or click on the version row.
    Q_INVOKABLE bool noteTap();
    Q_INVOKABLE void setValue(bool on);

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] DiagTileLook look() const;

    QPointer<state::Container> m_container;
};

} // namespace tarvo::features::settings
