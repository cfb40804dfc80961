#pragma once

// When the player's control overlay shows and hides, and where focus goes. The overlay hides 6 s
// after the last sign of activity unless the viewer has paused a started item, an error card is
// up or something modal is over the player; showing it moves focus to the play/pause button,
// hiding it gives focus back to the video surface. It also holds the up-next card's highlight
// (which gives way to the controls and comes back), the modal depth, the pointer's visibility and
// the overlay's named actions, which the parts of the screen that own them provide.
//
// Focus itself is moved by the QML view: this object says when (`focusPlayPause`, `focusSurface`)
// and the view asks `mayFocusPlayPause()` again after the next frame.

#include "features/player/PlayerOverlayRules.h"

#include "core/utils/Clock.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <type_traits>
#include <utility>

namespace tarvo::features::player {

class PlayerControlsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the player screen")
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    Q_PROPERTY(bool pointerHidden READ pointerHidden NOTIFY changed)
    Q_PROPERTY(bool modalOpen READ modalOpen NOTIFY changed)
    Q_PROPERTY(bool guideOpen READ guideOpen NOTIFY changed)
    Q_PROPERTY(bool upNextVisible READ upNextVisible NOTIFY changed)
    // 0 play now, 1 dismiss, -1 while the controls hold the highlight.
    Q_PROPERTY(int upNextFocus READ upNextFocus NOTIFY changed)
    // Told by the view: the live row's programme strip holds focus.
    Q_PROPERTY(bool liveRowFocused READ liveRowFocused WRITE setLiveRowFocused NOTIFY changed)
    // Told by the view: something was pushed over the player's route.
    Q_PROPERTY(bool routeCovered READ routeCovered WRITE setRouteCovered NOTIFY changed)
    // The names of the actions someone provides (a button with another action is disabled).
    Q_PROPERTY(QStringList actions READ actionNames NOTIFY actionsChanged)
    // The same as a map of name to true, for bindings that ask after one action.
    Q_PROPERTY(QVariantMap actionSet READ actionSet NOTIFY actionsChanged)
    // The ids of the bottom bar's buttons before and after its flexible gap (bottomBarButtons);
    // they change only when buttons come or go, so a focused button survives an icon change.
    Q_PROPERTY(QStringList leftButtons READ leftButtons NOTIFY buttonsChanged)
    Q_PROPERTY(QStringList rightButtons READ rightButtons NOTIFY buttonsChanged)
    // Each shown button's entry by id.
    Q_PROPERTY(QVariantMap buttonSpecs READ buttonSpecs NOTIFY changed)
    // The message line's text; empty while none is shown.
    Q_PROPERTY(QString snackText READ snackText NOTIFY snackChanged)
    // TV devices seek with the key-driven bar and offer no cast button.
    Q_PROPERTY(bool tvDevice READ tvDevice CONSTANT)

public:
    static constexpr qint64 kHideMs = 6'000;
    static constexpr qint64 kSnackMs = 4'000;
    using Action = std::function<void(const QVariant&)>;

    // What the screen knows: still shown, an error card up, the viewer paused a started item.
    struct Facts {
        std::function<bool()> shown;
        std::function<bool()> hasError;
        std::function<bool()> viewerPaused;
        // What the bottom bar's buttons follow (its `actions` are filled in here).
        std::function<BarFacts()> bar;
    };

    explicit PlayerControlsState(Facts facts, QObject* parent = nullptr);
    ~PlayerControlsState() override;

    [[nodiscard]] bool controlsVisible() const { return m_visible; }
    [[nodiscard]] bool pointerHidden() const { return !m_visible && !m_guideOpen; }
    [[nodiscard]] bool modalOpen() const;
    [[nodiscard]] bool guideOpen() const { return m_guideOpen; }
    [[nodiscard]] bool upNextVisible() const { return m_upNextVisible; }
    [[nodiscard]] int upNextFocus() const { return m_upNextFocus; }
    [[nodiscard]] bool liveRowFocused() const { return m_liveRowFocused; }
    void setLiveRowFocused(bool on);
    [[nodiscard]] bool routeCovered() const { return m_routeCovered; }
    void setRouteCovered(bool on);
    [[nodiscard]] bool hideArmed() const { return m_hideTimer != 0; }
    [[nodiscard]] int modalDepth() const { return m_modalDepth; }

