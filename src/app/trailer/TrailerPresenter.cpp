/*
 * Resolves a reference to a video id, then either opens the browser or pushes the dialog page,
 * announces it through shown() and waits until that page is gone; a reference without an id ends
 * silently.
 */
#include "app/trailer/TrailerPresenter.h"

#include "core/YoutubeLinks.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tarvo::app {

QCoro::Task<> TrailerPresenter::showTrailer(QString reference) {
    const std::optional<QString> id = parseYoutubeId(reference);
    if (!id) co_return;
    // The presenter may be gone when the browser callback runs, so the callback checks this guard
    // before emitting.
    QPointer<TrailerPresenter> self(this);
    if (!kInAppYoutube()) {
        auto opening = watchYoutubeInBrowser(*id, [self](const QString& text) {
            if (self) Q_EMIT self->snack(text);
        });
        co_await std::move(opening);
        co_return;
    }
    QPointer<QQuickItem> dialog = ui::pushRootPage(
        {u"TarvoTV.App"_s, u"TrailerDialog"_s, u"qrc:/app/TrailerRoute.qml"_s, {{u"videoId"_s, *id}}, true},
        u"TRAILER"_s);
    if (!dialog) co_return;
    Q_EMIT shown(dialog);
    auto waiting = ui::pageGone(dialog, this);
    co_await std::move(waiting);
}

} // namespace tarvo::app
