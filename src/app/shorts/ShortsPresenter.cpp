/*
 * Shows a list of clips as one page on the root navigator and owns the reel's state for the length
 * of the visit. show() builds the state, hands it to the page as a property and suspends until the
 * page has gone; then it releases the player first and the state last.
 */
#include "app/shorts/ShortsPresenter.h"

#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::app {

ShortsPresenter::ShortsPresenter(ShortsPlayerState::VideoFactory makeVideo, QObject* parent)
    : QObject(parent), m_makeVideo(std::move(makeVideo)) {
    if (!m_makeVideo)
        m_makeVideo = [](const QString& id) -> std::unique_ptr<ShortsVideo> {
            return std::make_unique<ControllerShortsVideo>(id);
        };
}

QCoro::Task<> ShortsPresenter::show(QList<ShortClip> clips, int startIndex) {
    if (clips.isEmpty()) co_return;
    if (!ui::rootPageEngine()) co_return;
    QPointer<ShortsPresenter> self(this);
    auto reel = std::make_unique<ShortsPlayerState>(std::move(clips), startIndex, m_makeVideo);
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.App"_s,
                                                  u"ShortsPlayerScreen"_s,
                                                  u"qrc:/shorts/ShortsRoute.qml"_s,
                                                  {{u"reel"_s, QVariant::fromValue(reel.get())}}},
                                                 u"SHORTS"_s);
    // Returning here destroys the reel, whose destructor closes the player already made for it.
    if (!page) co_return;
    Q_EMIT shown(reel.get(), page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    // The player goes with the page; the state outlives the page's last bindings.
    reel->leave();
    // Ownership passes to the event loop while the presenter lives; if it has gone, the unique_ptr
    // deletes the state as the coroutine ends.
    if (self) reel.release()->deleteLater();
}

} // namespace tarvo::app
