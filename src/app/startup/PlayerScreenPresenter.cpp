#include "app/startup/PlayerScreenPresenter.h"

#include "core/utils/Log.h"
#include "state/app/RepositoryCells.h"
#include "widgets/navigation/RootNavigator.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <QCoroSignal>

using namespace Qt::StringLiterals;

namespace tarvo::app {

QCoro::Task<bool> HistoryPlayerServices::recordProgress(state::HistoryWrite write) {
    try {
        const auto history = m_container.read(state::historyRepositoryProvider);
        ProgressDetails details{.seriesId = write.seriesId,
                                .durationSeconds = write.durationSeconds,
                                .isAdult = write.isAdult,
                                .title = write.title,
                                .imageUrl = write.imageUrl,
                                .containerExt = write.containerExt,
                                .year = write.year,
                                .categoryId = write.categoryId,
                                .episodeLabel = write.episodeLabel};
        auto writing = history->recordProgress(write.contentId, write.contentType, write.playlistId,
                                               write.positionSeconds, std::move(details));
        co_await writing;
        co_return true;
    } catch (...) {
        log::caught(u"player history");
    }
    co_return false;
}

PlayerScreenPresenter::PlayerScreenPresenter(state::Container& container,
                                             features::player::PlayerScreenState::EngineFactory engineFactory,
                                             QObject* parent)
    : QObject(parent), m_container(container), m_engineFactory(std::move(engineFactory)) {}

PlayerScreenPresenter::~PlayerScreenPresenter() {
    if (m_page) m_page->deleteLater();
    delete m_state.data();
}

QCoro::Task<std::optional<playback::Playable>> PlayerScreenPresenter::pushPlayer(state::PlayerRoute route) {
    auto* navigator = ui::RootNavigator::root();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) {
        log::line(u"PLAYBACK"_s, {{u"shown"_s, u"false"_s}, {u"why"_s, u"no navigator"_s}});
        co_return std::nullopt;
    }
    QPointer<PlayerScreenPresenter> self(this);
    auto* screen = new features::player::PlayerScreenState(m_container, std::move(route), m_engineFactory);
    QQmlEngine::setObjectOwnership(screen, QQmlEngine::CppOwnership);
    m_state = screen;
    std::optional<playback::Playable> result;
    bool done = false;
    connect(screen, &features::player::PlayerScreenState::finished, this,
            [&result, &done](const std::optional<playback::Playable>& r) {
                result = r;
                done = true;
            });
    auto* component = new QQmlComponent(engine, this);
    component->setData("import TarvoTV.Player\nPlayerScreen {}", QUrl(u"qrc:/player/PlayerRoute.qml"_s));
    QPointer<QQuickItem> page = navigator->push(QVariant::fromValue(component),
                                                {{u"screen"_s, QVariant::fromValue(screen)}});
    m_page = page;
    if (!page) {
        log::line(u"PLAYBACK"_s, {{u"shown"_s, u"false"_s}, {u"why"_s, component->errorString()}});
        component->deleteLater();
        delete screen;
        co_return std::nullopt;
    }
    component->setParent(page);
    // A route closed by another party (a replacing open) ends the wait too.
    connect(page, &QObject::destroyed, screen, [screen] { Q_EMIT screen->changed(); });
    Q_EMIT playerShown(screen);
    // The screen finishes itself (Back, an ended film, a failure left), or another party pops it.
    while (!done && page) {
        auto closing = qCoro(screen, &features::player::PlayerScreenState::changed);
        co_await closing;
        if (!self) co_return std::nullopt;
    }
    if (page && navigator && navigator->currentPage() == page) navigator->pop();
    if (page) page->deleteLater();
    if (m_state == screen) m_state = nullptr;
    screen->deleteLater();
    co_return result;
}

QCoro::Task<> PlayerScreenPresenter::closePlayer() {
    if (!m_state) co_return;
    QPointer<features::player::PlayerScreenState> screen = m_state;
    auto leaving = screen->exitAsync();
    co_await leaving;
}

} // namespace tarvo::app
