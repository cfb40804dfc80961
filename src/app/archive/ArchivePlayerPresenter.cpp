/*
 * Plays a clip either in the system browser or on a page pushed over the root navigator, and keeps
 * the page's player for as long as the page is up. show() is one coroutine for the whole visit: it
 * checks the ids, picks the way, hands the player to the page, then sleeps until the page is gone
 * and releases it. The presenter may die during a wait, so its use afterwards goes through a
 * guarded pointer.
 */
#include "app/archive/ArchivePlayerPresenter.h"

#include "core/YoutubeLinks.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>
#include <QQuickWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::app {

ArchivePlayerPresenter::ArchivePlayerPresenter(state::Container& container, ClipVideoFactory makeVideo, QObject* parent)
    : QObject(parent), m_container(container), m_makeVideo(std::move(makeVideo)) {
    if (!m_makeVideo)
        m_makeVideo = [](const QString& id, bool captions, std::optional<double> start) -> std::unique_ptr<ClipVideo> {
            return std::make_unique<ControllerClipVideo>(id, captions, start);
        };
}

QCoro::Task<> ArchivePlayerPresenter::show(state::ArchiveClip clip, QList<state::ArchiveClip> related) {
    // Only a video id reaches the page, the stills and the browser.
    if (!isYoutubeVideoId(clip.id)) co_return;
    // If none remains, the player fills its rail from the archive instead.
    related.removeIf([](const state::ArchiveClip& c) { return !isYoutubeVideoId(c.id); });
    QPointer<ArchivePlayerPresenter> self(this);
    const bool inBrowser = !kInAppYoutube();
    if (inBrowser || !ui::rootPageEngine()) {
        auto opening = watchYoutubeInBrowser(clip.id, [self](const QString& text) {
            if (self) Q_EMIT self->snack(text);
        });
        co_await std::move(opening);
        co_return;
    }
    auto player = std::make_unique<ArchivePlayerState>(&m_container, clip, std::move(related), m_makeVideo);
    QPointer<QQuickItem> page = ui::pushRootPage({u"TarvoTV.App"_s,
                                                  u"ArchivePlayerScreen"_s,
                                                  u"qrc:/archive/ArchivePlayerRoute.qml"_s,
                                                  {{u"player"_s, QVariant::fromValue(player.get())}}},
                                                 u"CLIPS"_s);
    // The player is destroyed here, which also closes its video.
    if (!page) co_return;
    // A minimised or hidden window may drop the video; the page makes a new player on return.
    if (QQuickWindow* window = page->window()) {
        QPointer<ArchivePlayerState> watched(player.get());
        connect(window, &QWindow::visibilityChanged, player.get(), [watched](QWindow::Visibility visibility) {
            if (!watched) return;
            if (visibility == QWindow::Minimized || visibility == QWindow::Hidden) watched->windowHidden();
            else watched->windowShown();
        });
    }
    Q_EMIT shown(player.get(), page);
    auto waiting = ui::pageGone(page, this);
    co_await std::move(waiting);
    player->leave();
    // While the presenter lives, deletion waits for the event loop; otherwise the unique_ptr
    // deletes the player as the coroutine ends.
    if (self) player.release()->deleteLater();
}

} // namespace tarvo::app
