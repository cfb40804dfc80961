/*
 * Shows the channel sheet on a root page and hands back the last notice it gave once that page is
 * gone. Callers elsewhere reach it through the function seam() returns, which yields an empty text
 * when the presenter no longer exists.
 */
#include "features/live/LiveSheetPresenter.h"

#include "features/live/LiveSheets.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

LiveSheetPresenter::LiveSheetPresenter(state::Container& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<QString> LiveSheetPresenter::showChannelMenu(LiveChannel channel) {
    if (!rootPageEngine()) co_return QString();
    auto* sheet = new LiveChannelSheet(&m_container);
    sheet->setChannel(std::move(channel));
    // The page may go before the wait ends: the notice is copied out as it comes.
    auto notice = std::make_shared<QString>();
    // The lambda shares ownership of the text, so it outlives the sheet; a later notice replaces
    // an earlier one.
    connect(sheet, &LiveChannelSheet::notice, sheet, [notice](const QString& text) { *notice = text; });
    QPointer<QQuickItem> page = pushRootPage({u"TarvoTV.Live"_s,
                                              u"LiveChannelSheetPage"_s,
                                              u"qrc:/live/LiveChannelSheetPage.qml"_s,
                                              {{u"logic"_s, QVariant::fromValue(static_cast<QObject*>(sheet))}},
                                              true},
                                             u"LIVE-SHEET"_s);
    // Nothing owns the sheet yet when the push fails, so it has to be deleted here.
    if (!page) {
        sheet->deleteLater();
        co_return QString();
    }
    // From here the sheet dies with its page and must not be used after the wait.
    sheet->setParent(page);
    Q_EMIT sheetShown(sheet, page);
    auto waiting = pageGone(page, this);
    co_await std::move(waiting);
    co_return *notice;
}

namespace {

// A free coroutine keeps its parameters in its own frame, whereas a lambda's captures would go
// with the lambda.
QCoro::Task<QString> showThrough(QPointer<LiveSheetPresenter> presenter, LiveChannel channel) {
    if (!presenter) co_return QString();
    auto showing = presenter->showChannelMenu(std::move(channel));
    co_return co_await std::move(showing);
}

} // namespace

state::OpenChannelMenu LiveSheetPresenter::seam() {
    QPointer<LiveSheetPresenter> self(this);
    return [self](LiveChannel channel) { return showThrough(self, std::move(channel)); };
}

} // namespace tarvo::ui
