#pragma once

// The next-episode offer of a series: shortly before an episode's end the player shows a card with
// the next episode, counts down from 20 s between 50 s and 30 s before the end, and then opens the
// next episode from its beginning. The viewer can play it at once or dismiss the offer, after which
// the end of the episode closes the player as for a film. The player feeds it every engine tick;
// opening, switching and closing stay the player's, reached through `Host`.

#include "data/playback/Playable.h"
#include "state/playback/EpisodeQueue.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace tarvo::features::player {

class UpNextState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the player screen")
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(int seconds READ seconds NOTIFY changed)
    // "NEXT EPISODE · 20s" in the current language.
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    // The highlighted button: 0 play now, 1 dismiss, -1 none (the controls hold the highlight).
    Q_PROPERTY(int focus READ focus NOTIFY changed)

public:
    // The card shows from this long before the end, and the advance starts this long before it.
    static constexpr qint64 kOfferMs = 50'000;
    static constexpr qint64 kAdvanceMs = 30'000;
    static constexpr int kCountdownSeconds = 20;

    // What the offer needs of the player screen.
    struct Host {
        std::function<bool()> shown;                               // the screen is up and not leaving
        std::function<QCoro::Task<>(playback::Playable)> switchTo; // plays another request
        std::function<void()> exit;                                // closes the screen
        std::function<void(QString)> snack;                        // a short message
        std::function<bool()> controlsVisible;                     // the control overlay is shown
        std::function<void()> showControls;                        // brings the controls up; they take the highlight
    };
    // Builds the play request of an episode; none (or a failure) when it cannot be played.
    using EpisodeBuilder = std::function<QCoro::Task<std::optional<playback::Playable>>(Episode, Series)>;

    // What one engine tick reports.
    struct Tick {
        bool isEpisode{false};
        qint64 durationMs{0};
        qint64 positionMs{0};
        bool ended{false};
        bool playbackBegan{false};
        // The provider served a short placeholder where a much longer episode was expected.
        bool endedFarTooEarly{false};
    };

    UpNextState(Host host, EpisodeBuilder builder, std::optional<state::EpisodeQueue> queue, QObject* parent = nullptr);

    [[nodiscard]] bool visible() const { return m_visible; }
    [[nodiscard]] QString label() const { return m_label.value_or(QString()); }
    [[nodiscard]] QString imageUrl() const;
    [[nodiscard]] int seconds() const { return m_seconds; }
    [[nodiscard]] QString headline() const;
    [[nodiscard]] int focus() const { return m_focus; }
    [[nodiscard]] bool dismissed() const { return m_dismissed; }
    [[nodiscard]] bool advancing() const { return m_advancing; }
    [[nodiscard]] const std::optional<state::EpisodeQueue>& queue() const { return m_queue; }
    [[nodiscard]] bool hasNext() const { return m_queue && m_queue->nextEpisode().has_value(); }
    // The card is shown and one of its buttons holds the highlight, so it takes the arrows and select.
    [[nodiscard]] bool holdsHighlight() const { return m_visible && m_focus >= 0; }

    // How the next episode's request is built (the content actions unless a test gives its own).
    void setEpisodeBuilder(EpisodeBuilder builder) { m_builder = std::move(builder); }

    // Every open of an item starts the offer afresh.
    void resetForItem();
    // Evaluates the offer; true when it started the advance or closed the screen (the tick stops).
    bool onTick(const Tick& tick);

    // The card's buttons and keys.
    Q_INVOKABLE void playNow();
    Q_INVOKABLE void dismiss();
    // Left or Right: the highlight swaps between play now and dismiss.
    Q_INVOKABLE void swapFocus();
    // A key while the card holds the highlight: select on key-down plays now or dismisses (repeats
    // are swallowed), Left and Right swap, Down dismisses, Up shows the controls. True when consumed;
    // other keys, and every key while the card does not hold the highlight, go on.
    Q_INVOKABLE bool handleKey(int key, bool isRepeat);
    // The controls came up over the card and take the highlight, or went away and give it back.
    void highlightToControls();
    void highlightToCard();

    // Opens the next episode from its beginning, or closes the screen when there is none to open.
    QCoro::Task<> advance();

Q_SIGNALS:
    void changed();

private:
    void setVisible(bool visible);
    // The end is near (or reached) while the offer stands: advance, or leave an unavailable episode.
    bool endOutcome(const Tick& tick);

    Host m_host;
    EpisodeBuilder m_builder;
    std::optional<state::EpisodeQueue> m_queue;
    bool m_visible{false};
    std::optional<QString> m_label;
    int m_seconds{kCountdownSeconds};
    int m_focus{0};
    bool m_dismissed{false};
    bool m_advancing{false};
};

} // namespace tarvo::features::player
