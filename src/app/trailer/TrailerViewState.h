#pragma once

// The trailer dialog's content: one embedded-player controller for the video, made when the id
// is set, with controls and annotations shown, captions not forced, no looping and related videos
// not restricted. The first error the player reports turns the view into the unavailable panel
// for good. The controller is closed when the view goes.

#include "youtube_player/YoutubePlayerController.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::app {

class TrailerViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString videoId READ videoId WRITE setVideoId NOTIFY videoIdChanged)
    Q_PROPERTY(tarvo::youtube::YoutubePlayerController* controller READ controller NOTIFY videoIdChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
public:
    explicit TrailerViewState(QObject* parent = nullptr);
    ~TrailerViewState() override;

    [[nodiscard]] const QString& videoId() const { return m_videoId; }
    // Only the first id counts: each opening of the dialog makes a view of its own.
    void setVideoId(const QString& id);
    [[nodiscard]] youtube::YoutubePlayerController* controller() const { return m_controller; }
    [[nodiscard]] bool failed() const { return m_failed; }
    // Takes a controller made elsewhere (tests hand one with a fake host).
    void adopt(youtube::YoutubePlayerController* controller);

Q_SIGNALS:
    void videoIdChanged();
    void failedChanged();

private:
    void onValue(const youtube::YoutubePlayerValue& value);

    QString m_videoId;
    QPointer<youtube::YoutubePlayerController> m_controller;
    bool m_failed{false};
};

} // namespace tarvo::app
