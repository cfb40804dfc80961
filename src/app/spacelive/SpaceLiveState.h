#pragma once

// The space hub's live views from orbit: two built-in streams at once, the service's list when it
// comes, the next view by itself when a stream fails (the failure text once every view has
// failed), Right for another view, and the current view made again when the window comes back
// after it was hidden. The panel only lays out what this object says.

#include "app/spacelive/LiveVideo.h"
#include "features/space/SpaceFeeds.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace tarvo::app {

// The service's list of views, or none (features::space::fetchLiveViews).
using LiveViewsFetch = std::function<QCoro::Task<std::optional<QList<features::space::LiveView>>>()>;

class SpaceLiveState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the space hub for its live entry")
    Q_PROPERTY(QString label READ label NOTIFY viewChanged)
    // "2 / 3"; empty while there is only one view.
    Q_PROPERTY(QString position READ position NOTIFY viewChanged)
    Q_PROPERTY(bool allFailed READ allFailed NOTIFY viewChanged)
    // The player view's controller (a YoutubePlayerController; none for a stand-in). A new one
    // for every view played, so the view is made again.
    Q_PROPERTY(QObject* controller READ controllerObject NOTIFY controllerChanged)

public:
    SpaceLiveState(LiveVideoFactory makeVideo, LiveViewsFetch fetchViews, QObject* parent = nullptr);
    ~SpaceLiveState() override;

    [[nodiscard]] QString label() const;
    [[nodiscard]] QString position() const;
    [[nodiscard]] bool allFailed() const;
    [[nodiscard]] QObject* controllerObject() const;
    [[nodiscard]] int index() const { return m_index; }
    [[nodiscard]] const QList<features::space::LiveView>& views() const { return m_views; }
    [[nodiscard]] LiveVideo* video() const { return m_video.get(); }
    [[nodiscard]] bool backgrounded() const { return m_backgrounded; }

    // The user's choice: the view after the current one, the first after the last; also plays a
    // view again that failed.
    Q_INVOKABLE void next();
    // Plays the view at `index` (one outside the list is ignored).
    void goTo(int index);

    // The program went to the background (a hidden or minimised window) and came back.
    void backgroundChanged(bool background);
    // Follows the window's minimised and hidden states besides the application's.
    void watchWindow(QWindow* window);
    // Releases the player (the panel is going); nothing reacts afterwards.
    void leave();

    // The service's answer (the fetch's result arrives here).
    void viewsArrived(const std::optional<QList<features::space::LiveView>>& views);

Q_SIGNALS:
    void viewChanged();
    void controllerChanged();

private:
    void attach(int index);
    void streamFailed(LiveVideo* video);
    void failover();

    LiveVideoFactory m_makeVideo;
    std::unique_ptr<LiveVideo> m_video;
    QList<features::space::LiveView> m_views;
    int m_index{0};
    QSet<int> m_failed;
    bool m_backgrounded{false};
    bool m_left{false};
};

// The live panel as the space hub's stage loads it (the embedded player; its QML file).
[[nodiscard]] QUrl spaceLivePanelQml();

} // namespace tarvo::app
