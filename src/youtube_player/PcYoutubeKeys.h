#pragma once

#include "YoutubePlayerController.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::youtube {

enum class PcYoutubeKey { playPause, back, forward };

// Space or the media play-pause key toggle; with `selectToggles` Enter, numpad Enter and select
// too; with `arrowsSeek` Left seeks back and Right forward. Anything else is none.
[[nodiscard]] std::optional<PcYoutubeKey> pcYoutubeKeyAction(int key, bool selectToggles, bool arrowsSeek);

// Lets a PC keyboard drive an embedded player: wrap the player (and whatever should keep its own
// keys) in it. Keys without an action go on to the screen's own handling.
class PcYoutubeKeys : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvo::youtube::YoutubePlayerController* controller READ controller WRITE setController NOTIFY
                   controllerChanged)
    // Takes focus itself and is part of Tab traversal only when true.
    Q_PROPERTY(bool autofocus READ autofocus WRITE setAutofocus NOTIFY autofocusChanged)
    Q_PROPERTY(bool selectToggles MEMBER m_selectToggles NOTIFY optionsChanged)
    Q_PROPERTY(bool arrowsSeek MEMBER m_arrowsSeek NOTIFY optionsChanged)

public:
    static constexpr double kSeekStepSeconds = 10;

    explicit PcYoutubeKeys(QQuickItem* parent = nullptr);

    [[nodiscard]] YoutubePlayerController* controller() const { return m_controller; }
    void setController(YoutubePlayerController* controller);
    [[nodiscard]] bool autofocus() const { return m_autofocus; }
    void setAutofocus(bool on);
    void setSelectToggles(bool on) { m_selectToggles = on; }
    void setArrowsSeek(bool on) { m_arrowsSeek = on; }

    // True when the key is this element's (then it is handled whether or not it did anything).
    // A held play-pause key toggles only on its first press; seeks repeat while held.
    bool handleKey(int key, bool autoRepeat);

Q_SIGNALS:
    void controllerChanged();
    void autofocusChanged();
    void optionsChanged();

protected:
    void componentComplete() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<YoutubePlayerController> m_controller;
    bool m_autofocus{false};
    bool m_selectToggles{false};
    bool m_arrowsSeek{false};
};

} // namespace tarvo::youtube