    // Show the controls and move focus into them (keys, the pointer, a tap).
    Q_INVOKABLE void showControls();
    // Show the controls with focus on the live row instead (Down on a hidden live item).
    Q_INVOKABLE void showControlsOnLiveRow();
    // Hide them and give focus back to the video surface.
    Q_INVOKABLE void hideControls();
    // The viewer is active: show them if hidden, without moving focus, and re-arm the hide timer.
    Q_INVOKABLE void keepControls();
    Q_INVOKABLE void scheduleHide();
    // A tap on the video.
    Q_INVOKABLE void toggleControls();
    // The pointer moved over the video.
    Q_INVOKABLE void pointerMoved();
    // Up or Down that found nothing to move to: true when focus should go from the video surface
    // to the play/pause button (the view moves it when that button can take it).
    Q_INVOKABLE bool surfaceToControls(bool surfaceHasFocus) const;
    // Asked by the view a frame after `focusPlayPause`.
    Q_INVOKABLE bool mayFocusPlayPause() const;

    // A sheet or dialog over the player; QML sheets pair these, C++ ones use withModal.
    Q_INVOKABLE void beginModal();
    Q_INVOKABLE void endModal();
    template <typename T>
    QCoro::Task<T> withModal(QCoro::Task<T> action);

    // The in-player guide opens (the controls hide and stay hidden) or closes (they stay hidden).
    void setGuideOpen(bool open);
    // A full guide screen opened from the player.
    void setGuideScreenOpen(bool open);
    // The up-next card and its highlight.
    void setUpNext(bool visible, int focus);

    void setAction(const QString& name, Action action);
    [[nodiscard]] bool hasAction(const QString& name) const { return m_actions.contains(name); }
    [[nodiscard]] QStringList actionNames() const;
    [[nodiscard]] QVariantMap actionSet() const;
    [[nodiscard]] const QHash<QString, Action>& actionTable() const { return m_actions; }
    Q_INVOKABLE void trigger(const QString& name, const QVariant& argument = {});
    [[nodiscard]] BarButtons bottomButtons() const;
    [[nodiscard]] QStringList leftButtons() const { return m_leftIds; }
    [[nodiscard]] QStringList rightButtons() const { return m_rightIds; }
    [[nodiscard]] QVariantMap buttonSpecs() const;
    // A short message: said by the guide while it is open, else shown in the message line in
    // place of the one shown (and the controls are kept).
    Q_INVOKABLE void snack(const QString& text);
    [[nodiscard]] QString snackText() const { return m_snackText; }
    [[nodiscard]] bool tvDevice() const;
    // The top bar's local time and date ("Tue, 15 Dec"), read when asked.
    Q_INVOKABLE QString clockText() const;
    Q_INVOKABLE QString dateText() const;
    // The catch-up skip notice's clock ("01:05", "1:02:05").
    Q_INVOKABLE QString skipClockText(int seconds) const;
    // A double tap on the video.
    Q_INVOKABLE void toggleFullscreen();
    // The screen's state changed: the buttons are read again.
    void refresh();

Q_SIGNALS:
    void changed();
    void actionsChanged();
    void buttonsChanged();
    // Focus should go to the play/pause button after the next frame (if mayFocusPlayPause holds).
    void focusPlayPause();
    void focusSurface();
    // Focus should go to the live row after the next frame, if the controls still show.
    void focusLiveRow();
    void snackChanged();
    // A message for the open guide to announce.
    void guideMessage(const QString& text);

private:
    void cancelHide();
    [[nodiscard]] bool shown() const { return !m_facts.shown || m_facts.shown(); }
    [[nodiscard]] bool hasError() const { return m_facts.hasError && m_facts.hasError(); }

    Facts m_facts;
    bool m_visible{false};
    bool m_guideOpen{false};
    bool m_guideScreenOpen{false};
    bool m_routeCovered{false};
    bool m_upNextVisible{false};
    int m_upNextFocus{0};
    bool m_liveRowFocused{false};
    int m_modalDepth{0};
    Clock::TimerId m_hideTimer{0};
    QStringList m_leftIds;
    QStringList m_rightIds;
    QString m_snackText;
    Clock::TimerId m_snackTimer{0};
    QHash<QString, Action> m_actions;
};

template <typename T>
QCoro::Task<T> PlayerControlsState::withModal(QCoro::Task<T> action) {
    beginModal();
    // The depth comes back down however the sheet ends, also when this object went first.
    struct Leave {
        QPointer<PlayerControlsState> self;
        ~Leave() {
            if (self) self->endModal();
        }
    } leave{this};
    if constexpr (std::is_void_v<T>) {
        co_await action;
    } else {
        T result = co_await action;
        co_return result;
    }
}

} // namespace tarvo::features::player
