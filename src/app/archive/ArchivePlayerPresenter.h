#pragma once

// Opens a clip: the clip page on the root navigator while the embedded web view can run, else
// the clip's watch page in the system browser. The app installs it over
// `state::openArchivePlayerProvider`, so the Free Hub, Home and the news and sports hubs all play
// through it.

#include "app/archive/ArchivePlayerState.h"

#include <QObject>
#include <QQuickItem>

#include <QCoroTask>

namespace tarvo::app {

class ArchivePlayerPresenter : public QObject {
    Q_OBJECT

public:
    // `makeVideo` empty: the embedded YouTube player.
    explicit ArchivePlayerPresenter(state::Container& container, ClipVideoFactory makeVideo = {},
                                    QObject* parent = nullptr);

    // Completes when the page closed or the browser was asked.
    QCoro::Task<> show(state::ArchiveClip clip, QList<state::ArchiveClip> related);

Q_SIGNALS:
    void shown(tarvo::app::ArchivePlayerState* player, QQuickItem* page);
    // A text for the snack bar (the browser could not be opened).
    void snack(const QString& text);

private:
    state::Container& m_container;
    ClipVideoFactory m_makeVideo;
};

} // namespace tarvo::app
