#pragma once

// What the pre-roll shows while a network film, episode or catch-up programme starts: the heading,
// title and meta line of the item, the start's progress (an engine that reports no percent, as the
// libmpv engine, leaves the bar running indeterminate), a status line, a film fact that changes
// every 9 s, and a panel offering to keep waiting, retry or go back when the start takes 30 s
// without progress (90 s after "Keep waiting"). It lives exactly as long as the pre-roll is shown.

#include "data/playback/Playable.h"

#include "core/utils/Clock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tarvo::features::player {

class PreRollState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the player screen")
    Q_PROPERTY(QString heading READ heading NOTIFY itemChanged)
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    Q_PROPERTY(QString meta READ meta NOTIFY itemChanged)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY itemChanged)
    Q_PROPERTY(int percent READ percent NOTIFY changed)
    Q_PROPERTY(bool ultraHd READ ultraHd NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool slowVisible READ slowVisible NOTIFY changed)
    Q_PROPERTY(int factIndex READ factIndex NOTIFY changed)
    Q_PROPERTY(QString fact READ fact NOTIFY changed)

public:
    static constexpr qint64 kPollMs = 500;
    static constexpr qint64 kFactMs = 9'000;
    static constexpr qint64 kSlowMs = 30'000;
    static constexpr qint64 kSlowAfterWaitMs = 90'000;
    static constexpr int kFactCount = 40;

    // `percent` gives the engine's start progress 0..100 (0 when unknown), `ultraHd` whether the
    // picture is wider than 2,999 px; `firstFact` replaces the random first fact (tests).
    PreRollState(playback::Playable item, std::function<int()> percent, std::function<bool()> ultraHd,
                 std::optional<int> firstFact = std::nullopt, QObject* parent = nullptr);
    ~PreRollState() override;

    [[nodiscard]] QString heading() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString meta() const { return metaLine(m_item); }
    [[nodiscard]] QString imageUrl() const { return m_item.imageUrl().value_or(QString()).trimmed(); }
    [[nodiscard]] int percent() const { return m_percent; }
    [[nodiscard]] bool ultraHd() const { return m_ultraHd; }
    [[nodiscard]] QString statusLine() const;
    [[nodiscard]] bool slowVisible() const { return m_slowVisible; }
    [[nodiscard]] int factIndex() const { return m_factIndex; }
    [[nodiscard]] QString fact() const;

    // The item being started changed (the screen switched to another request).
    void setItem(const playback::Playable& item);
    // "Keep waiting": the panel goes and comes back 90 s later unless the start makes progress.
    Q_INVOKABLE void keepWaiting();
    // The pre-roll left the screen: nothing fires any more.
    void stop();

    // "Catch-up", "Show" or "Movie", then the item's second line, joined by "  •  ".
    [[nodiscard]] static QString metaLine(const playback::Playable& item);
    // The film and television facts, in the interface language.
    [[nodiscard]] static QStringList facts();

Q_SIGNALS:
    void changed();
    void itemChanged();

private:
    void poll();
    void nextFact();
    void armSlowPrompt(qint64 delayMs);
    void cancel(Clock::TimerId& timer);

    playback::Playable m_item;
    std::function<int()> m_readPercent;
    std::function<bool()> m_readUltraHd;
    int m_factIndex{0};
    int m_percent{0};
    bool m_ultraHd{false};
    bool m_slowVisible{false};
    bool m_stopped{false};
    Clock::TimerId m_pollTimer{0};
    Clock::TimerId m_factTimer{0};
    Clock::TimerId m_slowTimer{0};
};

} // namespace tarvo::features::player
