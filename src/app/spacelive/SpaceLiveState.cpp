#include "app/spacelive/SpaceLiveState.h"

#include "core/utils/Detached.h"
#include "youtube_player/YoutubePlayerController.h"

#include <QGuiApplication>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace tarvo::app {

namespace {

QCoro::Task<> loadLiveViews(QPointer<SpaceLiveState> self, LiveViewsFetch fetch) {
    if (!fetch) co_return;
    QCoro::Task<std::optional<QList<features::space::LiveView>>> fetching = fetch();
    const std::optional<QList<features::space::LiveView>> views = co_await std::move(fetching);
    if (self) self->viewsArrived(views);
}

} // namespace

SpaceLiveState::SpaceLiveState(LiveVideoFactory makeVideo, LiveViewsFetch fetchViews, QObject* parent)
    : QObject(parent), m_makeVideo(std::move(makeVideo)), m_views(features::space::builtInLiveViews()) {
    // A hidden or minimised program may drop the stream; coming back plays the view afresh.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) backgroundChanged(true);
            else if (state == Qt::ApplicationActive) backgroundChanged(false);
        });
    // The first built-in view plays at once; the service's list may replace it.
    attach(0);
    runDetached(loadLiveViews(QPointer<SpaceLiveState>(this), std::move(fetchViews)), u"space live views"_s);
}

SpaceLiveState::~SpaceLiveState() { leave(); }

QString SpaceLiveState::label() const {
    return m_index >= 0 && m_index < m_views.size() ? m_views[m_index].label : QString();
}

QString SpaceLiveState::position() const {
    if (m_views.size() < 2) return {};
    return QString::number(m_index + 1) + u" / "_s + QString::number(m_views.size());
}

bool SpaceLiveState::allFailed() const { return !m_views.isEmpty() && m_failed.size() >= m_views.size(); }

QObject* SpaceLiveState::controllerObject() const { return m_video ? m_video->controller() : nullptr; }

void SpaceLiveState::attach(int index) {
    if (std::unique_ptr<LiveVideo> old = std::move(m_video)) old->close();
    m_index = index;
    if (m_makeVideo) m_video = m_makeVideo(m_views[index].id);
    if (m_video) {
        QPointer<SpaceLiveState> self(this);
        LiveVideo* video = m_video.get();
        m_video->onError([self, video](youtube::YoutubeError) {
            if (self) self->streamFailed(video);
        });
    }
    Q_EMIT controllerChanged();
    Q_EMIT viewChanged();
}

void SpaceLiveState::streamFailed(LiveVideo* video) {
    // Only the player of the view on screen counts; a closed one's last words do not.
    if (m_left || video != m_video.get()) return;
    m_failed.insert(m_index);
    failover();
}

void SpaceLiveState::failover() {
    if (m_left) return;
    // Forward only: after the last view the failed one stays (or the failure text, when every
    // view has failed); the user's Right starts again from the first.
    if (m_index + 1 < m_views.size()) attach(m_index + 1);
    else Q_EMIT viewChanged();
}

void SpaceLiveState::goTo(int index) {
    if (m_left || index < 0 || index >= m_views.size()) return;
    m_failed.remove(index);
    attach(index);
}

void SpaceLiveState::next() {
    if (m_views.isEmpty()) return;
    goTo((m_index + 1) % int(m_views.size()));
}

void SpaceLiveState::viewsArrived(const std::optional<QList<features::space::LiveView>>& views) {
    // Nothing usable, or the user already moved on: the views on screen stay.
    if (m_left || !views || views->isEmpty() || m_index != 0) return;
    const bool samePlaying = views->first().id == m_views.first().id;
    m_views = *views;
    if (samePlaying) {
        // The stream keeps playing; only the labels and the views after it change. Failures of
        // views the new list no longer has are forgotten.
        const qsizetype count = m_views.size();
        m_failed.removeIf([count](int i) { return i >= count; });
        Q_EMIT viewChanged();
        return;
    }
    m_failed.clear();
    attach(0);
}

void SpaceLiveState::backgroundChanged(bool background) {
    if (m_left) return;
    if (background) {
        m_backgrounded = true;
        return;
    }
    if (!m_backgrounded) return;
    m_backgrounded = false;
    // The web view may have dropped the stream while hidden; a view that failed is not retried.
    if (!allFailed()) attach(m_index);
}

void SpaceLiveState::watchWindow(QWindow* window) {
    if (!window) return;
    connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility visibility) {
        backgroundChanged(visibility == QWindow::Minimized || visibility == QWindow::Hidden);
    });
}

void SpaceLiveState::leave() {
    if (m_left) return;
    m_left = true;
    if (qGuiApp) disconnect(qGuiApp, nullptr, this, nullptr);
    if (m_video) m_video->close();
}

QUrl spaceLivePanelQml() { return QUrl(u"qrc:/qt/qml/TarvoTV/App/SpaceLivePanel.qml"_s); }

} // namespace tarvo::app
