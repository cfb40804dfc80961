#pragma once

// Opens the shorts reel as a full page on the root navigator; the page is left with Back or
// Escape. The app installs it over `state::openShortsProvider`.

#include "app/shorts/ShortsPlayerState.h"

#include <QObject>
#include <QQuickItem>

#include <QCoroTask>

namespace tarvo::app {

class ShortsPresenter : public QObject {
    Q_OBJECT

public:
    // `makeVideo` empty: the embedded YouTube player.
    explicit ShortsPresenter(ShortsPlayerState::VideoFactory makeVideo = {}, QObject* parent = nullptr);

    // Pushes the reel and completes when it closes (at once when it could not be shown or there
    // is nothing to play).
    QCoro::Task<> show(QList<ShortClip> clips, int startIndex);

Q_SIGNALS:
    // The page is up (tests reach its state through this).
    void shown(tarvo::app::ShortsPlayerState* reel, QQuickItem* page);

private:
    ShortsPlayerState::VideoFactory m_makeVideo;
};

} // namespace tarvo::app
